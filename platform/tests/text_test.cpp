// Text on the headless display: the face "Arial" bold found through fontconfig, the cell as
// high as asked, the cell's top-left corner at the anchor, only glyph pixels painted and blended
// in the pen over what was there, DrawInteger as DrawString of the decimal text, and one
// "Fatal Error: " line, with everything else still drawn, when no font can be had.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "font.h"
#include "scene.h"
#include "test_support.h"
#include "x_harness.h"

namespace {

constexpr int TEXT_PICTURE_WIDTH = 300;  // holds a label at the largest cell tried
constexpr int TEXT_PICTURE_HEIGHT = 90;
constexpr int ANCHOR_X = 23;
constexpr int ANCHOR_Y = 17;
constexpr int BOLD = 1;     // SetFont's style value for bold
constexpr int REGULAR = 0;  // neither bold, italic nor underlined
const char* const FACE = "Arial";
const Pixel BACKGROUND = PixelOf(WHITE);

// The metrics of the font the kit would select, opened on their own.
FontMetrics MetricsOf(int size, int style) {
  FontCache fonts;
  std::string error;
  EXPECT_TRUE(fonts.Select(size, style, BY_NAME, FACE, error)) << error;
  return fonts.SelectedMetrics();
}

// A headless window with buffering on, a white picture and a black pen in the face at `size`.
class TextTest : public ::testing::Test {
 protected:
  TextTest() : headless_(TEXT_PICTURE_WIDTH, TEXT_PICTURE_HEIGHT) {
    w().SetBuffering(true);
    w().SetPen(BLACK, 1);
  }
  window& w() { return headless_.w(); }
  const Picture& Canvas() { return headless_.w().Canvas(); }
  void Fill(const color& c) {
    w().SetPen(c, 1);
    w().SetBrush(c);
    w().DrawRectangle(0, 0, TEXT_PICTURE_WIDTH, TEXT_PICTURE_HEIGHT, FILLED, 0, 0);
  }
  // The total darkness of the ink on the white picture: a measure of how heavy a text is.
  long Darkness() {
    long sum = 0;
    for (int y = 0; y < TEXT_PICTURE_HEIGHT; ++y) {
      for (int x = 0; x < TEXT_PICTURE_WIDTH; ++x) sum += 255 - RedOf(Canvas().Get(x, y));
    }
    return sum;
  }
  HeadlessWindow headless_;
};

class CellSizeTest : public TextTest, public ::testing::WithParamInterface<int> {};

TEST_P(CellSizeTest, AscentPlusDescentIsTheAskedCell) {
  const int size = GetParam();
  for (int style : {BOLD, REGULAR}) {
    const FontMetrics metrics = MetricsOf(size, style);
    EXPECT_EQ(metrics.ascent + metrics.descent, size) << "style " << style;
    EXPECT_GT(metrics.descent, 0) << "style " << style;
  }
}

// Capitals stand on the baseline, `ascent` rows below the top of the cell; digits and capitals
// stay inside the cell.
TEST_P(CellSizeTest, CellTopLeftSitsAtTheAnchor) {
  const int size = GetParam();
  w().SetFont(size, BOLD, BY_NAME, FACE);
  w().DrawString(ANCHOR_X, ANCHOR_Y, "HE");
  const Rect capitals = InkBox(Canvas(), BACKGROUND);
  const int ascent = MetricsOf(size, BOLD).ascent;
  EXPECT_EQ(capitals.Bottom() - 1, ANCHOR_Y + ascent - 1) << "the baseline";
  EXPECT_GE(capitals.y, ANCHOR_Y);
  EXPECT_GE(capitals.x, ANCHOR_X);
  EXPECT_LE(capitals.x, ANCHOR_X + size / 4) << "a capital's side bearing is small";
  EXPECT_GE(capitals.h, size / 2) << "capitals are at least half the cell";

  Fill(WHITE);
  w().SetPen(BLACK, 1);
  w().DrawString(ANCHOR_X, ANCHOR_Y, "0123456789-");
  const Rect digits = InkBox(Canvas(), BACKGROUND);
  EXPECT_GE(digits.y, ANCHOR_Y);
  EXPECT_LE(digits.Bottom(), ANCHOR_Y + size);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CellSizeTest, ::testing::Values(10, 12, 16, 20, 24, 30, 36, 48));

TEST_F(TextTest, BoldIsHeavierThanRegular) {
  w().SetFont(30, REGULAR, BY_NAME, FACE);
  w().DrawString(ANCHOR_X, ANCHOR_Y, "Formula:");
  const long regular = Darkness();
  Fill(WHITE);
  w().SetPen(BLACK, 1);
  w().SetFont(30, BOLD, BY_NAME, FACE);
  w().DrawString(ANCHOR_X, ANCHOR_Y, "Formula:");
  const long bold = Darkness();
  EXPECT_GT(bold * 100, regular * 115) << "bold " << bold << ", regular " << regular;
}

// The same text drawn anywhere is the same pixels moved, also when part of it is clipped.
TEST_F(TextTest, TextMovesWithItsAnchorAndClipsAtTheEdges) {
  w().SetFont(30, BOLD, BY_NAME, FACE);
  w().DrawString(ANCHOR_X, ANCHOR_Y, "GO 7");
  const Picture reference = Canvas();
  const int shifts[][2] = {{5, 9}, {-40, -20}, {-ANCHOR_X, -ANCHOR_Y}, {250, 60}};
  for (const auto& shift : shifts) {
    Fill(WHITE);
    w().SetPen(BLACK, 1);
    w().DrawString(ANCHOR_X + shift[0], ANCHOR_Y + shift[1], "GO 7");
    for (int y = 0; y < TEXT_PICTURE_HEIGHT; ++y) {
      for (int x = 0; x < TEXT_PICTURE_WIDTH; ++x) {
        const int fromX = x - shift[0];
        const int fromY = y - shift[1];
        const Pixel expected =
            reference.Contains(fromX, fromY) ? reference.Get(fromX, fromY) : BACKGROUND;
        ASSERT_EQ(Canvas().Get(x, y), expected)
            << "at (" << x << ", " << y << ") shifted by " << shift[0] << ", " << shift[1];
      }
    }
  }
}

// Only glyph pixels change: which pixels those are is found by drawing on white and on black;
// on a striped background every other pixel must keep its stripe, full coverage takes the pen
// and partial coverage lies between the background and the pen.
TEST_F(TextTest, PaintsOnlyGlyphPixelsBlendedOverTheBackground) {
  const std::string text = "ReDraw 42";
  auto drawOn = [&](const color& background) {
    Fill(background);
    w().SetPen(BLUE, 1);
    w().SetFont(30, BOLD, BY_NAME, FACE);
    w().DrawString(ANCHOR_X, ANCHOR_Y, text);
    return Canvas();
  };
  const Picture onWhite = drawOn(WHITE);
  const Picture onBlack = drawOn(BLACK);
  Fill(WHITE);
  constexpr int STRIPE = 3;  // rows per stripe
  for (int y = 0; y < TEXT_PICTURE_HEIGHT; y += 2 * STRIPE) {
    w().SetPen(ORANGE, 1);
    w().SetBrush(ORANGE);
    w().DrawRectangle(0, y, TEXT_PICTURE_WIDTH, y + STRIPE, FILLED, 0, 0);
  }
  const Picture background = Canvas();
  w().SetPen(BLUE, 1);
  w().DrawString(ANCHOR_X, ANCHOR_Y, text);

  int glyphPixels = 0;
  int fullPixels = 0;
  for (int y = 0; y < TEXT_PICTURE_HEIGHT; ++y) {
    for (int x = 0; x < TEXT_PICTURE_WIDTH; ++x) {
      const bool glyph = onWhite.Get(x, y) != PixelOf(WHITE) || onBlack.Get(x, y) != PixelOf(BLACK);
      const Pixel before = background.Get(x, y);
      const Pixel after = Canvas().Get(x, y);
      if (!glyph) {
        ASSERT_EQ(after, before) << "not a glyph pixel at (" << x << ", " << y << ")";
        continue;
      }
      ++glyphPixels;
      if (onWhite.Get(x, y) == PixelOf(BLUE) && onBlack.Get(x, y) == PixelOf(BLUE)) {
        ++fullPixels;
        ASSERT_EQ(after, PixelOf(BLUE)) << "full coverage at (" << x << ", " << y << ")";
      }
      for (auto channel : {RedOf, GreenOf, BlueOf}) {
        const unsigned low = std::min(channel(before), channel(PixelOf(BLUE)));
        const unsigned high = std::max(channel(before), channel(PixelOf(BLUE)));
        ASSERT_GE(channel(after), low) << "at (" << x << ", " << y << ")";
        ASSERT_LE(channel(after), high) << "at (" << x << ", " << y << ")";
      }
    }
  }
  EXPECT_GT(fullPixels, 0);
  const Rect box = InkBox(onWhite, PixelOf(WHITE));
  EXPECT_LT(glyphPixels, box.w * box.h * 3 / 4) << "the glyphs, not their box, are painted";
}

struct IntegerCase {
  long number;
  const char* decimal;  // written out by hand
};

class IntegerTextTest : public TextTest, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IntegerTextTest, DrawsTheDecimalText) {
  w().SetFont(30, BOLD, BY_NAME, FACE);
  w().DrawString(ANCHOR_X, ANCHOR_Y, GetParam().decimal);
  const Picture expected = Canvas();
  ASSERT_NE(InkBox(expected, BACKGROUND), Rect{});
  Fill(WHITE);
  w().SetPen(BLACK, 1);
  w().DrawInteger(ANCHOR_X, ANCHOR_Y, GetParam().number);
  EXPECT_EQ(FirstDifference(Canvas(), expected), "none");
}

const IntegerCase INTEGER_CASES[] = {
    {0, "0"},
    {7, "7"},
    {-1, "-1"},
    {-407, "-407"},
    {1000, "1000"},
    {INT_MAX, "2147483647"},
    {INT_MIN, "-2147483648"},
};

INSTANTIATE_TEST_SUITE_P(Numbers, IntegerTextTest, ::testing::ValuesIn(INTEGER_CASES));

TEST_F(TextTest, NegativeNumberShowsItsMinusSign) {
  w().SetFont(30, BOLD, BY_NAME, FACE);
  w().DrawInteger(ANCHOR_X, ANCHOR_Y, 7);
  const Rect positive = InkBox(Canvas(), BACKGROUND);
  Fill(WHITE);
  w().SetPen(BLACK, 1);
  w().DrawInteger(ANCHOR_X, ANCHOR_Y, -7);
  EXPECT_GT(InkBox(Canvas(), BACKGROUND).w, positive.w + 3);
}

TEST_F(TextTest, TextBeforeAnySetFontIsStillDrawn) {
  w().DrawString(ANCHOR_X, ANCHOR_Y, "GO");
  EXPECT_NE(InkBox(Canvas(), BACKGROUND), Rect{});
}

// A fresh process whose fontconfig knows no fonts draws the scene of scene.h: it must print one
// "Fatal Error: " line on standard output, nothing else there, end normally, and show the same
// picture as the scene drawn here without its text.
TEST(NoFontTest, OneFatalErrorLineAndEverythingElseDrawn) {
  constexpr std::chrono::seconds CHILD_TIMEOUT{30};
  const std::string stem = ::testing::TempDir() + "kaprenia-no-font-" + std::to_string(getpid());
  const std::string config = stem + ".conf";
  const std::string picture = stem + ".pixels";
  const std::string output = stem + ".out";
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";

  xharness::ChildOptions options;
  options.setEnv = {"FONTCONFIG_FILE=" + config};
  options.stdoutPath = output;
  options.stderrPath = stem + ".err";
  const int child = xharness::StartChild({SelfPath(), "--draw-scene", picture}, options);
  ASSERT_GT(child, 0);
  EXPECT_EQ(xharness::WaitForChild(child, CHILD_TIMEOUT), 0) << ReadFile(stem + ".err");

  const std::string printed = ReadFile(output);
  EXPECT_EQ(printed.rfind("Fatal Error: ", 0), 0u) << printed;
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  EXPECT_EQ(printed.back(), '\n') << printed;

  HeadlessWindow expected(SCENE_WIDTH, SCENE_HEIGHT);
  DrawScene(expected.w(), false);
  const std::string pixels = ReadFile(picture);
  ASSERT_EQ(pixels.size(), sizeof(Pixel) * SCENE_WIDTH * SCENE_HEIGHT);
  Picture drawn(SCENE_WIDTH, SCENE_HEIGHT, 0);
  for (int y = 0; y < SCENE_HEIGHT; ++y) {
    std::memcpy(drawn.Row(y), pixels.data() + sizeof(Pixel) * SCENE_WIDTH * y,
                sizeof(Pixel) * SCENE_WIDTH);
  }
  EXPECT_EQ(FirstDifference(drawn, expected.display().Shown()), "none");
  EXPECT_NE(InkBox(drawn, BACKGROUND), Rect{}) << "the scene draws something";
  for (const std::string& file : {config, picture, output, stem + ".err"}) {
    std::remove(file.c_str());
  }
}

}  // namespace
