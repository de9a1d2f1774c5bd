// edit IN OUT OP...: the image commands on a file, applied left to right, with the
// same pixel code as the program's menus and the same encoders as Save.
#include <charconv>
#include <functional>
#include <string_view>
#include <vector>

#include "core/imagefiles/ImageFiles.h"
#include "core/pixelops/ColorDepth.h"
#include "core/pixelops/Monochrome.h"
#include "core/pixelops/Mosaic.h"
#include "core/pixelops/Negative.h"
#include "core/pixelops/PictFilters.h"
#include "core/pixelops/RegionCut.h"
#include "core/pixelops/RotateFlip.h"
#include "programs/cli/Commands.h"

namespace quorv::cli {
namespace {

using TArgs = std::span<const std::string>;
using TStep = std::function<void(TBitmap&)>;

// The whole text must be one decimal number that fits an int. from_chars skips no spaces and takes
// no plus sign, and it stops at the first foreign character, so "12px" leaves end short of the
// text's end and is refused. "-5" passes: ranges are the caller's business.
int Integer(const std::string& text, const char* what) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size())
    throw TUsageError(std::string(what) + " must be an integer, not '" + text + "'");
  return v;
}

// One of the words, by position.
size_t Choice(const std::string& text, std::initializer_list<std::string_view> words,
              const char* what) {
  // The position counts from 0, and callers use it as an array index or as a truth value, so the
  // order of the words is part of each call's meaning.
  size_t i = 0;
  for (std::string_view w : words) {
    if (text == w) return i;
    ++i;
  }
  throw TUsageError(std::string("unknown ") + what + " '" + text + "'");
}

// The resize dialog's Replace: Lanczos3 with support 3 into a new width x height.
// The image is the source itself (Resample turns it to 24 bits): it is replaced anyway.
void Resize(TBitmap& image, int width, int height) {
  // The result needs a bitmap of its own because its size differs from the source. The move then
  // puts it in the caller's image, so the next step sees the new size.
  TBitmap target = TBitmap::Uninitialized(width, height, TPixelFormat::pf24bit);
  Resample(image, target, Lanczos3Filter, kLanczos3Support);
  image = std::move(target);
}

// The resize dialog's scale field: each side is truncate(side x percent / 100).
void Scale(TBitmap& image, int percent) {
  // Dividing by 100.0 keeps the fraction until the cast cuts it off: 50 percent of a side of 75 is
  // 37.5 and becomes 37.
  const double s = percent / 100.0;
  Resize(image, int(image.Width() * s), int(image.Height() * s));
}

// The size is tested only when the step runs, and the error is a plain runtime_error, so a refused
// size ends with status 1 rather than 2.
void Mosaic(TBitmap& image, TMosaicKind kind, int x, int y, int w, int h) {
  if (!MosaicSizeAccepted(w, h)) throw std::runtime_error(std::string(kMosaicTooSmallMessage));
  MosaicRegion(image, x, y, w, h, kind);
}

// argc is the exact number of words the operation takes after its name. ParseSteps hands parse
// just that many, so the lambdas index a[0] to a[argc - 1] without a check; change argc and those
// indexes together.
struct TOperation {
  std::string_view name;
  size_t argc;
  // Checks the arguments and returns the step that does the work.
  std::function<TStep(TArgs)> parse;
};

TStep MonoStep(TMonoCommand command) {
  return [command](TBitmap& b) { ApplyMonochrome(b, command); };
}

// The table is built on the first call and lives until the program ends, so the pointer to a row
// that ParseSteps holds stays valid.
const std::vector<TOperation>& Operations() {
  static const std::vector<TOperation> ops = {
      {"resize", 2,
       [](TArgs a) -> TStep {
         const int w = Integer(a[0], "width"), h = Integer(a[1], "height");
         return [w, h](TBitmap& b) { Resize(b, w, h); };
       }},
      {"scale", 1,
       [](TArgs a) -> TStep {
         const int pct = Integer(a[0], "scale");
         if (pct < 1 || pct > 300) throw TUsageError("scale must be 1 to 300 percent");
         return [pct](TBitmap& b) { Scale(b, pct); };
       }},
      {"rotate", 1,
       [](TArgs a) -> TStep {
         // "left" is position 0, which counts as false and gives Left; "right" is 1 and gives
         // Right. Swapping the words would swap the rotations.
         const auto dir =
             Choice(a[0], {"left", "right"}, "rotation") ? TRotation::Right : TRotation::Left;
         return [dir](TBitmap& b) { RotateImage(b, dir); };
       }},
      {"flip", 1,
       [](TArgs a) -> TStep {
         const auto how =
             Choice(a[0], {"vertical", "horizontal"}, "flip") ? TFlip::Horizontal : TFlip::Vertical;
         return [how](TBitmap& b) { FlipImage(b, how); };
       }},
      {"depth", 1,
       [](TArgs a) -> TStep {
         constexpr TNkPixelFormat kDepths[] = {TNkPixelFormat::nkPf4Bit, TNkPixelFormat::nkPf8Bit,
                                               TNkPixelFormat::nkPf24Bit};
         // The words stand in the order of kDepths: "8" is position 1 and picks nkPf8Bit.
         const TNkPixelFormat depth = kDepths[Choice(a[0], {"4", "8", "24"}, "depth")];
         return [depth](TBitmap& b) { ChangeColorDepth(b, depth); };
       }},
      {"gray", 0, [](TArgs) { return MonoStep(TMonoCommand::Grayscale); }},
      {"dither", 0, [](TArgs) { return MonoStep(TMonoCommand::Dither); }},
      {"mono", 0, [](TArgs) { return MonoStep(TMonoCommand::Simple); }},
      {"ocr-dark", 0, [](TArgs) { return MonoStep(TMonoCommand::OcrDark); }},
      {"ocr-normal", 0, [](TArgs) { return MonoStep(TMonoCommand::OcrNormal); }},
      {"ocr-lite", 0, [](TArgs) { return MonoStep(TMonoCommand::OcrLite); }},
      {"mosaic", 5,
       [](TArgs a) -> TStep {
         constexpr TMosaicKind kKinds[] = {TMosaicKind::Rough, TMosaicKind::Fine, TMosaicKind::Blur,
                                           TMosaicKind::StrongBlur};
         // Here too the words follow the array: "blur" is position 2 and picks TMosaicKind::Blur.
         const TMosaicKind kind =
             kKinds[Choice(a[0], {"rough", "fine", "blur", "strong"}, "mosaic")];
         const int x = Integer(a[1], "X"), y = Integer(a[2], "Y");
         const int w = Integer(a[3], "W"), h = Integer(a[4], "H");
         return [=](TBitmap& b) { Mosaic(b, kind, x, y, w, h); };
       }},
      {"cut", 4,
       [](TArgs a) -> TStep {
         const int x = Integer(a[0], "X"), y = Integer(a[1], "Y");
         const int w = Integer(a[2], "W"), h = Integer(a[3], "H");
         // The program can open an empty cut in a window; a file cannot hold one.
         if (w < 1 || h < 1) throw TUsageError("cut needs a width and a height of at least 1");
         return [=](TBitmap& b) { b = CutRegion(b, x, y, w, h); };
       }},
      {"negate", 0, [](TArgs) -> TStep { return NegateImage; }},
  };
  return ops;
}

// Every operation is checked before the input is read.
std::vector<TStep> ParseSteps(TArgs args) {
  std::vector<TStep> steps;
  size_t i = 0;
  // i stands on an operation's name at the start of each round. For "resize 800 600 gray", resize
  // at 0 takes the words at 1 and 2, i becomes 3, and gray, which takes none, moves it to 4, the
  // end.
  while (i < args.size()) {
    const TOperation* op = nullptr;
    for (const TOperation& o : Operations())
      if (args[i] == o.name) op = &o;
    if (!op) throw TUsageError("unknown operation '" + args[i] + "'");
    // i is below args.size() here, so the unsigned subtraction cannot wrap around.
    if (args.size() - i - 1 < op->argc)
      throw TUsageError(std::string(op->name) + " takes " + std::to_string(op->argc) +
                        " argument(s)");
    // The step keeps the parsed values, not the span, so it does not depend on the argument list
    // afterwards.
    steps.push_back(op->parse(args.subspan(i + 1, op->argc)));
    i += 1 + op->argc;
  }
  if (steps.empty()) throw TUsageError("edit needs at least one operation");
  return steps;
}

}  // namespace

int RunEdit(TArgs args) {
  if (args.size() < 2) throw TUsageError("edit takes an input file, an output file and operations");
  const std::vector<TStep> steps = ParseSteps(args.subspan(2));
  TBitmap image = OpenImageArgument(args[0]);
  // Each step changes the same bitmap, so order matters: a cut after a resize takes its
  // coordinates in the resized picture. An exception from a step leaves before the save, and no
  // output is written.
  for (const TStep& step : steps) step(image);
  SaveImageFile(image, args[1]);
  return 0;
}

}  // namespace quorv::cli
