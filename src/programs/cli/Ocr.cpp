// ocr: the text of a picture file on standard output.
#include <cstdio>

#include "core/ocr/TextRecognition.h"
#include "programs/cli/Commands.h"

namespace quorv::cli {

namespace {

// Only these exact lower-case words are accepted; anything else is a usage error, raised before
// the picture is opened.
TOcrDirection DirectionArgument(const std::string& text) {
  if (text == "auto") return TOcrDirection::Auto;
  if (text == "horizontal") return TOcrDirection::Horizontal;
  if (text == "vertical") return TOcrDirection::Vertical;
  throw TUsageError("--direction takes auto, horizontal or vertical, not '" + text + "'");
}

}  // namespace

// Options may stand before or after the input file, and when one is repeated the last value wins.
// The first argument that is neither an option nor an option's value becomes the input; a second
// one is refused.
int RunOcr(std::span<const std::string> args) {
  TOcrOptions options;
  std::string input;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--lang" || arg == "--direction" || arg == "--region") {
      if (i + 1 >= args.size()) throw TUsageError(arg + " takes a value");
      // Advancing i consumes the value, so the loop does not take it for the input file, even when
      // it starts with "--".
      const std::string& value = args[++i];
      if (arg == "--lang") options.languages = value;
      if (arg == "--direction") options.direction = DirectionArgument(value);
      if (arg == "--region") options.region = RegionArgument("--region", value);
    } else if (arg.starts_with("--") || !input.empty()) {
      throw TUsageError("ocr takes one input file and --lang, --direction or --region, not '" +
                        arg + "'");
    } else {
      input = arg;
    }
  }
  if (input.empty()) throw TUsageError("ocr takes an input file");
  const TOcrResult result = RecognizeText(OpenImageArgument(input), options);
  // Recognition reports failure through its status; throwing turns that into status 1 and keeps
  // standard output free of partial text.
  if (result.status != TOcrStatus::Ok) throw std::runtime_error(result.message);
  std::printf("%s\n", result.text.c_str());
  return 0;
}

}  // namespace quorv::cli
