/*
 * Decodes the first image of a GIF into a bitmap and encodes a bitmap as a GIF of one image, both
 * in memory through giflib's callbacks. Decoding walks the records up to the first image
 * descriptor, picks up a transparent index on the way, paints the background and draws the lines
 * over it. Failures that giflib reports by return value become std::runtime_error. A smart pointer
 * closes the decoder when that happens, while the encoder is closed by hand because closing it is
 * part of writing.
 */
#include "core/imagefiles/GifCodec.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/bitmap/NkDIB.h"
#include "core/imagefiles/ImageLimits.h"

namespace quorv {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("invalid GIF data: " + what);
}

struct TInput {
  std::span<const uint8_t> data;
  size_t pos = 0;
};

// Near the end of the data it returns fewer bytes than asked for, down to 0, which giflib takes as
// a read error. pos never passes data.size(), so the subtraction cannot wrap.
int ReadBytes(GifFileType* gif, GifByteType* out, int n) {
  auto* in = static_cast<TInput*>(gif->UserData);
  const size_t k = std::min(size_t(n), in->data.size() - in->pos);
  if (k > 0) std::memcpy(out, in->data.data() + in->pos, k);  // an empty file has no data()
  in->pos += k;
  return int(k);
}

// UserData is the vector given to EGifOpen. It must outlive the handle, since closing the handle
// still writes the trailer.
int WriteBytes(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

struct TCloseDecoder {
  void operator()(GifFileType* g) const { DGifCloseFile(g, nullptr); }
};

// giflib's text for an error code (it has none for some codes).
std::string ErrorText(int code) {
  // Code 0 means that giflib recorded no reason, so a general text is used.
  const char* text = code ? GifErrorString(code) : "damaged image data";
  return text ? text : "error " + std::to_string(code);
}

void Check(GifFileType* gif, int result) {
  if (result == GIF_ERROR) Fail(ErrorText(gif->Error));
}

// The transparent index of a graphic-control extension, or -1.
int SkipExtension(GifFileType* gif) {
  int code = 0;
  GifByteType* block = nullptr;
  Check(gif, DGifGetExtension(gif, &code, &block));
  // -1 equals no 8-bit index, so DrawImage then skips no pixel.
  int transparent = -1;
  // block[0] is the block's length, block[1] the flags, whose lowest bit says that a transparent
  // index is present, and block[4] that index. The remaining blocks must still be read, up to the
  // null one, before the next record can be.
  if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && (block[1] & 1))
    transparent = block[4];
  while (block) Check(gif, DGifGetExtensionNext(gif, &block));
  return transparent;
}

// An index outside the table gives black, and so does a missing table, as happens for the
// background when the file has no global one.
TColorValue ColourOf(const ColorMapObject* map, int index) {
  if (!map || index < 0 || index >= map->ColorCount) return MakeColor(0, 0, 0);
  const GifColorType& c = map->Colors[index];
  return MakeColor(c.Red, c.Green, c.Blue);
}

// Draws the current image of gif onto out at its position, clipped to the screen.
void DrawImage(GifFileType* gif, TBitmap& out, int transparent, const ColorMapObject* local,
               size_t fileBytes) {
  const GifImageDesc& d = gif->Image;
  // An image without pixels leaves just the background.
  if (d.Width <= 0 || d.Height <= 0) return;
  CheckImageData(d.Width, d.Height, fileBytes, kMaxGifPixelsPerByte);
  std::vector<GifPixelType> line(size_t(d.Width));
  // Interlaced lines arrive in four passes. For a height of 10 the rows come as 0, 8, then 4, then
  // 2, 6, then 1, 3, 5, 7, 9.
  static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  const int passes = d.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (int row = d.Interlace ? kStart[pass] : 0; row < d.Height;
         row += d.Interlace ? kStep[pass] : 1) {
      Check(gif, DGifGetLine(gif, line.data(), d.Width));
      const int y = d.Top + row;
      // The line is read even when it lies below the screen, because the stream has to be consumed
      // in order and a later interlace pass may return to visible rows.
      if (y >= out.Height()) continue;
      for (int i = 0; i < d.Width && d.Left + i < out.Width(); ++i) {
        if (line[size_t(i)] == transparent) continue;
        // A 24-bit bitmap takes the colour itself, an 8-bit one the index into the palette copied
        // from the global table.
        out.SetValue(d.Left + i, y, local ? ColourOf(local, line[size_t(i)]) : line[size_t(i)]);
      }
    }
  }
}

}  // namespace

TBitmap DecodeGif(std::span<const uint8_t> data) {
  TInput in{data};
  int err = 0;
  std::unique_ptr<GifFileType, TCloseDecoder> gif(DGifOpen(&in, ReadBytes, &err));
  if (!gif) Fail(ErrorText(err));
  // The size comes from the file's header, so it is checked before a bitmap is allocated for it.
  CheckImageData(gif->SWidth, gif->SHeight, data.size(), kMaxGifPixelsPerByte);
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    Check(gif.get(), DGifGetRecordType(gif.get(), &type));
    if (type == EXTENSION_RECORD_TYPE) {
      transparent = SkipExtension(gif.get());
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      break;
    } else if (type == TERMINATE_RECORD_TYPE) {
      Fail("the file holds no image");
    }
  }
  // This call fills gif->Image, including the image's own colour table, so local can be read only
  // after it.
  Check(gif.get(), DGifGetImageDesc(gif.get()));
  const ColorMapObject* global = gif->SColorMap;
  const ColorMapObject* local = gif->Image.ColorMap;
  if (!global && !local) Fail("no colour table");
  // The memory starts uninitialised. The background fill below must cover all of it, because
  // DrawImage leaves transparent pixels and those outside the image untouched.
  TBitmap out = TBitmap::Uninitialized(gif->SWidth, gif->SHeight,
                                       local ? TPixelFormat::pf24bit : TPixelFormat::pf8bit);
  const int background = gif->SBackGroundColor;
  if (local) {
    const TColorValue bg = ColourOf(global, background);
    for (int y = 0; y < out.Height(); ++y)
      for (int x = 0; x < out.Width(); ++x) out.SetValue(x, y, bg);
  } else {
    for (int i = 0; i < global->ColorCount; ++i)
      out.Palette().push_back(
          TRGBQuad{global->Colors[i].Blue, global->Colors[i].Green, global->Colors[i].Red, 0});
    // One byte is one pixel here, so filling with the index paints the background.
    std::fill(out.Bits(), out.Bits() + out.ByteSize(), uint8_t(background));
  }
  DrawImage(gif.get(), out, transparent, local, data.size());
  return out;
}

std::vector<uint8_t> EncodeGif(const TBitmap& bmp) {
  if (bmp.Empty()) throw std::runtime_error("cannot encode an empty image as GIF");
  // A GIF stores its width and height in 16 bits each.
  if (bmp.Width() > 65535 || bmp.Height() > 65535)
    throw std::runtime_error("image too large for a GIF file (at most 65535 x 65535 pixels)");
  TNkDIB dib(bmp);
  dib.SetPixelFormat(TNkPixelFormat::nkPf8Bit);
  const TBitmap& img = dib.Bitmap();
  // Pixels may use indices beyond the palette's end, so the highest one in use also counts for the
  // table size.
  int maxIndex = 0;
  for (int y = 0; y < img.Height(); ++y) {
    const uint8_t* row = img.ScanLine(y);
    maxIndex = std::max<int>(maxIndex, *std::max_element(row, row + img.Width()));
  }
  // giflib accepts only powers of two. A palette of 5 entries with a highest index of 9 takes
  // count through 2, 4 and 8 to 16; the entries past the palette become black.
  int count = 2;
  while (count < int(img.Palette().size()) || count <= maxIndex) count *= 2;
  std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(count, nullptr),
                                                                 GifFreeMapObject);
  if (!map) throw std::bad_alloc();
  for (int i = 0; i < count; ++i) {
    const TRGBQuad q = size_t(i) < img.Palette().size() ? img.Palette()[size_t(i)] : TRGBQuad{};
    map->Colors[i] = GifColorType{q.r, q.g, q.b};
  }
  std::vector<uint8_t> out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, WriteBytes, &err);
  if (!gif) throw std::runtime_error("GIF encoding failed: " + ErrorText(err));
  bool ok = EGifPutScreenDesc(gif, img.Width(), img.Height(), 8, 0, map.get()) != GIF_ERROR &&
            EGifPutImageDesc(gif, 0, 0, img.Width(), img.Height(), false, nullptr) != GIF_ERROR;
  for (int y = 0; ok && y < img.Height(); ++y)
    ok = EGifPutLine(gif, const_cast<uint8_t*>(img.ScanLine(y)), img.Width()) != GIF_ERROR;
  // The code is fetched before closing, since EGifCloseFile frees the handle.
  int failure = ok ? 0 : gif->Error;
  // Closing writes the trailer and can fail by itself; its code counts only if nothing failed
  // earlier.
  if (EGifCloseFile(gif, &err) == GIF_ERROR && ok) ok = false, failure = err;
  if (!ok) throw std::runtime_error("GIF encoding failed: " + ErrorText(failure));
  return out;
}

}  // namespace quorv
