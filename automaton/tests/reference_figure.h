// Independent references for the automaton's tests (and app's): the published generator in
// 64-bit arithmetic with an explicit modulus, integers scaled in floating point, the palette as
// the tests see it, and figures computed generation by generation as whole rows, with no
// buffers swapped.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "checked_vector.h"
#include "picture.h"
#include "program_view.h"

inline checkedvector<int> ToChecked(const std::vector<int>& values) {
  checkedvector<int> result(static_cast<int>(values.size()));
  for (int i = 0; i < result.length(); ++i) result[i] = values[static_cast<std::size_t>(i)];
  return result;
}

inline std::vector<int> ToVector(const checkedvector<int>& values) {
  std::vector<int> result;
  for (int i = 0; i < values.length(); ++i) result.push_back(values[i]);
  return result;
}

class ReferenceGenerator {
 public:
  explicit ReferenceGenerator(std::uint64_t seed) : state_(seed % MODULUS) {}

  int Next() {
    state_ = (state_ * 1103515245u + 12345u) % MODULUS;
    return static_cast<int>(state_ / 65536 % 32768);
  }
  // floor(r * n / 32768) in floating point, exact at these sizes.
  int Between(int low, int high) {
    const double r = Next();
    return low + static_cast<int>(std::floor(r * (high - low + 1) / 32768.0));
  }

 private:
  static constexpr std::uint64_t MODULUS = std::uint64_t{1} << 32;
  std::uint64_t state_;
};

inline Pixel ReferenceCellPixel(int cell) {
  const color& c = kaptest::PALETTE[static_cast<std::size_t>(cell)];
  return MakePixel(c.ucRed, c.ucGreen, c.ucBlue);
}

// The edge values that generation g + 1 is computed with.
enum class Edges {
  ALTERNATING,    // the first row's own edges when g is even, 1 when g is odd
  ALWAYS_RANDOM,  // wrong on purpose: the first row's edges every time
  ALWAYS_ONE,     // wrong on purpose: 1 every time
};

struct ReferenceFigure {
  std::vector<int> formula;
  std::vector<std::vector<int>> generations;  // all 1003 cells of generations 0 .. lastShown
  ReferenceGenerator generator{1};            // as the run left it

  // The expected colour of (x, y) in the figure area: white where no cell is plotted.
  Pixel PixelAt(int x, int y) const {
    if (x > 1000 || y >= static_cast<int>(generations.size())) return MakePixel(255, 255, 255);
    return ReferenceCellPixel(generations[y][x + 1]);
  }
};

// A run from `generator` as the program left it: the first row, then either a new formula or
// `given`, then the generations up to lastShown (499 for a full run).
inline ReferenceFigure ComputeReferenceFigure(const ReferenceGenerator& generator, int colors,
                                              const std::vector<int>* given, int lastShown = 499,
                                              Edges edges = Edges::ALTERNATING) {
  ReferenceFigure figure;
  figure.generator = generator;
  std::vector<int> first(1003);
  for (int& cell : first) cell = figure.generator.Between(0, colors - 1);
  if (given != nullptr) {
    figure.formula = *given;
  } else {
    figure.formula.resize(static_cast<std::size_t>(3 * colors - 2));
    for (int& entry : figure.formula) entry = figure.generator.Between(0, colors - 1);
  }
  // Each generation is kept with the edge values that the next one is computed with.
  auto edgesOf = [&](int g) {
    const bool randomEdges =
        edges == Edges::ALWAYS_RANDOM || (edges == Edges::ALTERNATING && g % 2 == 0);
    return randomEdges ? std::pair{first.front(), first.back()} : std::pair{1, 1};
  };
  figure.generations.push_back(first);
  std::tie(figure.generations.back().front(), figure.generations.back().back()) = edgesOf(0);
  for (int g = 1; g <= lastShown; ++g) {
    const std::vector<int>& before = figure.generations.back();
    std::vector<int> after(1003);
    std::tie(after.front(), after.back()) = edgesOf(g);
    for (std::size_t x = 1; x + 1 < after.size(); ++x) {
      after[x] =
          figure.formula[static_cast<std::size_t>(before[x - 1] + before[x] + before[x + 1])];
    }
    figure.generations.push_back(after);
  }
  return figure;
}

// The same for the first figure of a program seeded with `seed`.
inline ReferenceFigure ComputeReferenceFigure(unsigned seed, int colors,
                                              const std::vector<int>* given, int lastShown = 499,
                                              Edges edges = Edges::ALTERNATING) {
  return ComputeReferenceFigure(ReferenceGenerator(seed), colors, given, lastShown, edges);
}

// Every pixel of the figure area, x 0..1002 by y 0..499, against the reference.
inline ::testing::AssertionResult FigureIs(const Picture& shown, const ReferenceFigure& expected) {
  int differing = 0;
  ::testing::Message first;
  for (int y = 0; y < 500; ++y) {
    for (int x = 0; x < 1003; ++x) {
      if (shown.Get(x, y) == expected.PixelAt(x, y)) continue;
      if (differing++ > 0) continue;
      first << "; the first at (" << x << ", " << y << "): " << std::hex << shown.Get(x, y)
            << " instead of " << expected.PixelAt(x, y);
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels of the figure area differ" << first;
}
