// The real program under faults, in real X servers: a flood of 10,000 real clicks after which GO
// still draws a whole figure; the X server killed under it, idle and during a figure, after which
// it ends with one line on standard error; a server that shares no memory with it; and no font
// at all, with which it prints one "Fatal Error: " line and still draws every box, arrow and
// figure (the figure exact to the reference, from the seed that start-up takes from the clock).
// The flood and the font tests use the X server of $DISPLAY (run under xvfb-run -a -s "-screen 0
// 1280x1024x24"); the lost-display and shared-memory tests start an Xvfb of their own.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "panels.h"
#include "reference_figure.h"
#include "test_window.h"
#include "window.h"
#include "x_harness.h"

namespace {

using namespace std::chrono_literals;
using xharness::Button;
using xharness::Rgb;
using xharness::RgbImage;

constexpr const char* PROGRAM = KAPRENIA_PROGRAM;  // the binary under test, given by CMake
constexpr const char* TITLE = "Kaprenia :::: by :::: Orvelt";
constexpr int WIDTH = 1003;
constexpr int HEIGHT = 700;
constexpr int SCREEN_WIDTH = 1280;  // of the X server: room for clicks beside the window
constexpr int SCREEN_HEIGHT = 1024;
constexpr int FIGURE_ROWS = 500;
constexpr int EXIT_STATUS = 1;

constexpr std::chrono::seconds CONNECT_TIMEOUT{10};  // the shared server resets between clients
constexpr std::chrono::seconds FIND_TIMEOUT{20};     // for the window to appear
constexpr std::chrono::seconds SCREEN_TIMEOUT{60};   // for a picture, a whole figure included
constexpr std::chrono::seconds DRAIN_TIMEOUT{300};   // for the flood to be worked off
constexpr std::chrono::seconds ATTEMPT_TIMEOUT{20};  // for one GO after it, sanitizers included
constexpr std::chrono::seconds END_TIMEOUT{20};      // for the process to end
constexpr std::chrono::milliseconds LOOK_AGAIN{10};  // between two looks while waiting
constexpr std::chrono::milliseconds LOOK_AGAIN_SLOWLY{200};  // while the program is busy

const char* const NO_DISPLAY_ADVICE =
    "DISPLAY is not set: these tests start the real program in an X server; run them under "
    "xvfb-run -a -s \"-screen 0 1280x1024x24\"";

// The kit's colours as the harness reads pixels back.
constexpr Rgb AsRgb(const color& c) { return {c.ucRed, c.ucGreen, c.ucBlue}; }

// x1..x2-1 by y1..y2-1.
struct Area {
  int x1, y1, x2, y2;
};

struct Point {
  int x, y;
};

// Pixels that tell the panels apart: just inside the outline of a box.
constexpr Point GO_INSIDE{11, 511};      // green on the control panel only
constexpr Point REDRAW_INSIDE{11, 601};  // green once a figure has been drawn
constexpr Point BACK_INSIDE{401, 511};   // yellow on the run panel only

constexpr Point GO_CLICK{35, 525};
constexpr Point EXIT_CLICK{946, 525};
constexpr Point DOWN_CLICK{280, 535};
constexpr Area COUNT_BOX{230, 510, 250, 540};

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool IsWholeWindow(const RgbImage& image) { return image.width == WIDTH && image.height == HEIGHT; }

bool PixelIs(const RgbImage& image, Point p, Rgb colour) {
  return image.width > p.x && image.height > p.y && image.At(p.x, p.y) == colour;
}

bool ControlPanelShown(const RgbImage& image) { return PixelIs(image, GO_INSIDE, AsRgb(GREEN)); }

bool FigureDone(const RgbImage& image) {
  return ControlPanelShown(image) && PixelIs(image, REDRAW_INSIDE, AsRgb(GREEN));
}

// Every pixel of `area` is `colour`.
::testing::AssertionResult AllOf(const RgbImage& image, const Area& area, Rgb colour) {
  for (int y = area.y1; y < area.y2; ++y) {
    for (int x = area.x1; x < area.x2; ++x) {
      const Rgb c = image.At(x, y);
      if (c == colour) continue;
      return ::testing::AssertionFailure()
             << "(" << x << ", " << y << ") is " << int{c.red} << "," << int{c.green} << ","
             << int{c.blue} << " in x " << area.x1 << ".." << area.x2 - 1 << ", y " << area.y1
             << ".." << area.y2 - 1;
    }
  }
  return ::testing::AssertionSuccess();
}

Picture ToPicture(const RgbImage& image) {
  Picture picture(image.width, image.height, 0);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = image.At(x, y);
      picture.Set(x, y, MakePixel(c.red, c.green, c.blue));
    }
  }
  return picture;
}

// The count box as the program draws it for `count`, on the headless window (same fonts).
Picture CountBox(int count) {
  TestWindow t;
  t.w.SetBuffering(true);
  DrawMain(t.w, true);
  DrawNumb(t.w, count);
  return t.Canvas();
}

// A whole figure of two colours: every plotted pixel black or white, the two columns beyond it
// white, and each pixel from row 1 on the same function of the three above it (the outermost
// columns aside: their outer neighbours are never plotted).
::testing::AssertionResult WholeTwoColourFigure(const RgbImage& image) {
  constexpr int PLOTTED = 1001;
  std::vector<int> cells(static_cast<std::size_t>(PLOTTED) * FIGURE_ROWS);
  for (int y = 0; y < FIGURE_ROWS; ++y) {
    for (int x = 0; x < WIDTH; ++x) {
      const Rgb c = image.At(x, y);
      if (x >= PLOTTED) {
        if (!(c == AsRgb(WHITE))) return ::testing::AssertionFailure() << "unplotted column " << x;
      } else if (c == AsRgb(BLACK) || c == AsRgb(WHITE)) {
        cells[static_cast<std::size_t>(y) * PLOTTED + x] = c == AsRgb(WHITE) ? 1 : 0;
      } else {
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is not black or white";
      }
    }
  }
  int rule[4] = {-1, -1, -1, -1};  // the new cell by the sum of the three above
  for (int y = 1; y < FIGURE_ROWS; ++y) {
    const int* above = &cells[static_cast<std::size_t>(y - 1) * PLOTTED];
    for (int x = 1; x + 1 < PLOTTED; ++x) {
      const int cell = cells[static_cast<std::size_t>(y) * PLOTTED + x];
      int& entry = rule[above[x - 1] + above[x] + above[x + 1]];
      if (entry < 0) entry = cell;
      if (entry != cell) {
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") breaks the rule";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The path of a program found on PATH, or "" when there is none.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = folder + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// The real program in the X server `display`, its output kept in files. Ended in TearDown: by
// EXIT when a test left it running, killed when a test failed.
class Program {
 public:
  Program(const std::string& display, std::vector<std::string> setEnv = {}) : display_(display) {
    stem_ = ::testing::TempDir() + "kaprenia-faults-" + std::to_string(getpid()) + "-" +
            std::to_string(++started_);
    options_.stdoutPath = stem_ + ".out";
    options_.stderrPath = stem_ + ".err";
    options_.setEnv = std::move(setEnv);
    if (!display.empty()) options_.setEnv.push_back("DISPLAY=" + display);
    pid_ = xharness::StartChild({PROGRAM}, options_);
  }
  ~Program() {
    if (pid_ > 0) xharness::WaitForChild(pid_, 0ms);  // kills it if it is still running
    std::remove(options_.stdoutPath.c_str());
    std::remove(options_.stderrPath.c_str());
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return pid_ > 0; }

  // Connects to the program's X server and finds its window with the control panel up.
  ::testing::AssertionResult Open() {
    const auto deadline = std::chrono::steady_clock::now() + CONNECT_TIMEOUT;
    do {
      x_ = std::make_unique<xharness::XSession>(display_);
      if (x_->Ok()) break;
      std::this_thread::sleep_for(LOOK_AGAIN);
    } while (std::chrono::steady_clock::now() < deadline);
    if (!x_->Ok()) return ::testing::AssertionFailure() << x_->Error();
    id_ = x_->FindWindow(TITLE, FIND_TIMEOUT);
    if (id_ == 0) return ::testing::AssertionFailure() << "no window; " << Printed();
    if (!WaitFor(ControlPanelShown)) return ::testing::AssertionFailure() << "no control panel";
    return ::testing::AssertionSuccess();
  }

  // Drops the connection to the X server, which must be done before that server ends.
  void Disconnect() { x_.reset(); }

  void Click(Point p, Button button = Button::LEFT) const { x_->Click(id_, button, p.x, p.y); }
  const xharness::XSession& X() const { return *x_; }
  xharness::WindowId Window() const { return id_; }

  // The whole window, captured until `wanted` holds, or nothing when the time is up.
  std::optional<RgbImage> WaitFor(bool (*wanted)(const RgbImage&)) const {
    return x_->WaitForPicture(
        id_, [&](const RgbImage& image) { return IsWholeWindow(image) && wanted(image); },
        SCREEN_TIMEOUT);
  }

  // One pixel, looked at until it has `colour`.
  bool WaitForPixel(Point p, Rgb colour) const {
    const auto deadline = std::chrono::steady_clock::now() + SCREEN_TIMEOUT;
    while (std::chrono::steady_clock::now() < deadline) {
      const RgbImage pixel = x_->Capture(id_, {p.x, p.y, 1, 1});
      if (pixel.width == 1 && pixel.At(0, 0) == colour) return true;
    }
    return false;
  }

  // The exit status (xharness::CHILD_TIMED_OUT when it did not end in time).
  int EndStatus(std::chrono::seconds timeout = END_TIMEOUT) {
    const int status = xharness::WaitForChild(pid_, timeout);
    pid_ = 0;
    return status;
  }

  std::string Stdout() const { return ReadFile(options_.stdoutPath); }
  std::string Stderr() const { return ReadFile(options_.stderrPath); }
  std::string Printed() const {
    return "standard output \"" + Stdout() + "\", standard error \"" + Stderr() + "\"";
  }

 private:
  static inline int started_ = 0;
  std::string display_;
  std::string stem_;
  xharness::ChildOptions options_;
  int pid_ = 0;
  std::unique_ptr<xharness::XSession> x_;
  xharness::WindowId id_ = 0;
};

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
constexpr int DOWN_TO_TWO = 6;       // DOWN clicks that bring any count to 2

// The click regions of the controls, bounds included.
struct Region {
  int left, right, top, bottom;
  bool Holds(Point p) const { return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom; }
};
constexpr Region GO_REGION{10, 60, 510, 540};
constexpr Region BACK_REGION{400, 500, 510, 540};
constexpr Region ARROWS_REGION{260, 300, 510, 540};  // both arrows and the gap between them
constexpr Region REDRAW_REGION{10, 360, 600, 630};
constexpr Region EXIT_REGION{900, 993, 510, 540};  // never clicked: it would end the program
constexpr Region WINDOW_REGION{0, WIDTH - 1, 0, HEIGHT - 1};
constexpr Region SCREEN_REGION{0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1};
constexpr Region RIGHT_OF_WINDOW{WIDTH, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1};

Point PointIn(std::mt19937& random, const Region& r) {
  return {std::uniform_int_distribution<int>(r.left, r.right)(random),
          std::uniform_int_distribution<int>(r.top, r.bottom)(random)};
}

// A point of the kind asked for, on a control or anywhere in `anywhere`, never on EXIT.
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
    if (!EXIT_REGION.Holds(p)) return p;
  }
}

TEST(RealClickFloodTest, GoStillDrawsAWholeFigureAfterTenThousandClicks) {
  ASSERT_TRUE(HasDisplay()) << NO_DISPLAY_ADVICE;
  Program program("");
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(program.Open());

  std::mt19937 random(FLOOD_SEED);
  std::uniform_real_distribution<double> share(0.0, 1.0);
  for (int i = 0; i < FLOOD_CLICKS; ++i) {
    const Button button = share(random) < LEFT_SHARE ? Button::LEFT : Button::RIGHT;
    if (share(random) < DRAG_SHARE) {
      const Point from = FloodPoint(random, share(random), WINDOW_REGION);
      const Point to = PointIn(random, RIGHT_OF_WINDOW);
      program.X().Drag(program.Window(), button, from.x, from.y, to.x, to.y);
    } else {
      program.Click(FloodPoint(random, share(random), SCREEN_REGION), button);
    }
  }
  // A figure stops taking clicks only when it is done, so one still drawn when the flood ends
  // may drop ours: the count is brought down to 2 and GO clicked until a whole two-colour
  // figure under the count 2 shows. Small captures first: whole ones slow the program down.
  const Picture two = CountBox(2);
  auto countIsTwo = [&](const RgbImage& image, int left, int top) {
    for (int y = COUNT_BOX.y1; y < COUNT_BOX.y2; ++y) {
      for (int x = COUNT_BOX.x1; x < COUNT_BOX.x2; ++x) {
        const Rgb c = image.At(x - left, y - top);
        if (MakePixel(c.red, c.green, c.blue) != two.Get(x, y)) return false;
      }
    }
    return true;
  };
  // From the GO box to the count box: green inside GO on the control panel, and the count.
  const xharness::Geometry panelRow{GO_INSIDE.x, COUNT_BOX.y1, COUNT_BOX.x2 - GO_INSIDE.x,
                                    COUNT_BOX.y2 - COUNT_BOX.y1};
  std::optional<RgbImage> done;
  const auto deadline = std::chrono::steady_clock::now() + DRAIN_TIMEOUT;
  while (!done && std::chrono::steady_clock::now() < deadline) {
    for (int i = 0; i < DOWN_TO_TWO; ++i) program.Click(DOWN_CLICK);
    program.Click(GO_CLICK);
    const auto attemptEnds = std::chrono::steady_clock::now() + ATTEMPT_TIMEOUT;
    while (!done && std::chrono::steady_clock::now() < attemptEnds) {
      std::this_thread::sleep_for(LOOK_AGAIN_SLOWLY);
      const RgbImage row = program.X().Capture(program.Window(), panelRow);
      if (row.width == 0 || !(row.At(0, GO_INSIDE.y - panelRow.y) == AsRgb(GREEN)) ||
          !countIsTwo(row, panelRow.x, panelRow.y)) {
        continue;
      }
      RgbImage image = program.X().Capture(program.Window());
      if (IsWholeWindow(image) && FigureDone(image) && countIsTwo(image, 0, 0) &&
          WholeTwoColourFigure(image)) {
        done = std::move(image);
      }
    }
  }
  ASSERT_TRUE(done) << "no whole two-colour figure after the flood; " << program.Printed();
  program.Click(EXIT_CLICK);
  EXPECT_EQ(program.EndStatus(), EXIT_STATUS) << program.Printed();
  EXPECT_EQ(program.Stdout(), "");
  EXPECT_EQ(program.Stderr(), "");
}

// ---- The display going away -----------------------------------------------------------------

// An Xvfb of the test's own, on a display number it picks itself.
class PrivateXServer {
 public:
  // `arguments`: more for Xvfb, such as extensions to leave out.
  explicit PrivateXServer(const std::vector<std::string>& arguments = {}) {
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty()) return;
    const std::string stem = ::testing::TempDir() + "kaprenia-xvfb-" + std::to_string(getpid());
    numberFile_ = stem + ".display";
    logFile_ = stem + ".log";
    xharness::ChildOptions options;
    options.stdoutPath = numberFile_;  // -displayfd 1: the number, once it accepts clients
    options.stderrPath = logFile_;
    std::vector<std::string> command = {xvfb,       "-displayfd", "1",     "-screen",
                                        "0",        "1280x1024x24", "-nolisten", "tcp"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    pid_ = xharness::StartChild(command, options);
    const auto deadline = std::chrono::steady_clock::now() + CONNECT_TIMEOUT;
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
      const std::string number = ReadFile(numberFile_);
      if (!number.empty() && number.back() == '\n') {
        name_ = ":" + number.substr(0, number.size() - 1);
        return;
      }
      std::this_thread::sleep_for(LOOK_AGAIN);
    }
  }
  ~PrivateXServer() {
    if (pid_ > 0) xharness::WaitForChild(pid_, 0ms);  // kills it if it is still running
    std::remove(numberFile_.c_str());
    std::remove(logFile_.c_str());
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  const std::string& Name() const { return name_; }  // "" when it did not start
  std::string Log() const { return ReadFile(logFile_); }

  void End(int signal) {
    kill(pid_, signal);
    xharness::WaitForChild(pid_, END_TIMEOUT);
    pid_ = 0;
  }

 private:
  int pid_ = 0;
  std::string name_;
  std::string numberFile_;
  std::string logFile_;
};

struct LostDisplayCase {
  const char* name;
  bool duringFigure;  // else idle
  int signal;         // that ends the X server
};

class LostDisplayTest : public ::testing::TestWithParam<LostDisplayCase> {};

TEST_P(LostDisplayTest, EndsWithOneLineOnStandardErrorAndAFailureStatus) {
  PrivateXServer server;
  ASSERT_NE(server.Name(), "") << "no Xvfb of our own: " << server.Log();
  Program program(server.Name());
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(program.Open());
  if (GetParam().duringFigure) {
    program.Click(GO_CLICK);
    ASSERT_TRUE(program.WaitForPixel(BACK_INSIDE, AsRgb(YELLOW))) << "no run panel";
  }
  program.Disconnect();
  server.End(GetParam().signal);

  const int status = program.EndStatus();
  EXPECT_NE(status, xharness::CHILD_TIMED_OUT) << "still running with its display gone";
  EXPECT_NE(status, 0);
  const std::string printed = program.Stderr();
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  EXPECT_NE(printed.find(server.Name()), std::string::npos) << "names the display: " << printed;
  EXPECT_EQ(program.Stdout(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LostDisplayTest,
    ::testing::Values(LostDisplayCase{"IdleServerTerminated", false, SIGTERM},
                      LostDisplayCase{"IdleServerKilled", false, SIGKILL},
                      LostDisplayCase{"DuringAFigureServerKilled", true, SIGKILL}),
    [](const ::testing::TestParamInfo<LostDisplayCase>& c) { return std::string(c.param.name); });

// ---- No shared memory -----------------------------------------------------------------------

// A server that cannot share memory with the program (a remote one, or one without MIT-SHM):
// the pictures go through the connection instead, and look the same.
TEST(NoSharedMemoryTest, TheControlPanelAndAWholeFigureStillShow) {
  PrivateXServer server({"-extension", "MIT-SHM"});
  ASSERT_NE(server.Name(), "") << "no Xvfb of our own: " << server.Log();
  Program program(server.Name());
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(program.Open());
  for (int i = 0; i < DOWN_TO_TWO; ++i) program.Click(DOWN_CLICK);
  program.Click(GO_CLICK);
  const std::optional<RgbImage> figure = program.WaitFor([](const RgbImage& image) {
    return FigureDone(image) && static_cast<bool>(WholeTwoColourFigure(image));
  });
  ASSERT_TRUE(figure) << "no whole two-colour figure; " << program.Printed();
  const Picture two = CountBox(2);
  const Picture shown = ToPicture(*figure);
  for (int y = COUNT_BOX.y1; y < COUNT_BOX.y2; ++y) {
    for (int x = COUNT_BOX.x1; x < COUNT_BOX.x2; ++x) {
      ASSERT_EQ(shown.Get(x, y), two.Get(x, y)) << "the count box at (" << x << ", " << y << ")";
    }
  }
  program.Click(EXIT_CLICK);
  EXPECT_EQ(program.EndStatus(), EXIT_STATUS) << program.Printed();
  EXPECT_EQ(program.Stdout(), "");
  EXPECT_EQ(program.Stderr(), "");
  program.Disconnect();
}

// ---- No font --------------------------------------------------------------------------------

constexpr int START_COLORS = 8;

// Boxes whose inside is plain when no label can be drawn in them.
struct PlainBox {
  const char* name;
  Area inside;
  Rgb brush;
};
constexpr PlainBox CONTROL_BOXES[] = {
    {"GO", {11, 511, 59, 539}, AsRgb(GREEN)},
    {"EXIT", {901, 511, 992, 539}, AsRgb(BLACK)},
    {"COLORS:", {101, 511, 219, 539}, AsRgb(GREEN)},
    {"count", {231, 511, 249, 539}, AsRgb(GREEN)},
};
constexpr PlainBox AFTER_FIGURE_BOXES[] = {
    {"ReDraw With Same Formula", {11, 601, 359, 629}, AsRgb(GREEN)},
    {"Formula:", {11, 551, 119, 579}, AsRgb(GREEN)},
    {"formula digits", {122, 551, 400, 580}, AsRgb(GRAY)},
};
// Both arrows: outline in the blue pen, inside in the green brush.
constexpr Point ARROW_OUTLINE[] = {{280, 510}, {260, 520}, {300, 520}, {280, 540}, {260, 530}};
constexpr Point ARROW_INSIDE[] = {{280, 515}, {280, 535}};

void ExpectPlain(const RgbImage& image, const PlainBox& box) {
  EXPECT_TRUE(AllOf(image, box.inside, box.brush)) << "the " << box.name << " box";
}

TEST(NoFontProgramTest, OneFatalErrorLineAndBoxesArrowsAndTheFigureStillDrawn) {
  ASSERT_TRUE(HasDisplay()) << NO_DISPLAY_ADVICE;
  const std::string config = ::testing::TempDir() + "kaprenia-faults-no-font.conf";
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  const std::time_t startedAfter = std::time(nullptr);
  Program program("", {"FONTCONFIG_FILE=" + config});
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(program.Open());
  const std::time_t seededBefore = std::time(nullptr);  // start-up has seeded the generator

  const RgbImage start = program.X().Capture(program.Window());
  ASSERT_TRUE(IsWholeWindow(start));
  for (const PlainBox& box : CONTROL_BOXES) ExpectPlain(start, box);
  for (Point p : ARROW_OUTLINE) EXPECT_TRUE(PixelIs(start, p, AsRgb(BLUE))) << p.x << ", " << p.y;
  for (Point p : ARROW_INSIDE) EXPECT_TRUE(PixelIs(start, p, AsRgb(GREEN))) << p.x << ", " << p.y;
  EXPECT_TRUE(AllOf(start, {0, 0, WIDTH, FIGURE_ROWS}, AsRgb(WHITE))) << "the figure area";

  program.Click(GO_CLICK);
  const std::optional<RgbImage> done = program.WaitFor(FigureDone);
  ASSERT_TRUE(done) << "no figure; " << program.Printed();
  for (const PlainBox& box : AFTER_FIGURE_BOXES) ExpectPlain(*done, box);
  // The first figure from one of the seeds that start-up can have taken.
  const Picture shown = ToPicture(*done);
  bool exact = false;
  for (std::time_t seed = startedAfter; seed <= seededBefore && !exact; ++seed) {
    exact =
        FigureIs(shown, ComputeReferenceFigure(static_cast<unsigned>(seed), START_COLORS, nullptr));
  }
  EXPECT_TRUE(exact) << "the figure is none of the figures seeded from " << startedAfter << " to "
                     << seededBefore;

  program.Click(EXIT_CLICK);
  EXPECT_EQ(program.EndStatus(), EXIT_STATUS) << program.Printed();
  const std::string printed = program.Stdout();
  EXPECT_EQ(printed.rfind("Fatal Error: ", 0), 0u) << printed;
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  std::remove(config.c_str());
}

}  // namespace
