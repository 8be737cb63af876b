// A figure read back from the screen as the end-to-end tests see it: the plotted pixels as cell
// values of the palette, and the one rule table they must follow. Shared by the end-to-end
// suites; it knows the program only through program_view.h.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_window.h"
#include "picture.h"
#include "program_view.h"

namespace kaptest {

inline int FormulaLength(int colours) { return 3 * colours - 2; }

// The figure area as cell values, rows 0..499 by x 0..1000.
struct Figure {
  std::vector<int> cells;
  int At(int x, int y) const { return cells[static_cast<std::size_t>(y) * PLOTTED_WIDTH + x]; }
};

// Every plotted pixel must be one of the first `colours` palette colours.
inline ::testing::AssertionResult ReadFigure(const Picture& image, int colours, Figure& figure) {
  if (auto inside = Covers(image, FIGURE_AREA); !inside) return inside;
  figure.cells.assign(static_cast<std::size_t>(FIGURE_ROWS) * PLOTTED_WIDTH, -1);
  for (int y = 0; y < FIGURE_ROWS; ++y) {
    for (int x = 0; x < PLOTTED_WIDTH; ++x) {
      int value = -1;
      for (int v = 0; v < colours; ++v) {
        if (image.Get(x, y) == PixelOf(PALETTE[static_cast<std::size_t>(v)])) value = v;
      }
      if (value < 0) {
        return ::testing::AssertionFailure()
               << At(x, y) << " is " << Show(ColorAt(image, x, y)) << ", not one of the first "
               << colours << " palette colours";
      }
      figure.cells[static_cast<std::size_t>(y) * PLOTTED_WIDTH + x] = value;
    }
  }
  return ::testing::AssertionSuccess();
}

// A rule table as far as a figure shows it: entry s is the value under every sum s of three
// pixels, or -1 where no sum s was seen; firstSeen says where each entry was first read.
struct RuleTable {
  std::vector<int> entry;
  std::vector<std::string> firstSeen;

  explicit RuleTable(int colours)
      : entry(static_cast<std::size_t>(FormulaLength(colours)), -1), firstSeen(entry.size()) {}
};

// Every pixel of rows 1..lastRow away from the outermost columns (whose neighbours are the
// hidden edge cells) equals the table's entry at the sum of the three pixels above it. Entries
// already in `table` must hold too; the others are taken from their first occurrence.
inline ::testing::AssertionResult FollowsOneTable(const Figure& figure, int lastRow,
                                                  RuleTable& table, const std::string& what) {
  for (int y = 1; y <= lastRow; ++y) {
    for (int x = 1; x < PLOTTED_WIDTH - 1; ++x) {
      const int sum = figure.At(x - 1, y - 1) + figure.At(x, y - 1) + figure.At(x + 1, y - 1);
      int& entry = table.entry[static_cast<std::size_t>(sum)];
      const int value = figure.At(x, y);
      if (entry < 0) {
        entry = value;
        table.firstSeen[static_cast<std::size_t>(sum)] = what + " at " + At(x, y);
      } else if (entry != value) {
        return ::testing::AssertionFailure()
               << what << ": " << At(x, y) << " has value " << value << " under the sum " << sum
               << ", but " << table.firstSeen[static_cast<std::size_t>(sum)] << " has " << entry;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// A whole figure of `colours` colours: every plotted pixel a palette colour, one table for all
// 500 rows, and the two columns beyond the plotted ones white.
inline ::testing::AssertionResult WholeFigure(const Picture& image, int colours) {
  Figure figure;
  if (auto read = ReadFigure(image, colours, figure); !read) return read;
  RuleTable table(colours);
  if (auto follows = FollowsOneTable(figure, FIGURE_ROWS - 1, table, "the figure"); !follows) {
    return follows;
  }
  return AreaIs(image, UNPLOTTED_COLUMNS, WHITE);
}

}  // namespace kaptest
