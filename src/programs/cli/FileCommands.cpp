// convert and info: the same decoders and encoders as opening and saving in the program.
#include <cstdio>

#include "core/imagefiles/ImageFiles.h"
#include "programs/cli/Commands.h"

namespace quorv::cli {

namespace {

// An unknown extension throws std::runtime_error, not TUsageError, so it counts as a failure with
// status 1.
void CheckInputExtension(const std::string& name) {
  if (FormatOfExtension(UpperExtension(name)) == TImageFormat::None)
    throw std::runtime_error("cannot open image file \"" + name +
                             "\": unknown extension; images are read from " + kSupportedExtensions);
}

}  // namespace

TBitmap OpenImageArgument(const std::string& name) {
  CheckInputExtension(name);
  return LoadImageFile(name);
}

// The PNG compression setting named on the command line.
TPngLevel PngLevelArgument(const std::string& name) {
  if (name == "speed") return TPngLevel::Speed;
  if (name == "balanced") return TPngLevel::Balanced;
  if (name == "smallest") return TPngLevel::Smallest;
  throw TUsageError("--png-level takes speed, balanced or smallest, not '" + name + "'");
}

// The option is recognised only as the first argument. It and its value are cut off the span, so
// "--png-level smallest a.bmp b.png" shrinks from four arguments to two and both forms meet the
// same count check. The level is passed on whatever the output's format is.
int RunConvert(std::span<const std::string> args) {
  TPngLevel level = TPngLevel::Balanced;
  if (!args.empty() && args[0] == "--png-level") {
    if (args.size() < 2) throw TUsageError("--png-level takes speed, balanced or smallest");
    level = PngLevelArgument(args[1]);
    args = args.subspan(2);
  }
  if (args.size() != 2) throw TUsageError("convert takes an input and an output file");
  SaveImageFile(OpenImageArgument(args[0]), args[1], level);
  return 0;
}

int RunInfo(std::span<const std::string> args) {
  if (args.size() != 1) throw TUsageError("info takes one file");
  // This command reads through ReadImageFileInfo instead of OpenImageArgument, so it has to make
  // the extension check itself.
  CheckInputExtension(args[0]);
  const TImageInfo info = ReadImageFileInfo(args[0]);
  std::printf("%d %d %d %zu\n", info.width, info.height, info.bits, info.paletteEntries);
  return 0;
}

}  // namespace quorv::cli
