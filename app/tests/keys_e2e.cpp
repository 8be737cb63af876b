// Every control's keys through the real program: real key events (XTest) in the window, and the
// real pixels read back. The count is compared with what panels/ paints on a headless window.
// Needs $DISPLAY (run under xvfb-run).
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "headless_window.h"
#include "panels.h"
#include "program.h"
#include "panel_reference.h"
#include "program_view.h"
#include "screen.h"

namespace kaptest {
namespace {

using namespace std::chrono_literals;

constexpr int LAST_ROW = FIGURE_ROWS - 1;

class KeysE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = StartProgram({});
    std::string why;
    ASSERT_TRUE(program->WaitForWindow(WINDOW_TIMEOUT, why)) << why;
    shown = program->WaitForPicture(ControlPanelShown, SCREEN_TIMEOUT);
    ASSERT_TRUE(shown) << "no control panel";
  }

  // Presses `key` and waits until the screen shows what `wanted` says.
  ::testing::AssertionResult PressAndSee(const std::string& key,
                                         const std::function<bool(const Picture&)>& wanted) {
    program->PressKey(key);
    std::optional<Picture> after = program->WaitForPicture(wanted, SCREEN_TIMEOUT);
    if (!after) return ::testing::AssertionFailure() << "after " << key << ": not shown";
    shown = after;
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<Program> program;
  std::optional<Picture> shown;
};

TEST_F(KeysE2eTest, ArrowPlusAndMinusKeysChangeTheCount) {
  if (!program->ExactGlyphs()) GTEST_SKIP() << "the count is read by its glyphs";
  struct Step {
    const char* key;
    int count;
  };
  for (const Step step : {Step{"minus", 7}, Step{"Down", 6}, Step{"KP_Subtract", 5},
                          Step{"plus", 6}, Step{"Up", 7}, Step{"KP_Add", 8}}) {
    const Picture expected = CountReference(step.count);
    EXPECT_TRUE(PressAndSee(step.key, [&](const Picture& p) {
      return SameArea(p, expected, COUNT_COMPARED);
    })) << "count " << step.count;
  }
  EXPECT_TRUE(SameArea(program->Capture(), CountReference(MAX_COLORS), PANEL_AREA));
}

// Each GO key draws a new figure; R draws again with the same formula, so the strip stays.
TEST_F(KeysE2eTest, GoKeysDrawNewFiguresAndRedrawKeepsTheFormula) {
  for (const char* key : {"g", "Return", "KP_Enter", "G"}) {
    const Picture before = *shown;
    EXPECT_TRUE(PressAndSee(key, [&](const Picture& p) {
      return FigureDone(p) && !SameArea(p, before, FIGURE_AREA);
    })) << "GO by " << key;
  }
  const Picture before = *shown;
  ASSERT_TRUE(PressAndSee("r", [&](const Picture& p) {
    return FigureDone(p) && !SameArea(p, before, FIGURE_AREA);
  })) << "ReDraw by r";
  EXPECT_TRUE(SameArea(*shown, before, FORMULA_BAND)) << "the same formula";
}

// A whole run takes about a tenth of a second in a debug build, so keys pressed right after GO
// wait in the queue: the run takes one after each row. Those of other controls (EXIT's
// included) are dropped; BACK's stops the run, and the control panel comes back with the last
// rows left white and the count as it was.
TEST_F(KeysE2eTest, DuringAFigureOnlyBacksKeysAct) {
  // A page takes keys only between frames, and a figure is faster than one: the keys would wait
  // for the loop instead, and EXIT's would end the page.
  if (!program->Can().inputDuringFigure) GTEST_SKIP() << "this target takes keys between frames";
  const Picture before = *shown;
  for (const char* back : {"b", "Escape"}) {
    program->PressKey("g");
    for (const char* other : {"q", "ctrl+q", "plus", "minus", "r", "Return"}) {
      program->PressKey(other);
    }
    ASSERT_TRUE(PressAndSee(back, FigureDone)) << "BACK by " << back;
    EXPECT_TRUE(AreaIs(*shown, {0, LAST_ROW, WIDTH, 1}, WHITE)) << "stopped by " << back;
    EXPECT_TRUE(SameArea(*shown, before, COUNT_COMPARED)) << "the count is unchanged";
    EXPECT_TRUE(program->Running());
  }
}

struct ExitCase {
  const char* name;
  const char* key;
};

class ExitKeyE2eTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitKeyE2eTest, EndsTheProgramWithStatusOne) {
  const std::unique_ptr<Program> program = StartProgram({});
  std::string why;
  ASSERT_TRUE(program->WaitForWindow(WINDOW_TIMEOUT, why)) << why;
  ASSERT_TRUE(program->WaitForPicture(ControlPanelShown, SCREEN_TIMEOUT));
  program->PressKey(GetParam().key);
  EXPECT_EQ(program->WaitForExit(END_TIMEOUT), EXIT_STATUS);
  EXPECT_EQ(program->Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, ExitKeyE2eTest,
                         ::testing::Values(ExitCase{"q", "q"}, ExitCase{"ctrl_q", "ctrl+q"},
                                           ExitCase{"shift_Q", "Q"}),
                         CaseName());

// A key with no control does nothing: the program goes on, and a control key after it acts.
TEST_F(KeysE2eTest, OtherKeysDoNothing) {
  const Picture before = *shown;
  for (const char* key : {"x", "space", "equal", "ctrl+g", "F1"}) program->PressKey(key);
  ASSERT_TRUE(PressAndSee("minus", [&](const Picture& p) {
    return IsWholeWindow(p) && !SameArea(p, before, COUNT_COMPARED);
  }));
  EXPECT_TRUE(SameArea(*shown, before, FIGURE_AREA)) << "no figure was drawn";
  EXPECT_TRUE(program->Running());
}

}  // namespace
}  // namespace kaptest
