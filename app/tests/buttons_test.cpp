// ButtonClicked over points on and just off every edge of every region, with the other click
// kinds and the queue's order; and every region against the box painted for its control.
#include "buttons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "panels.h"
#include "test_window.h"

namespace {

std::string CodeName(int code) {
  switch (code) {
    case BTN_NONE: return "BTN_NONE";
    case BTN_EXIT: return "BTN_EXIT";
    case BTN_GO: return "BTN_GO";
    case BTN_BACK: return "BTN_BACK";
    case BTN_UP: return "BTN_UP";
    case BTN_DOWN: return "BTN_DOWN";
    case BTN_REDRAW: return "BTN_REDRAW";
  }
  return "code " + std::to_string(code);
}

struct PointCase {
  int x;
  int y;
  int expected;
};

void PrintTo(const PointCase& c, std::ostream* out) {
  *out << "(" << c.x << ", " << c.y << ") -> " << CodeName(c.expected);
}

class ClickPointTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(ClickPointTest, LeftClickGivesTheRegionsCode) {
  const PointCase& c = GetParam();
  TestWindow t;
  t.display->QueueRelease(LEFT_CLICK, c.x, c.y);
  const int code = ButtonClicked(t.w);
  EXPECT_EQ(code, c.expected) << "left click at (" << c.x << ", " << c.y << ") gave "
                              << CodeName(code) << ", expected " << CodeName(c.expected);
}

// Corners of each region, then the points just outside each of its four sides.
INSTANTIATE_TEST_SUITE_P(
    Regions, ClickPointTest,
    ::testing::Values(
        PointCase{10, 510, BTN_GO}, PointCase{60, 540, BTN_GO}, PointCase{10, 540, BTN_GO},
        PointCase{60, 510, BTN_GO}, PointCase{9, 520, BTN_NONE}, PointCase{61, 520, BTN_NONE},
        PointCase{35, 509, BTN_NONE}, PointCase{35, 541, BTN_NONE}, PointCase{900, 510, BTN_EXIT},
        PointCase{900, 540, BTN_EXIT}, PointCase{993, 525, BTN_EXIT}, PointCase{993, 540, BTN_EXIT},
        PointCase{899, 525, BTN_NONE}, PointCase{994, 525, BTN_NONE}, PointCase{950, 509, BTN_NONE},
        PointCase{950, 541, BTN_NONE}, PointCase{400, 510, BTN_BACK}, PointCase{500, 540, BTN_BACK},
        PointCase{400, 540, BTN_BACK}, PointCase{500, 510, BTN_BACK}, PointCase{399, 525, BTN_NONE},
        PointCase{501, 525, BTN_NONE}, PointCase{450, 509, BTN_NONE}, PointCase{450, 541, BTN_NONE},
        PointCase{260, 510, BTN_UP}, PointCase{300, 520, BTN_UP}, PointCase{280, 510, BTN_UP},
        PointCase{280, 520, BTN_UP}, PointCase{262, 511, BTN_UP}, PointCase{259, 515, BTN_NONE},
        PointCase{301, 515, BTN_NONE}, PointCase{280, 509, BTN_NONE}, PointCase{280, 521, BTN_NONE},
        PointCase{280, 525, BTN_NONE}, PointCase{280, 529, BTN_NONE}, PointCase{260, 530, BTN_DOWN},
        PointCase{300, 540, BTN_DOWN}, PointCase{280, 530, BTN_DOWN}, PointCase{280, 540, BTN_DOWN},
        PointCase{259, 535, BTN_NONE}, PointCase{301, 535, BTN_NONE}, PointCase{280, 541, BTN_NONE},
        PointCase{10, 600, BTN_REDRAW}, PointCase{360, 630, BTN_REDRAW},
        PointCase{10, 630, BTN_REDRAW}, PointCase{360, 600, BTN_REDRAW},
        PointCase{9, 615, BTN_NONE}, PointCase{361, 615, BTN_NONE}, PointCase{185, 599, BTN_NONE},
        PointCase{185, 631, BTN_NONE},
        // no regions: "COLORS:", the count box, the formula strip, the figure, off the window
        PointCase{150, 525, BTN_NONE}, PointCase{240, 525, BTN_NONE}, PointCase{35, 560, BTN_NONE},
        PointCase{500, 250, BTN_NONE}, PointCase{-1, -1, BTN_NONE}, PointCase{-5, 520, BTN_NONE},
        PointCase{5000, 525, BTN_NONE}, PointCase{35, 5000, BTN_NONE}),
    [](const ::testing::TestParamInfo<PointCase>& p) {
      auto number = [](int v) { return v < 0 ? "minus" + std::to_string(-v) : std::to_string(v); };
      return "At" + number(p.param.x) + "x" + number(p.param.y);
    });

// EXIT's right bound is the window's width less 10 at the time of the click.
TEST(ButtonClickedTest, ExitFollowsTheWindowsWidth) {
  TestWindow narrow(950, 700);
  narrow.display->QueueRelease(LEFT_CLICK, 940, 525);
  narrow.display->QueueRelease(LEFT_CLICK, 941, 525);
  EXPECT_EQ(ButtonClicked(narrow.w), BTN_EXIT);
  EXPECT_EQ(ButtonClicked(narrow.w), BTN_NONE);
}

TEST(ButtonClickedTest, EmptyQueueGivesNone) {
  TestWindow t;
  EXPECT_EQ(ButtonClicked(t.w), BTN_NONE);
  EXPECT_EQ(ButtonClicked(t.w), BTN_NONE);
}

// Each call takes exactly one click, in the order of release, whatever it turns out to be.
TEST(ButtonClickedTest, EachCallTakesOneClickInOrder) {
  TestWindow t;
  t.display->QueueRelease(RIGHT_CLICK, 35, 525);  // inside GO, but the right button
  t.display->QueueRelease(LEFT_CLICK, 35, 525);
  t.display->QueueRelease(LEFT_CLICK, 500, 250);  // no region
  t.display->QueueRelease(LEFT_CLICK, 950, 525);
  t.display->QueueRelease(LEFT_CLICK, 280, 515);
  t.display->QueueRelease(LEFT_CLICK, 280, 515);  // a double click is two clicks
  for (const int expected : {BTN_NONE, BTN_GO, BTN_NONE, BTN_EXIT, BTN_UP, BTN_UP, BTN_NONE}) {
    EXPECT_EQ(ButtonClicked(t.w), expected) << "expected " << CodeName(expected);
  }
}

// A drawn control and its region: the extent of the control's outline colour in the picture,
// searched for in a window around it, must lie in the region, and the region must end within
// one pixel of it on every side (inclusive bounds over a half-open box).
struct DrawnControl {
  const char* name;
  bool runPanel;  // drawn by DrawFunc, else by DrawMain(w, false)
  int searchX1, searchY1, searchX2, searchY2;
  color outline;
  int code;
};

void PrintTo(const DrawnControl& c, std::ostream* out) { *out << c.name; }

class RegionOverBoxTest : public ::testing::TestWithParam<DrawnControl> {};

TEST_P(RegionOverBoxTest, PaintedBoxLiesInItsRegion) {
  const DrawnControl& c = GetParam();
  TestWindow t;
  t.w.SetBuffering(true);
  if (c.runPanel) {
    DrawFunc(t.w);
  } else {
    DrawMain(t.w, false);
  }
  int left = c.searchX2, right = -1, top = c.searchY2, bottom = -1;
  for (int y = c.searchY1; y < c.searchY2; ++y) {
    for (int x = c.searchX1; x < c.searchX2; ++x) {
      if (ColorAt(t.Canvas(), x, y) != c.outline) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  ASSERT_LE(left, right) << "nothing of the outline colour found";
  const int midX = (left + right) / 2;
  const int midY = (top + bottom) / 2;
  const PointCase points[] = {
      {left, top, c.code},         {right, top, c.code},      {left, bottom, c.code},
      {right, bottom, c.code},     {midX, midY, c.code},      {left - 1, midY, BTN_NONE},
      {right + 2, midY, BTN_NONE}, {midX, top - 1, BTN_NONE}, {midX, bottom + 2, BTN_NONE},
  };
  for (const PointCase& p : points) t.display->QueueRelease(LEFT_CLICK, p.x, p.y);
  for (const PointCase& p : points) {
    EXPECT_EQ(ButtonClicked(t.w), p.expected)
        << c.name << " drawn over x " << left << ".." << right << ", y " << top << ".." << bottom
        << ": click at (" << p.x << ", " << p.y << ") should give " << CodeName(p.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Panels, RegionOverBoxTest,
    ::testing::Values(DrawnControl{"Go", false, 5, 505, 65, 545, WHITE, BTN_GO},
                      DrawnControl{"Exit", false, 895, 505, 1003, 545, WHITE, BTN_EXIT},
                      DrawnControl{"Back", true, 395, 505, 505, 545, ORANGE, BTN_BACK},
                      DrawnControl{"Up", false, 255, 505, 305, 525, BLUE, BTN_UP},
                      DrawnControl{"Down", false, 255, 526, 305, 545, BLUE, BTN_DOWN},
                      DrawnControl{"ReDraw", false, 5, 595, 365, 635, WHITE, BTN_REDRAW}),
    [](const ::testing::TestParamInfo<DrawnControl>& p) { return std::string(p.param.name); });

}  // namespace
