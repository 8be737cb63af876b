// The frame's place: at the asked corner, moved into the work area, as a table of screens
// Wine's single desktop cannot show (a task bar above or at the left, a small screen).
#include <gtest/gtest.h>

#include <string>

#include "win32_frame.h"

namespace {

constexpr int FRAME_W = 1009;  // 1003 x 700 inside a frame of 3, with a caption of 23
constexpr int FRAME_H = 729;

struct FrameCase {
  const char* name;
  int askedX;
  int askedY;
  Rect work;
  Rect expected;
};

class PlaceFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(PlaceFrameTest, PutsTheFrameAtTheAskedCornerInsideTheWorkArea) {
  const FrameCase& c = GetParam();
  EXPECT_EQ(PlaceFrame(c.askedX, c.askedY, FRAME_W, FRAME_H, c.work), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PlaceFrameTest,
    ::testing::Values(
        FrameCase{"TaskBarBelow", 0, 0, {0, 0, 1920, 1040}, {0, 0, FRAME_W, FRAME_H}},
        FrameCase{"TaskBarAbove", 0, 0, {0, 40, 1920, 1040}, {0, 40, FRAME_W, FRAME_H}},
        FrameCase{"TaskBarAtTheLeft", 0, 0, {62, 0, 1858, 1080}, {62, 0, FRAME_W, FRAME_H}},
        FrameCase{"AskedInside", 100, 50, {0, 0, 1920, 1040}, {100, 50, FRAME_W, FRAME_H}},
        FrameCase{"PastTheRightEdge", 1500, 0, {0, 0, 1920, 1040},
                  {1920 - FRAME_W, 0, FRAME_W, FRAME_H}},
        FrameCase{"PastTheBottom", 0, 900, {0, 0, 1920, 1040}, {0, 1040 - FRAME_H, FRAME_W,
                                                                 FRAME_H}},
        // A screen smaller than the frame: its top-left corner, so the caption is on it.
        FrameCase{"SmallScreen", 0, 0, {0, 0, 800, 560}, {0, 0, FRAME_W, FRAME_H}},
        FrameCase{"SmallScreenTaskBarAbove", 300, 300, {0, 30, 800, 570},
                  {0, 30, FRAME_W, FRAME_H}},
        // A second monitor left of the main one has negative coordinates.
        FrameCase{"MonitorAtTheLeft", -1920, 0, {-1920, 0, 1920, 1040},
                  {-1920, 0, FRAME_W, FRAME_H}}),
    [](const ::testing::TestParamInfo<FrameCase>& c) { return std::string(c.param.name); });

}  // namespace
