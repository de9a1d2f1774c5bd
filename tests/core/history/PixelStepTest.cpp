// Pixel changes as edit steps: each state comes back exactly, and a step keeps only the
// rectangle that changed unless the picture's shape changed.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/history/PixelStep.h"
#include "core/pixelops/TestImages.h"

namespace quorv {
namespace {

using testing::RandomBitmap;
using testing::RandomInt;

// One random edit of the picture, the way the commands change pictures: most fill a
// random rectangle in place, some change the size, the pixel format or the palette,
// some change nothing.
void RandomEdit(TBitmap& b, std::mt19937& rng) {
  // Kind 9, and kind 8 on a picture without a palette, leave the picture as it is, so steps
  // without a change are covered too.
  const int kind = RandomInt(rng, 0, 9);
  if (kind <= 5) {
    // The size is drawn after the corner, so the rectangle is never empty and stays inside: at
    // width 37 and x = 30, w is 1 to 7.
    const int x = RandomInt(rng, 0, b.Width() - 1), y = RandomInt(rng, 0, b.Height() - 1);
    const int w = RandomInt(rng, 1, b.Width() - x), h = RandomInt(rng, 1, b.Height() - y);
    // An indexed pixel holds only its own bits, 15 at most for 4 bits; the direct formats take 24
    // bits of colour.
    const uint32_t mask =
        IsIndexed(b.PixelFormat()) ? (1u << BitsPerPixel(b.PixelFormat())) - 1 : 0xFFFFFFu;
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x; xx < x + w; ++xx) b.SetValue(xx, yy, uint32_t(rng()) & mask);
  } else if (kind == 6) {  // rotated: width and height swap
    // The pixels are drawn anew; only the size follows a rotation, 37 x 23 becoming 23 x 37.
    b = RandomBitmap(b.Height(), b.Width(), b.PixelFormat(), rng);
  } else if (kind == 7) {  // another colour depth
    const TPixelFormat formats[] = {TPixelFormat::pf1bit, TPixelFormat::pf4bit,
                                    TPixelFormat::pf8bit, TPixelFormat::pf24bit,
                                    TPixelFormat::pfDevice};
    b = RandomBitmap(b.Width(), b.Height(), formats[RandomInt(rng, 0, 4)], rng);
  } else if (kind == 8 && IsIndexed(b.PixelFormat())) {
    // XOR with a nonzero value always alters the entry, while the pixel values stay the same, so
    // the step must bring back the palette as well.
    b.Palette()[0].g ^= 0x5A;
  }
}

TEST(PixelStep, SixtyMixedStepsUndoAndRedoToEachStateExactly) {
  std::mt19937 rng(20261218);
  THistoryBudget budget;
  // A depth of 100 leaves room for all 60 steps, so the depth drops none of them.
  TEditHistory history(budget, 100);
  TBitmap picture = RandomBitmap(37, 23, TPixelFormat::pf24bit, rng);
  // states[i] is the picture after i edits, so undoing step i + 1 must give states[i].
  std::vector<TBitmap> states = {picture};
  for (int i = 0; i < 60; ++i) {
    // The copy has to be taken before the edit. It is then moved into the step, while the picture
    // itself is the one that Undo and Redo change.
    TBitmap before = picture;
    RandomEdit(picture, rng);
    history.Record(PixelChangeStep(picture, std::move(before)));
    states.push_back(picture);
  }
  // Edits that changed nothing are counted too, so each pass of the loops below matches exactly
  // one step.
  ASSERT_EQ(history.UndoCount(), 60u);
  for (int i = 59; i >= 0; --i) {
    history.Undo();
    ASSERT_EQ(picture, states[size_t(i)]) << "after undoing step " << i + 1;
  }
  EXPECT_FALSE(history.CanUndo());
  for (int i = 1; i <= 60; ++i) {
    history.Redo();
    ASSERT_EQ(picture, states[size_t(i)]) << "after redoing step " << i;
  }
  // Back half way and a new edit: the later states are gone, the earlier ones stay.
  for (int i = 0; i < 30; ++i) history.Undo();
  TBitmap before = picture;
  RandomEdit(picture, rng);
  history.Record(PixelChangeStep(picture, std::move(before)));
  EXPECT_FALSE(history.CanRedo());
  // 30 steps are left after going back, and the new one makes 31, hence 30 down to 0.
  for (int i = 30; i >= 0; --i) history.Undo();
  EXPECT_EQ(picture, states[0]);
}

TEST(PixelStep, AScreenSizedPictureKeepsOnlyTheChangedRectangle) {
  TBitmap picture(3840, 2160, TPixelFormat::pfDevice);
  TBitmap before = picture;
  for (int y = 700; y < 900; ++y)
    for (int x = 1000; x < 1300; ++x) picture.SetValue(x, y, MakeColor(uint8_t(x), uint8_t(y), 9));
  // The new picture is white and the drawn blue is 9, so each drawn pixel differs and the
  // rectangle is exact: 1000 to 1299 is 300 wide.
  EXPECT_EQ(ChangedRect(picture, before), (TChangedRect{1000, 700, 300, 200}));
  const TBitmap after = picture;
  auto step = PixelChangeStep(picture, std::move(before));
  // The rectangle takes 240,000 bytes, against 33,177,600 for the whole picture; 1024 bytes are
  // allowed for the step's own data.
  EXPECT_GE(step->Cost(), 300u * 200u * 4u);
  EXPECT_LT(step->Cost(), 300u * 200u * 4u + 1024u);
  step->Undo();
  EXPECT_EQ(picture, TBitmap(3840, 2160, TPixelFormat::pfDevice));
  step->Redo();
  EXPECT_EQ(picture, after);
}

TEST(PixelStep, AChangeOfShapeOrOfEveryPixelKeepsTheWholeOtherPicture) {
  std::mt19937 rng(7);
  const TBitmap start = RandomBitmap(40, 30, TPixelFormat::pf24bit, rng);
  // In turn: swapped sides, another pixel format, and the same shape with new random pixels.
  const TBitmap afters[] = {RandomBitmap(30, 40, TPixelFormat::pf24bit, rng),
                            RandomBitmap(40, 30, TPixelFormat::pf8bit, rng),
                            RandomBitmap(40, 30, TPixelFormat::pf24bit, rng)};
  for (const TBitmap& after : afters) {
    TBitmap picture = after;
    // The step takes over the picture it is given, so each round hands it a fresh copy of start.
    auto step = PixelChangeStep(picture, TBitmap(start));
    EXPECT_GE(step->Cost(), start.ByteSize());
    EXPECT_LT(step->Cost(), start.ByteSize() + 1024);
    step->Undo();
    EXPECT_EQ(picture, start);
    step->Redo();
    EXPECT_EQ(picture, after);
  }
}

TEST(PixelStep, AStepRefusesAPictureChangedOutsideTheHistory) {
  TBitmap picture(8, 8, TPixelFormat::pf24bit);
  TBitmap before = picture;
  picture.SetValue(1, 1, 0);
  auto step = PixelChangeStep(picture, std::move(before));
  // The changed pixel (1, 1) would still fit in 4 x 4, so the refusal has to come from the
  // different size.
  picture.Reset(4, 4, TPixelFormat::pf24bit);
  EXPECT_THROW(step->Undo(), std::logic_error);
}

struct RectCase {
  TPixelFormat pf;
  int x, y;  // the one pixel changed
  TChangedRect expected;
};

class ChangedRectTest : public ::testing::TestWithParam<RectCase> {};

// A rectangle covers whole pixels, and whole bytes of pixels narrower than a byte.
TEST_P(ChangedRectTest, CoversTheChangedPixel) {
  const RectCase& c = GetParam();
  TBitmap a(21, 5, c.pf);
  // Resized before the copy is made, so both pictures have equal palettes and the one pixel is the
  // only difference.
  if (IsIndexed(c.pf)) a.Palette().resize(size_t(1) << BitsPerPixel(c.pf));
  TBitmap b = a;
  b.SetValue(c.x, c.y, 1);
  EXPECT_EQ(ChangedRect(a, b), c.expected);
  // Equal pictures give the empty rectangle, all zeros.
  EXPECT_EQ(ChangedRect(a, a), TChangedRect{});
}

// At 4 bits, pixel 3 shares its byte with pixel 2, so the rectangle starts at 2 and is 2 wide. At
// 1 bit, pixel 9 lies in the byte of 8 to 15; pixel 20 lies in that of 16 to 23, cut to 5 pixels
// by the width of 21.
INSTANTIATE_TEST_SUITE_P(Formats, ChangedRectTest,
                         ::testing::Values(RectCase{TPixelFormat::pf24bit, 5, 2, {5, 2, 1, 1}},
                                           RectCase{TPixelFormat::pfDevice, 20, 4, {20, 4, 1, 1}},
                                           RectCase{TPixelFormat::pf8bit, 0, 0, {0, 0, 1, 1}},
                                           RectCase{TPixelFormat::pf4bit, 3, 1, {2, 1, 2, 1}},
                                           RectCase{TPixelFormat::pf1bit, 9, 3, {8, 3, 8, 1}},
                                           RectCase{TPixelFormat::pf1bit, 20, 0, {16, 0, 5, 1}}));

}  // namespace
}  // namespace quorv
