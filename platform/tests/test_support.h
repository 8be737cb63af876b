// Helpers shared by the kit's tests: a window on the headless display, small ways to look at
// pictures (colours as pixels, ink boxes, differences), clicks as taken, files and self path.
#pragma once

#include <gtest/gtest.h>
#ifdef __linux__
#include <unistd.h>
#endif

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "headless_display.h"
#include "picture.h"
#include "window.h"

// A window on a headless display that the test can feed messages and look at.
class HeadlessWindow {
 public:
  HeadlessWindow(int width, int height)
      : HeadlessWindow(std::make_unique<HeadlessDisplay>(width, height), width, height) {}

  HeadlessDisplay& display() { return *display_; }
  window& w() { return w_; }

 private:
  HeadlessWindow(std::unique_ptr<HeadlessDisplay> display, int width, int height)
      : display_(display.get()), w_(std::move(display), width, height) {}

  HeadlessDisplay* display_;  // owned by w_
  window w_;
};

// A click as GetMouseClick gives it.
struct Taken {
  clicktype type;
  int x;
  int y;
  friend bool operator==(const Taken&, const Taken&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Taken& t) {
  return out << "{" << t.type << ", " << t.x << ", " << t.y << "}";
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

#ifdef __linux__
// This test executable's own path, to run it again as a child.
inline std::string SelfPath() {
  std::vector<char> buffer(PATH_MAX + 1, '\0');
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), PATH_MAX);
  return length > 0 ? std::string(buffer.data(), static_cast<std::size_t>(length)) : "";
}
#endif

// Names parameterised cases after their `name` field.
struct CaseName {
  template <typename Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& c) const {
    return c.param.name;
  }
};

inline Pixel PixelOf(const color& c) { return MakePixel(c.ucRed, c.ucGreen, c.ucBlue); }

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

// How many pixels differ between two pictures of the same size.
inline int CountDifferences(const Picture& a, const Picture& b) {
  int count = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) count += a.Get(x, y) != b.Get(x, y) ? 1 : 0;
  }
  return count;
}

// The first pixel at which the pictures differ, for failure messages; "none" when they agree.
inline std::string FirstDifference(const Picture& a, const Picture& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return "different sizes";
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (a.Get(x, y) != b.Get(x, y)) {
        return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return "none";
}
