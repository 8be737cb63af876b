/*
 * Reads the run's display scale from the environment and shrinks a scaled capture to one pixel per
 * block. The density variable is tried before the scale variable. ReadBlocks turns a failure of
 * PictureOfBlocks into a printed line and an empty picture.
 */
#include "device_scale.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace kaptest {

namespace {

constexpr long MOST_DPI = 100000;  // far above any screen's: a typo, not a density

// The whole number of the variable `name`, or 0 when it is unset or not one.
long WholeVariable(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr) return 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // Empty text leaves end at text, "2x" leaves it at the x, and an overflow yields LONG_MAX or
  // LONG_MIN, out of range: all give 0.
  return end != text && *end == '\0' && value > 0 && value <= MOST_DPI ? value : 0;
}

}  // namespace

ScaleMode TestScaleMode() {
  // The division rounds down: 200 gives scale 2, 191 gives 1 and falls through to the scale
  // variable.
  if (const long dpi = WholeVariable(TEST_DPI_VARIABLE); dpi / DPI_PER_SCALE > UNSCALED) {
    return {static_cast<int>(dpi / DPI_PER_SCALE), static_cast<int>(dpi)};
  }
  if (const long scale = WholeVariable(TEST_SCALE_VARIABLE); scale > UNSCALED) {
    return {static_cast<int>(scale), 0};
  }
  return {};
}

Picture ReadBlocks(Picture device, int scale) {
  // An empty capture passes through without a message.
  if (scale == UNSCALED || device.Width() == 0) return device;
  Point mixed;
  std::optional<Picture> picture = PictureOfBlocks(device, scale, mixed);
  if (picture) return std::move(*picture);
  std::fprintf(stderr,
               "kaptest: the %d x %d capture at scale %d is not whole blocks of one colour: the "
               "first mixed block is pixel (%d, %d)\n",
               device.Width(), device.Height(), scale, mixed.x, mixed.y);
  return {};
}

std::optional<Picture> PictureOfBlocks(const Picture& device, int scale, Point& mixed) {
  // scale must not be 0, as it divides here.
  if (device.Width() % scale != 0 || device.Height() % scale != 0) {
    mixed = {-1, -1};
    return std::nullopt;
  }
  Picture picture(device.Width() / scale, device.Height() / scale, 0);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      // At scale 2, picture pixel (3, 1) covers device x 6..7, y 2..3, compared with (6, 2).
      const Pixel first = device.Get(x * scale, y * scale);
      for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
          if (device.Get(x * scale + dx, y * scale + dy) == first) continue;
          mixed = {x, y};
          return std::nullopt;
        }
      }
      picture.Set(x, y, first);
    }
  }
  return picture;
}

}  // namespace kaptest
