/*
 * Takes the first scale source that is set, then clamps it.
 */
#include "wayland_scale.h"

#include <algorithm>

#include "scale.h"

int BufferScaleOf(int asked, int preferred, std::span<const int> entered) {
  int scale = asked;
  if (scale == DESKTOP_SCALE) scale = preferred;
  // With no outputs, max_element would return end(), which must not be dereferenced.
  if (scale == DESKTOP_SCALE && !entered.empty()) {
    scale = *std::max_element(entered.begin(), entered.end());
  }
  return std::clamp(scale, MIN_SCALE, MAX_SCALE);
}
