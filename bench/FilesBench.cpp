// Codec and conversion speed on a 3840 x 2160 screenshot-like picture (PNG saving and
// opening also on a busier one).
#include <benchmark/benchmark.h>

#include "ScreenImage.h"
#include "core/bitmap/NkDIB.h"
#include "core/imagefiles/BmpCodec.h"
#include "core/imagefiles/GifCodec.h"
#include "core/imagefiles/JpegCodec.h"
#include "core/imagefiles/PngCodec.h"

namespace quorv::bench {
namespace {

// Built on the first call and kept until exit, so the benchmarks that use it read the same pixels.
// It is const so that none of them can change the input of the next.
const TBitmap& Screen() {
  static const TBitmap image = ScreenImage();
  return image;
}

const TBitmap& BusyScreen() {
  static const TBitmap image = BusyScreenImage();
  return image;
}

// The default picture is evaluated in the call, before the timed loop begins, so building it is
// not counted.
template <class Encode>
void EncodeBench(benchmark::State& state, Encode encode, const TBitmap& picture = Screen()) {
  size_t bytes = 0;
  for (auto _ : state) {
    // The vector is made and released within each pass, so handling the output's memory is part of
    // the time.
    const std::vector<uint8_t> out = encode(picture);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["file_bytes"] = double(bytes);
}

template <class Encode, class Decode>
void DecodeBench(benchmark::State& state, Encode encode, Decode decode,
                 const TBitmap& picture = Screen()) {
  // The file is encoded once, outside the loop. What is decoded therefore depends on the encoder
  // passed in: a change to its output can move the decode times too.
  const std::vector<uint8_t> file = encode(picture);
  for (auto _ : state) {
    const TBitmap out = decode(file);
    benchmark::DoNotOptimize(out.Bits());
  }
}

void BmpWrite(benchmark::State& s) { EncodeBench(s, EncodeBmp); }
void BmpRead(benchmark::State& s) { DecodeBench(s, EncodeBmp, DecodeBmp); }
void JpegEncode(benchmark::State& s) { EncodeBench(s, EncodeJpeg); }
void JpegDecode(benchmark::State& s) { DecodeBench(s, EncodeJpeg, DecodeJpeg); }
void PngEncode(benchmark::State& s) {
  // EncodePng can also take a level, so its bare name would not do as a callable of one argument;
  // the lambda fixes the short call.
  EncodeBench(s, [](const TBitmap& b) { return EncodePng(b); });
}
void PngEncodeBusy(benchmark::State& s) {
  EncodeBench(
      s, [](const TBitmap& b) { return EncodePng(b); }, BusyScreen());
}
// Every compression setting (0 speed, 1 balanced, 2 smallest) on picture 0 (the
// screen) or 1 (the busier one).
void PngLevels(benchmark::State& s) {
  const auto level = TPngLevel(s.range(1));
  EncodeBench(
      s, [level](const TBitmap& b) { return EncodePng(b, level); },
      s.range(0) ? BusyScreen() : Screen());
}
void PngDecode(benchmark::State& s) {
  DecodeBench(
      s, [](const TBitmap& b) { return EncodePng(b); }, DecodePng);
}
void PngDecodeBusy(benchmark::State& s) {
  DecodeBench(
      s, [](const TBitmap& b) { return EncodePng(b); }, DecodePng, BusyScreen());
}
void GifSave(benchmark::State& s) { EncodeBench(s, EncodeGif); }
void GifDecode(benchmark::State& s) { DecodeBench(s, EncodeGif, DecodeGif); }

void To8Bit(benchmark::State& state) {
  for (auto _ : state) {
    // SetPixelFormat changes the object itself, so each pass needs a new one: a second call would
    // find the picture already 8 bit.
    TNkDIB dib(Screen());
    dib.SetPixelFormat(TNkPixelFormat::nkPf8Bit);
    benchmark::DoNotOptimize(dib.Bitmap().Bits());
  }
}

// The macro leaves the call chain open, so further settings can follow it, as PngLevels does with
// its arguments.
#define QUORV_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->MinTime(1.0)
QUORV_BENCH(BmpWrite);
QUORV_BENCH(BmpRead);
QUORV_BENCH(JpegEncode);
QUORV_BENCH(JpegDecode);
QUORV_BENCH(PngEncode);
QUORV_BENCH(PngEncodeBusy);
// Gives 2 x 3 = 6 runs, the picture first and the level second: arguments 1 and 2 are the busier
// picture at the smallest setting.
QUORV_BENCH(PngLevels)->ArgsProduct({{0, 1}, {0, 1, 2}});
QUORV_BENCH(PngDecode);
QUORV_BENCH(PngDecodeBusy);
QUORV_BENCH(To8Bit);
QUORV_BENCH(GifSave);
QUORV_BENCH(GifDecode);

}  // namespace
}  // namespace quorv::bench
