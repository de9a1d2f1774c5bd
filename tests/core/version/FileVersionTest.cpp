// The version block and reading it back from ELF files.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/settings/TempFolder.h"
#include "core/version/FileVersion.h"

namespace {

using quorv::GetFileVersionText;
using quorv::ReadVersionSection;
using quorv::VersionBlockFileVersion;
using quorv::test::TempFolder;

// The two halves of the translation, 0411 and 03a4, joined without the comma form the prefix of
// the keys that belong to it.
const std::string kBlock = "QUORV-VERSION 1\nTranslation=0411,03a4\n041103a4/FileVersion=1.0.0.0\n";

template <typename T>
void Put(std::vector<char>& out, size_t at, T value) {
  // Growing fills the gap with zeros, so header fields that are not set read as 0. The value is
  // copied in the machine's own byte order, which must be little-endian to match the ELF header.
  if (out.size() < at + sizeof value) out.resize(at + sizeof value);
  std::memcpy(out.data() + at, &value, sizeof value);
}

// A minimal 64-bit little-endian ELF file: a null section, the section-name table and
// one section per (name, contents) pair, the section headers at the end.
std::vector<char> Elf(const std::vector<std::pair<std::string, std::string>>& sections) {
  // Offset 0 must be an empty name for the null section. That puts ".shstrtab" at 1 and, after its
  // nine letters and the ending zero, the first caller's name at 11.
  std::string names(1, '\0');
  std::vector<uint32_t> nameAt;
  names += ".shstrtab";
  names += '\0';
  for (const auto& s : sections) {
    nameAt.push_back(uint32_t(names.size()));
    names += s.first;
    names += '\0';
  }
  // The 64 bytes are the size of a 64-bit ELF header; section contents start right behind it.
  std::vector<char> out(64, 0);
  // The literal is split after \x7f because the E of "ELF" is a hex digit and would be read as
  // part of the escape. The last three bytes mean 64-bit, little-endian and version 1.
  std::memcpy(out.data(),
              "\x7f"
              "ELF\x02\x01\x01",
              7);
  struct Placed {
    uint32_t name;
    uint64_t offset, size;
  };
  // Entries stand in section order: 0 is the null section, 1 the name table, and the caller's
  // sections start at 2.
  std::vector<Placed> placed{{0, 0, 0}};
  placed.push_back({1, out.size(), names.size()});
  out.insert(out.end(), names.begin(), names.end());
  for (size_t i = 0; i < sections.size(); ++i) {
    placed.push_back({nameAt[i], out.size(), sections[i].second.size()});
    out.insert(out.end(), sections[i].second.begin(), sections[i].second.end());
  }
  // Taken only after all contents are appended, since the header table starts where they end.
  const uint64_t shoff = out.size();
  for (size_t i = 0; i < placed.size(); ++i) {
    const size_t h = shoff + i * 64;
    Put<uint32_t>(out, h, placed[i].name);
    Put<uint32_t>(out, h + 4, i == 0 ? 0 : 1);  // SHT_PROGBITS
    // 0x18 and 0x20 are the places of a section's file offset and size within its header.
    Put<uint64_t>(out, h + 0x18, placed[i].offset);
    Put<uint64_t>(out, h + 0x20, placed[i].size);
    // The fields above reach only to byte 0x28 of the header; the rest is filled with zeros to the
    // full 64 bytes, so the last header is complete too.
    out.resize(h + 64);
  }
  // The file header gets the table's offset, the size of one entry, the number of entries and the
  // index of the name table, which is 1 as placed above.
  Put<uint64_t>(out, 0x28, shoff);
  Put<uint16_t>(out, 0x3A, 64);
  Put<uint16_t>(out, 0x3C, uint16_t(placed.size()));
  Put<uint16_t>(out, 0x3E, 1);
  return out;
}

// An existing file of that name is replaced, so a test may write one name again and again.
std::filesystem::path Write(const TempFolder& dir, const std::string& name,
                            const std::vector<char>& bytes) {
  const auto p = dir / name;
  std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  return p;
}

// The description serves twice: as the message of a failed check and, with its signs replaced, as
// the name of the test.
struct BlockCase {
  const char* what;
  std::string block;
  std::string expected;
};

class VersionBlockTest : public testing::TestWithParam<BlockCase> {};

TEST_P(VersionBlockTest, FileVersionOfFirstTranslation) {
  EXPECT_EQ(VersionBlockFileVersion(GetParam().block), GetParam().expected) << GetParam().what;
}

// Two failures are told apart. A block with a good magic line and translation but no matching
// FileVersion gives "UnKnown"; without those the text is empty. Only the first translation counts,
// and 04B0 finds the key with 04b0.
INSTANTIATE_TEST_SUITE_P(
    Blocks, VersionBlockTest,
    testing::Values(
        BlockCase{"the program's block", kBlock, "1.0.0.0"},
        BlockCase{"no FileVersion",
                  "QUORV-VERSION 1\nTranslation=0411,03a4\n041103a4/ProductName=Q\n", "UnKnown"},
        BlockCase{"FileVersion only for a later translation",
                  "QUORV-VERSION 1\nTranslation=0409,04b0;0411,03a4\n041103a4/FileVersion=2\n",
                  "UnKnown"},
        BlockCase{"first translation chosen",
                  "QUORV-VERSION 1\nTranslation=0409,04B0;0411,03a4\n"
                  "041103a4/FileVersion=2\n040904b0/FileVersion=3.1\n",
                  "3.1"},
        BlockCase{"no translation", "QUORV-VERSION 1\n041103a4/FileVersion=1.0.0.0\n", ""},
        BlockCase{"bad translation", "QUORV-VERSION 1\nTranslation=zz,03a4\n", ""},
        BlockCase{"wrong magic", "QUORV-VERSION 2\nTranslation=0411,03a4\n041103a4/FileVersion=1\n",
                  ""},
        BlockCase{"empty", "", ""},
        BlockCase{"key is a prefix only",
                  "QUORV-VERSION 1\nTranslation=0411,03a4\n041103a4/FileVersionX=9\n", "UnKnown"}),
    [](const testing::TestParamInfo<BlockCase>& param) {
      // Test names may hold only letters, digits and underscores, so "no FileVersion" becomes
      // "no_FileVersion". Descriptions must stay different after this, as names within a suite
      // must be unique.
      std::string name = param.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// /proc/self/exe is the running test program, so it must itself be built with the version section.
TEST(FileVersionTest, OurOwnExecutableCarriesVersion1000) {
  EXPECT_EQ(GetFileVersionText("/proc/self/exe"), "1.0.0.0");
}

TEST(FileVersionTest, EmptyNameGivesEmptyText) { EXPECT_EQ(GetFileVersionText(""), ""); }

TEST(FileVersionTest, SectionFoundAmongOthers) {
  TempFolder dir;
  const auto p =
      Write(dir, "app", Elf({{".text", "code"}, {".quorv_version", kBlock}, {".data", "x"}}));
  EXPECT_EQ(ReadVersionSection(p), kBlock);
  EXPECT_EQ(GetFileVersionText(p), "1.0.0.0");
}

TEST(FileVersionTest, FilesWithoutUsableBlock) {
  TempFolder dir;
  const std::string noFileVersion =
      "QUORV-VERSION 1\nTranslation=0411,03a4\n041103a4/ProductName=Q\n";
  EXPECT_EQ(GetFileVersionText(Write(dir, "nofv", Elf({{".quorv_version", noFileVersion}}))),
            "UnKnown");
  EXPECT_EQ(GetFileVersionText(Write(dir, "noblock", Elf({{".text", "code"}}))), "");
  EXPECT_EQ(GetFileVersionText(Write(dir, "text", {'h', 'e', 'l', 'l', 'o'})), "");
  EXPECT_EQ(GetFileVersionText(dir / "missing"), "");
  EXPECT_EQ(GetFileVersionText(dir.Path()), "");  // a folder
}

// Every header field that points into the file, pointed past its end.
TEST(FileVersionTest, DamagedHeadersAreRejected) {
  TempFolder dir;
  // The block is section 2, so its header lies at shoff + 128 and the name table's at shoff + 64.
  // The cuts at the end use the same file: 3 bytes end within the magic, 40 just before the offset
  // at 0x28, 64 after the file header, and the last one takes a byte off the final section header.
  const std::vector<char> good = Elf({{".quorv_version", kBlock}});
  const uint64_t shoff = [&] {
    uint64_t v;
    std::memcpy(&v, good.data() + 0x28, 8);
    return v;
  }();
  struct Damage {
    const char* what;
    size_t at;
    uint64_t value;
    int width;
  };
  // The wrapping offset is 5 below 2^64, so adding the block's size overflows to a small number
  // that looks as if it lay within the file. A check on the bare sum would let it through.
  const Damage damages[] = {
      {"section headers past the end", 0x28, 1u << 30, 8},
      {"section count zero", 0x3C, 0, 2},
      {"name table index out of range", 0x3E, 7, 2},
      {"entry size too small", 0x3A, 16, 2},
      {"name table offset past the end", shoff + 64 + 0x18, 1u << 30, 8},
      {"name table huge", shoff + 64 + 0x20, uint64_t(1) << 40, 8},
      {"block size past the end", shoff + 128 + 0x20, 1u << 20, 8},
      {"block offset wraps", shoff + 128 + 0x18, ~uint64_t(0) - 4, 8},
      {"name offset past the table", shoff + 128, 1000, 4},
  };
  for (const Damage& d : damages) {
    // Each round starts from the undamaged bytes, so one field alone is wrong.
    std::vector<char> bytes = good;
    if (d.width == 8) Put<uint64_t>(bytes, d.at, d.value);
    if (d.width == 4) Put<uint32_t>(bytes, d.at, uint32_t(d.value));
    if (d.width == 2) Put<uint16_t>(bytes, d.at, uint16_t(d.value));
    EXPECT_EQ(GetFileVersionText(Write(dir, "damaged", bytes)), "") << d.what;
  }
  // Cut short anywhere: never a crash, and never the version.
  for (size_t n : {size_t(3), size_t(40), size_t(64), good.size() - 1})
    EXPECT_EQ(GetFileVersionText(
                  Write(dir, "short", std::vector<char>(good.begin(), good.begin() + long(n)))),
              "")
        << n;
}

}  // namespace
