#include "scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr std::string_view XFT_DPI = "Xft.dpi";
constexpr std::string_view BLANKS = " \t";
constexpr int WIDEN_PIECE = 4096;  // device pixels widened at a time: 16 KiB, in the first cache

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(BLANKS);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

// `count` pixels of `from`, each SCALE times into `to`: the count of copies known to the
// compiler, so that a row widens in a few vector stores a pixel.
template <int SCALE>
void Widen(const Pixel* from, int count, Pixel* to) {
  for (int x = 0; x < count; ++x, to += SCALE) {
    for (int copy = 0; copy < SCALE; ++copy) to[copy] = from[x];
  }
}

template <int... SCALES>
void WidenAt(int scale, const Pixel* from, int count, Pixel* to,
             std::integer_sequence<int, SCALES...>) {
  // The one of MIN_SCALE .. MAX_SCALE that is `scale`.
  ((scale == SCALES + MIN_SCALE ? Widen<SCALES + MIN_SCALE>(from, count, to) : void()), ...);
}

}  // namespace

int ScaleOfDpi(double dpi) {
  if (!(dpi > 0)) return MIN_SCALE;  // NaN too
  const double whole = std::floor(dpi / STANDARD_DPI);
  return whole >= MAX_SCALE ? MAX_SCALE : std::max(MIN_SCALE, static_cast<int>(whole));
}

bool FixedInverseKeepsBlocks(int scale, int deviceSide) {
  if (scale < MIN_SCALE || deviceSide < 1) return false;
  constexpr double UNIT = 1.0 / FIXED_POINT_ONE;
  constexpr double ROUNDINGS = 2 * UNIT;  // the sample's own, and the unit taken off
  const double drift =
      std::abs(FixedInverse(scale) * UNIT - 1.0 / scale) * (deviceSide + 0.5) + ROUNDINGS;
  return drift < 0.5 / scale;
}

std::optional<double> XftDpi(std::string_view resources) {
  std::optional<double> found;
  while (!resources.empty()) {
    const std::size_t end = std::min(resources.find('\n'), resources.size());
    const std::string_view line = resources.substr(0, end);
    resources.remove_prefix(std::min(end + 1, resources.size()));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || Trimmed(line.substr(0, colon)) != XFT_DPI) continue;
    const std::string_view value = Trimmed(line.substr(colon + 1));
    // The program never sets a locale: strtod reads a point as the decimal sign.
    const std::string number(value);
    char* last = nullptr;
    const double dpi = std::strtod(number.c_str(), &last);
    // The last line of a name wins, as in the resource database itself.
    found = !number.empty() && *last == '\0' ? std::optional<double>(dpi) : std::nullopt;
  }
  return found;
}

void ScaleArea(const Picture& picture, const Rect& area, int scale, Pixel* device,
               int deviceStride) {
  const Rect clipped = Intersect(area, picture.Bounds());
  if (clipped.Empty()) return;
  // Widened a piece at a time in a buffer that stays in the cache, then copied to each device
  // row of the block: stores straight into the device image, one pixel at a time, first read
  // every line they touch (the display server's, in shared memory), and cost twice the copies.
  Pixel widened[WIDEN_PIECE];
  const int piece = WIDEN_PIECE / scale;  // picture pixels a piece
  for (int y = clipped.y; y < clipped.Bottom(); ++y) {
    const Pixel* row = picture.Row(y);
    Pixel* block = device + static_cast<std::ptrdiff_t>(y) * scale * deviceStride;
    for (int x = clipped.x; x < clipped.Right(); x += piece) {
      const int count = std::min(piece, clipped.Right() - x);
      WidenAt(scale, row + x, count, widened,
              std::make_integer_sequence<int, MAX_SCALE - MIN_SCALE + 1>());
      const std::size_t bytes = static_cast<std::size_t>(count) * scale * sizeof(Pixel);
      Pixel* to = block + static_cast<std::ptrdiff_t>(x) * scale;
      for (int copy = 0; copy < scale; ++copy) {
        std::memcpy(to + static_cast<std::ptrdiff_t>(copy) * deviceStride, widened, bytes);
      }
    }
  }
}
