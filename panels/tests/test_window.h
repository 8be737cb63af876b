// What the unit tests of every folder share: a window of the program's size on the headless
// display (the display kept at hand to queue clicks and read what was shown), and comparisons
// of pictures that report where they differ.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "headless_display.h"
#include "picture.h"
#include "window.h"

inline void PrintTo(const color& c, std::ostream* out) {
  *out << "(" << int{c.ucRed} << ", " << int{c.ucGreen} << ", " << int{c.ucBlue} << ")";
}

struct TestWindow {
  static constexpr int WIDTH = 1003;
  static constexpr int HEIGHT = 700;

  explicit TestWindow(int width = WIDTH, int height = HEIGHT)
      : display(new HeadlessDisplay(width, height)),
        w(std::unique_ptr<Display>(display), width, height) {}

  const Picture& Canvas() const { return w.Canvas(); }

  HeadlessDisplay* display;  // owned by w
  window w;
};

inline color ColorAt(const Picture& picture, int x, int y) {
  const Pixel p = picture.Get(x, y);
  return {static_cast<unsigned char>(RedOf(p)), static_cast<unsigned char>(GreenOf(p)),
          static_cast<unsigned char>(BlueOf(p))};
}

// The pixels x1..x2-1 by y1..y2-1 of both pictures are equal.
inline ::testing::AssertionResult SameArea(const Picture& actual, const Picture& expected, int x1,
                                           int y1, int x2, int y2) {
  int differing = 0;
  int firstX = -1;
  int firstY = -1;
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) {
      if (actual.Get(x, y) == expected.Get(x, y)) continue;
      if (differing++ == 0) {
        firstX = x;
        firstY = y;
      }
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differing << " pixels differ in x " << x1 << ".." << x2 - 1 << ", y " << y1 << ".."
         << y2 - 1 << "; the first at (" << firstX << ", " << firstY
         << "): " << ::testing::PrintToString(ColorAt(actual, firstX, firstY)) << " instead of "
         << ::testing::PrintToString(ColorAt(expected, firstX, firstY));
}

// Every pixel x1..x2-1 by y1..y2-1 has colour c.
inline ::testing::AssertionResult AreaIs(const Picture& picture, int x1, int y1, int x2, int y2,
                                         const color& c) {
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) {
      if (ColorAt(picture, x, y) == c) continue;
      return ::testing::AssertionFailure()
             << "(" << x << ", " << y << ") is " << ::testing::PrintToString(ColorAt(picture, x, y))
             << ", not " << ::testing::PrintToString(c) << " like all of x " << x1 << ".." << x2 - 1
             << ", y " << y1 << ".." << y2 - 1;
    }
  }
  return ::testing::AssertionSuccess();
}
