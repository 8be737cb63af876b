// End-to-end test of the kit's X11 window in a real X server: the titled, fixed-size window at
// the top-left corner, pixels read back from the server against the window's own picture, real
// clicks sent with XTest, an expose repainted, the close control, sizes X cannot give, and no
// display at all.
// Needs $DISPLAY (run it in the tests' Xvfb, scripts/xvfb.sh); without one every test
// that needs it fails and says so. Run with `--hold-window TITLE SECONDS`, the executable instead
// opens a window and polls it, for the tests that need a window in another process.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "child_process.h"
#include "device_scale.h"
#include "headless_window.h"
#include "png_file.h"
#include "private_x_server.h"
#include "window.h"
#include "x11_display.h"
#include "x_harness.h"

namespace {

using namespace kaptest;

using namespace std::chrono_literals;
constexpr int WIDTH = 1003;  // as large as a real program's window
constexpr int HEIGHT = 700;
constexpr const char* TITLE = "Kit window :::: under test";
constexpr const char* HOLD_WINDOW_FLAG = "--hold-window";
constexpr std::chrono::seconds FIND_TIMEOUT{10};   // for the window to appear
constexpr std::chrono::seconds CHILD_TIMEOUT{20};  // for a child to end
constexpr std::chrono::seconds CLICK_TIMEOUT{10};  // for real clicks to arrive
constexpr int POLL_PAUSE_MS = 5;                   // between two polls of the window
constexpr int QUIET_POLLS = 100;                   // polls that must all find no click

const char* const NO_DISPLAY_ADVICE =
    "DISPLAY is not set: the end-to-end tests need an X server; run them under "
    "xvfb-run -a -s \"-screen 0 " KAPRENIA_XVFB_SCREEN "\"";

// Polls the window until `count` clicks came out or the timeout passed.
std::vector<Click> TakeClicks(window& w, std::size_t count) {
  std::vector<Click> taken;
  const auto deadline = std::chrono::steady_clock::now() + CLICK_TIMEOUT;
  while (taken.size() < count && std::chrono::steady_clock::now() < deadline) {
    int x = 0;
    int y = 0;
    const clicktype type = w.GetMouseClick(x, y);
    if (type != NO_CLICK) {
      taken.push_back({type, x, y});
    } else {
      Pause(POLL_PAUSE_MS);
    }
  }
  return taken;
}

// Polls the window many times: the clicks that came out, which should be none.
std::vector<Click> ClicksWhilePolling(window& w) {
  std::vector<Click> taken;
  for (int i = 0; i < QUIET_POLLS; ++i) {
    int x = 0;
    int y = 0;
    const clicktype type = w.GetMouseClick(x, y);
    if (type != NO_CLICK) taken.push_back({type, x, y});
    Pause(1);
  }
  return taken;
}

// A test card whose colours sit at known places: channel order and flips show at once.
struct Swatch {
  color colour;
  int x1, y1, x2, y2;
};
const Swatch SWATCHES[] = {
    {RED, 20, 20, 120, 80},
    {GREEN, 140, 20, 240, 80},
    {BLUE, 260, 20, 360, 80},
    {YELLOW, WIDTH - 101, HEIGHT - 61, WIDTH - 1, HEIGHT - 1},
};

void DrawTestCard(window& w) {
  w.SetPen(BLACK, 1);
  w.SetBrush(GRAY);
  w.DrawRectangle(0, 500, WIDTH, HEIGHT, FILLED, 0, 0);
  for (const Swatch& s : SWATCHES) {
    w.SetPen(s.colour, 1);
    w.SetBrush(s.colour);
    w.DrawRectangle(s.x1, s.y1, s.x2, s.y2, FILLED, 0, 0);
  }
  w.SetPen(BLUE, 1);
  w.SetBrush(GREEN);
  w.DrawTriangle(260, 520, 280, 510, 300, 520, FILLED);
  w.DrawTriangle(260, 530, 280, 540, 300, 530, FILLED);
  w.SetFont(30, 1, BY_NAME, "Arial");
  w.DrawString(102, 512, "COLORS:");
  w.SetFont(20, 1, BY_NAME, "Arial");
  w.DrawInteger(122, 552, -407);
  for (int x = 0; x <= 1000; ++x) {
    w.SetPen((x % 3) / 2.0, (x % 5) / 4.0, (x % 7) / 6.0, 1);
    w.DrawPixel(x, 250);
  }
}

// A window opened in this process, titled, buffered and shown, and found on the server.
class X11WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HasDisplay()) << NO_DISPLAY_ADVICE;
    x_ = std::make_unique<XSession>();
    ASSERT_TRUE(x_->Ok()) << x_->Error();
    w_ = std::make_unique<window>(WIDTH, HEIGHT, 0, 0);
    w_->ChangeTitle(TITLE);
    w_->SetBuffering(true);
    w_->UpdateBuffer();
    id_ = x_->FindWindow(TITLE, FIND_TIMEOUT);
    ASSERT_NE(id_, 0u) << "no window titled \"" << TITLE << "\" appeared";
  }

  std::unique_ptr<XSession> x_;
  std::unique_ptr<window> w_;
  WindowId id_ = 0;
};

TEST_F(X11WindowTest, IsTitledFixedSizeAndAtTheTopLeftCorner) {
  EXPECT_EQ(x_->Title(id_), TITLE);
  EXPECT_EQ(x_->GetGeometry(id_), (Rect{0, 0, WIDTH, HEIGHT}));
  const SizeHints hints = x_->GetSizeHints(id_);
  ASSERT_TRUE(hints.hasMin && hints.hasMax) << "a window that can be resized";
  EXPECT_EQ(hints.minWidth, WIDTH);
  EXPECT_EQ(hints.maxWidth, WIDTH);
  EXPECT_EQ(hints.minHeight, HEIGHT);
  EXPECT_EQ(hints.maxHeight, HEIGHT);
  EXPECT_EQ(w_->GetWidth(), WIDTH);
  EXPECT_EQ(w_->GetHeight(), HEIGHT);
}

TEST_F(X11WindowTest, ShowsThePictureOnlyAtUpdateBuffer) {
  const Picture blank = x_->Capture(id_);
  EXPECT_EQ(FirstDifference(blank, Picture(WIDTH, HEIGHT, MakePixel(255, 255, 255))), "none")
      << "the first update shows the white off-screen picture";

  DrawTestCard(*w_);
  EXPECT_EQ(FirstDifference(x_->Capture(id_), w_->Screen()), "none");
  EXPECT_EQ(FirstDifference(x_->Capture(id_), Picture(WIDTH, HEIGHT, MakePixel(255, 255, 255))),
            "none")
      << "drawing reached the screen before UpdateBuffer";

  w_->UpdateBuffer();
  const Picture shown = x_->Capture(id_);
  EXPECT_EQ(FirstDifference(shown, w_->Canvas()), "none");
  for (const Swatch& s : SWATCHES) {
    EXPECT_EQ(ColorAt(shown, (s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2), s.colour)
        << "swatch at " << s.x1 << ", " << s.y1;
    EXPECT_NE(ColorAt(shown, s.x2, s.y2 - 1), s.colour) << "column x2 stays as it was";
  }
}

// A capture written as a PNG and read back with libpng holds the pixels the server holds.
TEST_F(X11WindowTest, ScreenshotHoldsTheWindowsPixels) {
  DrawTestCard(*w_);
  w_->UpdateBuffer();
  const std::string path =
      ::testing::TempDir() + "kaprenia-e2e-" + std::to_string(getpid()) + ".png";
  std::string error;
  ASSERT_TRUE(WritePng(x_->Capture(id_), path, error)) << error;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&png, path.c_str()), 0) << png.message;
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
  ASSERT_NE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr), 0) << png.message;
  std::remove(path.c_str());
  Picture read(static_cast<int>(png.width), static_cast<int>(png.height), 0);
  for (int y = 0; y < read.Height(); ++y) {
    for (int x = 0; x < read.Width(); ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * read.Width() + x) * 3;
      read.Set(x, y, MakePixel(rgb[at], rgb[at + 1], rgb[at + 2]));
    }
  }
  EXPECT_EQ(FirstDifference(read, w_->Screen()), "none");
}

TEST_F(X11WindowTest, RealClicksComeOutInOrderWithTheirReleasePoints) {
  w_->FlushMouseQueue();
  x_->Click(id_, XButton::LEFT, 100, 100);
  x_->Click(id_, XButton::RIGHT, 200, 150);
  x_->Drag(id_, XButton::LEFT, 300, 300, 1100, 800);  // released outside the window
  x_->Drag(id_, XButton::RIGHT, 35, 520, 950, 525);   // pressed on GO, released on EXIT
  x_->Click(id_, XButton::LEFT, 0, 0);                // a double click is two clicks
  x_->Click(id_, XButton::LEFT, 0, 0);
  x_->Click(id_, XButton::LEFT, WIDTH - 1, HEIGHT - 1);
  const std::vector<Click> expected = {
      {LEFT_CLICK, 100, 100},
      {RIGHT_CLICK, 200, 150},
      {LEFT_CLICK, 1100, 800},
      {RIGHT_CLICK, 950, 525},
      {LEFT_CLICK, 0, 0},
      {LEFT_CLICK, 0, 0},
      {LEFT_CLICK, WIDTH - 1, HEIGHT - 1},
  };
  EXPECT_EQ(TakeClicks(*w_, expected.size()), expected);
  EXPECT_EQ(ClicksWhilePolling(*w_), std::vector<Click>{});
  int x = 0;
  int y = 0;
  EXPECT_EQ(w_->GetMouseClick(x, y), NO_CLICK);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
}

TEST_F(X11WindowTest, PressAloneQueuesNothing) {
  w_->FlushMouseQueue();
  x_->MoveTo(id_, 50, 60);
  x_->Press(XButton::LEFT);
  EXPECT_EQ(ClicksWhilePolling(*w_), std::vector<Click>{});
  x_->MoveTo(id_, 70, 80);
  x_->Release(XButton::LEFT);
  EXPECT_EQ(TakeClicks(*w_, 1), (std::vector<Click>{{LEFT_CLICK, 70, 80}}));
}

TEST_F(X11WindowTest, FlushDropsClicksStillPendingAtTheWindowSystem) {
  x_->Click(id_, XButton::LEFT, 10, 10);
  x_->Click(id_, XButton::RIGHT, 20, 20);
  Pause(50);  // the server has written the events to the window's connection
  w_->FlushMouseQueue();
  EXPECT_EQ(ClicksWhilePolling(*w_), std::vector<Click>{});
  x_->Click(id_, XButton::LEFT, 30, 40);
  EXPECT_EQ(TakeClicks(*w_, 1), (std::vector<Click>{{LEFT_CLICK, 30, 40}}));
}

TEST_F(X11WindowTest, UncoveredPartIsRepaintedByTheNextCalls) {
  DrawTestCard(*w_);
  w_->UpdateBuffer();
  const Rect cover{50, 40, 400, 300};
  const WindowId coverId = x_->OpenPlainWindow(cover, BLACK);
  ASSERT_EQ(ColorAt(x_->Capture(id_), cover.x + 10, cover.y + 10), BLACK)
      << "the cover is on the screen";
  x_->CloseWindow(coverId);
  for (int i = 0; i < QUIET_POLLS; ++i) {
    w_->UpdateBuffer();  // nothing changed: only the expose can repaint
    Pause(1);
  }
  EXPECT_EQ(FirstDifference(x_->Capture(id_), w_->Screen()), "none");
}

// ---- Display scales ----------------------------------------------------------------------

// The window's pixels on the server read as blocks of `scale`, against the window's picture:
// "none" when every block is whole and holds its pixel, else what is wrong.
std::string BlocksAgainstPicture(const XSession& x, WindowId id, int scale, window& w) {
  Point mixed;
  const std::optional<Picture> shown = PictureOfBlocks(x.Capture(id), scale, mixed);
  if (!shown) {
    return "a block of two colours at picture pixel " + std::to_string(mixed.x) + ", " +
           std::to_string(mixed.y);
  }
  return FirstDifference(*shown, w.Screen());
}

// The X screen's resources set for a test and put back after it (Xlib reads them on connecting).
class ScreenResources {
 public:
  ScreenResources(const XSession& x, const std::optional<std::string>& text)
      : x_(x), before_(x.Resources()) {
    x_.SetResources(text);
  }
  ~ScreenResources() { x_.SetResources(before_); }
  ScreenResources(const ScreenResources&) = delete;
  ScreenResources& operator=(const ScreenResources&) = delete;

 private:
  const XSession& x_;
  std::optional<std::string> before_;
};

struct ScaleCase {
  const char* name;
  int asked;                             // the window's scale argument
  std::optional<std::string> resources;  // the screen's resource database meanwhile
  int scale;                             // device pixels a side of each picture pixel
};

class X11ScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// The window is the scale times larger, fixed at that size; every picture pixel is shown as one
// block of its colour; a click on any device pixel of a block is a click on its pixel.
TEST_P(X11ScaleTest, ShowsWholeBlocksAndDividesClicksBack) {
  ASSERT_TRUE(HasDisplay()) << NO_DISPLAY_ADVICE;
  const ScaleCase& c = GetParam();
  const int n = c.scale;
  XSession x;
  ASSERT_TRUE(x.Ok()) << x.Error();
  const ScreenResources resources(x, c.resources);
  window w(WIDTH, HEIGHT, 0, 0, c.asked);
  const std::string title = std::string(TITLE) + " " + c.name;
  w.ChangeTitle(title);
  w.SetBuffering(true);
  DrawTestCard(w);
  w.UpdateBuffer();
  const WindowId id = x.FindWindow(title, FIND_TIMEOUT);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(x.GetGeometry(id), (Rect{0, 0, WIDTH * n, HEIGHT * n}));
  const SizeHints hints = x.GetSizeHints(id);
  EXPECT_EQ(hints.minWidth, WIDTH * n);
  EXPECT_EQ(hints.maxHeight, HEIGHT * n);
  EXPECT_EQ(w.GetWidth(), WIDTH) << "the kit works in picture pixels";

  EXPECT_EQ(BlocksAgainstPicture(x, id, n, w), "none");
  // Part of the picture shown again: only its blocks, still whole.
  w.SetPen(ORANGE, 1);
  w.SetBrush(ORANGE);
  w.DrawRectangle(401, 301, 404, 303, FILLED, 0, 0);
  w.UpdateBuffer();
  EXPECT_EQ(BlocksAgainstPicture(x, id, n, w), "none");

  w.FlushMouseQueue();
  const Point points[] = {{0, 0}, {100, 100}, {WIDTH - 1, HEIGHT - 1}, {501, 349}};
  std::vector<Click> wanted;
  for (const Point p : points) {
    for (const int corner : {0, n - 1}) {  // the block's first and last device pixels
      x.Click(id, XButton::LEFT, p.x * n + corner, p.y * n + corner);
      wanted.push_back({LEFT_CLICK, p.x, p.y});
    }
  }
  x.Drag(id, XButton::RIGHT, 10 * n, 10 * n, (WIDTH + 50) * n + n - 1, 20 * n);  // off the window
  wanted.push_back({RIGHT_CLICK, WIDTH + 50, 20});
  EXPECT_EQ(TakeClicks(w, wanted.size()), wanted);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, X11ScaleTest,
    ::testing::Values(ScaleCase{"Option2", 2, std::nullopt, 2},
                      ScaleCase{"Option1", 1, std::nullopt, 1},
                      ScaleCase{"Dpi192", DESKTOP_SCALE, "Xft.dpi:\t192\n", 2},
                      ScaleCase{"Dpi192AmongOthers", DESKTOP_SCALE,
                                "Xcursor.size:\t24\nXft.dpi:\t192\nXft.rgba:\trgb\n", 2},
                      ScaleCase{"Dpi144", DESKTOP_SCALE, "Xft.dpi:\t144\n", 1},
                      ScaleCase{"NoDpi", DESKTOP_SCALE, std::nullopt, 1},
                      ScaleCase{"OptionBeforeDpi", 1, "Xft.dpi:\t192\n", 1}),
    [](const ::testing::TestParamInfo<ScaleCase>& p) { return std::string(p.param.name); });

// ---- Blocks at every scale, whoever makes them --------------------------------------------

constexpr int SMALL_WIDTH = 97;  // small enough for scale 8 on the screen; odd, as blocks are not
constexpr int SMALL_HEIGHT = 61;

// An Xvfb of the test's own, started with `arguments`, a connection to it, and DISPLAY pointed
// at it for the kit's window while this lives (then put back).
class OwnServer {
 public:
  explicit OwnServer(const std::vector<std::string>& arguments) : server_(arguments) {
    const char* before = std::getenv("DISPLAY");
    if (before != nullptr) displayBefore_ = before;
    setenv("DISPLAY", server_.Name().c_str(), 1);
    if (!server_.Name().empty()) session_ = std::make_unique<XSession>(server_.Name());
  }
  ~OwnServer() {
    session_.reset();
    if (displayBefore_) {
      setenv("DISPLAY", displayBefore_->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
  OwnServer(const OwnServer&) = delete;
  OwnServer& operator=(const OwnServer&) = delete;

  // Why it cannot be used; "" once it can.
  std::string Failure() const {
    if (!session_) return "no Xvfb of our own: " + server_.Log();
    return session_->Ok() ? "" : session_->Error();
  }
  const XSession& Session() const { return *session_; }

 private:
  PrivateXServer server_;
  std::optional<std::string> displayBefore_;
  std::unique_ptr<XSession> session_;
};

struct ServerKind {
  const char* name;
  std::vector<std::string> leftOut;  // Xvfb's arguments that take extensions away
};
const ServerKind SERVER_KINDS[] = {
    {"AllExtensions", {}},                          // the server makes the blocks
    {"NoRender", {"-extension", "RENDER"}},         // the window, into shared memory
    {"NoSharedMemory", {"-extension", "MIT-SHM"}},  // the server, from the connection
    {"Neither", {"-extension", "MIT-SHM", "-extension", "RENDER"}},  // the window, sent whole
};

class X11BlockTest : public ::testing::TestWithParam<std::tuple<int, ServerKind>> {};

// Every picture pixel is a whole block of its own colour, none taken from a neighbour: at each
// scale, where 1 / scale is not a whole number of 16ths, and however the blocks are made.
TEST_P(X11BlockTest, EveryPixelIsAWholeBlockOfItsOwnColour) {
  const auto& [n, kind] = GetParam();
  const OwnServer own(kind.leftOut);
  ASSERT_EQ(own.Failure(), "");
  const XSession& session = own.Session();
  window w(SMALL_WIDTH, SMALL_HEIGHT, 0, 0, n);
  const std::string title = std::string(TITLE) + " blocks";
  w.ChangeTitle(title);
  w.SetBuffering(true);
  // Each pixel differs from its right and lower neighbours in red or green.
  for (int y = 0; y < SMALL_HEIGHT; ++y) {
    for (int x = 0; x < SMALL_WIDTH; ++x) {
      w.SetPen(color(static_cast<unsigned char>(x * 2 + 1), static_cast<unsigned char>(y * 4 + 1),
                     static_cast<unsigned char>(255 - x - y)),
               1);
      w.DrawPixel(x, y);
    }
  }
  w.UpdateBuffer();
  const WindowId id = session.FindWindow(title, FIND_TIMEOUT);
  ASSERT_NE(id, 0u);
  ASSERT_EQ(session.GetGeometry(id), (Rect{0, 0, SMALL_WIDTH * n, SMALL_HEIGHT * n}));
  EXPECT_EQ(BlocksAgainstPicture(session, id, n, w), "none");
  // An area at odd places shown alone: its blocks and those around it still whole.
  w.SetPen(ORANGE, 1);
  w.SetBrush(ORANGE);
  w.DrawRectangle(13, 7, 41, 30, FILLED, 0, 0);
  w.UpdateBuffer();
  EXPECT_EQ(BlocksAgainstPicture(session, id, n, w), "none");
}

INSTANTIATE_TEST_SUITE_P(Scales, X11BlockTest,
                         ::testing::Combine(::testing::Range(MIN_SCALE, MAX_SCALE + 1),
                                            ::testing::ValuesIn(SERVER_KINDS)),
                         [](const ::testing::TestParamInfo<std::tuple<int, ServerKind>>& p) {
                           return std::get<1>(p.param).name + std::string("Scale") +
                                  std::to_string(std::get<0>(p.param));
                         });

// Past 16384 device pixels at scale 6 the server's fixed-point factor would take some pixels
// from their neighbours: such a window still shows whole blocks of its own pixels.
TEST(X11WideBlockTest, AWindowTooWideForTheServersFactorStillShowsWholeBlocks) {
  constexpr int SCALE = 6;
  constexpr int WIDE = 2800;  // 16800 device pixels
  constexpr int LOW = 4;
  const OwnServer own(
      {"-screen", "0", std::to_string(WIDE * SCALE) + "x" + std::to_string(LOW * SCALE) + "x24"});
  ASSERT_EQ(own.Failure(), "");
  const XSession& session = own.Session();
  window w(WIDE, LOW, 0, 0, SCALE);
  const std::string title = std::string(TITLE) + " wide";
  w.ChangeTitle(title);
  w.SetBuffering(true);
  for (int x = 0; x < WIDE; ++x) {
    w.SetPen(color(static_cast<unsigned char>(x), static_cast<unsigned char>(x / 256),
                   static_cast<unsigned char>(x % 2 * 255)),
             1);
    for (int y = 0; y < LOW; ++y) w.DrawPixel(x, y);
  }
  w.UpdateBuffer();
  const WindowId id = session.FindWindow(title, FIND_TIMEOUT);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(BlocksAgainstPicture(session, id, SCALE, w), "none");
}

// Sizes that X cannot give a window are refused with a reason, before any request is sent.
TEST(X11WindowSizeTest, SizesOutsideWhatXAllowsAreRefused) {
  ASSERT_TRUE(HasDisplay()) << NO_DISPLAY_ADVICE;
  const std::pair<int, int> sizes[] = {{0, 10}, {10, 0}, {-5, 10}, {10, -1}, {32768, 10},
                                       {10, 40000}};
  for (const auto& [width, height] : sizes) {
    std::string error;
    EXPECT_EQ(OpenX11Display(width, height, 0, 0, MIN_SCALE, error), nullptr) << width << " x " << height;
    EXPECT_NE(error.find("wide"), std::string::npos) << error;
  }
  std::string error;
  EXPECT_NE(OpenX11Display(1, 1, 0, 0, MIN_SCALE, error), nullptr) << "the smallest window: " << error;
  // A size X allows that the scale makes too large.
  EXPECT_EQ(OpenX11Display(20000, 10, 0, 0, 2, error), nullptr);
  EXPECT_NE(error.find("at scale 2"), std::string::npos) << error;
}

TEST(X11WindowCloseTest, CloseControlEndsTheProcessWithStatusOne) {
  ASSERT_TRUE(HasDisplay()) << NO_DISPLAY_ADVICE;
  XSession x;
  ASSERT_TRUE(x.Ok()) << x.Error();
  const std::string title = "kit close test " + std::to_string(getpid());
  const int child = StartChild({SelfPath(), HOLD_WINDOW_FLAG, title, "30"});
  ASSERT_GT(child, 0) << "cannot start: " << std::strerror(errno);
  const WindowId id = x.FindWindow(title, FIND_TIMEOUT);
  if (id == 0) WaitForChild(child, 0s);
  ASSERT_NE(id, 0u) << "the child's window did not appear";
  x.RequestClose(id);
  EXPECT_EQ(WaitForChild(child, CHILD_TIMEOUT), 1);
}

struct NoDisplayCase {
  const char* name;
  ChildOptions environment;
};

class X11WindowNoDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(X11WindowNoDisplayTest, OneLineOnStandardErrorAndFailureStatus) {
  ChildOptions options = GetParam().environment;
  const std::string stem = ::testing::TempDir() + "kaprenia-no-display-" + std::to_string(getpid());
  options.stdoutPath = stem + ".out";
  options.stderrPath = stem + ".err";
  const int child = StartChild({SelfPath(), HOLD_WINDOW_FLAG, "unseen", "30"}, options);
  ASSERT_GT(child, 0) << "cannot start: " << std::strerror(errno);
  const int status = WaitForChild(child, CHILD_TIMEOUT);
  EXPECT_NE(status, CHILD_TIMED_OUT) << "hung";
  EXPECT_GT(status, 0) << "no failure status";  // the negative ones: no status at all
  const std::string printed = ReadFile(options.stderrPath);
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  EXPECT_NE(printed.find("window"), std::string::npos) << printed;
  EXPECT_EQ(ReadFile(options.stdoutPath), "");
  std::remove(options.stdoutPath.c_str());
  std::remove(options.stderrPath.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, X11WindowNoDisplayTest,
    ::testing::Values(NoDisplayCase{"UnreachableDisplay", {{"DISPLAY=:999"}, {}, "", ""}},
                      NoDisplayCase{"NoDisplaySet", {{}, {"DISPLAY", "WAYLAND_DISPLAY"}, "", ""}}),
    [](const ::testing::TestParamInfo<NoDisplayCase>& c) { return std::string(c.param.name); });

// The child of the tests above: a window that polls until the time is up.
int HoldWindow(const char* title, int seconds) {
  window w(WIDTH, HEIGHT, 0, 0);
  w.ChangeTitle(title);
  w.SetBuffering(true);
  w.UpdateBuffer();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    Pause(POLL_PAUSE_MS);
    int x = 0;
    int y = 0;
    w.GetMouseClick(x, y);
    w.UpdateBuffer();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], HOLD_WINDOW_FLAG) == 0) {
    return HoldWindow(argv[2], std::atoi(argv[3]));
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
