// The scaled mode's reading of a capture: whole blocks of one colour become one pixel each, and
// a block of two colours, or a capture not of whole blocks, is refused where it is.
#include "device_scale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kaptest;

// A picture of distinct pixels, and its blocks at `scale` drawn by hand.
Picture Distinct(int width, int height) {
  Picture picture(width, height, 0);
  for (int y = 0; y < height; ++y) {
    // Each pixel gets its own multiple of 0x010203, starting at 1, so none equals the fill colour
    // 0. The row step of 7 keeps pixels distinct only for widths up to 7. The largest picture
    // here, 5 by 3, ends at 19 times, 0x132639, with no carry between channels.
    for (int x = 0; x < width; ++x) picture.Set(x, y, static_cast<Pixel>(0x010203 * (y * 7 + x + 1)));
  }
  return picture;
}

Picture Enlarged(const Picture& picture, int scale) {
  Picture device(picture.Width() * scale, picture.Height() * scale, 0);
  for (int y = 0; y < device.Height(); ++y) {
    // Integer division repeats each source pixel over a scale by scale block: at scale 3, device
    // columns 3 to 5 all read source column 1.
    for (int x = 0; x < device.Width(); ++x) device.Set(x, y, picture.Get(x / scale, y / scale));
  }
  return device;
}

TEST(DeviceScaleTest, WholeBlocksAreReadAsTheirPixels) {
  const Picture picture = Distinct(5, 3);
  for (int scale : {1, 2, 3, 4}) {
    Point mixed{-7, -7};
    const std::optional<Picture> read = PictureOfBlocks(Enlarged(picture, scale), scale, mixed);
    // A fatal check, because the lines below dereference the optional.
    ASSERT_TRUE(read) << "scale " << scale;
    EXPECT_EQ(read->Bounds(), picture.Bounds());
    for (int y = 0; y < picture.Height(); ++y) {
      for (int x = 0; x < picture.Width(); ++x) EXPECT_EQ(read->Get(x, y), picture.Get(x, y));
    }
  }
}

TEST(DeviceScaleTest, ABlockOfTwoColoursIsFoundWhereverItsOddPixelIs) {
  const Picture picture = Distinct(4, 3);
  constexpr int SCALE = 3;
  for (int y = 0; y < picture.Height() * SCALE; ++y) {
    for (int x = 0; x < picture.Width() * SCALE; ++x) {
      // Built afresh for each position, so exactly one pixel is odd. At x 7, y 4 with scale 3, the
      // block reported must be 2, 1.
      Picture device = Enlarged(picture, SCALE);
      device.Set(x, y, device.Get(x, y) ^ 1);  // one channel one step off
      Point mixed;
      EXPECT_FALSE(PictureOfBlocks(device, SCALE, mixed)) << x << ", " << y;
      EXPECT_EQ(mixed.x, x / SCALE);
      EXPECT_EQ(mixed.y, y / SCALE);
    }
  }
}

TEST(DeviceScaleTest, ACaptureOfPartBlocksIsRefused) {
  // At scale 2 these fail by width alone, by height alone, and by being smaller than one block.
  for (const Rect size : {Rect{0, 0, 5, 4}, Rect{0, 0, 4, 5}, Rect{0, 0, 1, 1}}) {
    Point mixed;
    EXPECT_FALSE(PictureOfBlocks(Picture(size.w, size.h, 0), 2, mixed)) << size.w << "x" << size.h;
    // No block has index -1, so a caller can tell a wrong size from a mixed block.
    EXPECT_EQ(mixed.x, -1);
  }
}

TEST(DeviceScaleTest, APointIsClickedAtTheLastDevicePixelOfItsBlock) {
  struct Case {
    int point;
    int scale;
    int device;
  };
  // The expected value is (point + 1) * scale - 1, so 501 at 2 gives 1003. It holds below zero
  // too: -5 at 2 covers device pixels -10 and -9, and the last is -9.
  for (const Case& c : std::vector<Case>{{0, 1, 0}, {7, 1, 7}, {0, 2, 1}, {501, 2, 1003},
                                         {1002, 2, 2005}, {-5, 2, -9}, {3, 3, 11}}) {
    EXPECT_EQ(DevicePoint(c.point, c.scale), c.device) << c.point << " at " << c.scale;
  }
}

TEST(DeviceScaleTest, TheModeIsReadFromTheEnvironment) {
  struct Case {
    const char* scale;  // null: unset
    const char* dpi;
    int wanted;
    int wantedDpi;
  };
  // A null must remove the variable, or the previous row's value would carry over; an empty string
  // is a separate case, tested by the last row.
  const auto set = [](const char* name, const char* value) {
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  };
  // A density of 96 is scale 1, so 192 gives 2. 200 also gives 2, yet the mode keeps 200 as its
  // dpi. A dpi of 0 means the density did not decide the scale. Text after the digits voids a
  // value.
  for (const Case& c : std::vector<Case>{{nullptr, nullptr, 1, 0},
                                         {"2", nullptr, 2, 0},
                                         {"3", nullptr, 3, 0},
                                         {nullptr, "192", 2, 192},
                                         {nullptr, "200", 2, 200},
                                         {nullptr, "288", 3, 288},
                                         {"4", "192", 2, 192},   // the density first
                                         {"4", "144", 4, 0},     // 150 %: no whole scale
                                         {nullptr, "144", 1, 0},
                                         {"1", nullptr, 1, 0},
                                         {"0", nullptr, 1, 0},
                                         {"two", nullptr, 1, 0},
                                         {"2x", "192dpi", 1, 0},
                                         {"", "", 1, 0}}) {
    set(TEST_SCALE_VARIABLE, c.scale);
    set(TEST_DPI_VARIABLE, c.dpi);
    // Read anew for each row, so the rows pass only if TestScaleMode does not keep its first
    // answer.
    const ScaleMode mode = TestScaleMode();
    const std::string name = std::string(c.scale ? c.scale : "(unset)") + ", " +
                             (c.dpi ? c.dpi : "(unset)");
    EXPECT_EQ(mode.scale, c.wanted) << name;
    EXPECT_EQ(mode.dpi, c.wantedDpi) << name;
  }
  // Leaves later tests in this process without the last row's empty values.
  unsetenv(TEST_SCALE_VARIABLE);
  unsetenv(TEST_DPI_VARIABLE);
}

}  // namespace
