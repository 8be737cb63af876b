// SetFont's size on the platform's own text engine: a cell of 1 to LARGEST_CELL_HEIGHT pixels is
// fitted; any other is refused by the engine, and by the window with one "Fatal Error: " line
// after which it carries on drawing. Where the engine fits no font in the unit tests (a browser
// build's run under node, which has no canvas) a size that is not refused fails later, for want
// of fonts; where a test cannot read back what it prints (node again), the window's line is not
// read. The build says which (KAPRENIA_FONTS_IN_UNIT_TESTS, KAPRENIA_TESTS_CAPTURE_OUTPUT).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <vector>

#include "backend.h"
#include "font.h"
#include "headless_window.h"

namespace kaptest {
namespace {

constexpr bool ENGINE_HAS_FONTS = KAPRENIA_FONTS_IN_UNIT_TESTS;
constexpr bool CAN_CAPTURE_STDOUT = KAPRENIA_TESTS_CAPTURE_OUTPUT;

constexpr const char* FACE = "Arial";
constexpr const char* SIZE_REFUSAL = "font size ";  // how every engine's refusal of a size starts
// A GDI cell may come out a pixel or two short of the height asked; FreeType's fits exactly.
constexpr int LARGEST_SHORTFALL = 2;
constexpr int FITTING_SIZE = 16;  // a size every engine fits where it has fonts
constexpr int PICTURE_SIDE = 40;
constexpr Rect DRAWN_AFTER{5, 5, 20, 20};  // a rectangle drawn after the SetFont

struct SizeCase {
  const char* name;
  int size;
  bool fits;
};

const SizeCase SIZE_CASES[] = {
    {"Zero", 0, false},
    {"MinusOne", -1, false},
    {"IntMin", INT_MIN, false},
    {"Smallest", 1, true},
    {"Largest", LARGEST_CELL_HEIGHT, true},
    {"FirstRefused", LARGEST_CELL_HEIGHT + 1, false},
    {"IntMax", INT_MAX, false},
};

class FontSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FontSizeTest, TheEngineFitsTheCellOrRefusesTheSize) {
  const SizeCase& c = GetParam();
  const std::unique_ptr<TextEngine> engine = OpenTextEngine();
  std::string error;
  const bool selected = engine->Select(c.size, FONT_BOLD, BY_NAME, FACE, error);
  if (!c.fits) {
    EXPECT_FALSE(selected);
    EXPECT_EQ(error.rfind(SIZE_REFUSAL + std::to_string(c.size), 0), 0u) << error;
    EXPECT_EQ(engine->SelectedFace(), "");
    return;
  }
  if (!ENGINE_HAS_FONTS) {
    EXPECT_FALSE(selected);
    EXPECT_EQ(error.find(SIZE_REFUSAL), std::string::npos) << "the size was refused: " << error;
    return;
  }
  ASSERT_TRUE(selected) << error;
  const FontMetrics metrics = engine->SelectedMetrics();
  const int cell = metrics.ascent + metrics.descent;
  EXPECT_LE(cell, c.size);
  EXPECT_GE(cell, std::max(1, c.size - LARGEST_SHORTFALL));
}

std::vector<SizeCase> RefusedSizes() {
  std::vector<SizeCase> refused;
  std::copy_if(std::begin(SIZE_CASES), std::end(SIZE_CASES), std::back_inserter(refused),
               [](const SizeCase& c) { return !c.fits; });
  return refused;
}

class RefusedSizeTest : public ::testing::TestWithParam<SizeCase> {};

// A refused size leaves no font selected, whatever was selected before it.
TEST_P(RefusedSizeTest, ARefusalUnselectsTheFontBeforeIt) {
  const SizeCase& c = GetParam();
  const std::unique_ptr<TextEngine> engine = OpenTextEngine();
  std::string error;
  const bool before = engine->Select(FITTING_SIZE, FONT_BOLD, BY_NAME, FACE, error);
  ASSERT_EQ(before, ENGINE_HAS_FONTS) << error;
  EXPECT_FALSE(engine->Select(c.size, FONT_BOLD, BY_NAME, FACE, error));
  EXPECT_EQ(engine->SelectedFace(), "");
  const FontMetrics metrics = engine->SelectedMetrics();
  EXPECT_EQ(metrics.ascent, 0);
  EXPECT_EQ(metrics.descent, 0);
}

TEST_P(FontSizeTest, TheWindowTellsARefusalOnceAndCarriesOn) {
  if (!CAN_CAPTURE_STDOUT) GTEST_SKIP() << "this build's tests cannot read back what they print";
  const SizeCase& c = GetParam();
  TestWindow headless(PICTURE_SIDE, PICTURE_SIDE);
  window& w = headless.w;
  ::testing::internal::CaptureStdout();
  w.SetFont(c.size, FONT_BOLD, BY_NAME, FACE);
  w.SetFont(c.size, FONT_BOLD, BY_NAME, FACE);  // the same failure is told once
  w.SetPen(GREEN);
  w.SetBrush(GREEN);
  w.DrawRectangle(DRAWN_AFTER.x, DRAWN_AFTER.y, DRAWN_AFTER.Right(), DRAWN_AFTER.Bottom(), FILLED);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  if (!c.fits) {
    const std::string told = "Fatal Error: " + std::string(SIZE_REFUSAL) + std::to_string(c.size);
    EXPECT_EQ(printed.rfind(told, 0), 0u) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  } else if (ENGINE_HAS_FONTS) {
    EXPECT_EQ(printed, "");
  } else {
    EXPECT_EQ(printed.find(SIZE_REFUSAL), std::string::npos) << printed;
  }
  EXPECT_TRUE(AreaIs(headless.display.Shown(), DRAWN_AFTER, GREEN));
  EXPECT_TRUE(AreaIs(headless.display.Shown(), {0, 0, PICTURE_SIDE, DRAWN_AFTER.y}, WHITE));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FontSizeTest, ::testing::ValuesIn(SIZE_CASES), CaseName());
INSTANTIATE_TEST_SUITE_P(Sizes, RefusedSizeTest, ::testing::ValuesIn(RefusedSizes()), CaseName());

// Every cell height in a row, in the engine's real faces: none is refused, and each is fitted
// to the largest size whose cell fits, which is never far below it.
constexpr int MOST_FITTED_IN_A_ROW = 200;

TEST(FontFitTest, EveryCellHeightFromOneTo200IsFittedNotRefused) {
  if (!ENGINE_HAS_FONTS) GTEST_SKIP() << "this engine has no fonts here (the page tests it)";
  const std::unique_ptr<TextEngine> engine = OpenTextEngine();
  std::vector<int> refused;
  for (int h = 1; h <= MOST_FITTED_IN_A_ROW; ++h) {
    for (const int style : {0, FONT_BOLD}) {
      std::string error;
      if (!engine->Select(h, style, BY_NAME, FACE, error)) {
        refused.push_back(h);
        continue;
      }
      const FontMetrics metrics = engine->SelectedMetrics();
      const int cell = metrics.ascent + metrics.descent;
      EXPECT_LE(cell, h) << "style " << style;
      EXPECT_GE(cell, std::max(1, h - LARGEST_SHORTFALL)) << "cell " << h << ", style " << style;
    }
  }
  EXPECT_TRUE(refused.empty()) << refused.size() << " refused, the first " << refused.front();
}

}  // namespace
}  // namespace kaptest
