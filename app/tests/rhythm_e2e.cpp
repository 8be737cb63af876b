// The pass rhythm where a user meets it, on every target: clicks queued during one pause are
// acted on one a pass, each step seen on the screen, a pass (about 50 ms) apart.
// Needs $DISPLAY for the X targets: run under xvfb-run -a -s "-screen 0 2560x1600x24".
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headless_window.h"
#include "program.h"
#include "program_view.h"
#include "screen.h"

namespace {

using namespace kaptest;
using std::chrono::milliseconds;

constexpr int CLICKS = 6;  // DOWN from 8: 7, 6, 5, 4, 3, 2, each a count the box can show
// Long enough for six passes and a slow one; the steps are timed, not the watch.
constexpr milliseconds WATCH_TIME{1500};
// One pass is a 50 ms pause and the pass's own work: steps this far apart, on average.
constexpr milliseconds SHORTEST_STEP{30};
constexpr milliseconds LONGEST_STEP{90};
// The count box's inside: only DrawNumb paints there.
constexpr Rect COUNT_INSIDE{COUNT_BOX.x + 1, COUNT_BOX.y + 1, COUNT_BOX.w - 2, COUNT_BOX.h - 2};

TEST(RhythmTest, ClicksQueuedInOnePauseAreTakenOneAPass) {
  // WebKitWebDriver hands the page one click at a time, 10 to 65 ms apart (measured on a page
  // that draws nothing else): the six span two or three pauses, still faster than the passes
  // take them, so they queue there too.
  const std::unique_ptr<Program> program = StartProgram({});
  std::string why;
  ASSERT_TRUE(program->WaitForWindow(WINDOW_TIMEOUT, why)) << why;
  ASSERT_TRUE(program->WaitForPicture(ControlPanelShown, SCREEN_TIMEOUT))
      << "no control panel after start-up";

  const std::vector<Seen> seen = program->ClickAndWatch(Button::LEFT, DOWN_CLICK.x, DOWN_CLICK.y,
                                                        CLICKS, COUNT_INSIDE, WATCH_TIME);
  std::string steps;
  for (const Seen& s : seen) steps += " " + std::to_string(s.at.count()) + " ms";
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(CLICKS + 1))
      << "the count box should show the start and one step a click; it changed at" << steps;
  // Each step is a count not shown before: no click lost, none taken twice, nothing between.
  for (std::size_t i = 1; i < seen.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_FALSE(SameArea(seen[i].picture, seen[j].picture, seen[i].picture.Bounds()))
          << "step " << i << " shows what step " << j << " showed";
    }
  }
  // The first step waits for the pause the clicks fell in; each after it comes one pass later.
  // Timed as the mean of the five gaps between the six steps: a loaded machine may wake the
  // program or the watcher a little late for one step, which the next makes up. A click costing
  // two passes or more puts the mean at 100 ms or beyond.
  const milliseconds span = seen.back().at - seen[1].at;
  const milliseconds mean = span / (CLICKS - 1);
  EXPECT_GE(mean, SHORTEST_STEP) << "steps at" << steps;
  EXPECT_LE(mean, LONGEST_STEP) << "steps at" << steps;

  program->Click(Button::LEFT, EXIT_CLICK.x, EXIT_CLICK.y);
  EXPECT_EQ(program->WaitForExit(END_TIMEOUT), EXIT_STATUS);
}

}  // namespace
