// DrawAPixel against the palette as bytes: the pixel, the pen and the brush it leaves, and the
// values outside 0..7 that plot in the pen colour left from before.
#include "figure.h"

#include <gtest/gtest.h>

#include "reference_figure.h"
#include "headless_window.h"

namespace {

using namespace kaptest;

class DrawAPixelTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { t.w.SetBuffering(true); }
  TestWindow t;
};

TEST_P(DrawAPixelTest, PlotsTheCellInItsColourAndLeavesItAsPenAndBrush) {
  const int cell = GetParam();
  const Pixel expected = ReferenceCellPixel(cell);
  t.w.SetPen(ORANGE, 1);
  t.w.SetBrush(ORANGE);
  DrawAPixel(t.w, cell, 17, 23);
  EXPECT_EQ(t.Canvas().Get(17, 23), expected);
  EXPECT_EQ(t.Canvas().Get(18, 23), MakePixel(255, 255, 255)) << "one pixel only";
  const color pen = t.w.SetPen(ORANGE, 1);
  const color brush = t.w.SetBrush(ORANGE);
  EXPECT_EQ(MakePixel(pen.ucRed, pen.ucGreen, pen.ucBlue), expected) << "pen";
  EXPECT_EQ(MakePixel(brush.ucRed, brush.ucGreen, brush.ucBlue), expected) << "brush";
}

INSTANTIATE_TEST_SUITE_P(Palette, DrawAPixelTest, ::testing::Range(0, 8));

TEST(DrawAPixelOutsidePaletteTest, KeepsPenAndBrushFromBefore) {
  for (const int cell : {-1, 8, 1000}) {
    TestWindow t;
    t.w.SetBuffering(true);
    t.w.SetPen(ORANGE, 1);
    t.w.SetBrush(YELLOW);
    DrawAPixel(t.w, cell, 5, 6);
    EXPECT_EQ(ColorAt(t.Canvas(), 5, 6), ORANGE) << "cell " << cell;
    EXPECT_EQ(t.w.SetPen(BLACK, 1), ORANGE) << "cell " << cell;
    EXPECT_EQ(t.w.SetBrush(BLACK), YELLOW) << "cell " << cell;
  }
}

}  // namespace
