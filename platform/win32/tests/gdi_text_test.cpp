// The GDI text engine, run under Wine or on Windows: the largest face whose cell fits, the
// baseline where the metrics put it, the styles GDI draws, and UTF-8 as Windows reads it.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>

#include "backend.h"
#include "font.h"
#include "headless_window.h"

namespace kaptest {
namespace {

constexpr const char* FACE = "Arial";
constexpr int REGULAR = 0;
// GDI sizes are whole pixels and a cell may come out a pixel short of the height asked (24 gives
// 23): the largest that fits is never further than this below it.
constexpr int LARGEST_SHORTFALL = 2;

class GdiTextTest : public ::testing::Test {
 protected:
  GdiTextTest() : engine_(OpenTextEngine()) {}

  void Select(int cell, int style = FONT_BOLD) {
    std::string error;
    ASSERT_TRUE(engine_->Select(cell, style, BY_NAME, FACE, error)) << error;
  }
  TextMask Render(const std::string& text) {
    TextMask mask;
    std::string error;
    EXPECT_TRUE(engine_->Render(text, mask, error)) << error;
    EXPECT_EQ(mask.coverage.size(), static_cast<std::size_t>(mask.width) * mask.height);
    return mask;
  }

  std::unique_ptr<TextEngine> engine_;
};

int At(const TextMask& mask, int x, int y) {
  return mask.coverage[static_cast<std::size_t>(y) * mask.width + x];
}

int TotalInk(const TextMask& mask) {
  return std::accumulate(mask.coverage.begin(), mask.coverage.end(), 0);
}

// The last row with any ink, or -1.
int LowestInkRow(const TextMask& mask) {
  for (int y = mask.height - 1; y >= 0; --y) {
    for (int x = 0; x < mask.width; ++x) {
      if (At(mask, x, y) != 0) return y;
    }
  }
  return -1;
}

// Mean column of the ink in rows [top, bottom), weighted by coverage.
double InkCentre(const TextMask& mask, int top, int bottom) {
  double weighted = 0;
  double total = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      weighted += static_cast<double>(At(mask, x, y)) * x;
      total += At(mask, x, y);
    }
  }
  return total > 0 ? weighted / total : -1;
}

class GdiCellTest : public GdiTextTest, public ::testing::WithParamInterface<int> {};

TEST_P(GdiCellTest, CellFitsTheAskedHeightAndIsTheLargestThatDoes) {
  const int cell = GetParam();
  Select(cell);
  const FontMetrics metrics = engine_->SelectedMetrics();
  EXPECT_GT(metrics.ascent, 0);
  EXPECT_GT(metrics.descent, 0);
  EXPECT_LE(metrics.ascent + metrics.descent, cell);
  EXPECT_GE(metrics.ascent + metrics.descent, cell - LARGEST_SHORTFALL);
  EXPECT_FALSE(engine_->SelectedFace().empty());
}

TEST_P(GdiCellTest, CapitalsStandOnTheBaselineAndTheMaskCoversTheCell) {
  const int cell = GetParam();
  Select(cell);
  const FontMetrics metrics = engine_->SelectedMetrics();
  const TextMask mask = Render("HIE");
  EXPECT_GE(mask.height, metrics.ascent + metrics.descent);
  // The baseline is `ascent` rows below the top: a capital's last row of ink is the one above.
  EXPECT_EQ(LowestInkRow(mask), metrics.ascent - 1);
  // ...and its top is well inside the cell: no ink in the first row.
  for (int x = 0; x < mask.width; ++x) EXPECT_EQ(At(mask, x, 0), 0) << "column " << x;
}

INSTANTIATE_TEST_SUITE_P(Sizes, GdiCellTest, ::testing::Values(12, 16, 20, 24, 30, 40));

TEST_F(GdiTextTest, DescendersReachBelowTheBaseline) {
  Select(30);
  const FontMetrics metrics = engine_->SelectedMetrics();
  EXPECT_GT(LowestInkRow(Render("gjpqy")), metrics.ascent);
}

TEST_F(GdiTextTest, BoldIsHeavierAndWiderThanRegular) {
  Select(24, REGULAR);
  const TextMask regular = Render("Kaprenia");
  Select(24, FONT_BOLD);
  const TextMask bold = Render("Kaprenia");
  EXPECT_GT(TotalInk(bold), TotalInk(regular) * 5 / 4);
  EXPECT_GT(bold.width, regular.width);
}

// Renders are kept by font and text: asked again after another font drew the same text, a text
// comes back as an engine of its own renders it, not in the other font.
TEST_F(GdiTextTest, TextAskedAgainIsTheFontsOwnRender) {
  constexpr const char* TEXT = "Kaprenia 8";
  Select(24, REGULAR);
  const TextMask regular = Render(TEXT);
  Select(24, FONT_BOLD);
  const TextMask bold = Render(TEXT);
  Select(24, REGULAR);
  const TextMask again = Render(TEXT);

  engine_ = OpenTextEngine();
  Select(24, REGULAR);
  const TextMask expected = Render(TEXT);
  EXPECT_EQ(again.width, expected.width);
  EXPECT_EQ(again.height, expected.height);
  EXPECT_EQ(again.coverage, expected.coverage);
  EXPECT_EQ(regular.coverage, expected.coverage);
  EXPECT_NE(bold.coverage, expected.coverage);
}

TEST_F(GdiTextTest, ItalicLeansRight) {
  Select(40, FONT_ITALIC);
  const FontMetrics metrics = engine_->SelectedMetrics();
  const TextMask mask = Render("I");
  const int capTop = metrics.ascent / 3;  // rows near the top and the bottom of a capital
  EXPECT_GT(InkCentre(mask, capTop, capTop + 4), InkCentre(mask, metrics.ascent - 4, metrics.ascent) + 2);
}

TEST_F(GdiTextTest, UnderlineIsAFullWidthRowBelowTheBaseline) {
  auto fullRowsBelowBaseline = [this](int style) {
    Select(30, style);
    const int ascent = engine_->SelectedMetrics().ascent;
    const TextMask mask = Render("man");
    int rows = 0;
    for (int y = ascent; y < mask.height; ++y) {
      int inked = 0;
      for (int x = 0; x < mask.width; ++x) inked += At(mask, x, y) != 0;
      rows += inked >= mask.width * 9 / 10;
    }
    return rows;
  };
  EXPECT_EQ(fullRowsBelowBaseline(REGULAR), 0);
  EXPECT_GE(fullRowsBelowBaseline(FONT_UNDERLINED), 1);
}

TEST_F(GdiTextTest, WiderLettersMakeAWiderMask) {
  Select(24);
  EXPECT_LT(Render("iiii").width, Render("WWWW").width);
  EXPECT_LT(Render("W").width, Render("WW").width);
}

TEST_F(GdiTextTest, AMalformedByteDrawsAsTheReplacementCharacter) {
  Select(24);
  const TextMask bad = Render("a\xFF" "b");
  const TextMask replacement = Render("a\xEF\xBF\xBD" "b");  // U+FFFD in UTF-8
  EXPECT_EQ(bad.width, replacement.width);
  EXPECT_EQ(bad.coverage, replacement.coverage);
  EXPECT_GT(bad.width, Render("ab").width);
}

TEST_F(GdiTextTest, AnAccentedLetterIsTheLetterWithInkAbove) {
  Select(30);
  const TextMask plain = Render("e");
  const TextMask accented = Render("\xC3\xA9");  // é
  const int ascent = engine_->SelectedMetrics().ascent;
  auto inkAboveXHeight = [ascent](const TextMask& mask) {
    int ink = 0;
    for (int y = 0; y < ascent / 3; ++y) {
      for (int x = 0; x < mask.width; ++x) ink += At(mask, x, y);
    }
    return ink;
  };
  EXPECT_EQ(inkAboveXHeight(plain), 0);
  EXPECT_GT(inkAboveXHeight(accented), 0);
}

TEST_F(GdiTextTest, EmptyTextIsAnEmptyMask) {
  Select(16);
  const TextMask mask = Render("");
  EXPECT_EQ(mask.width, 0);
  EXPECT_EQ(mask.height, 0);
}

TEST_F(GdiTextTest, NoSizeAndNoSelectionAreErrors) {
  TextMask mask;
  std::string error;
  EXPECT_FALSE(engine_->Render("x", mask, error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(engine_->Select(0, REGULAR, BY_NAME, FACE, error));
  EXPECT_NE(error.find("not positive"), std::string::npos) << error;
  EXPECT_FALSE(engine_->Render("x", mask, error));
  EXPECT_EQ(engine_->SelectedMetrics().ascent, 0);
}

// Through the window: the glyphs in the pen colour, nothing else painted.
TEST(GdiWindowTextTest, DrawStringPaintsOnlyInkInThePenColour) {
  TestWindow headless(200, 60);
  window& w = headless.w;
  w.SetFont(30, FONT_BOLD, BY_NAME, FACE);
  w.SetPen(BLUE);
  w.DrawString(10, 10, "GO");
  const Picture& shown = headless.display.Shown();
  const Rect ink = InkBox(shown, PixelOf(WHITE));
  ASSERT_FALSE(ink.Empty());
  EXPECT_GE(ink.x, 10);
  EXPECT_GE(ink.y, 10);
  EXPECT_LE(ink.Bottom(), 10 + 30);
  int solid = 0;
  for (int y = 0; y < shown.Height(); ++y) {
    for (int x = 0; x < shown.Width(); ++x) {
      const Pixel p = shown.Get(x, y);
      // Blended from white to blue: red and green fall together, blue stays full.
      EXPECT_EQ(BlueOf(p), 255u) << x << ", " << y;
      EXPECT_EQ(RedOf(p), GreenOf(p)) << x << ", " << y;
      solid += p == PixelOf(BLUE);
    }
  }
  EXPECT_GT(solid, 50);
}

}  // namespace
}  // namespace kaptest
