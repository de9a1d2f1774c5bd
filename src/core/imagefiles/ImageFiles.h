// Opening and saving image files. The format follows the file name's extension only:
// ".BMP", ".JPG", ".GIF" and ".PNG" after upper-casing; any other extension, ".JPEG"
// included, belongs to no format.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bitmap/Bitmap.h"
#include "core/imagefiles/AtomicFile.h"
#include "core/imagefiles/ImageInfo.h"
#include "core/imagefiles/PngCodec.h"
#include "core/imagefiles/SaveErrors.h"

namespace quorv {

// The extension of the name part of fileName (after the last '/'), from its last '.',
// dot included, in ASCII upper case; empty when the name part has no dot.
std::string UpperExtension(std::string_view fileName);

// The format an extension selects, compared exactly after upper-casing.
TImageFormat FormatOfExtension(std::string_view extension);

// Whether saving under this extension writes a file.
bool IsWritableExtension(std::string_view extension);

// The extensions that open and save, for messages: ".bmp, .jpg, .gif, .png".
extern const char* const kSupportedExtensions;

// Decodes file bytes of the format (an empty bitmap for TImageFormat::None).
TBitmap DecodeImage(std::span<const uint8_t> data, TImageFormat format);

// Encodes the bitmap as a complete file of the format its extension selects: BMP in
// the bitmap's pixel format, JPEG at quality 90, GIF of the 8-bit conversion, PNG at
// pngLevel. Throws std::runtime_error naming the supported extensions for any other
// extension.
std::vector<uint8_t> EncodeImage(const TBitmap& bmp, std::string_view extension,
                                 TPngLevel pngLevel = TPngLevel::Balanced);

// Reads and decodes the file by its extension. An extension of no format gives an
// empty bitmap without reading anything. Failures throw std::runtime_error whose
// message names the file and what failed.
TBitmap LoadImageFile(const std::filesystem::path& fileName);

// What LoadImageFile would open, from the file's headers alone (ReadImageInfo); an
// extension of no format gives an empty TImageInfo. Failures throw as LoadImageFile's do.
TImageInfo ReadImageFileInfo(const std::filesystem::path& fileName);

// Encodes and writes the file whole or not at all (WriteFileAtomically). On any failure
// nothing is written and the old file stays as it was; the TSaveError names the file and
// what failed. An extension that no writer handles is such a failure. PNG files are
// compressed at pngLevel.
void SaveImageFile(const TBitmap& bmp, const std::filesystem::path& fileName,
                   TPngLevel pngLevel = TPngLevel::Balanced);

// Saves the bitmap as a new file under the first name of name(1) ... name(most) that no
// file has (WriteNewFileAtomically), in the format of name(1)'s extension, and returns the
// name taken. Failures throw TSaveError naming name(1), as SaveImageFile's do.
std::filesystem::path SaveNewImageFile(const TBitmap& bmp,
                                       const std::function<std::filesystem::path(int)>& name,
                                       int most, TPngLevel pngLevel = TPngLevel::Balanced);

}  // namespace quorv
