// ButtonClicked over points on and just off every edge of every region, with the other click
// kinds and the queue's order; and every region against the box painted for its control.
#include "buttons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "headless_window.h"
#include "panels.h"

namespace {

using namespace kaptest;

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
  t.display.QueueRelease(LEFT_CLICK, c.x, c.y);
  const int code = ButtonClicked(t.w);
  EXPECT_EQ(code, c.expected) << "left click at (" << c.x << ", " << c.y << ") gave "
                              << CodeName(code) << ", expected " << CodeName(c.expected);
}

// The controls as the user is told they are, with the code each must give.
struct ToldControl {
  const char* name;
  Region region;
  int code;
};
constexpr ToldControl TOLD_CONTROLS[] = {
    {"Go", GO_REGION, BTN_GO},         {"Exit", EXIT_REGION, BTN_EXIT},
    {"Back", BACK_REGION, BTN_BACK},   {"Up", UP_REGION, BTN_UP},
    {"Down", DOWN_REGION, BTN_DOWN},   {"ReDraw", REDRAW_REGION, BTN_REDRAW},
};

constexpr Point MiddleOf(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// Corners of each region, then the points just outside each of its four sides; then points on
// no region: "COLORS:", the count box, the formula strip, the figure, off the window.
std::vector<PointCase> BoundaryCases() {
  std::vector<PointCase> cases;
  for (const ToldControl& c : TOLD_CONTROLS) {
    const Region& r = c.region;
    const Point middle = Middle(r);
    cases.insert(cases.end(), {{r.left, r.top, c.code},
                               {r.right, r.top, c.code},
                               {r.left, r.bottom, c.code},
                               {r.right, r.bottom, c.code},
                               {r.left - 1, middle.y, BTN_NONE},
                               {r.right + 1, middle.y, BTN_NONE},
                               {middle.x, r.top - 1, BTN_NONE},
                               {middle.x, r.bottom + 1, BTN_NONE}});
  }
  // The arrows' regions are their bounding boxes: the grey beside the tip still answers.
  cases.push_back({UP_REGION.left + 2, UP_REGION.top + 1, BTN_UP});
  cases.push_back({DOWN_REGION.right - 2, DOWN_REGION.bottom - 1, BTN_DOWN});
  cases.push_back({Middle(UP_REGION).x, (UP_REGION.bottom + DOWN_REGION.top) / 2, BTN_NONE});
  for (const Rect& nowhere : {COLORS_BOX, COUNT_BOX, FORMULA_BOX, FIGURE_AREA}) {
    const Point p = MiddleOf(nowhere);
    cases.push_back({p.x, p.y, BTN_NONE});
  }
  const std::vector<PointCase> offWindow = {{-1, -1, BTN_NONE},
                                            {-5, GO_CLICK.y, BTN_NONE},
                                            {5000, GO_CLICK.y, BTN_NONE},
                                            {GO_CLICK.x, 5000, BTN_NONE}};
  cases.insert(cases.end(), offWindow.begin(), offWindow.end());
  return cases;
}

INSTANTIATE_TEST_SUITE_P(
    Regions, ClickPointTest, ::testing::ValuesIn(BoundaryCases()),
    [](const ::testing::TestParamInfo<PointCase>& p) {
      auto number = [](int v) { return v < 0 ? "minus" + std::to_string(-v) : std::to_string(v); };
      return "At" + number(p.param.x) + "x" + number(p.param.y);
    });

// EXIT's right bound is the window's width less 10 at the time of the click.
TEST(ButtonClickedTest, ExitFollowsTheWindowsWidth) {
  constexpr int NARROW = 950;
  TestWindow narrow(NARROW, HEIGHT);
  const int right = NARROW - (WIDTH - EXIT_REGION.right);
  narrow.display.QueueRelease(LEFT_CLICK, right, EXIT_CLICK.y);
  narrow.display.QueueRelease(LEFT_CLICK, right + 1, EXIT_CLICK.y);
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
  t.display.QueueRelease(RIGHT_CLICK, GO_CLICK.x, GO_CLICK.y);  // inside GO, but the right button
  t.display.QueueRelease(LEFT_CLICK, GO_CLICK.x, GO_CLICK.y);
  t.display.QueueRelease(LEFT_CLICK, 500, 250);  // the figure area: no region
  t.display.QueueRelease(LEFT_CLICK, EXIT_CLICK.x, EXIT_CLICK.y);
  t.display.QueueRelease(LEFT_CLICK, UP_CLICK.x, UP_CLICK.y);
  t.display.QueueRelease(LEFT_CLICK, UP_CLICK.x, UP_CLICK.y);  // a double click is two clicks
  for (const int expected : {BTN_NONE, BTN_GO, BTN_NONE, BTN_EXIT, BTN_UP, BTN_UP, BTN_NONE}) {
    EXPECT_EQ(ButtonClicked(t.w), expected) << "expected " << CodeName(expected);
  }
}

// A drawn control and its region: the extent of the control's outline colour in the picture,
// searched for in a margin round the region, must lie in the region, and the region must end
// within one pixel of it on every side (inclusive bounds over a half-open box).
struct DrawnControl {
  const char* name;
  bool runPanel;  // drawn by DrawFunc, else by DrawMain(w, false)
  Region region;
  color outline;
  int code;
};

constexpr int SEARCH_MARGIN = 5;  // less than the gap between the two arrows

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
  const int searchX1 = c.region.left - SEARCH_MARGIN;
  const int searchY1 = c.region.top - SEARCH_MARGIN;
  const int searchX2 = c.region.right + SEARCH_MARGIN;
  const int searchY2 = c.region.bottom + SEARCH_MARGIN;
  int left = searchX2, right = -1, top = searchY2, bottom = -1;
  for (int y = searchY1; y < searchY2; ++y) {
    for (int x = searchX1; x < searchX2; ++x) {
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
  for (const PointCase& p : points) t.display.QueueRelease(LEFT_CLICK, p.x, p.y);
  for (const PointCase& p : points) {
    EXPECT_EQ(ButtonClicked(t.w), p.expected)
        << c.name << " drawn over x " << left << ".." << right << ", y " << top << ".." << bottom
        << ": click at (" << p.x << ", " << p.y << ") should give " << CodeName(p.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Panels, RegionOverBoxTest,
    ::testing::Values(DrawnControl{"Go", false, GO_REGION, WHITE, BTN_GO},
                      DrawnControl{"Exit", false, EXIT_REGION, WHITE, BTN_EXIT},
                      DrawnControl{"Back", true, BACK_REGION, ORANGE, BTN_BACK},
                      DrawnControl{"Up", false, UP_REGION, BLUE, BTN_UP},
                      DrawnControl{"Down", false, DOWN_REGION, BLUE, BTN_DOWN},
                      DrawnControl{"ReDraw", false, REDRAW_REGION, WHITE, BTN_REDRAW}),
    [](const ::testing::TestParamInfo<DrawnControl>& p) { return std::string(p.param.name); });

}  // namespace
