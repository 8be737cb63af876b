// The null backend through the contract, in every build: its text engine's metrics and boxes,
// and a real window (OpenDisplay, OpenTextEngine) drawing text where those metrics put it. The
// expected boxes are built here from the engine's stated proportions, pixel by pixel.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "backend.h"
#include "fixed_text.h"
#include "window.h"

namespace {

// What a string should look like: one box per character but a space, `advance` apart, each from
// one column after its left edge to the next character's edge, from the cap line to the baseline.
std::vector<bool> ExpectedInk(const std::vector<bool>& inked, int cellHeight) {
  const int advance = FixedText::Advance(cellHeight);
  const int baseline = FixedText::Ascent(cellHeight);
  const int capLine = baseline - FixedText::InkHeight(cellHeight);
  const int width = static_cast<int>(inked.size()) * advance;
  std::vector<bool> ink(static_cast<std::size_t>(width) * cellHeight, false);
  for (int y = 0; y < cellHeight; ++y) {
    for (int x = 0; x < width; ++x) {
      const int column = x % advance;
      ink[static_cast<std::size_t>(y) * width + x] = inked[static_cast<std::size_t>(x / advance)] &&
                                                     column >= 1 && y >= capLine && y < baseline;
    }
  }
  return ink;
}

struct TextCase {
  std::string text;
  std::vector<bool> inked;  // per character: not a space
};

const std::vector<TextCase> TEXTS = {
    {"GO", {true, true}},
    {"a b", {true, false, true}},
    {"\u00C78", {true, true}},  // C with cedilla, two bytes in UTF-8, is one box
    {" ", {false}},
};
const std::vector<int> CELL_HEIGHTS = {3, 9, 16, 24, 41};

TEST(FixedTextTest, CellsSplitIntoAscentAndDescentAndBoxesFollowTheAdvance) {
  for (int cellHeight : CELL_HEIGHTS) {
    FixedText engine;
    std::string error;
    ASSERT_TRUE(engine.Select(cellHeight, FONT_BOLD, SWISS, "", error)) << error;
    const FontMetrics metrics = engine.SelectedMetrics();
    EXPECT_EQ(metrics.ascent + metrics.descent, cellHeight);
    EXPECT_GT(metrics.ascent, metrics.descent) << cellHeight;
    EXPECT_FALSE(engine.SelectedFace().empty());
    for (const TextCase& c : TEXTS) {
      TextMask mask;
      ASSERT_TRUE(engine.Render(c.text, mask, error)) << error;
      const std::vector<bool> expected = ExpectedInk(c.inked, cellHeight);
      ASSERT_EQ(mask.width, static_cast<int>(c.inked.size()) * FixedText::Advance(cellHeight));
      ASSERT_EQ(mask.height, cellHeight);
      ASSERT_EQ(mask.coverage.size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(mask.coverage[i], expected[i] ? 255 : 0)
            << "'" << c.text << "' at height " << cellHeight << ", pixel " << i;
      }
    }
  }
}

// The proportions of the tallest cells there are, worked out in 64 bits here: a product in an int
// would overflow.
TEST(FixedTextTest, TheProportionsHoldForTheTallestCells) {
  struct Proportion {
    const char* name;
    int (*of)(int cellHeight);
    std::int64_t tenths;
  };
  const Proportion PROPORTIONS[] = {
      {"advance", FixedText::Advance, 5}, {"ascent", FixedText::Ascent, 8},
      {"ink", FixedText::InkHeight, 7}};
  for (const int cellHeight : {INT_MAX, INT_MAX - 1, INT_MAX / 2, 1 << 30}) {
    for (const Proportion& p : PROPORTIONS) {
      EXPECT_EQ(p.of(cellHeight), static_cast<std::int64_t>(cellHeight) * p.tenths / 10)
          << p.name << " of " << cellHeight;
    }
  }
}

TEST(FixedTextTest, NoFontNoTextAndEmptyTextIsEmpty) {
  FixedText engine;
  TextMask mask;
  std::string error;
  EXPECT_FALSE(engine.Render("x", mask, error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(engine.SelectedFace().empty());
  for (int cellHeight : {0, -4}) {
    error.clear();
    EXPECT_FALSE(engine.Select(cellHeight, 0, SWISS, "", error));
    EXPECT_FALSE(error.empty());
  }
  ASSERT_TRUE(engine.Select(12, 0, BY_NAME, "Arial", error));
  ASSERT_TRUE(engine.Render("", mask, error));
  EXPECT_EQ(mask.width, 0);
  EXPECT_EQ(mask.height, 0);
}

// The whole contract as the program meets it: the real-window constructor opens the backend's
// display and text engine, and text drawn there lands in the engine's boxes, in the pen colour.
TEST(NullBackendTest, TheProgramsWindowDrawsTheEnginesBoxes) {
  constexpr int WIDTH = 120;
  constexpr int HEIGHT = 40;
  constexpr int CELL = 20;
  constexpr int LEFT = 7;
  constexpr int TOP = 5;
  const TextCase text = TEXTS[1];
  window w(WIDTH, HEIGHT, 0, 0);
  w.SetPen(BLUE);
  w.SetFont(CELL, 0, SWISS);
  w.DrawString(LEFT, TOP, text.text);
  Pause(0);
  YieldEachFrame();

  const std::vector<bool> ink = ExpectedInk(text.inked, CELL);
  const int inkWidth = static_cast<int>(ink.size()) / CELL;
  const Picture& shown = w.Canvas();
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) {
      const bool inside = x >= LEFT && x < LEFT + inkWidth && y >= TOP && y < TOP + CELL;
      const bool inked = inside && ink[static_cast<std::size_t>(y - TOP) * inkWidth + (x - LEFT)];
      const color expected = inked ? BLUE : WHITE;
      ASSERT_EQ(shown.Get(x, y), MakePixel(expected.ucRed, expected.ucGreen, expected.ucBlue))
          << "at " << x << ", " << y;
    }
  }
}

}  // namespace
