/*
 * Validates a text-reading request, runs it and turns the outcome into a TOcrResult. RecognizeText
 * settles the region, the data folder and the languages, and refuses a bad region or missing data
 * before Read does the costly work. Read prepares the picture, gets blocks from the engine and
 * joins their text. The cancel flag is polled between these steps, and exceptions thrown from them
 * become Failed results.
 */
#include "core/ocr/TextRecognition.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <new>
#include <stdexcept>

#include "core/ocr/OcrBlocks.h"
#include "core/ocr/OcrPrepare.h"
#include "core/ocr/OcrText.h"

namespace quorv {

namespace {

// Where Debian's tesseract-ocr-* packages put the language data.
constexpr char kSystemDataFolder[] = "/usr/share/tesseract-ocr/5/tessdata";

std::string DataFolder(const TOcrOptions& options) {
  return options.dataFolder.empty() ? kSystemDataFolder : options.dataFolder;
}

TOcrResult Failure(TOcrStatus status, std::string message) {
  return {status, {}, std::move(message)};
}

// A language name is a file name in the data folder: letters, digits, '_' and '-'.
bool IsLanguageName(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

// The first language of the list without data in the folder, if any.
std::optional<std::string> MissingLanguage(const std::string& folder,
                                           const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // With an error_code, is_regular_file returns false instead of throwing on an unreadable path;
    // RecognizeText makes this check outside its try block.
    std::error_code error;
    // The name test comes first, so "../eng" is reported missing without ever being joined into a
    // path.
    if (!IsLanguageName(name) ||
        !std::filesystem::is_regular_file(folder + "/" + name + ".traineddata", error))
      return name;
  }
  return std::nullopt;
}

bool IsInside(const TRect& r, const TBitmap& picture) {
  return r.left >= 0 && r.top >= 0 && r.Width() > 0 && r.Height() > 0 &&
         r.right <= picture.Width() && r.bottom <= picture.Height();
}

bool Raised(const TOcrControl& control) {
  return control.cancel != nullptr && control.cancel->load();
}

// The languages the direction reads with.
std::vector<std::string> NeededLanguages(const TOcrLanguages& languages, TOcrDirection direction) {
  std::vector<std::string> names;
  if (direction != TOcrDirection::Vertical) names = SplitLanguages(languages.horizontal);
  // Auto passes both tests, so it needs the data of both lists, horizontal names first.
  if (direction != TOcrDirection::Horizontal)
    for (const std::string& name : SplitLanguages(languages.vertical)) names.push_back(name);
  return names;
}

TOcrResult Cancelled() { return Failure(TOcrStatus::Cancelled, "文字認識を中止しました。"); }

TOcrResult Read(const TBitmap& picture, const TRect& region, const std::string& folder,
                const TOcrLanguages& languages, TOcrDirection direction,
                const TOcrControl& control) {
  const TBitmap page = PrepareRegion(picture, region);
  // PrepareRegion does not get the control, so a cancel raised meanwhile is noticed only here.
  if (Raised(control)) return Cancelled();
  const auto blocks = ReadBlocks(page, folder, languages, direction, control);
  if (!blocks) return Cancelled();
  TOcrResult result{TOcrStatus::Ok, JoinBlocks(*blocks), {}};
  if (result.text.empty()) return Failure(TOcrStatus::Empty, "文字が見つかりませんでした。");
  return result;
}

}  // namespace

TOcrResult RecognizeText(const TBitmap& picture, const TOcrOptions& options,
                         const TOcrControl& control) {
  const TRect region = options.region.value_or(TRect{0, 0, picture.Width(), picture.Height()});
  // An empty picture without a given region ends here too, because its default rectangle has zero
  // width or height.
  if (!IsInside(region, picture))
    return Failure(TOcrStatus::BadRegion, "読み取る範囲が画像の外にあるか、空です。");
  const std::string folder = DataFolder(options);
  const TOcrLanguages languages = LanguagesFor(options.languages);
  if (const auto missing = MissingLanguage(folder, NeededLanguages(languages, options.direction)))
    return Failure(TOcrStatus::NoLanguage,
                   "文字認識の言語データ「" + *missing + "」がありません（" + folder + "）。");
  try {
    if (Raised(control)) return Cancelled();
    return Read(picture, region, folder, languages, options.direction, control);
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so it must be caught first to keep its own message.
    return Failure(TOcrStatus::Failed, "文字認識に使うメモリが足りません。");
  } catch (const std::exception&) {
    return Failure(TOcrStatus::Failed, "文字認識エンジンを使えませんでした。");
  }
}

std::vector<std::string> InstalledOcrLanguages() {
  std::vector<std::string> names;
  std::error_code error;
  // A folder that cannot be opened sets error and gives an end iterator, so the list comes back
  // empty.
  for (const auto& entry : std::filesystem::directory_iterator(kSystemDataFolder, error)) {
    const std::filesystem::path& path = entry.path();
    if (path.extension() != ".traineddata") continue;
    const std::string name = path.stem().string();
    // osd is Tesseract's orientation and script data, not a language to read with.
    if (name != "osd" && IsLanguageName(name)) names.push_back(name);
  }
  // Directory order is unspecified; sorting makes the list repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quorv
