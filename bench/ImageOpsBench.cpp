// Pixel operations on screenshot-like and photo-like pictures of three sizes.
// Each benchmark is named Operation/kind/WIDTHxHEIGHT; times are per call, CPU
// time is the whole process's (the resampler's second thread included).
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PhotoImage.h"
#include "ScreenImage.h"
#include "core/desktop/DesktopGeometry.h"
#include "core/pixelops/Monochrome.h"
#include "core/pixelops/Mosaic.h"
#include "core/pixelops/Negative.h"
#include "core/pixelops/PictFilters.h"
#include "core/pixelops/ResampleKernels.h"
#include "core/pixelops/RotateFlip.h"

namespace quorv::bench {
namespace {

// Copied into the registered benchmarks, which run after RegisterAll has returned. That works
// because kind points to a string literal, which lives as long as the program.
struct TPicture {
  const char* kind;
  int width, height;
};

// Pictures are made on first request and kept. The key is kind and width only, such as
// "screen3840", so two entries of one kind with the same width must also have the same height, or
// the second would get the first one's picture.
const TBitmap& Picture(const TPicture& p) {
  static std::map<std::string, std::unique_ptr<TBitmap>> cache;
  const std::string key = std::string(p.kind) + std::to_string(p.width);
  auto& slot = cache[key];
  if (!slot)
    slot =
        std::make_unique<TBitmap>(std::string(p.kind) == "screen" ? ScreenImage(p.width, p.height)
                                                                  : PhotoImage(p.width, p.height));
  return *slot;
}

// Runs op on a fresh copy of the picture each time; the copy is not timed.
void OnCopy(benchmark::State& state, const TBitmap& src, const std::function<void(TBitmap&)>& op) {
  // Declared outside the loop so that releasing the previous pass's pixels falls into the untimed
  // assignment.
  TBitmap work;
  for (auto _ : state) {
    state.PauseTiming();
    work = src;
    state.ResumeTiming();
    op(work);
    benchmark::DoNotOptimize(work.Bits());
  }
}

// Runs op on the same bitmap again and again (operations whose time does not
// depend on the pixels).
void InPlace(benchmark::State& state, const TBitmap& src, const std::function<void(TBitmap&)>& op) {
  // One copy protects the cached picture, which other benchmarks share. From the second pass on,
  // op works on its own earlier result.
  TBitmap work = src;
  for (auto _ : state) {
    op(work);
    benchmark::DoNotOptimize(work.Bits());
  }
}

// The destination is allocated once: the time is the resampling's own.
void ResampleBench(benchmark::State& state, const TBitmap& src, int percent, TKernelSet set) {
  TBitmap source = src;
  // Multiplying before dividing keeps the integer arithmetic right: 1920 x 1080 at 50 percent
  // gives 960 x 540, while percent / 100 on its own would be 0.
  TBitmap dst(src.Width() * percent / 100, src.Height() * percent / 100, TPixelFormat::pf24bit);
  for (auto _ : state) {
    resample::ResampleWith(set, source, dst, Lanczos3Filter, kLanczos3Support);
    benchmark::DoNotOptimize(dst.Bits());
  }
}

void Rotate(benchmark::State& state, const TBitmap& src, TRotation dir,
            TKernelSet set = BestKernelSet()) {
  for (auto _ : state) {
    // Unlike the resampling benchmark, this one starts each pass with an empty destination, so
    // setting it up is part of the time.
    TBitmap dst;
    RotatePixelsWith(set, src, dst, dir);
    benchmark::DoNotOptimize(dst.Bits());
  }
}

// The memory floor: the pixel bytes copied into a fresh buffer.
void Memcpy(benchmark::State& state, const TBitmap& src) {
  for (auto _ : state) {
    // Plain new leaves the bytes unset. std::make_unique would zero them first and add a second
    // pass over the memory to the floor being measured.
    std::unique_ptr<uint8_t[]> dst(new uint8_t[src.ByteSize()]);
    std::memcpy(dst.get(), src.Bits(), src.ByteSize());
    benchmark::DoNotOptimize(dst.get());
  }
}

// The screen grab's convert step: the server's B, G, R, spare picture of the
// whole grab (spare bytes 0xFF here) into a new device bitmap.
void GrabConvert(benchmark::State& state, const TBitmap& src) {
  const int w = src.Width(), h = src.Height();
  std::vector<uint8_t> server(size_t(w) * 4 * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Takes 3 bytes per source pixel, so src must be pf24bit, and writes them at a step of 4.
      // With a width of 1920, pixel (1, 2) lands at byte (2 * 1920 + 1) * 4 = 15364.
      std::memcpy(&server[(size_t(y) * size_t(w) + size_t(x)) * 4], src.ScanLine(y) + x * 3, 3);
      server[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] = 0xFF;
    }
  const TRect r{0, 0, w, h};
  for (auto _ : state) {
    // The same rectangle is given twice, so the whole grab is converted. The last argument is the
    // length of a server row in bytes, with no padding.
    TBitmap grab = GrabFromBgrx(r, r, server.data(), size_t(w) * 4);
    benchmark::DoNotOptimize(grab.Bits());
  }
}

// Adapts an operation on a TNkDIB and a rectangle to the bitmap functions that OnCopy and InPlace
// take. The right and bottom edges passed are inclusive: 1919 and 1079 for a 1920 x 1080 picture.
// The bitmap is moved in and moved back out, so the caller finds the result in b.
template <class Pixels>
std::function<void(TBitmap&)> OnDib(Pixels pixels) {
  return [pixels](TBitmap& b) {
    TNkDIB dib;
    dib.Bitmap() = std::move(b);
    pixels(dib, 0, 0, dib.Width() - 1, dib.Height() - 1);
    b = std::move(dib.Bitmap());
  };
}

void RegisterAll() {
  const TPicture pictures[] = {{"screen", 1920, 1080}, {"photo", 1920, 1080},
                               {"screen", 3840, 2160}, {"photo", 3840, 2160},
                               {"screen", 7680, 4320}, {"photo", 7680, 4320}};
  for (const TPicture& p : pictures) {
    const std::string suffix =
        std::string("/") + p.kind + "/" + std::to_string(p.width) + "x" + std::to_string(p.height);
    // Registers one operation for the current picture, under a name such as
    // Resample50/screen/1920x1080.
    const auto add = [&](const std::string& name, auto fn) {
      // p and fn are captured by value because the loop variable and the callers' lambdas are gone
      // when the benchmark runs. Picture(p) is evaluated before fn starts its loop, so a picture
      // is built only if a benchmark that needs it runs, and outside the timing.
      benchmark::RegisterBenchmark((name + suffix).c_str(),
                                   [p, fn](benchmark::State& s) { fn(s, Picture(p)); })
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.3)
          ->UseRealTime()
          ->MeasureProcessCPUTime();
    };
    const TKernelSet best = BestKernelSet();
    add("Resample50",
        [best](benchmark::State& s, const TBitmap& b) { ResampleBench(s, b, 50, best); });
    add("Resample150",
        [best](benchmark::State& s, const TBitmap& b) { ResampleBench(s, b, 150, best); });
    // The portable kernels are run on one picture only, as a comparison with the same operations
    // on the best set.
    if (p.width == 3840 && std::string(p.kind) == "screen") {
      add("Resample50Portable", [](benchmark::State& s, const TBitmap& b) {
        ResampleBench(s, b, 50, TKernelSet::Portable);
      });
      add("Resample150Portable", [](benchmark::State& s, const TBitmap& b) {
        ResampleBench(s, b, 150, TKernelSet::Portable);
      });
      add("RotateLeftPortable", [](benchmark::State& s, const TBitmap& b) {
        Rotate(s, b, TRotation::Left, TKernelSet::Portable);
      });
    }
    add("Convolve3x3", [](benchmark::State& s, const TBitmap& b) {
      InPlace(s, b, [](TBitmap& w) { Convolve3x3(w, kSoftenKernel, kSoftenDivisor); });
    });
    add("PixelatePatch8", [](benchmark::State& s, const TBitmap& b) {
      // PixelatePatch takes no rectangle, so OnDib does not fit and the bitmap is moved in and out
      // here.
      InPlace(s, b, [](TBitmap& w) {
        TNkDIB dib;
        dib.Bitmap() = std::move(w);
        PixelatePatch(dib, 8);
        w = std::move(dib.Bitmap());
      });
    });
    // MosaicRegion takes a width and a height, not the inclusive edges that OnDib passes.
    add("MosaicRough", [](benchmark::State& s, const TBitmap& b) {
      InPlace(s, b,
              [](TBitmap& w) { MosaicRegion(w, 0, 0, w.Width(), w.Height(), TMosaicKind::Rough); });
    });
    // Grayscale, Threshold and Dither go through OnCopy because they would otherwise get an
    // already converted picture from the second pass on.
    add("Grayscale",
        [](benchmark::State& s, const TBitmap& b) { OnCopy(s, b, OnDib(GrayscalePixels)); });
    add("Threshold", [](benchmark::State& s, const TBitmap& b) {
      OnCopy(s, b, OnDib([](TNkDIB& d, int l, int t, int r, int bt) {
               ThresholdPixels(d, l, t, r, bt, 190);
             }));
    });
    add("Dither", [](benchmark::State& s, const TBitmap& b) { OnCopy(s, b, OnDib(DitherPixels)); });
    // Negating twice gives the picture back, so the passes alternate between two inputs and the
    // pixels do not drift. The same holds for the two flips below.
    add("Negate",
        [](benchmark::State& s, const TBitmap& b) { InPlace(s, b, OnDib(NegatePixels)); });
    add("FlipVertical", [](benchmark::State& s, const TBitmap& b) {
      InPlace(s, b, [](TBitmap& w) { FlipPixels(w, TFlip::Vertical); });
    });
    add("FlipHorizontal", [](benchmark::State& s, const TBitmap& b) {
      InPlace(s, b, [](TBitmap& w) { FlipPixels(w, TFlip::Horizontal); });
    });
    add("RotateLeft", [](benchmark::State& s, const TBitmap& b) { Rotate(s, b, TRotation::Left); });
    add("RotateRight",
        [](benchmark::State& s, const TBitmap& b) { Rotate(s, b, TRotation::Right); });
    add("Memcpy", [](benchmark::State& s, const TBitmap& b) { Memcpy(s, b); });
    if (std::string(p.kind) == "screen")
      add("GrabConvert", [](benchmark::State& s, const TBitmap& b) { GrabConvert(s, b); });
  }
}

// The comma expression runs RegisterAll while the program's globals are initialised, so the
// benchmarks are known before the library is asked to run them. No picture is built at this point.
const int kRegistered = (RegisterAll(), 0);

}  // namespace
}  // namespace quorv::bench
