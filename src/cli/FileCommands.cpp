// convert and info: the same decoders and encoders as opening and saving in the program.
#include <cstdio>

#include "cli/Commands.h"
#include "files/ImageFiles.h"

namespace quorv::cli {

TBitmap OpenImageArgument(const std::string& name) {
  // The name is checked before the file is read, so an unknown extension gets a message listing
  // the supported ones.
  if (FormatOfExtension(UpperExtension(name)) == TImageFormat::None)
    throw std::runtime_error("cannot open image file \"" + name +
                             "\": unknown extension; images are read from " + kSupportedExtensions);
  return LoadImageFile(name);
}

int RunConvert(std::span<const std::string> args) {
  if (args.size() != 2) throw TUsageError("convert takes an input and an output file");
  // The input is decoded before SaveImageFile is entered, so a failed read throws without reaching
  // the output.
  SaveImageFile(OpenImageArgument(args[0]), args[1]);
  return 0;
}

int RunInfo(std::span<const std::string> args) {
  if (args.size() != 1) throw TUsageError("info takes one file");
  const TBitmap bmp = OpenImageArgument(args[0]);
  // Direct-colour images report 0 palette entries: a 640 x 480 24-bit picture prints "640 480 24
  // 0".
  std::printf("%d %d %d %zu\n", bmp.Width(), bmp.Height(), BitsPerPixel(bmp.PixelFormat()),
              IsIndexed(bmp.PixelFormat()) ? bmp.Palette().size() : size_t(0));
  return 0;
}

}  // namespace quorv::cli
