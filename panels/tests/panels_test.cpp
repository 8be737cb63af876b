// The panels pixel by pixel, on the headless window with buffering on: each box's outline ring
// and inside, the half-open coverage, the labels (located by drawing the same text alone on a
// blank window), the arrows, the grey bands, the formula digits and the repaints.
#include "panels.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "test_window.h"

namespace {

constexpr int W = TestWindow::WIDTH;
constexpr int H = TestWindow::HEIGHT;

// Which pixels a text covers, and which fully, found by drawing it alone in black on white.
class TextMask {
 public:
  TextMask(const std::string& text, int x, int y, int size) {
    TestWindow blank;
    blank.w.SetBuffering(true);
    blank.w.SetPen(BLACK, 1);
    blank.w.SetFont(size, 1, BY_NAME, "Arial");
    blank.w.DrawString(x, y, text);
    picture_ = blank.Canvas();
  }
  TextMask() : picture_(W, H, MakePixel(255, 255, 255)) {}  // no text

  bool Touches(int x, int y) const { return ColorAt(picture_, x, y) != WHITE; }
  bool Covers(int x, int y) const { return ColorAt(picture_, x, y) == BLACK; }

 private:
  Picture picture_;
};

struct Scene {
  const char* name;
  std::function<void(window&)> draw;
};

const Scene CONTROL_PANEL_FIRST{"DrawMainFirstTime", [](window& w) { DrawMain(w, true); }};
const Scene CONTROL_PANEL{"DrawMainAfterFigure", [](window& w) { DrawMain(w, false); }};
const Scene COUNT_BOX{"DrawNumb", [](window& w) {
                        DrawMain(w, true);
                        DrawNumb(w, 5);
                      }};
const Scene RUN_PANEL{"DrawFunc", [](window& w) { DrawFunc(w); }};
const Scene FORMULA_STRIP{"DrawFormula", [](window& w) {
                            DrawFunc(w);
                            checkedvector<int> formula(4, 3);
                            DrawFormula(w, formula);
                          }};

struct BoxCase {
  const Scene* scene;
  const char* box;
  int x1, y1, x2, y2;  // as passed to DrawRectangle: covers x1..x2-1 by y1..y2-1
  color pen;
  color brush;
  bool plainInside;   // false where other elements are drawn over the inside
  color beyond;       // what column x2 and row y2 keep
  std::string label;  // drawn at (x1 + 2, y1 + 2), cell 30, in labelPen
  color labelPen;
};

void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.scene->name << "/" << c.box; }

const std::vector<BoxCase> BOXES = {
    {&CONTROL_PANEL_FIRST, "PanelArea", 0, 500, W, H, BLACK, GRAY, false, BLACK, "", BLACK},
    {&CONTROL_PANEL_FIRST, "Go", 10, 510, 60, 540, WHITE, GREEN, true, GRAY, "GO", BLUE},
    {&CONTROL_PANEL_FIRST, "Exit", 900, 510, W - 10, 540, WHITE, BLACK, true, GRAY, "EXIT", WHITE},
    {&CONTROL_PANEL_FIRST, "Colors", 100, 510, 220, 540, YELLOW, GREEN, true, GRAY,
     "COLORS:", BLUE},
    {&CONTROL_PANEL, "ReDraw", 10, 600, 360, 630, WHITE, GREEN, true, GRAY,
     "ReDraw With Same Formula", BLUE},
    {&COUNT_BOX, "Count", 230, 510, 250, 540, YELLOW, GREEN, true, GRAY, "5", BLUE},
    {&RUN_PANEL, "FigureArea", 0, 0, W, 500, WHITE, WHITE, true, BLACK, "", BLACK},
    {&RUN_PANEL, "PanelArea", 0, 500, W, H, BLACK, GRAY, false, BLACK, "", BLACK},
    {&RUN_PANEL, "Back", 400, 510, 500, 540, ORANGE, YELLOW, true, GRAY, "BACK", RED},
    {&RUN_PANEL, "Colors", 100, 510, 220, 540, YELLOW, GREEN, true, GRAY, "COLORS:", BLUE},
    {&FORMULA_STRIP, "Formula", 10, 550, 120, 580, WHITE, GREEN, true, GRAY, "Formula:", BLUE},
};

class PanelBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(PanelBoxTest, RingInsideLabelAndHalfOpenEdges) {
  const BoxCase& c = GetParam();
  TestWindow t;
  t.w.SetBuffering(true);
  c.scene->draw(t.w);
  const Picture& canvas = t.Canvas();
  const TextMask text = c.label.empty() ? TextMask() : TextMask(c.label, c.x1 + 2, c.y1 + 2, 30);

  int labelPixels = 0;
  for (int y = c.y1; y < c.y2; ++y) {
    for (int x = c.x1; x < c.x2; ++x) {
      const color actual = ColorAt(canvas, x, y);
      if (text.Touches(x, y)) {
        if (text.Covers(x, y)) {
          ++labelPixels;
          ASSERT_EQ(actual, c.labelPen)
              << "label \"" << c.label << "\" at (" << x << ", " << y << ")";
        }
        continue;
      }
      const bool ring = x == c.x1 || x == c.x2 - 1 || y == c.y1 || y == c.y2 - 1;
      if (ring) {
        ASSERT_EQ(actual, c.pen) << "outline at (" << x << ", " << y << ")";
      } else if (c.plainInside) {
        ASSERT_EQ(actual, c.brush) << "inside at (" << x << ", " << y << ")";
      }
    }
  }
  if (!c.label.empty()) {
    EXPECT_GT(labelPixels, 10) << "no solid pixel of \"" << c.label << "\"";
  }
  for (int y = c.y1; y < c.y2 && c.x2 < W; ++y) {
    if (text.Touches(c.x2, y)) continue;
    ASSERT_EQ(ColorAt(canvas, c.x2, y), c.beyond) << "column x2 at (" << c.x2 << ", " << y << ")";
  }
  for (int x = c.x1; x < c.x2 && c.y2 < H; ++x) {
    if (text.Touches(x, c.y2)) continue;
    ASSERT_EQ(ColorAt(canvas, x, c.y2), c.beyond) << "row y2 at (" << x << ", " << c.y2 << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelBoxTest, ::testing::ValuesIn(BOXES),
                         [](const ::testing::TestParamInfo<BoxCase>& p) {
                           return std::string(p.param.scene->name) + "_" + p.param.box;
                         });

class PanelsTest : public ::testing::Test {
 protected:
  void SetUp() override { t.w.SetBuffering(true); }
  const Picture& Canvas() const { return t.Canvas(); }
  TestWindow t;
};

// The arrows take the BLUE pen of the "COLORS:" label and the GREEN brush of its box.
TEST_F(PanelsTest, ArrowsAreBlueEdgedGreenTrianglesOnGrey) {
  DrawMain(t.w, true);
  struct Point {
    int x, y;
    color expected;
  };
  const Point points[] = {
      // up arrow (260, 520), (280, 510), (300, 520): corners, edge midpoints, base, inside
      {260, 520, BLUE},
      {280, 510, BLUE},
      {300, 520, BLUE},
      {270, 515, BLUE},
      {290, 515, BLUE},
      {275, 520, BLUE},
      {280, 515, GREEN},
      {280, 518, GREEN},
      {270, 519, GREEN},
      {290, 519, GREEN},
      {261, 511, GRAY},
      {299, 511, GRAY},
      {259, 520, GRAY},
      {301, 520, GRAY},
      {280, 509, GRAY},
      // down arrow (260, 530), (280, 540), (300, 530)
      {260, 530, BLUE},
      {280, 540, BLUE},
      {300, 530, BLUE},
      {270, 535, BLUE},
      {290, 535, BLUE},
      {285, 530, BLUE},
      {280, 535, GREEN},
      {280, 532, GREEN},
      {270, 531, GREEN},
      {290, 531, GREEN},
      {261, 539, GRAY},
      {299, 539, GRAY},
      {259, 530, GRAY},
      {301, 530, GRAY},
      {280, 541, GRAY},
  };
  for (const Point& p : points) {
    EXPECT_EQ(ColorAt(Canvas(), p.x, p.y), p.expected) << "at (" << p.x << ", " << p.y << ")";
  }
  EXPECT_TRUE(AreaIs(Canvas(), 260, 521, 301, 530, GRAY)) << "between the arrows";
}

TEST_F(PanelsTest, FirstControlPanelLeavesFormulaAndReDrawBandsPlainGrey) {
  DrawMain(t.w, true);
  EXPECT_TRUE(AreaIs(Canvas(), 1, 550, W - 1, 580, GRAY));
  EXPECT_TRUE(AreaIs(Canvas(), 1, 600, W - 1, 630, GRAY));
}

TEST_F(PanelsTest, RunPanelWipesFigureAreaAndControlPanelButtons) {
  DrawMain(t.w, false);
  DrawNumb(t.w, 6);
  t.w.SetPen(RED, 1);
  t.w.SetBrush(BLUE);
  t.w.DrawRectangle(0, 0, W, 500, FILLED, 0, 0);  // a previous figure
  DrawFunc(t.w);
  EXPECT_TRUE(AreaIs(Canvas(), 0, 0, W, 500, WHITE));
  EXPECT_TRUE(AreaIs(Canvas(), 10, 510, 60, 540, GRAY)) << "GO";
  EXPECT_TRUE(AreaIs(Canvas(), 900, 510, W - 10, 540, GRAY)) << "EXIT";
  EXPECT_TRUE(AreaIs(Canvas(), 255, 505, 305, 545, GRAY)) << "arrows and count box";
  EXPECT_TRUE(AreaIs(Canvas(), 10, 600, 360, 630, GRAY)) << "ReDraw";
}

// The control panel repaints the whole panel area before drawing on it.
TEST_F(PanelsTest, ControlPanelCoversRunPanelCountAndFormula) {
  for (const bool firstTime : {true, false}) {
    TestWindow used;
    used.w.SetBuffering(true);
    DrawFunc(used.w);
    DrawNumb(used.w, 7);
    checkedvector<int> formula(22, 6);
    DrawFormula(used.w, formula);
    DrawMain(used.w, firstTime);
    TestWindow fresh;
    fresh.w.SetBuffering(true);
    DrawMain(fresh.w, firstTime);
    EXPECT_TRUE(SameArea(used.Canvas(), fresh.Canvas(), 0, 500, W, H)) << "firstTime " << firstTime;
  }
}

TEST_F(PanelsTest, NewCountCoversTheOldOne) {
  DrawMain(t.w, true);
  DrawNumb(t.w, 8);
  DrawNumb(t.w, 7);
  TestWindow seven;
  seven.w.SetBuffering(true);
  DrawMain(seven.w, true);
  DrawNumb(seven.w, 7);
  TestWindow eight;
  eight.w.SetBuffering(true);
  DrawMain(eight.w, true);
  DrawNumb(eight.w, 8);
  ASSERT_FALSE(SameArea(eight.Canvas(), seven.Canvas(), 0, 0, W, H)) << "8 and 7 look alike";
  EXPECT_TRUE(SameArea(Canvas(), seven.Canvas(), 0, 0, W, H));
}

// The strip against the same box, label and digits drawn by hand on another window: each entry
// i anchored at (122 + 10 * (i mod 75), 552 + 20 * (i div 75)) in the 20-pixel font.
class FormulaStripTest : public ::testing::TestWithParam<int> {};

TEST_P(FormulaStripTest, DigitsSitTenPixelsApartSeventyFiveToALine) {
  const int entries = GetParam();
  checkedvector<int> formula(entries);
  for (int i = 0; i < entries; ++i) formula[i] = (i * 5 + i / 7) % 8;

  TestWindow strip;
  strip.w.SetBuffering(true);
  DrawMain(strip.w, true);
  DrawFormula(strip.w, formula);

  TestWindow byHand;
  byHand.w.SetBuffering(true);
  DrawMain(byHand.w, true);
  byHand.w.SetPen(WHITE, 1);
  byHand.w.SetBrush(GREEN);
  byHand.w.DrawRectangle(10, 550, 120, 580, FILLED, 0, 0);
  byHand.w.SetPen(BLUE, 1);
  byHand.w.SetFont(30, 1, BY_NAME, "Arial");
  byHand.w.DrawString(12, 552, "Formula:");
  byHand.w.SetFont(20, 1, BY_NAME, "Arial");
  int x = 122;
  int y = 552;
  for (int i = 0; i < entries; ++i, x += 10) {
    if (x == 122 + 75 * 10) {
      x = 122;
      y += 20;
    }
    byHand.w.DrawInteger(x, y, formula[i]);
  }
  EXPECT_TRUE(SameArea(strip.Canvas(), byHand.Canvas(), 0, 0, W, H));
}

// Empty, 2 colours, 8 colours, and long enough for a second and a third line.
INSTANTIATE_TEST_SUITE_P(Panels, FormulaStripTest, ::testing::Values(0, 4, 22, 76, 160));

}  // namespace
