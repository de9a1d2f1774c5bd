// libFuzzer entry point for the settings file: the input is the file's content. Reading
// it as the program does may refuse a value with EConvertError (the typed readers' own
// error) and nothing else. Writing a key must then read back as written and leave every
// other key of the file as it was. Any other outcome is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/settings/IniGT.h"
#include "core/settings/SameText.h"
#include "core/settings/ShortCutText.h"
#include "core/settings/StoredOptions.h"

namespace {

namespace fs = std::filesystem;
using namespace quorv;

// The file every run writes, in a folder of this process (on tmpfs where there is one, as
// each write is synced), removed at exit.
struct TScratch {
  fs::path file;
  TScratch() {
    const fs::path base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
    std::string dir = (base / "quorv-fuzz-ini-XXXXXX").string();
    if (!::mkdtemp(dir.data())) std::abort();
    file = fs::path(dir) / "quorvmini.ini";
  }
  ~TScratch() {
    std::error_code ec;
    fs::remove_all(file.parent_path(), ec);
  }
};

const fs::path& SettingsFile() {
  static const TScratch scratch;
  return scratch.file;
}

constexpr const char* kSections[] = {"Windows", "HotKey", "Option", "Fuzz"};

// Every key of the sections above but one, as the file gives them.
std::vector<std::string> OtherKeys(const TIniGT& ini, std::string_view section,
                                   std::string_view key) {
  std::vector<std::string> keys;
  for (const char* s : kSections)
    for (std::string& line : ini.ReadSectionValues(s)) {
      std::string_view name = std::string_view(line).substr(0, line.find('='));
      if (!(SameText(s, section) && SameText(name, key))) keys.push_back(s + ("/" + line));
    }
  return keys;
}

template <typename Read>
void AllowConvertError(Read read) {
  try {
    read();
  } catch (const EConvertError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(SettingsFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!out) std::abort();
  }
  TIniGT ini;
  ini.SetFileName(SettingsFile().string());

  // What the program reads when it starts.
  const TStoredOptions options = ReadStoredOptions(ini, TWindowPlacement{});
  TextToShortCut(options.HotKeyActiveWin);
  TextToShortCut(options.HotKeyDesktop);

  // Every typed reader, over keys the input may name.
  for (TIniGTFence fence : {fnDoubleQuote, fnParenthesis, fnVer11Mode, fnNone}) {
    ini.SetFence(fence);
    ini.ReadStr("Fuzz", "Str", "");
  }
  ini.ReadInt("Fuzz", "Int", 0);
  ini.Check("Fuzz", "Int");
  AllowConvertError([&] { ini.ReadHex("Fuzz", "Hex", 0); });
  AllowConvertError([&] { ini.ReadFloat("Fuzz", "Float", 0); });
  TFontData font;
  AllowConvertError([&] { ini.ReadFont("Fuzz", "Font", font); });
  TFormPos pos;
  ini.ReadWinPos("Fuzz", "Form", pos);
  TFormSize formSize;
  ini.ReadWinSize("Fuzz", "Form", formSize);
  for (const char* s : kSections) ini.ReadSection(s);

  // A write changes its own key and nothing else.
  const std::string editor = "/usr/bin/画像 editor";
  const std::vector<std::string> before = OtherKeys(ini, "Option", "PictEditor");
  ini.WriteStr("Option", "PictEditor", editor);
  if (ini.ReadStr("Option", "PictEditor", "") != editor) std::abort();
  if (OtherKeys(ini, "Option", "PictEditor") != before) std::abort();
  return 0;
}
