// The real program worked as a user would, wherever it runs: the same tests for every target that
// program.h can start (KAPRENIA_UNDER_TEST; the Linux binary of this build when unset). Every
// pixel outside the glyphs is compared exactly; a figure against the reference computed from one
// of the seeds that start-up can have taken from the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "browser_page.h"
#include "headless_window.h"
#include "program.h"
#include "program_view.h"
#include "reference_figure.h"
#include "screen.h"

namespace kaptest {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::seconds NO_ACTION_WAIT{1};  // for a click that must not act
constexpr int DOWN_TO_TWO = MAX_COLORS - MIN_COLORS;  // DOWN clicks from the start-up count to 2
constexpr int BACK_ATTEMPTS = 4;  // GO then BACK, until BACK stops a figure
// Clicks on no control sent ahead of GO and BACK, each of which holds GO back a pass: time for
// BACK to arrive where every pointer move takes the engine a frame (WebKit's).
constexpr int LEAD_CLICKS = 2;

// Points of both arrows' outline, drawn in the blue pen: the one colour of the start-up panel
// whose red and blue differ.
constexpr Point ARROW_OUTLINE[] = {{280, 510}, {260, 520}, {300, 520}, {280, 540}, {260, 530}};

// The program started and its control panel on screen, with the seeds that start-up can have
// taken from the clock.
struct Started {
  std::unique_ptr<Program> program;
  std::time_t firstSeed = 0;
  std::time_t lastSeed = 0;
};

Started Start(const Launch& launch = {}) {
  Started started;
  started.firstSeed = std::time(nullptr);
  started.program = StartProgram(launch);
  std::string why;
  EXPECT_TRUE(started.program->WaitForWindow(WINDOW_TIMEOUT, why)) << why;
  EXPECT_TRUE(started.program->WaitForPicture(ControlPanelShown, SCREEN_TIMEOUT))
      << "no control panel";
  started.lastSeed = std::time(nullptr);
  return started;
}

// The seed, among those start-up can have taken, whose first figure is `shown`.
std::optional<unsigned> SeedOf(const Started& started, const Picture& shown, int colors) {
  for (std::time_t seed = started.firstSeed; seed <= started.lastSeed; ++seed) {
    if (FigureIs(shown, ComputeReferenceFigure(static_cast<unsigned>(seed), colors, nullptr))) {
      return static_cast<unsigned>(seed);
    }
  }
  return std::nullopt;
}

// A new picture after a figure: not `before` in the figure area, the control panel back.
std::optional<Picture> NextFigure(Program& program, const Picture& before) {
  return program.WaitForPicture(
      [&](const Picture& p) { return FigureDone(p) && !SameArea(p, before, FIGURE_AREA); },
      SCREEN_TIMEOUT);
}

TEST(ProgramE2e, StartsWithTheControlPanelOnAWhiteFigureArea) {
  Started started = Start();
  Program& program = *started.program;
  EXPECT_EQ(program.Title(), TITLE);
  const Picture shown = program.Capture();
  ASSERT_EQ(shown.Bounds(), (Rect{0, 0, WIDTH, HEIGHT}));
  EXPECT_TRUE(AreaIs(shown, FIGURE_AREA, WHITE));
  EXPECT_TRUE(AreaIs(shown, {0, PANEL_AREA.y, WIDTH, 1}, BLACK)) << "the panel's top outline";
  EXPECT_TRUE(AreaIs(shown, ARROW_GAP, GRAY));
  for (const Point p : ARROW_OUTLINE) {
    EXPECT_EQ(ColorAt(shown, p.x, p.y), BLUE) << "the arrows' outline at " << At(p.x, p.y);
  }
  EXPECT_TRUE(AreaIs(shown, REDRAW_BAND, GRAY)) << "no ReDraw before the first figure";
  EXPECT_NE(ColorAt(shown, BACK_INSIDE.x, BACK_INSIDE.y), YELLOW) << "no BACK between figures";
  EXPECT_EQ(program.Stdout(), "");
}

TEST(ProgramE2e, GoAndReDrawDrawTheReferenceFiguresAtEightColours) {
  Started started = Start();
  Program& program = *started.program;
  const Picture blank = program.Capture();
  program.Click(Button::LEFT, GO_CLICK.x, GO_CLICK.y);
  const std::optional<Picture> first = NextFigure(program, blank);
  ASSERT_TRUE(first) << "no figure came";
  const std::optional<unsigned> seed = SeedOf(started, *first, MAX_COLORS);
  ASSERT_TRUE(seed) << "the figure is none of the figures seeded from " << started.firstSeed
                    << " to " << started.lastSeed;

  // ReDraw: the same formula, a new first row from the generator as GO left it.
  const ReferenceFigure go = ComputeReferenceFigure(*seed, MAX_COLORS, nullptr);
  program.Click(Button::LEFT, REDRAW_CLICK.x, REDRAW_CLICK.y);
  const std::optional<Picture> again = NextFigure(program, *first);
  ASSERT_TRUE(again) << "ReDraw drew nothing new";
  EXPECT_TRUE(FigureIs(*again, ComputeReferenceFigure(go.generator, MAX_COLORS, &go.formula)));
  EXPECT_TRUE(SameArea(*again, *first, FORMULA_BAND)) << "the formula strip stays";
}

TEST(ProgramE2e, GoAtTwoColoursDrawsTheReferenceFigure) {
  Started started = Start();
  Program& program = *started.program;
  const Picture blank = program.Capture();
  // Clicks are queued and taken one a pass, in order: the count is 2 when GO is taken.
  for (int i = 0; i < DOWN_TO_TWO; ++i) program.Click(Button::LEFT, DOWN_CLICK.x, DOWN_CLICK.y);
  program.Click(Button::LEFT, GO_CLICK.x, GO_CLICK.y);
  const std::optional<Picture> shown = NextFigure(program, blank);
  ASSERT_TRUE(shown) << "no figure came";
  EXPECT_TRUE(SeedOf(started, *shown, MIN_COLORS)) << "not the first two-colour figure of a seed";
}

TEST(ProgramE2e, ARightClickOnGoDoesNothingAndTheLeftClicksAfterItAct) {
  Started started = Start();
  Program& program = *started.program;
  const Picture blank = program.Capture();
  program.Click(Button::RIGHT, GO_CLICK.x, GO_CLICK.y);
  std::this_thread::sleep_for(NO_ACTION_WAIT);
  EXPECT_TRUE(SameArea(program.Capture(), blank, {0, 0, WIDTH, HEIGHT})) << "the right click acted";
  // WebKit's WebDriver releases the right button as the left one and holds the right one down
  // from then on: its page takes these presses as a second button's, from pointer moves.
  program.Click(Button::LEFT, DOWN_CLICK.x, DOWN_CLICK.y);
  program.Click(Button::LEFT, GO_CLICK.x, GO_CLICK.y);
  const std::optional<Picture> shown = NextFigure(program, blank);
  ASSERT_TRUE(shown) << "the left clicks after the right one drew no figure";
  EXPECT_TRUE(SeedOf(started, *shown, MAX_COLORS - 1))
      << "not the first figure of a seed at one colour fewer: DOWN was not taken";
}

TEST(ProgramE2e, BackRightAfterGoStopsTheFigureAtAWholeGeneration) {
  Started started = Start();
  Program& program = *started.program;
  // The clicks go together, behind clicks on no control: the loop takes one click a pass, so
  // BACK is queued before GO is taken, unless it takes longer than the lead's passes to arrive.
  // Then GO is taken before BACK has arrived, and a page sees clicks only when the program gives
  // it a frame: a figure faster than a frame runs whole. Every try must be exact; one of them
  // must have been stopped.
  std::vector<Point> clicks(LEAD_CLICKS, NO_CONTROL_CLICK);
  clicks.insert(clicks.end(), {GO_CLICK, BACK_CLICK});
  std::optional<ReferenceGenerator> generator;  // as the program left it, once the seed is known
  Picture before = program.Capture();
  for (int attempt = 0; attempt < BACK_ATTEMPTS; ++attempt) {
    program.ClickInTurn(Button::LEFT, clicks);
    const std::optional<Picture> shown = NextFigure(program, before);
    ASSERT_TRUE(shown) << "no figure came";
    // The generations up to the one BACK stopped after, every pixel of them, and white below.
    int lastShown = FIGURE_ROWS - 1;
    while (lastShown >= 0 && AreaIs(*shown, {0, lastShown, WIDTH, 1}, WHITE)) --lastShown;
    ASSERT_GE(lastShown, 0) << "not a row of the figure was drawn";
    for (std::time_t seed = started.firstSeed; seed <= started.lastSeed && !generator; ++seed) {
      const ReferenceGenerator seeded(static_cast<std::uint64_t>(seed));
      if (FigureIs(*shown, ComputeReferenceFigure(seeded, MAX_COLORS, nullptr, lastShown))) {
        generator = seeded;
      }
    }
    ASSERT_TRUE(generator) << "the first figure is none of the figures seeded from "
                           << started.firstSeed << " to " << started.lastSeed;
    const ReferenceFigure expected =
        ComputeReferenceFigure(*generator, MAX_COLORS, nullptr, lastShown);
    ASSERT_TRUE(FigureIs(*shown, expected)) << "try " << attempt + 1;
    if (lastShown < FIGURE_ROWS - 1) return;  // BACK stopped it
    generator = expected.generator;
    before = *shown;
  }
  ADD_FAILURE() << "BACK right after GO stopped none of " << BACK_ATTEMPTS << " figures";
}

TEST(ProgramE2e, ExitEndsWithStatusOneAndTakesNoMoreClicks) {
  Started started = Start();
  Program& program = *started.program;
  program.Click(Button::LEFT, EXIT_CLICK.x, EXIT_CLICK.y);
  EXPECT_EQ(program.WaitForExit(END_TIMEOUT), EXIT_STATUS) << program.Stderr();
  EXPECT_FALSE(program.Running());
  const std::optional<std::string> page = PageText(program);
  if (!page) return;  // a window is gone; a page stays and says so
  EXPECT_NE(page->find("ended with status 1"), std::string::npos) << *page;
  EXPECT_NE(page->find("Reload the page"), std::string::npos) << *page;
  const Picture last = program.Capture();
  program.Click(Button::LEFT, GO_CLICK.x, GO_CLICK.y);
  std::this_thread::sleep_for(NO_ACTION_WAIT);
  EXPECT_TRUE(SameArea(program.Capture(), last, {0, 0, WIDTH, HEIGHT})) << "GO acted after EXIT";
}

}  // namespace
}  // namespace kaptest
