// A thousand figures in one process on the headless window, each a GO through the loop's action
// (the figure, then the control panel, the count and the formula strip, in every colour count):
// the resident memory after the thousandth must be within 1 MB of what it was after the tenth.
// BACK, queued before each GO, stops every figure after its first row; that costs what a whole
// figure allocates, since the rows and the formula are all made before the first generation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "buttons.h"
#include "event_loop.h"
#include "random.h"
#include "headless_window.h"

namespace {

using namespace kaptest;

constexpr int FIGURES = 1000;
constexpr int SETTLED_AFTER = 10;         // figures before the first reading
constexpr long MAX_GROWTH = 1024 * 1024;  // bytes
constexpr int COLOR_COUNTS = 7;  // 2 to 8
constexpr unsigned SEED = 1000;

// Resident bytes of this process.
long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long sizePages = 0;
  long residentPages = 0;
  statm >> sizePages >> residentPages;
  return residentPages * sysconf(_SC_PAGESIZE);
}

TEST(FigureMemoryTest, AThousandFiguresHoldNoMoreMemoryThanTen) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer keeps freed memory back on purpose (its quarantine), so the "
                  "resident size says nothing of the program's; the plain build measures it";
#endif
  TestWindow t;
  int colorCount = MAX_COLORS;
  checkedvector<int> formula;
  int formulaColors = 1;
  StartUp(t.w, colorCount);
  SeedRandom(SEED);
  long settled = 0;
  for (int figure = 1; figure <= FIGURES; ++figure) {
    colorCount = MIN_COLORS + figure % COLOR_COUNTS;
    const int shows = t.display.Shows();
    t.display.QueueRelease(LEFT_CLICK, BACK_CLICK.x, BACK_CLICK.y);
    ActOnButton(t.w, BTN_GO, colorCount, formula, formulaColors);
    t.w.UpdateBuffer();
    ASSERT_EQ(t.display.Shows() - shows, 2) << "figure " << figure << ": one row, then the panel";
    ASSERT_EQ(formula.length(), 3 * colorCount - 2) << "figure " << figure;
    if (figure == SETTLED_AFTER) settled = ResidentBytes();
  }
  const long after = ResidentBytes();
  EXPECT_LE(after - settled, MAX_GROWTH)
      << "resident after " << SETTLED_AFTER << " figures: " << settled << " bytes, after "
      << FIGURES << ": " << after;
}

}  // namespace
