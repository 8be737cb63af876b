// What the unit tests of every folder share: a window on the headless display (kept at hand to
// queue messages and read what was shown), and assertions on pictures that print the expected
// and the actual pixel where they fail. No window system is linked.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>

#include "headless_display.h"
#include "picture.h"
#include "program_view.h"
#include "window.h"

inline void PrintTo(const color& c, std::ostream* out) {
  *out << "(" << int{c.ucRed} << ", " << int{c.ucGreen} << ", " << int{c.ucBlue} << ")";
}

namespace kaptest {

// A window of the program's size, or any other, on a headless display.
struct TestWindow {
  explicit TestWindow(int width = WIDTH, int height = HEIGHT)
      : TestWindow(std::make_unique<HeadlessDisplay>(width, height), width, height) {}

  const Picture& Canvas() const { return w.Canvas(); }

  HeadlessDisplay& display;  // owned by w
  window w;

 private:
  TestWindow(std::unique_ptr<HeadlessDisplay> shown, int width, int height)
      : display(*shown), w(std::move(shown), width, height) {}
};

inline color ColorOf(Pixel p) {
  return {static_cast<unsigned char>(RedOf(p)), static_cast<unsigned char>(GreenOf(p)),
          static_cast<unsigned char>(BlueOf(p))};
}

inline Pixel PixelOf(const color& c) { return MakePixel(c.ucRed, c.ucGreen, c.ucBlue); }

inline color ColorAt(const Picture& picture, int x, int y) { return ColorOf(picture.Get(x, y)); }

inline std::string Show(const color& c) { return ::testing::PrintToString(c); }

inline std::string Show(const Rect& a) {
  return "x " + std::to_string(a.x) + ".." + std::to_string(a.Right() - 1) + ", y " +
         std::to_string(a.y) + ".." + std::to_string(a.Bottom() - 1);
}

inline std::string At(int x, int y) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// `area` lies inside the picture.
inline ::testing::AssertionResult Covers(const Picture& picture, const Rect& area) {
  if (Intersect(picture.Bounds(), area) == area) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "a picture of " << picture.Width() << " x "
                                       << picture.Height() << " does not hold " << Show(area);
}

// The pixels of `area` are the same in both pictures.
inline ::testing::AssertionResult SameArea(const Picture& actual, const Picture& expected,
                                           const Rect& area) {
  if (auto inside = Covers(actual, area); !inside) return inside << " (the actual picture)";
  if (auto inside = Covers(expected, area); !inside) return inside << " (the expected picture)";
  int differing = 0;
  int firstX = -1;
  int firstY = -1;
  for (int y = area.y; y < area.Bottom(); ++y) {
    for (int x = area.x; x < area.Right(); ++x) {
      if (actual.Get(x, y) == expected.Get(x, y)) continue;
      if (differing++ == 0) {
        firstX = x;
        firstY = y;
      }
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differing << " pixels differ in " << Show(area) << "; the first at "
         << At(firstX, firstY) << " is " << Show(ColorAt(actual, firstX, firstY))
         << ", expected " << Show(ColorAt(expected, firstX, firstY));
}

// Every pixel of `area` has colour `c`.
inline ::testing::AssertionResult AreaIs(const Picture& picture, const Rect& area, const color& c) {
  if (auto inside = Covers(picture, area); !inside) return inside;
  for (int y = area.y; y < area.Bottom(); ++y) {
    for (int x = area.x; x < area.Right(); ++x) {
      if (ColorAt(picture, x, y) == c) continue;
      return ::testing::AssertionFailure() << At(x, y) << " is " << Show(ColorAt(picture, x, y))
                                           << ", expected " << Show(c) << " like all of "
                                           << Show(area);
    }
  }
  return ::testing::AssertionSuccess();
}

// The smallest box holding every pixel that differs from `background`; empty when none does.
inline Rect InkBox(const Picture& picture, Pixel background) {
  int left = picture.Width();
  int top = picture.Height();
  int right = -1;
  int bottom = -1;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      if (picture.Get(x, y) == background) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// Names parameterised cases after their `name` field.
struct CaseName {
  template <typename Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& c) const {
    return c.param.name;
  }
};

}  // namespace kaptest
