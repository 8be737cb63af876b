// The real program under faults: a flood of 10,000 real clicks after which GO still draws a
// whole figure; the X server killed under it, idle and during a figure, after which it ends with
// one line on standard error; a server that shares no memory with it; and no font at all, with
// which it prints one "Fatal Error: " line and still draws every box, arrow and figure (the
// figure exact to the reference, from the seed that start-up takes from the clock). The program
// is run through the testing library. The flood runs wherever the program does; the X server
// cases need a target that runs in an X server, the font cases one that finds fonts through
// fontconfig, or a page, in which a script first makes every face draw nothing.
// Run in the tests' Xvfb (scripts/xvfb.sh); the X server cases start an Xvfb of their own, with
// the same screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "device_scale.h"
#include "figure_reading.h"
#include "headless_window.h"
#include "panel_reference.h"
#include "panels.h"
#include "private_x_server.h"
#include "program.h"
#include "program_view.h"
#include "reference_figure.h"
#include "screen.h"
#include "wayland_session.h"
#include "window.h"

namespace {

using namespace std::chrono_literals;
using namespace kaptest;

constexpr int SCREEN_WIDTH = XVFB.width;  // of the X server: room for clicks beside the window
constexpr int SCREEN_HEIGHT = XVFB.height;

constexpr std::chrono::seconds DRAIN_TIMEOUT{300};   // for the flood to be worked off
constexpr std::chrono::seconds ATTEMPT_TIMEOUT{20};  // for one GO after it, sanitizers included
constexpr std::chrono::milliseconds LOOK_AGAIN_SLOWLY{200};  // while the program is busy

// Starts the program and waits for its window with the control panel up.
std::unique_ptr<Program> OpenProgram(const Launch& launch, std::string& why) {
  std::unique_ptr<Program> program = StartProgram(launch);
  if (!program->WaitForWindow(WINDOW_TIMEOUT, why)) return program;
  const auto shown = program->WaitForPicture(
      ControlPanelShown, SCREEN_TIMEOUT);
  if (!shown) why = "no control panel";
  return program;
}

// One pixel, looked at until it has `colour`.
bool WaitForPixel(Program& program, Point p, const color& colour) {
  const auto deadline = std::chrono::steady_clock::now() + SCREEN_TIMEOUT;
  while (std::chrono::steady_clock::now() < deadline) {
    if (PixelIs(program.Capture({p.x, p.y, 1, 1}), {0, 0}, colour)) return true;
  }
  return false;
}

// ---- The flood ------------------------------------------------------------------------------

constexpr int FLOOD_CLICKS = 10000;
constexpr unsigned FLOOD_SEED = 1234;  // the same flood every time
// Shares of the flood. GO is frequent and BACK rare, so that figures take most of the clicks
// queued while the program is idle (one a pass, twenty a second), and the queue is worked off.
constexpr double GO_SHARE = 0.15;
constexpr double BACK_SHARE = 0.005;
constexpr double ARROW_SHARE = 0.08;  // up and down together
constexpr double REDRAW_SHARE = 0.02;
constexpr double DRAG_SHARE = 0.05;  // pressed on the window, released off it
constexpr double LEFT_SHARE = 0.8;   // the rest with the right button
constexpr int DOWN_TO_TWO = MAX_COLORS - MIN_COLORS;  // DOWN clicks that bring any count to 2

// Both arrows and the gap between them.
constexpr Region ARROWS_REGION{UP_REGION.left, UP_REGION.right, UP_REGION.top, DOWN_REGION.bottom};
constexpr Region WINDOW_REGION{0, WIDTH - 1, 0, HEIGHT - 1};
constexpr Region SCREEN_REGION{0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1};
constexpr Region RIGHT_OF_WINDOW{WIDTH, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1};

Point PointIn(std::mt19937& random, const Region& r) {
  return {std::uniform_int_distribution<int>(r.left, r.right)(random),
          std::uniform_int_distribution<int>(r.top, r.bottom)(random)};
}

// A point of the kind asked for, on a control or anywhere in `anywhere`, never on EXIT (which
// would end the program).
Point FloodPoint(std::mt19937& random, double kind, const Region& anywhere) {
  for (const auto& [share, region] : {std::pair{GO_SHARE, GO_REGION},
                                      {BACK_SHARE, BACK_REGION},
                                      {ARROW_SHARE, ARROWS_REGION},
                                      {REDRAW_SHARE, REDRAW_REGION}}) {
    if (kind < share) return PointIn(random, region);
    kind -= share;
  }
  for (;;) {
    const Point p = PointIn(random, anywhere);
    if (!EXIT_REGION.Holds(p.x, p.y)) return p;
  }
}

// The figure area's top row: every figure starts from a random one, so a new one tells that a
// figure was drawn.
constexpr Rect TOP_ROW{0, 0, PLOTTED_WIDTH, 1};

bool SameTopRow(const Picture& row, const Picture& image) {
  if (row.Width() < PLOTTED_WIDTH || image.Width() < PLOTTED_WIDTH) return false;
  for (int x = 0; x < PLOTTED_WIDTH; ++x) {
    if (row.Get(x, 0) != image.Get(x, 0)) return false;
  }
  return true;
}

// Clicks EXIT with the control panel showing `shown`, and expects the program to end with its
// status. Clicks may still be queued behind that picture (the flood's, or our own DOWNs and GO
// when a figure of the flood showed first), and no picture tells when all are taken: the flood
// clicks every control but EXIT. A GO among them starts a figure, which drops every click it
// takes, EXIT too, as it should. So EXIT is clicked again only after a figure was drawn since the
// last EXIT (a figure's random top row shows it), once that figure is done; an EXIT not acted on
// with no figure drawn since is lost: a failure.
::testing::AssertionResult EndsOnExit(Program& program, Picture shown) {
  const auto deadline = std::chrono::steady_clock::now() + DRAIN_TIMEOUT;
  program.Click(Button::LEFT, EXIT_CLICK.x, EXIT_CLICK.y);
  auto exitLost = std::chrono::steady_clock::now() + END_TIMEOUT;
  bool figureSince = false;
  for (;;) {
    const int status = program.WaitForExit(LOOK_AGAIN_SLOWLY);
    if (status != TIMED_OUT) {
      if (status == EXIT_STATUS) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "ended with status " << status;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!figureSince) {
      if (now >= exitLost) {
        return ::testing::AssertionFailure() << "EXIT not taken, and no figure drawn since";
      }
      const Picture top = program.Capture(TOP_ROW);
      figureSince = top.Width() == PLOTTED_WIDTH && !SameTopRow(top, shown);
      continue;
    }
    if (now >= deadline) {
      return ::testing::AssertionFailure() << "figures still drawn after EXIT at the deadline";
    }
    Picture image = program.Capture();
    if (!FigureDone(image)) continue;
    shown = std::move(image);
    program.Click(Button::LEFT, EXIT_CLICK.x, EXIT_CLICK.y);
    exitLost = std::chrono::steady_clock::now() + END_TIMEOUT;
    figureSince = false;
  }
}

TEST(RealClickFloodTest, GoStillDrawsAWholeFigureAfterTenThousandClicks) {
  if (!AbilitiesOf(TargetUnderTest()).takesFloodsFast) {
    GTEST_SKIP() << "ten thousand clicks take minutes to reach this target";
  }
  std::string why;
  const std::unique_ptr<Program> program = OpenProgram({}, why);
  ASSERT_EQ(why, "");

  std::mt19937 random(FLOOD_SEED);
  std::uniform_real_distribution<double> share(0.0, 1.0);
  for (int i = 0; i < FLOOD_CLICKS; ++i) {
    const Button button = share(random) < LEFT_SHARE ? Button::LEFT : Button::RIGHT;
    if (share(random) < DRAG_SHARE) {
      const Point from = FloodPoint(random, share(random), WINDOW_REGION);
      const Point to = PointIn(random, RIGHT_OF_WINDOW);
      program->Drag(button, from.x, from.y, to.x, to.y);
    } else {
      const Point p = FloodPoint(random, share(random), SCREEN_REGION);
      program->Click(button, p.x, p.y);
    }
  }
  // A figure stops taking clicks only when it is done, so one still drawn when the flood ends
  // may drop ours: the count is brought down to 2 and GO clicked until a whole two-colour
  // figure under the count 2 shows. Small captures first: whole ones slow the program down.
  const Picture two = CountReference(MIN_COLORS);
  const bool exact = program->ExactGlyphs();
  auto countIsTwo = [&](const Picture& image, int left, int top) {
    if (!exact) return true;  // the figure's two colours tell instead
    for (int y = COUNT_BOX.y; y < COUNT_BOX.Bottom(); ++y) {
      for (int x = COUNT_BOX.x; x < COUNT_BOX.Right(); ++x) {
        if (image.Get(x - left, y - top) != two.Get(x, y)) return false;
      }
    }
    return true;
  };
  // From the GO box to the count box: green inside GO on the control panel, and the count.
  const Rect panelRow{GO_INSIDE.x, COUNT_BOX.y, COUNT_BOX.Right() - GO_INSIDE.x, COUNT_BOX.h};
  std::optional<Picture> done;
  const auto deadline = std::chrono::steady_clock::now() + DRAIN_TIMEOUT;
  while (!done && std::chrono::steady_clock::now() < deadline) {
    for (int i = 0; i < DOWN_TO_TWO; ++i) program->Click(Button::LEFT, DOWN_CLICK.x, DOWN_CLICK.y);
    program->Click(Button::LEFT, GO_CLICK.x, GO_CLICK.y);
    const auto attemptEnds = std::chrono::steady_clock::now() + ATTEMPT_TIMEOUT;
    while (!done && std::chrono::steady_clock::now() < attemptEnds) {
      std::this_thread::sleep_for(LOOK_AGAIN_SLOWLY);
      const Picture row = program->Capture(panelRow);
      if (row.Width() == 0 || ColorAt(row, 0, GO_INSIDE.y - panelRow.y) != GREEN ||
          !countIsTwo(row, panelRow.x, panelRow.y)) {
        continue;
      }
      Picture image = program->Capture();
      if (FigureDone(image) && countIsTwo(image, 0, 0) &&
          WholeFigure(image, MIN_COLORS)) {
        done = std::move(image);
      }
    }
  }
  ASSERT_TRUE(done) << "no whole two-colour figure after the flood; " << Printed(*program);
  EXPECT_TRUE(EndsOnExit(*program, *done)) << Printed(*program);
  EXPECT_EQ(program->Stdout(), "");
  EXPECT_EQ(program->Stderr(), "");
}

// ---- The display going away -----------------------------------------------------------------

// The program in the X server `display`.
Launch OnDisplay(const std::string& display) {
  Launch launch;
  launch.display = display;
  return launch;
}

struct LostDisplayCase {
  const char* name;
  bool duringFigure;  // else idle
  int signal;         // that ends the X server
};

class LostDisplayTest : public ::testing::TestWithParam<LostDisplayCase> {};

TEST_P(LostDisplayTest, EndsWithOneLineOnStandardErrorAndAFailureStatus) {
  if (!AbilitiesOf(TargetUnderTest()).ownXServer) GTEST_SKIP() << "no X server to lose";
  PrivateXServer server;
  ASSERT_NE(server.Name(), "") << "no Xvfb of our own: " << server.Log();
  std::string why;
  const std::unique_ptr<Program> program = OpenProgram(OnDisplay(server.Name()), why);
  ASSERT_EQ(why, "");
  if (GetParam().duringFigure) {
    program->Click(Button::LEFT, GO_CLICK.x, GO_CLICK.y);
    ASSERT_TRUE(WaitForPixel(*program, BACK_INSIDE, YELLOW)) << "no run panel";
  }
  program->Disconnect();
  server.End(GetParam().signal);

  const int status = program->WaitForExit(END_TIMEOUT);
  EXPECT_NE(status, TIMED_OUT) << "still running with its display gone";
  EXPECT_NE(status, 0);
  const std::string printed = program->Stderr();
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  EXPECT_NE(printed.find(server.Name()), std::string::npos) << "names the display: " << printed;
  EXPECT_EQ(program->Stdout(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LostDisplayTest,
    ::testing::Values(LostDisplayCase{"IdleServerTerminated", false, SIGTERM},
                      LostDisplayCase{"IdleServerKilled", false, SIGKILL},
                      LostDisplayCase{"DuringAFigureServerKilled", true, SIGKILL}),
    CaseName());

// The same on Wayland: the compositor of a session of the test's own goes away under the
// program, idle or drawing.
class LostCompositorTest : public ::testing::TestWithParam<LostDisplayCase> {};

TEST_P(LostCompositorTest, EndsWithOneLineOnStandardErrorAndAFailureStatus) {
  if (!AbilitiesOf(TargetUnderTest()).ownCompositor) GTEST_SKIP() << "no compositor to lose";
  WaylandSession session;
  ASSERT_NE(session.Folder(), "") << "no Wayland session of our own";
  Launch launch;
  launch.waylandSession = session.Folder();
  std::string why;
  const std::unique_ptr<Program> program = OpenProgram(launch, why);
  ASSERT_EQ(why, "");
  if (GetParam().duringFigure) {
    program->Click(Button::LEFT, GO_CLICK.x, GO_CLICK.y);
    ASSERT_TRUE(WaitForPixel(*program, BACK_INSIDE, YELLOW)) << "no run panel";
  }
  program->Disconnect();
  session.EndCompositor(GetParam().signal);

  const int status = program->WaitForExit(END_TIMEOUT);
  EXPECT_EQ(status, EXIT_STATUS) << "with its compositor gone";
  const std::string printed = program->Stderr();
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  EXPECT_EQ(printed.rfind("kaprenia: the window is gone: ", 0), 0u) << printed;
  EXPECT_NE(printed.find(session.Compositor()), std::string::npos)
      << "names the compositor: " << printed;
  EXPECT_EQ(program->Stdout(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LostCompositorTest,
    ::testing::Values(LostDisplayCase{"IdleCompositorTerminated", false, SIGTERM},
                      LostDisplayCase{"IdleCompositorKilled", false, SIGKILL},
                      LostDisplayCase{"DuringAFigureCompositorKilled", true, SIGKILL}),
    CaseName());

// In weston, which offers no server-side decorations, the program draws its own frame
// (libdecor's): one title bar right above the picture, a background all round the rest, and its
// rightmost control, the close, clicked with real input, ends the program with status 1.
constexpr int LOWEST_TITLE_BAR = 16;  // rows: a title bar holds a line of text
constexpr int CONTROL_GAP = 4;        // band-coloured columns that end one control's glyph

// Rows, from the bottom of `above` upwards, whose pixel in the last column is as in its last row.
int SameRows(const Picture& above) {
  const int last = above.Width() - 1;
  const Pixel first = above.Get(last, above.Height() - 1);
  int rows = 0;
  while (rows < above.Height() && above.Get(last, above.Height() - 1 - rows) == first) {
    ++rows;
  }
  return rows;
}

// The columns of the rightmost glyph in row `y` of a band of colour `band`: {-1, -1} if none.
std::pair<int, int> RightmostGlyph(const Picture& bar, int y, Pixel band) {
  int right = bar.Width() - 1;
  while (right >= 0 && bar.Get(right, y) == band) --right;
  if (right < 0) return {-1, -1};
  int left = right;
  for (int gap = 0; left - gap - 1 >= 0 && gap < CONTROL_GAP;) {
    if (bar.Get(left - gap - 1, y) == band) {
      ++gap;
    } else {
      left -= gap + 1;
      gap = 0;
    }
  }
  return {left, right};
}

TEST(ClientSideFrameTest, ShownAboveThePictureAndItsCloseControlEndsWithStatusOne) {
  if (!AbilitiesOf(TargetUnderTest()).ownCompositor || TestScaleMode().scale != UNSCALED) {
    GTEST_SKIP() << "no compositor of our own at scale 1";
  }
  WaylandSession session("weston");
  ASSERT_NE(session.Folder(), "") << "no weston session of our own";
  Launch launch;
  launch.waylandSession = session.Folder();
  std::string why;
  const std::unique_ptr<Program> program = OpenProgram(launch, why);
  ASSERT_EQ(why, "") << session.Log();
  const Picture shown = program->Capture();
  if (program->ExactGlyphs()) {
    const Picture expected = CountReference(MAX_COLORS);
    int differing = 0;
    for (int y = 0; y < HEIGHT; ++y) {
      for (int x = 0; x < WIDTH; ++x) differing += shown.Get(x, y) != expected.Get(x, y);
    }
    EXPECT_EQ(differing, 0) << "the picture is not the start-up panel, exactly";
  }
  const std::optional<Rect> place = program->Placement();
  ASSERT_TRUE(place) << "no place in weston's output";
  ASSERT_GT(place->y, LOWEST_TITLE_BAR) << "no room above the picture";
  // Above it up to the output's top; that top row's far end is the background.
  const Picture above = program->Capture({0, -place->y, WIDTH, place->y});
  const Pixel background = above.Get(WIDTH - 1, 0);
  ASSERT_NE(above.Get(WIDTH - 1, above.Height() - 1), background) << "nothing right above it";
  const int band = SameRows(above);
  ASSERT_GE(band, LOWEST_TITLE_BAR) << "no title bar above the picture";
  ASSERT_LT(band, place->y) << "the frame reaches the output's top";
  const Picture bar = program->Capture({0, -band, WIDTH, band});
  const Pixel barColour = bar.Get(WIDTH - 1, 0);
  // Framed once: between the bar and the background, and beside the picture, less than another
  // bar's height (a shadow at most).
  int beyond = 0;
  while (beyond < above.Height() - band &&
         above.Get(WIDTH - 1, above.Height() - 1 - band - beyond) != background) {
    ++beyond;
  }
  EXPECT_LT(beyond, band) << "something more above the title bar";
  if (place->x >= band) {
    const Picture beside = program->Capture({-band, HEIGHT / 2, band, 1});
    EXPECT_EQ(beside.Get(0, 0), background) << "a frame beside the picture";
  }
  const int middle = band / 2;
  const auto [left, right] = RightmostGlyph(bar, middle, barColour);
  ASSERT_GE(left, WIDTH / 2) << "no control at the title bar's right end";
  program->Click(Button::LEFT, (left + right) / 2, middle - band);
  EXPECT_EQ(program->WaitForExit(END_TIMEOUT), EXIT_STATUS) << Printed(*program);
}

// Made to open on Wayland where no compositor answers: one line naming it, status 1.
TEST(NoCompositorTest, OneLineOnStandardErrorAndStatusOne) {
  if (!AbilitiesOf(TargetUnderTest()).ownCompositor) {
    GTEST_SKIP() << "this target opens no Wayland window";
  }
  WaylandSession session;
  ASSERT_NE(session.Folder(), "") << "no Wayland session of our own";
  session.EndCompositor(SIGTERM);  // its socket's name stays, and nothing answers there
  Launch launch;
  launch.waylandSession = session.Folder();
  launch.args = {"--window-system", "wayland"};
  const std::unique_ptr<Program> program = StartProgram(launch);
  EXPECT_EQ(program->WaitForExit(END_TIMEOUT), EXIT_STATUS) << Printed(*program);
  const std::string printed = program->Stderr();
  EXPECT_EQ(printed, "kaprenia: cannot open a " + std::to_string(WIDTH) + " x " +
                         std::to_string(HEIGHT) + " window: the Wayland compositor \"" +
                         session.Compositor() + "\" cannot be reached (" +
                         "No such file or directory)\n");
  EXPECT_EQ(program->Stdout(), "");
}

// ---- No window ---------------------------------------------------------------------------

// An X display that no server serves: no window can be made.
constexpr const char* UNREACHABLE_DISPLAY = ":999";

// The program started where no window can be made ends at once with one line that says so and
// the failure status, and hangs on nothing (under Wine neither).
TEST(NoWindowTest, OneLineOnStandardErrorAndStatusOne) {
  if (!AbilitiesOf(TargetUnderTest()).ownXServer) GTEST_SKIP() << "this target opens no X window";
  const std::unique_ptr<Program> program = StartProgram(OnDisplay(UNREACHABLE_DISPLAY));
  EXPECT_EQ(program->WaitForExit(END_TIMEOUT), EXIT_STATUS) << Printed(*program);
  const std::string printed = program->Stderr();
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  const std::string told = "kaprenia: cannot open a " + std::to_string(WIDTH) + " x " +
                           std::to_string(HEIGHT) + " window: ";
  EXPECT_EQ(printed.rfind(told, 0), 0u) << printed;
  EXPECT_EQ(program->Stdout(), "");
}

// ---- Extensions missing ----------------------------------------------------------------------

struct MissingExtensions {
  const char* name;
  std::vector<std::string> arguments;  // Xvfb's, leaving them out
};

class MissingExtensionTest : public ::testing::TestWithParam<MissingExtensions> {};

// A server that cannot share memory with the program (a remote one, or one without MIT-SHM)
// takes the pictures through the connection; one without RENDER leaves the blocks of a display
// scale to the program. Either way they look the same.
TEST_P(MissingExtensionTest, TheControlPanelAndAWholeFigureStillShow) {
  if (!AbilitiesOf(TargetUnderTest()).ownXServer) GTEST_SKIP() << "this target runs in no X server";
  PrivateXServer server(GetParam().arguments);
  ASSERT_NE(server.Name(), "") << "no Xvfb of our own: " << server.Log();
  std::string why;
  const std::unique_ptr<Program> program = OpenProgram(OnDisplay(server.Name()), why);
  ASSERT_EQ(why, "");
  for (int i = 0; i < DOWN_TO_TWO; ++i) program->Click(Button::LEFT, DOWN_CLICK.x, DOWN_CLICK.y);
  program->Click(Button::LEFT, GO_CLICK.x, GO_CLICK.y);
  const std::optional<Picture> figure = program->WaitForPicture(
      [](const Picture& image) {
        return FigureDone(image) && static_cast<bool>(WholeFigure(image, MIN_COLORS));
      },
      SCREEN_TIMEOUT);
  ASSERT_TRUE(figure) << "no whole two-colour figure; " << Printed(*program);
  if (program->ExactGlyphs()) {
    EXPECT_TRUE(SameArea(*figure, CountReference(MIN_COLORS), COUNT_BOX)) << "the count box";
  }
  program->Click(Button::LEFT, EXIT_CLICK.x, EXIT_CLICK.y);
  EXPECT_EQ(program->WaitForExit(END_TIMEOUT), EXIT_STATUS) << Printed(*program);
  EXPECT_EQ(program->Stdout(), "");
  EXPECT_EQ(program->Stderr(), "");
  program->Disconnect();
}

INSTANTIATE_TEST_SUITE_P(
    Extensions, MissingExtensionTest,
    ::testing::Values(MissingExtensions{"NoSharedMemory", {"-extension", "MIT-SHM"}},
                      MissingExtensions{"NoRender", {"-extension", "RENDER"}},
                      MissingExtensions{"Neither",
                                        {"-extension", "MIT-SHM", "-extension", "RENDER"}}),
    [](const ::testing::TestParamInfo<MissingExtensions>& p) { return std::string(p.param.name); });

// ---- No font --------------------------------------------------------------------------------

// Boxes whose inside is plain when no label can be drawn in them.
struct PlainBox {
  const char* name;
  Rect box;  // its inside is checked
  color brush;
};

constexpr Rect InsideOf(const Rect& box) { return {box.x + 1, box.y + 1, box.w - 2, box.h - 2}; }

constexpr PlainBox CONTROL_BOXES[] = {
    {"GO", GO_BOX, GREEN},
    {"EXIT", EXIT_BOX, BLACK},
    {"COLORS:", COLORS_BOX, GREEN},
    {"count", COUNT_BOX, GREEN},
};
constexpr PlainBox AFTER_FIGURE_BOXES[] = {
    {"ReDraw With Same Formula", REDRAW_BOX, GREEN},
    {"Formula:", FORMULA_BOX, GREEN},
};
// Where the digits would be: plain grey.
constexpr Rect NO_DIGITS{DIGIT_LEFT, FORMULA_BOX.y + 1, STRIP.x + STRIP.w - DIGIT_LEFT,
                         FORMULA_BOX.h - 1};

// Both arrows: outline in the blue pen, inside in the green brush.
constexpr Point ARROW_OUTLINE[] = {{Middle(UP_REGION).x, UP_REGION.top},
                                   {UP_REGION.left, UP_REGION.bottom},
                                   {UP_REGION.right, UP_REGION.bottom},
                                   {Middle(DOWN_REGION).x, DOWN_REGION.bottom},
                                   {DOWN_REGION.left, DOWN_REGION.top}};
constexpr Point ARROW_INSIDE[] = {UP_CLICK, DOWN_CLICK};

void ExpectPlain(const Picture& image, const PlainBox& box) {
  EXPECT_TRUE(AreaIs(image, InsideOf(box.box), box.brush)) << "the " << box.name << " box";
}

// Ways of having no face that draws: fontconfig offering none, or (pages only) a browser in
// which every face measures but draws nothing, so that the page must see that none draws.
struct NoFont {
  const char* name;
  bool emptyFontconfig;
  const char* preload;  // a script the page runs first, or null
};
constexpr NoFont NO_FONTS[] = {
    {"EmptyFontconfig", true, nullptr},
    {"NoFaceDraws", false,
     "for (const C of [self.CanvasRenderingContext2D, self.OffscreenCanvasRenderingContext2D]) {"
     "  if (!C) continue;"
     "  C.prototype.fillText = function () {};"
     "}"},
};

class NoFontProgramTest : public ::testing::TestWithParam<NoFont> {};

TEST_P(NoFontProgramTest, OneFatalErrorLineAndBoxesArrowsAndTheFigureStillDrawn) {
  // No font at all: neither Arial nor anything standing in for it.
  const NoFont& c = GetParam();
  const Abilities can = AbilitiesOf(TargetUnderTest());
  if (c.emptyFontconfig && !can.fontsFromFontconfig) {
    GTEST_SKIP() << "fonts are taken away through fontconfig, which this target does not use";
  }
  if (c.emptyFontconfig && !can.facelessWithoutFontconfig) {
    GTEST_SKIP() << "this target still finds a face when fontconfig offers none (Firefox draws "
                    "the labels), so it has no font-less case";
  }
  if (c.emptyFontconfig && !can.capturedWithoutFonts) {
    GTEST_SKIP() << "this target's pixels cannot be read while it has no font (WebKitGTK's "
                    "WebDriver screenshot never comes back)";
  }
  if (c.preload && !can.page) {
    GTEST_SKIP() << "only a page runs a script before its own";
  }
  const std::string config = TempPath("kaprenia-no-font") + ".conf";
  Launch launch;
  if (c.emptyFontconfig) {
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    launch.setEnv.push_back("FONTCONFIG_FILE=" + config);
  }
  if (c.preload) launch.setEnv.push_back(std::string("KAPRENIA_PAGE_PRELOAD=") + c.preload);
  const std::time_t startedAfter = std::time(nullptr);
  std::string why;
  const std::unique_ptr<Program> program = OpenProgram(launch, why);
  ASSERT_EQ(why, "");
  const std::time_t seededBefore = std::time(nullptr);  // start-up has seeded the generator

  const Picture start = program->Capture();
  ASSERT_TRUE(IsWholeWindow(start));
  for (const PlainBox& box : CONTROL_BOXES) ExpectPlain(start, box);
  for (Point p : ARROW_OUTLINE) EXPECT_TRUE(PixelIs(start, p, BLUE)) << At(p.x, p.y);
  for (Point p : ARROW_INSIDE) EXPECT_TRUE(PixelIs(start, p, GREEN)) << At(p.x, p.y);
  EXPECT_TRUE(AreaIs(start, FIGURE_AREA, WHITE)) << "the figure area";

  program->Click(Button::LEFT, GO_CLICK.x, GO_CLICK.y);
  const std::optional<Picture> done = program->WaitForPicture(FigureDone, SCREEN_TIMEOUT);
  ASSERT_TRUE(done) << "no figure; " << Printed(*program);
  for (const PlainBox& box : AFTER_FIGURE_BOXES) ExpectPlain(*done, box);
  EXPECT_TRUE(AreaIs(*done, NO_DIGITS, GRAY)) << "the formula digits";
  // The first figure from one of the seeds that start-up can have taken.
  bool exact = false;
  for (std::time_t seed = startedAfter; seed <= seededBefore && !exact; ++seed) {
    exact =
        FigureIs(*done, ComputeReferenceFigure(static_cast<unsigned>(seed), MAX_COLORS, nullptr));
  }
  EXPECT_TRUE(exact) << "the figure is none of the figures seeded from " << startedAfter << " to "
                     << seededBefore;

  program->Click(Button::LEFT, EXIT_CLICK.x, EXIT_CLICK.y);
  EXPECT_EQ(program->WaitForExit(END_TIMEOUT), EXIT_STATUS) << Printed(*program);
  const std::string printed = program->Stdout();
  EXPECT_EQ(printed.rfind("Fatal Error: ", 0), 0u) << printed;
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  if (c.emptyFontconfig) std::remove(config.c_str());
}

INSTANTIATE_TEST_SUITE_P(Fonts, NoFontProgramTest, ::testing::ValuesIn(NO_FONTS),
                         [](const ::testing::TestParamInfo<NoFont>& c) {
                           return std::string(c.param.name);
                         });

}  // namespace
