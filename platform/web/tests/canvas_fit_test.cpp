// The canvas text engine's fit, on simulated metrics: for every cell height from 1 to 200 and the
// extremes, the size found is the largest whose cell, rounded as the engine rounds it, fits; no
// height is refused because rounding skips it. The metrics are a face's proportions, reported
// fractionally or (as some browsers do) in whole pixels. A box the browser refused is no box.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "font.h"
#include "font_fit.h"
#include "web/canvas_fit.h"

namespace {

constexpr int MOST_TESTED_IN_A_ROW = 200;  // every cell height from 1 to this one
constexpr int EXTREME_HEIGHTS[] = {LARGEST_CELL_HEIGHT - 1, LARGEST_CELL_HEIGHT};
constexpr int LARGEST_SHORTFALL = 1;  // a rounding step skips one height at most here

// A face's ascent and descent per em, as its font tables give them.
struct Proportions {
  const char* name;
  double ascent;
  double descent;
};
constexpr Proportions FACES[] = {
    {"Arial", 0.905, 0.212},
    {"DejaVuSans", 0.928, 0.236},
    {"Tall", 1.9, 0.7},    // a cell near its largest, three em
    {"Even", 0.75, 0.25},  // a cell of exactly one em: every rounding lands on a half
};

struct FitCase {
  Proportions face;
  bool wholePixels;  // the browser reports each metric rounded to a whole pixel
};

std::vector<FitCase> FitCases() {
  std::vector<FitCase> cases;
  for (const Proportions& face : FACES) {
    for (const bool whole : {false, true}) cases.push_back({face, whole});
  }
  return cases;
}

std::vector<int> TestedHeights() {
  std::vector<int> heights;
  for (int h = 1; h <= MOST_TESTED_IN_A_ROW; ++h) heights.push_back(h);
  for (const int h : EXTREME_HEIGHTS) heights.push_back(h);
  return heights;
}

// The browser's line box at `size` CSS pixels.
LineBox Simulated(const FitCase& c, double size) {
  LineBox box{c.face.ascent * size, c.face.descent * size};
  if (c.wholePixels) box = {std::round(box.ascent), std::round(box.descent)};
  return box;
}

// The cell the engine keeps of that box, worked out here on its own: each side to the nearest
// pixel, a half away from nothing.
int CellAt(const FitCase& c, double size) {
  const LineBox box = Simulated(c, size);
  return static_cast<int>(std::lround(box.ascent) + std::lround(box.descent));
}

class CanvasFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(CanvasFitTest, TakesTheLargestSizeWhoseRoundedBoxFitsEveryCellHeight) {
  const FitCase& c = GetParam();
  const double step = 1.0 / CANVAS_STEPS_PER_PIXEL;
  std::vector<int> refused;
  std::vector<int> wrong;
  for (const int h : TestedHeights()) {
    const double size = FitCanvasSize(h, [&](double px) { return Simulated(c, px); });
    const int cell = CellAt(c, size);
    if (!(size > 0)) {
      refused.push_back(h);
    } else if (cell > h || CellAt(c, size + step) <= h || cell < h - LARGEST_SHORTFALL) {
      wrong.push_back(h);
      if (wrong.size() <= 3) {
        ADD_FAILURE() << "cell " << h << ": size " << size << " gives a cell of " << cell
                      << ", a 64th more " << CellAt(c, size + step);
      }
    }
  }
  EXPECT_EQ(refused.size(), 0u) << "refused, the first: " << (refused.empty() ? 0 : refused[0]);
  EXPECT_EQ(wrong.size(), 0u) << "not the largest that fits, the first: "
                              << (wrong.empty() ? 0 : wrong[0]);
}

// A line box as the browser may report it, and the whole pixels the engine keeps of it.
struct RoundingCase {
  const char* name;
  LineBox box;
  FontMetrics rounded;
};
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();  // a refused font
constexpr double ENDLESS = std::numeric_limits<double>::infinity();
const RoundingCase ROUNDING_CASES[] = {
    {"Fractional", {17.4, 4.6}, {17, 5}},
    {"HalvesUp", {10.5, 2.5}, {11, 3}},
    {"Whole", {18, 4}, {18, 4}},
    {"Nothing", {0, 0}, {0, 0}},
    {"RefusedFont", {NOT_A_NUMBER, NOT_A_NUMBER}, {0, 0}},
    {"AscentNotANumber", {NOT_A_NUMBER, 4}, {0, 0}},
    {"DescentNotANumber", {18, NOT_A_NUMBER}, {0, 0}},
    {"Endless", {ENDLESS, 4}, {0, 0}},
    {"EndlesslyBelow", {18, -ENDLESS}, {0, 0}},
};

class RoundedBoxTest : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(RoundedBoxTest, KeepsEachSideToTheNearestPixelAndNoBoxOfWhatIsNotANumber) {
  const RoundingCase& c = GetParam();
  const FontMetrics rounded = RoundedBox(c.box);
  EXPECT_EQ(rounded.ascent, c.rounded.ascent);
  EXPECT_EQ(rounded.descent, c.rounded.descent);
}

INSTANTIATE_TEST_SUITE_P(Boxes, RoundedBoxTest, ::testing::ValuesIn(ROUNDING_CASES),
                         [](const ::testing::TestParamInfo<RoundingCase>& c) {
                           return std::string(c.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Metrics, CanvasFitTest, ::testing::ValuesIn(FitCases()),
                         [](const ::testing::TestParamInfo<FitCase>& c) {
                           return std::string(c.param.face.name) +
                                  (c.param.wholePixels ? "WholePixels" : "Fractional");
                         });

}  // namespace
