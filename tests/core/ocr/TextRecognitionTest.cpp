/*
 * Runs text recognition on pictures and checks the text, status and message that come back.
 * Fixture loads a picture, Options sets direction and region, and RecognizeText returns a
 * TOcrResult in which trouble shows as a status with a message. A TOcrControl adds a progress
 * callback and a cancel flag, which the last tests use on a page large enough to keep the engine
 * busy. The tests need the Japanese, vertical Japanese and English language data installed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "core/imagefiles/ImageFiles.h"
#include "core/ocr/TextRecognition.h"

namespace quorv {
namespace {

TBitmap Fixture(const std::string& name) {
  return LoadImageFile(std::string(QUORV_FIXTURES) + "/ocr/" + name);
}

// With no region given, the whole picture is read.
TOcrOptions Options(TOcrDirection direction, std::optional<TRect> region = std::nullopt) {
  TOcrOptions options;
  options.direction = direction;
  options.region = region;
  return options;
}

struct TReadCase {
  const char* file;
  TOcrDirection direction;
  std::optional<TRect> region;
  const char* text;
};

// Screen text at 10 to 12 points: every character, space and line break as drawn.
TEST(TextRecognition, ReadsTheFixturesExactly) {
  const char* const kHorizontal =
      "ファイルを保存できませんでした。\nディスクの空き容量を確認してください。";
  const char* const kVertical = "文字を縦に読む\n名前はまだ無い\nどこで生れたか";
  const TReadCase cases[] = {
      {"horizontal.png", TOcrDirection::Auto, {}, kHorizontal},
      {"horizontal.png", TOcrDirection::Horizontal, {}, kHorizontal},
      {"vertical.png", TOcrDirection::Auto, {}, kVertical},
      {"vertical.png", TOcrDirection::Vertical, {}, kVertical},
      {"mixed.png",
       TOcrDirection::Auto,
       {},
       "Qt 6 の設定を開きます\nSave failed: disk full (error 28)"},
      {"dark.png", TOcrDirection::Auto, {}, "ダークテーマの文字も読めます\nDark theme text"},
      {"mixed.png", TOcrDirection::Auto, TRect{0, 30, 228, 55},
       "Save failed: disk full (error 28)"},
  };
  for (const TReadCase& c : cases) {
    const TOcrResult result = RecognizeText(Fixture(c.file), Options(c.direction, c.region));
    EXPECT_EQ(result.status, TOcrStatus::Ok) << c.file << ": " << result.message;
    EXPECT_EQ(result.text, c.text) << c.file << " direction " << int(c.direction);
  }
}

TEST(TextRecognition, ReadsOnSeveralThreadsAtOnce) {
  const TBitmap mixed = Fixture("mixed.png");
  const TBitmap dark = Fixture("dark.png");
  // std::launch::async forces a second thread; the default policy could put the work off until
  // get() and the two reads would never overlap. The lambda refers to dark, which outlives the
  // future.
  auto other = std::async(std::launch::async, [&] { return RecognizeText(dark, {}).text; });
  EXPECT_EQ(RecognizeText(mixed, {}).text,
            "Qt 6 の設定を開きます\nSave failed: disk full (error 28)");
  EXPECT_EQ(other.get(), "ダークテーマの文字も読めます\nDark theme text");
}

TEST(TextRecognition, SaysWhatIsWrong) {
  const TBitmap picture = Fixture("mixed.png");
  struct TCase {
    std::optional<TRect> region;
    TOcrStatus status;
  };
  // The regions are, in turn, left of the picture, one pixel past its right edge (228 is accepted
  // in the fixture test, 229 is not), without width, and valid but holding no text. Only the last
  // is Empty rather than BadRegion.
  for (const TCase& c : {TCase{TRect{-1, 0, 10, 10}, TOcrStatus::BadRegion},
                         TCase{TRect{200, 0, 229, 10}, TOcrStatus::BadRegion},
                         TCase{TRect{10, 10, 10, 20}, TOcrStatus::BadRegion},
                         TCase{TRect{0, 0, 10, 10}, TOcrStatus::Empty}}) {
    const TOcrResult result = RecognizeText(picture, Options(TOcrDirection::Auto, c.region));
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(result.text.empty());
    EXPECT_FALSE(result.message.empty());
    EXPECT_EQ(result.message.find('\n'), std::string::npos);
  }
  EXPECT_EQ(RecognizeText(TBitmap(300, 200), {}).status, TOcrStatus::Empty);
}

// Each language read needs its data file; the message names the one missing, and the
// engine is not started (it would print its own complaint).
TEST(TextRecognition, MissingLanguageDataIsNamed) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quorv-tessdata-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // Only these two languages are linked, so jpn_vert is missing here even though the system has
  // it.
  for (const char* name : {"jpn", "eng"})
    std::filesystem::create_symlink(
        std::string("/usr/share/tesseract-ocr/5/tessdata/") + name + ".traineddata",
        folder / (std::string(name) + ".traineddata"));
  struct TCase {
    const char* languages;
    TOcrDirection direction;
    const char* missing;  // nullptr: the read succeeds
  };
  const TBitmap picture = Fixture("mixed.png");
  // Horizontal reading needs just the languages asked for, while Vertical and Auto also need
  // jpn_vert. A name containing a path is reported as missing, and the doubled plus sign leaves an
  // empty name, reported as 「」.
  for (const TCase& c : {TCase{"jpn+eng", TOcrDirection::Horizontal, nullptr},
                         TCase{"jpn+eng", TOcrDirection::Vertical, "jpn_vert"},
                         TCase{"jpn+eng", TOcrDirection::Auto, "jpn_vert"},
                         TCase{"eng+kor", TOcrDirection::Horizontal, "kor"},
                         TCase{"../tessdata/jpn", TOcrDirection::Horizontal, "../tessdata/jpn"},
                         TCase{"jpn++eng", TOcrDirection::Horizontal, ""}}) {
    TOcrOptions options = Options(c.direction);
    options.languages = c.languages;
    options.dataFolder = folder.string();
    const TOcrResult result = RecognizeText(picture, options);
    if (c.missing == nullptr) {
      EXPECT_EQ(result.status, TOcrStatus::Ok) << c.languages << ": " << result.message;
      continue;
    }
    EXPECT_EQ(result.status, TOcrStatus::NoLanguage) << c.languages;
    EXPECT_NE(result.message.find(std::string("「") + c.missing + "」"), std::string::npos)
        << result.message;
  }
  std::filesystem::remove_all(folder);
  // Asked without a folder, so this lists the system's own languages, not those of the folder just
  // removed.
  const std::vector<std::string> installed = InstalledOcrLanguages();
  for (const char* name : {"eng", "jpn", "jpn_vert"})
    EXPECT_NE(std::find(installed.begin(), installed.end(), name), installed.end()) << name;
}

// A picture with much text to read: the fixtures tiled.
TBitmap ManyLines() {
  // 36 copies of the fixture, three across and twelve down, make the read long enough to be
  // interrupted.
  const TBitmap tile = Fixture("horizontal.png");
  TBitmap page(tile.Width() * 3, tile.Height() * 12);
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x)
      page.SetValue(x, y, tile.ColorAt(x % tile.Width(), y % tile.Height()));
  return page;
}

TEST(TextRecognition, CancelStopsTheRead) {
  const TBitmap page = ManyLines();
  std::atomic<bool> cancel = false;
  std::promise<void> started;
  // Progress is reported repeatedly, but setting a promise a second time throws, so only the first
  // report may do it.
  bool once = true;
  // Filled on the reading thread and looked at only after read.get(), which makes the access from
  // this thread safe without a lock.
  std::vector<int> seen;
  TOcrControl control{[&](int percent) {
                        seen.push_back(percent);
                        if (std::exchange(once, false)) started.set_value();
                      },
                      &cancel};
  auto read = std::async(std::launch::async, [&] { return RecognizeText(page, {}, control); });
  // Waiting for the first report makes sure the flag is raised during the read and not before it.
  started.get_future().wait();
  cancel = true;
  const TOcrResult result = read.get();
  EXPECT_EQ(result.status, TOcrStatus::Cancelled);
  EXPECT_TRUE(result.text.empty());
  EXPECT_FALSE(result.message.empty());
  ASSERT_FALSE(seen.empty());
  // A last report below 100 shows that the read stopped early instead of finishing and then being
  // labelled as cancelled.
  EXPECT_LT(seen.back(), 100);
  // Raised before the read: nothing is read.
  EXPECT_EQ(RecognizeText(page, {}, control).status, TOcrStatus::Cancelled);
}

TEST(TextRecognition, ProgressRunsUpToTheEnd) {
  std::vector<int> seen;
  // The null pointer stands for a read with no cancel flag.
  TOcrControl control{[&](int percent) { seen.push_back(percent); }, nullptr};
  ASSERT_EQ(RecognizeText(ManyLines(), {}, control).status, TOcrStatus::Ok);
  ASSERT_FALSE(seen.empty());
  // Equal neighbours are allowed: the same percentage may be reported twice, but it may never
  // fall.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_GE(seen.front(), 0);
  EXPECT_EQ(seen.back(), 100);
}

}  // namespace
}  // namespace quorv
