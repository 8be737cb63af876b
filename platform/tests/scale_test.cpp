// Whole display scales: the factor of a density, Xft.dpi found in a resource database's text,
// device points divided back to picture points, and areas shown in whole blocks.
#include "scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

struct DpiCase {
  double dpi;
  int scale;
};

TEST(ScaleTest, DensityGivesTheWholeFactorBelowIt) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const DpiCase& c : std::vector<DpiCase>{{96, 1},
                                               {95.9, 1},
                                               {120, 1},
                                               {144, 1},
                                               {191.9, 1},
                                               {192, 2},
                                               {240, 2},
                                               {288, 3},
                                               {384, 4},
                                               {768, 8},
                                               {960, 8},
                                               {1e300, 8},
                                               {48, 1},
                                               {0, 1},
                                               {-192, 1},
                                               {nan, 1},
                                               {std::numeric_limits<double>::infinity(), 8}}) {
    EXPECT_EQ(ScaleOfDpi(c.dpi), c.scale) << "at " << c.dpi << " dpi";
  }
}

struct ResourceCase {
  const char* name;
  std::string resources;
  std::optional<double> dpi;
};

TEST(ScaleTest, XftDpiIsReadFromTheResourceText) {
  const std::vector<ResourceCase> cases{
      {"alone", "Xft.dpi:\t192\n", 192},
      {"without a last newline", "Xft.dpi:\t144", 144},
      {"among others", "Xcursor.size:\t24\nXft.dpi:\t192\nXft.hinting:\t1\n", 192},
      {"with a fraction", "Xft.dpi:\t96.5\n", 96.5},
      {"blanks round it", "  Xft.dpi  :   288  \n", 288},
      {"the last one wins", "Xft.dpi:\t96\nXft.dpi:\t192\n", 192},
      {"not a number", "Xft.dpi:\tlarge\n", std::nullopt},
      {"a number and more", "Xft.dpi:\t192dpi\n", std::nullopt},
      {"empty value", "Xft.dpi:\n", std::nullopt},
      {"another name ending so", "MyXft.dpi:\t192\n", std::nullopt},
      {"another resource of Xft", "Xft.dpis:\t192\nXft.antialias:\t1\n", std::nullopt},
      {"none", "Xcursor.size:\t24\n", std::nullopt},
      {"nothing", "", std::nullopt},
      {"no colon", "Xft.dpi 192\n", std::nullopt},
  };
  for (const ResourceCase& c : cases) {
    EXPECT_EQ(XftDpi(c.resources), c.dpi) << c.name;
  }
}

TEST(ScaleTest, EveryDevicePixelOfABlockIsItsPicturePixel) {
  for (int scale = MIN_SCALE; scale <= MAX_SCALE; ++scale) {
    for (int device = -3 * scale; device < 5 * scale; ++device) {
      const int picture = PicturePoint(device, scale);
      // The block of `picture` holds `device`: picture * scale <= device < (picture + 1) * scale.
      EXPECT_LE(picture * scale, device) << device << " at scale " << scale;
      EXPECT_GT((picture + 1) * scale, device) << device << " at scale " << scale;
    }
  }
  EXPECT_EQ(PicturePoint(2005, 2), 1002);
  EXPECT_EQ(PicturePoint(-1, 2), -1);
  EXPECT_EQ(PicturePoint(7, 1), 7);
}

// A picture whose every pixel differs, shown in part at each scale into a device image that
// starts out all one colour: the blocks of the area hold their pixel, the rest is untouched. Its
// rows are wider than the pieces a row is widened in, at every scale above 1.
TEST(ScaleTest, AnAreaIsShownInWholeBlocksAndNothingElse) {
  constexpr int WIDTH = 2100;
  constexpr int HEIGHT = 5;
  constexpr Pixel UNTOUCHED = 0xABCDEF;
  Picture picture(WIDTH, HEIGHT, 0);
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) picture.Set(x, y, static_cast<Pixel>(y * 10000 + x + 1));
  }
  struct AreaCase {
    const char* name;
    Rect area;
    Rect drawn;  // the part of the picture that must be shown
  };
  const std::vector<AreaCase> cases{
      {"all", {0, 0, WIDTH, HEIGHT}, {0, 0, WIDTH, HEIGHT}},
      {"inside", {2, 1, 3, 2}, {2, 1, 3, 2}},
      {"one pixel", {6, 4, 1, 1}, {6, 4, 1, 1}},
      {"across pieces", {500, 1, 1700, 3}, {500, 1, 1600, 3}},
      {"past the corner", {WIDTH - 2, 3, 10, 10}, {WIDTH - 2, 3, 2, 2}},
      {"before the corner", {-2, -2, 4, 3}, {0, 0, 2, 1}},
      {"outside", {WIDTH, 0, 3, 3}, {}},
      {"empty", {1, 1, 0, 4}, {}},
  };
  for (int scale : {1, 2, 3, 8}) {
    const int stride = WIDTH * scale + 3;  // rows padded: the stride is not the width
    for (const AreaCase& c : cases) {
      std::vector<Pixel> device(static_cast<std::size_t>(stride) * HEIGHT * scale, UNTOUCHED);
      ScaleArea(picture, c.area, scale, device.data(), stride);
      for (int dy = 0; dy < HEIGHT * scale; ++dy) {
        for (int dx = 0; dx < stride; ++dx) {
          const int x = dx / scale;
          const int y = dy / scale;
          const bool inside = dx < WIDTH * scale && c.drawn.x <= x && x < c.drawn.Right() &&
                              c.drawn.y <= y && y < c.drawn.Bottom();
          const Pixel wanted = inside ? static_cast<Pixel>(y * 10000 + x + 1) : UNTOUCHED;
          ASSERT_EQ(device[static_cast<std::size_t>(dy) * stride + dx], wanted)
              << c.name << " at scale " << scale << ", device (" << dx << ", " << dy << ")";
        }
      }
    }
  }
}

// A server's nearest sampling through FixedInverse, as pixman does it and with the product
// truncated instead of rounded: device pixel d's centre in 16.16, times the factor, less one
// unit, floored. The first device pixel along a side that finds another block's pixel; -1 when
// none does.
int FirstPixelOfAnotherBlock(int scale, int deviceSide) {
  const std::int64_t inverse = FixedInverse(scale);
  for (std::int64_t d = 0; d < deviceSide; ++d) {
    const std::int64_t centre = d * FIXED_POINT_ONE + FIXED_POINT_ONE / 2;
    for (const std::int64_t rounding : {std::int64_t{FIXED_POINT_ONE / 2}, std::int64_t{0}}) {
      const std::int64_t sample = (centre * inverse + rounding) / FIXED_POINT_ONE;
      if ((sample - 1) / FIXED_POINT_ONE != d / scale) return static_cast<int>(d);
    }
  }
  return -1;
}

// Every side the check lets a server scale is sampled within its blocks; the sides it refuses
// start at most a few pixels before the first one that is not; the program's window at every
// scale is let through.
TEST(ScaleTest, AServerScalesOnlyWhereItsFixedPointFactorKeepsEveryBlock) {
  constexpr int LONGEST_SIDE = 32767;  // X's
  constexpr int NEAR = 16;             // pixels by which the check may refuse early
  constexpr int WINDOW_WIDTH = 1003;   // as wide as a real program's window
  for (int scale = MIN_SCALE; scale <= MAX_SCALE; ++scale) {
    const int firstWrong = FirstPixelOfAnotherBlock(scale, LONGEST_SIDE);
    int longestKept = 0;
    while (longestKept < LONGEST_SIDE && FixedInverseKeepsBlocks(scale, longestKept + 1)) {
      ++longestKept;
    }
    if (firstWrong < 0) {
      EXPECT_EQ(longestKept, LONGEST_SIDE) << "scale " << scale << " is exact";
    } else {
      EXPECT_LE(longestKept, firstWrong) << "scale " << scale << ": pixel " << firstWrong;
      EXPECT_GE(longestKept, firstWrong - NEAR) << "scale " << scale;
    }
    EXPECT_TRUE(FixedInverseKeepsBlocks(scale, WINDOW_WIDTH * scale)) << "scale " << scale;
  }
  // Scales 6 and 7 go wrong a little past 16384 device pixels.
  EXPECT_FALSE(FixedInverseKeepsBlocks(6, 20000));
  EXPECT_FALSE(FixedInverseKeepsBlocks(7, 20000));
  EXPECT_FALSE(FixedInverseKeepsBlocks(0, 10));
  EXPECT_FALSE(FixedInverseKeepsBlocks(2, 0));
}

// A repaint of any device rectangle takes the picture pixels whose blocks it touches, no more.
TEST(ScaleTest, ARepaintedDeviceRectangleTakesTheBlocksItTouches) {
  for (int scale : {1, 2, 3}) {
    for (int x = -4; x < 8; ++x) {
      for (int w = 1; w < 7; ++w) {
        const Rect device{x, 2 * x + 1, w, w + 1};
        const Rect area = PictureAreaOf(device, scale);
        const Rect covered = DeviceArea(area, scale);
        EXPECT_EQ(Intersect(covered, device), device) << "every pixel covered, scale " << scale;
        // No column or row of blocks more than needed: each edge block touches the rectangle.
        EXPECT_GT(covered.x + scale, device.x) << "left, scale " << scale;
        EXPECT_LT(covered.Right() - scale, device.Right()) << "right, scale " << scale;
        EXPECT_GT(covered.y + scale, device.y) << "top, scale " << scale;
        EXPECT_LT(covered.Bottom() - scale, device.Bottom()) << "bottom, scale " << scale;
      }
    }
  }
  EXPECT_EQ(PictureAreaOf({3, 3, 2, 2}, 2), (Rect{1, 1, 2, 2}));
  EXPECT_EQ(PictureAreaOf({0, 0, 2006, 1400}, 2), (Rect{0, 0, 1003, 700}));
  EXPECT_EQ(PictureAreaOf({5, 5, 0, 3}, 2), Rect{});
}

TEST(ScaleTest, DeviceAreaIsTheAreaTimesTheScale) {
  EXPECT_EQ(DeviceArea({3, 4, 5, 6}, 2), (Rect{6, 8, 10, 12}));
  EXPECT_EQ(DeviceArea({0, 0, 1003, 700}, 2), (Rect{0, 0, 2006, 1400}));
  EXPECT_EQ(DeviceArea({3, 4, 5, 6}, 1), (Rect{3, 4, 5, 6}));
}

}  // namespace
