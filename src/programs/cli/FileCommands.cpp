// convert and info: the same decoders and encoders as opening and saving in the program.
#include <cstdio>

#include "core/imagefiles/ImageFiles.h"
#include "programs/cli/Commands.h"

namespace quorv::cli {

namespace {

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

int RunConvert(std::span<const std::string> args) {
  if (args.size() != 2) throw TUsageError("convert takes an input and an output file");
  SaveImageFile(OpenImageArgument(args[0]), args[1]);
  return 0;
}

int RunInfo(std::span<const std::string> args) {
  if (args.size() != 1) throw TUsageError("info takes one file");
  CheckInputExtension(args[0]);
  const TImageInfo info = ReadImageFileInfo(args[0]);
  std::printf("%d %d %d %zu\n", info.width, info.height, info.bits, info.paletteEntries);
  return 0;
}

}  // namespace quorv::cli
