// End-to-end tests of the real program in a real X server: each test starts the kaprenia binary,
// finds its window by title, clicks with real XTest events and reads the real pixels back
// (platform/testing/x_harness.h). Text is compared with what panels/ paints on a headless window,
// since the fonts are the same; everything else is checked against the layout and the rule.
// Needs $DISPLAY: run under xvfb-run -a -s "-screen 0 1280x1024x24"; without it every test fails.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "checked_vector.h"
#include "panels.h"
#include "test_window.h"
#include "window.h"
#include "x_harness.h"

namespace {

using namespace std::chrono_literals;
using xharness::Rgb;
using xharness::RgbImage;

constexpr const char* PROGRAM = KAPRENIA_PROGRAM;  // the binary under test, given by CMake
constexpr const char* TITLE = "Kaprenia :::: by :::: Orvelt";
constexpr int WIDTH = 1003;  // the window's drawing area
constexpr int HEIGHT = 700;
constexpr int EXIT_STATUS = 1;  // EXIT and the close control end the program with 1

constexpr std::chrono::seconds CONNECT_TIMEOUT{10};  // while the X server resets
constexpr std::chrono::seconds FIND_TIMEOUT{20};     // for the window to appear
constexpr std::chrono::seconds SCREEN_TIMEOUT{60};   // for an expected picture, a run included
constexpr std::chrono::seconds END_TIMEOUT{20};      // for the process to end
constexpr std::chrono::milliseconds LOOK_AGAIN{10};  // between two tries while waiting

const char* const NO_DISPLAY_ADVICE =
    "DISPLAY is not set: these tests start the real program in an X server; run them under "
    "xvfb-run -a -s \"-screen 0 1280x1024x24\"";

namespace rgb {
constexpr Rgb WHITE{255, 255, 255};
constexpr Rgb BLACK{0, 0, 0};
constexpr Rgb GRAY{190, 190, 190};
constexpr Rgb GREEN{0, 255, 0};
constexpr Rgb BLUE{0, 0, 255};
constexpr Rgb YELLOW{255, 255, 0};
}  // namespace rgb

// The cell colours by value, 0 to 7: black, white, red, blue, green, cyan, yellow, magenta.
constexpr std::array<Rgb, 8> PALETTE{{
    {0, 0, 0},
    {255, 255, 255},
    {255, 0, 0},
    {0, 0, 255},
    {0, 255, 0},
    {0, 255, 255},
    {255, 255, 0},
    {255, 0, 255},
}};
constexpr int WHITE_CELL = 1;  // the cell value drawn white
constexpr int MAX_COLORS = 8;  // the count at start-up, and the palette's size

// x1..x2-1 by y1..y2-1, like the boxes the program paints.
struct Area {
  int x1;
  int y1;
  int x2;
  int y2;
};

struct Point {
  int x;
  int y;
};

constexpr int FIGURE_ROWS = 500;     // one row per generation, y 0..499
constexpr int PLOTTED_WIDTH = 1001;  // a run plots x 0..1000; x 1001 and 1002 stay white
constexpr Area FIGURE_AREA{0, 0, WIDTH, FIGURE_ROWS};
constexpr Area UNPLOTTED_COLUMNS{PLOTTED_WIDTH, 0, WIDTH, FIGURE_ROWS};
constexpr Area PANEL_AREA{0, 500, WIDTH, HEIGHT};  // black outline, grey inside
constexpr Area GO_BOX{10, 510, 60, 540};
constexpr Area EXIT_BOX{900, 510, 993, 540};  // ends 10 pixels short of the right edge
constexpr Area COLORS_BOX{100, 510, 220, 540};
constexpr Area COLORS_LABEL_SPILL{220, 510, 230, 540};  // "COLORS:" runs past its box
constexpr Area COUNT_BOX{230, 510, 250, 540};
constexpr Area COUNT_COMPARED{230, 508, 252, 542};  // the count box, grey above, below, right
constexpr Area ARROWS{260, 510, 301, 541};          // both triangles, tips included
constexpr Area ARROW_GAP{258, 521, 303, 530};       // grey between the two arrows
constexpr Area BACK_BOX{400, 510, 500, 540};
constexpr Area FORMULA_BAND{1, 550, WIDTH - 1, 580};  // the formula strip's row
constexpr Area REDRAW_BAND{1, 600, WIDTH - 1, 630};   // the ReDraw button's row
constexpr Area REDRAW_BOX{10, 600, 360, 630};
constexpr Area STRIP{10, 550, 400, 580};  // "Formula:" and every digit a table can have

constexpr int DIGIT_LEFT = 122;  // cell of the formula's entry 0
constexpr int DIGIT_PITCH = 10;  // one cell per entry
constexpr int DIGIT_TOP = 550;   // the strip's band: glyphs reach below their 20-pixel cell
constexpr int DIGIT_BOTTOM = 580;
constexpr int STRIP_CHECKED_TO = 400;  // plain grey from the last digit up to here

constexpr Point GO_CLICK{35, 525};
constexpr Point EXIT_CLICK{946, 525};
constexpr Point BACK_CLICK{450, 525};
constexpr Point UP_CLICK{280, 515};
constexpr Point DOWN_CLICK{280, 535};
constexpr Point REDRAW_CLICK{185, 615};
constexpr Point DROPPED_CLICKS[] = {{100, 100}, {500, 250}, {900, 400}, {20, 480}, {990, 10}};

constexpr int BLEND_TOLERANCE = 2;        // per channel, for antialiased text over a fill
constexpr double MIN_PLAIN_INSIDE = 0.5;  // share of a labelled box's inside left unlettered

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

bool IsWholeWindow(const RgbImage& image) { return image.width == WIDTH && image.height == HEIGHT; }

std::string Show(Rgb c) {
  return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " +
         std::to_string(c.blue) + ")";
}

std::string Show(const Area& a) {
  return "x " + std::to_string(a.x1) + ".." + std::to_string(a.x2 - 1) + ", y " +
         std::to_string(a.y1) + ".." + std::to_string(a.y2 - 1);
}

std::string At(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// Text is painted by mixing the pen into what lies under it: c = from + t (to - from).
bool IsBlend(Rgb c, Rgb from, Rgb to) {
  const int channels[3][3] = {
      {c.red, from.red, to.red}, {c.green, from.green, to.green}, {c.blue, from.blue, to.blue}};
  int widest = 0;
  for (int i = 1; i < 3; ++i) {
    if (std::abs(channels[i][2] - channels[i][1]) >
        std::abs(channels[widest][2] - channels[widest][1])) {
      widest = i;
    }
  }
  const int span = channels[widest][2] - channels[widest][1];
  if (span == 0) return c == from;
  const double t = static_cast<double>(channels[widest][0] - channels[widest][1]) / span;
  if (t < 0.0 || t > 1.0) return false;
  for (const auto& ch : channels) {
    if (std::abs(ch[0] - (ch[1] + t * (ch[2] - ch[1]))) > BLEND_TOLERANCE) return false;
  }
  return true;
}

::testing::AssertionResult AreaIs(const RgbImage& image, const Area& a, Rgb c) {
  for (int y = a.y1; y < a.y2; ++y) {
    for (int x = a.x1; x < a.x2; ++x) {
      if (image.At(x, y) == c) continue;
      return ::testing::AssertionFailure() << At(x, y) << " is " << Show(image.At(x, y)) << ", not "
                                           << Show(c) << " like all of " << Show(a);
    }
  }
  return ::testing::AssertionSuccess();
}

// Every pixel of `a` is `fill`, or `text` mixed over it.
::testing::AssertionResult AreaIsOrLettered(const RgbImage& image, const Area& a, Rgb fill,
                                            Rgb text) {
  for (int y = a.y1; y < a.y2; ++y) {
    for (int x = a.x1; x < a.x2; ++x) {
      if (IsBlend(image.At(x, y), fill, text)) continue;
      return ::testing::AssertionFailure()
             << At(x, y) << " is " << Show(image.At(x, y)) << ": neither " << Show(fill)
             << " nor text " << Show(text) << " over it, in " << Show(a);
    }
  }
  return ::testing::AssertionSuccess();
}

// The pixels of `a` are the same in both images.
::testing::AssertionResult SameArea(const RgbImage& shown, const RgbImage& expected,
                                    const Area& a) {
  int differing = 0;
  std::string first;
  for (int y = a.y1; y < a.y2; ++y) {
    for (int x = a.x1; x < a.x2; ++x) {
      if (shown.At(x, y) == expected.At(x, y)) continue;
      if (differing++ == 0) {
        first = At(x, y) + " is " + Show(shown.At(x, y)) + ", not " + Show(expected.At(x, y));
      }
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differing << " pixels differ in " << Show(a) << "; the first: " << first;
}

RgbImage ToImage(const Picture& picture) {
  RgbImage image;
  image.width = picture.Width();
  image.height = picture.Height();
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Pixel p = picture.Get(x, y);
      image.rgb.push_back(static_cast<std::uint8_t>(RedOf(p)));
      image.rgb.push_back(static_cast<std::uint8_t>(GreenOf(p)));
      image.rgb.push_back(static_cast<std::uint8_t>(BlueOf(p)));
    }
  }
  return image;
}

// References for the text: panels/ painting over the grey panel of a headless window, whose
// fonts are the real program's.
RgbImage PaintedOnGrey(const std::function<void(window&)>& paint) {
  TestWindow reference;
  reference.w.SetPen(GRAY, 1);
  reference.w.SetBrush(GRAY);
  reference.w.DrawRectangle(PANEL_AREA.x1, PANEL_AREA.y1, PANEL_AREA.x2, PANEL_AREA.y2, FILLED, 0,
                            0);
  paint(reference.w);
  return ToImage(reference.Canvas());
}

RgbImage CountReference(int count) {
  return PaintedOnGrey([count](window& w) { DrawNumb(w, count); });
}

::testing::AssertionResult CountShows(const RgbImage& image, const RgbImage& reference) {
  return SameArea(image, reference, COUNT_COMPARED);
}

// The pixels of formula entry i alone: its cell without the first column, which the glyph of
// entry i - 1 may reach.
Area DigitArea(int i) {
  const int left = DIGIT_LEFT + DIGIT_PITCH * i;
  return {left + 1, DIGIT_TOP, left + DIGIT_PITCH, DIGIT_BOTTOM};
}

int FormulaLength(int colours) { return 3 * colours - 2; }

// The formula strip read back: entry i is the digit whose rendering by DrawFormula matches the
// screen at DigitArea(i), or -1 when none does.
std::vector<int> ReadStrip(const RgbImage& image, int colours) {
  const int length = FormulaLength(colours);
  std::vector<RgbImage> digits;
  for (int d = 0; d < colours; ++d) {
    digits.push_back(PaintedOnGrey([length, d](window& w) {
      checkedvector<int> formula(length, d);
      DrawFormula(w, formula);
    }));
  }
  std::vector<int> read(static_cast<std::size_t>(length), -1);
  for (int i = 0; i < length; ++i) {
    for (int d = 0; d < colours; ++d) {
      if (SameArea(image, digits[static_cast<std::size_t>(d)], DigitArea(i))) {
        read[static_cast<std::size_t>(i)] = d;
      }
    }
  }
  return read;
}

// One pixel just inside a box's ring, left of its label: the box's brush colour.
Rgb InsideCorner(const RgbImage& image, const Area& box) {
  return image.At(box.x1 + 1, box.y1 + 1);
}

bool ControlPanelShown(const RgbImage& image) {
  return IsWholeWindow(image) && InsideCorner(image, GO_BOX) == rgb::GREEN &&
         InsideCorner(image, EXIT_BOX) == rgb::BLACK && InsideCorner(image, BACK_BOX) == rgb::GRAY;
}

// The control panel with the ReDraw button: drawn only once a run has returned.
bool FigureDone(const RgbImage& image) {
  return ControlPanelShown(image) && InsideCorner(image, REDRAW_BOX) == rgb::GREEN;
}

// The figure area as cell values, rows 0..499 by x 0..1000.
struct Figure {
  std::vector<int> cells;
  int At(int x, int y) const { return cells[static_cast<std::size_t>(y) * PLOTTED_WIDTH + x]; }
};

// Every plotted pixel must be one of the first `colours` palette colours.
::testing::AssertionResult ReadFigure(const RgbImage& image, int colours, Figure& figure) {
  figure.cells.assign(static_cast<std::size_t>(FIGURE_ROWS) * PLOTTED_WIDTH, -1);
  for (int y = 0; y < FIGURE_ROWS; ++y) {
    for (int x = 0; x < PLOTTED_WIDTH; ++x) {
      int value = -1;
      for (int v = 0; v < colours; ++v) {
        if (image.At(x, y) == PALETTE[static_cast<std::size_t>(v)]) value = v;
      }
      if (value < 0) {
        return ::testing::AssertionFailure()
               << At(x, y) << " is " << Show(image.At(x, y)) << ", not one of the first " << colours
               << " palette colours";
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
::testing::AssertionResult FollowsOneTable(const Figure& figure, int lastRow, RuleTable& table,
                                           const std::string& what) {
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

// The strip shows `table` wherever the figure showed an entry, and nothing after its end.
::testing::AssertionResult StripAgrees(const RgbImage& image, const RuleTable& table) {
  const int colours = (static_cast<int>(table.entry.size()) + 2) / 3;
  const std::vector<int> shown = ReadStrip(image, colours);
  for (std::size_t i = 0; i < table.entry.size(); ++i) {
    if (table.entry[i] < 0 || shown[i] == table.entry[i]) continue;
    return ::testing::AssertionFailure()
           << "formula entry " << i << " reads " << shown[i] << " on the strip (-1: no digit), "
           << "but the figure shows " << table.entry[i] << " (" << table.firstSeen[i] << ")";
  }
  const int after = DIGIT_LEFT + DIGIT_PITCH * static_cast<int>(table.entry.size()) + 1;
  return AreaIs(image, {after, DIGIT_TOP, STRIP_CHECKED_TO, DIGIT_BOTTOM}, rgb::GRAY);
}

// The figure of a finished run of `colours` colours: palette colours only, every one of them in
// the random first row, one table for all 500 rows, the two unplotted columns white, and the
// strip showing that table. Entries already in `table` must hold as well.
void ExpectFinishedFigure(const RgbImage& image, int colours, RuleTable& table) {
  Figure figure;
  ASSERT_TRUE(ReadFigure(image, colours, figure));
  std::vector<bool> inFirstRow(static_cast<std::size_t>(colours), false);
  for (int x = 0; x < PLOTTED_WIDTH; ++x) {
    inFirstRow[static_cast<std::size_t>(figure.At(x, 0))] = true;
  }
  for (int v = 0; v < colours; ++v) {
    EXPECT_TRUE(inFirstRow[static_cast<std::size_t>(v)])
        << "value " << v << " is missing from the random first row of 1001 cells";
  }
  ASSERT_TRUE(FollowsOneTable(figure, FIGURE_ROWS - 1, table, "the figure"));
  EXPECT_TRUE(AreaIs(image, UNPLOTTED_COLUMNS, rgb::WHITE));
  EXPECT_TRUE(StripAgrees(image, table));
}

// Whether the rule, carried on from row `lastRow` with the full table, colours any pixel below
// it. Cells next to the hidden edge cells, and so more of them each row, cannot be computed.
bool RuleColoursBelow(const Figure& figure, int lastRow, const std::vector<int>& table) {
  std::vector<int> row(PLOTTED_WIDTH);
  for (int x = 0; x < PLOTTED_WIDTH; ++x) row[static_cast<std::size_t>(x)] = figure.At(x, lastRow);
  for (int y = lastRow + 1; y < FIGURE_ROWS; ++y) {
    std::vector<int> next(PLOTTED_WIDTH, -1);
    for (std::size_t x = 1; x + 1 < row.size(); ++x) {
      if (row[x - 1] < 0 || row[x] < 0 || row[x + 1] < 0) continue;
      next[x] = table[static_cast<std::size_t>(row[x - 1] + row[x] + row[x + 1])];
      if (next[x] != WHITE_CELL) return true;
    }
    row = next;
  }
  return false;
}

// Xvfb resets when its last client leaves, as when the previous test's program and session
// have ended, and refuses connections until it is done. Once this session is open, it cannot.
std::unique_ptr<xharness::XSession> Connect() {
  const auto deadline = std::chrono::steady_clock::now() + CONNECT_TIMEOUT;
  for (;;) {
    auto session = std::make_unique<xharness::XSession>();
    if (session->Ok() || std::chrono::steady_clock::now() >= deadline) return session;
    std::this_thread::sleep_for(LOOK_AGAIN);
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test runs its own program; it is ended by an EXIT click, or killed when a test failed.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HasDisplay()) << NO_DISPLAY_ADVICE;
    x_ = Connect();
    ASSERT_TRUE(x_->Ok()) << x_->Error();
    const std::string stem = ::testing::TempDir() + "kaprenia-e2e-" + std::to_string(getpid());
    output_.stdoutPath = stem + ".out";
    output_.stderrPath = stem + ".err";
    pid_ = xharness::StartChild({PROGRAM}, output_);
    ASSERT_GT(pid_, 0) << "cannot start " << PROGRAM;
    id_ = x_->FindWindow(TITLE, FIND_TIMEOUT);
    ASSERT_NE(id_, 0u) << "no window titled \"" << TITLE << "\" appeared; " << Printed();
    // The start-up picture is shown at the end of the first pass, after the click queue was
    // flushed: clicks from now on count.
    ASSERT_TRUE(WaitForScreen(ControlPanelShown)) << "no control panel after start-up";
  }

  void TearDown() override {
    if (pid_ > 0 && Running() && !HasFailure()) {
      Click(EXIT_CLICK);
      EXPECT_EQ(EndStatus(), EXIT_STATUS) << Printed();
    }
    if (pid_ > 0) xharness::WaitForChild(pid_, 0ms);  // kills it if it is still running
    std::remove(output_.stdoutPath.c_str());
    std::remove(output_.stderrPath.c_str());
  }

  void Click(Point p) const { x_->Click(id_, xharness::Button::LEFT, p.x, p.y); }

  // Captures the window until `wanted` holds for the picture, or the timeout passes.
  std::optional<RgbImage> WaitForScreen(const std::function<bool(const RgbImage&)>& wanted) const {
    const auto deadline = std::chrono::steady_clock::now() + SCREEN_TIMEOUT;
    for (;;) {
      RgbImage image = x_->Capture(id_);
      if (IsWholeWindow(image) && wanted(image)) return image;
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(LOOK_AGAIN);
    }
  }

  // Whether the process has not ended yet; it is not reaped.
  bool Running() const {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }

  // The exit status once the process has ended (xharness::CHILD_TIMED_OUT if it did not).
  int EndStatus() {
    const int status = xharness::WaitForChild(pid_, END_TIMEOUT);
    pid_ = 0;
    return status;
  }

  std::string Printed() const {
    return "the program printed \"" + ReadFile(output_.stdoutPath) + "\" and on standard error \"" +
           ReadFile(output_.stderrPath) + "\"";
  }

  std::unique_ptr<xharness::XSession> x_;
  xharness::WindowId id_ = 0;
  int pid_ = 0;
  xharness::ChildOptions output_;
};

// A labelled box: its ring in `ring`, its inside in `brush`, the label in `text` over both; the
// inside is mostly plain, and the label is there.
void ExpectBox(const RgbImage& image, const Area& box, Rgb ring, Rgb brush, Rgb text,
               const char* name) {
  SCOPED_TRACE(name);
  EXPECT_TRUE(AreaIsOrLettered(image, {box.x1, box.y1, box.x2, box.y1 + 1}, ring, text));
  EXPECT_TRUE(AreaIsOrLettered(image, {box.x1, box.y2 - 1, box.x2, box.y2}, ring, text));
  EXPECT_TRUE(AreaIsOrLettered(image, {box.x1, box.y1, box.x1 + 1, box.y2}, ring, text));
  EXPECT_TRUE(AreaIsOrLettered(image, {box.x2 - 1, box.y1, box.x2, box.y2}, ring, text));
  const Area inside{box.x1 + 1, box.y1 + 1, box.x2 - 1, box.y2 - 1};
  EXPECT_TRUE(AreaIsOrLettered(image, inside, brush, text));
  int plain = 0;
  int lettered = 0;
  for (int y = inside.y1; y < inside.y2; ++y) {
    for (int x = inside.x1; x < inside.x2; ++x) {
      plain += image.At(x, y) == brush ? 1 : 0;
      lettered += image.At(x, y) == text ? 1 : 0;
    }
  }
  const int all = (inside.x2 - inside.x1) * (inside.y2 - inside.y1);
  EXPECT_GE(plain, static_cast<int>(all * MIN_PLAIN_INSIDE)) << "of " << all << " inside pixels";
  EXPECT_GT(lettered, 0) << "no label";
}

struct PixelExpectation {
  Point at;
  Rgb colour;
  const char* what;
};

// Outline in the blue pen, inside in the green brush; the corners of their bounding boxes, which
// still answer the arrows' clicks, stay grey.
constexpr PixelExpectation ARROW_PIXELS[] = {
    {{280, 510}, rgb::BLUE, "up tip"},
    {{260, 520}, rgb::BLUE, "up base, left"},
    {{280, 520}, rgb::BLUE, "up base, middle"},
    {{300, 520}, rgb::BLUE, "up base, right"},
    {{280, 515}, rgb::GREEN, "up inside"},
    {{266, 518}, rgb::GREEN, "up inside, left"},
    {{262, 511}, rgb::GRAY, "beside the up arrow, left"},
    {{298, 511}, rgb::GRAY, "beside the up arrow, right"},
    {{280, 540}, rgb::BLUE, "down tip"},
    {{260, 530}, rgb::BLUE, "down base, left"},
    {{280, 530}, rgb::BLUE, "down base, middle"},
    {{300, 530}, rgb::BLUE, "down base, right"},
    {{280, 535}, rgb::GREEN, "down inside"},
    {{294, 532}, rgb::GREEN, "down inside, right"},
    {{262, 539}, rgb::GRAY, "beside the down arrow, left"},
    {{298, 539}, rgb::GRAY, "beside the down arrow, right"},
};

bool Inside(const Area& a, int x, int y) { return x >= a.x1 && x < a.x2 && y >= a.y1 && y < a.y2; }

TEST_F(ProgramTest, StartsWithTheControlPanelInATitledWindowAtTheTopLeft) {
  EXPECT_EQ(x_->Title(id_), TITLE);
  EXPECT_EQ(x_->GetGeometry(id_), (xharness::Geometry{0, 0, WIDTH, HEIGHT}));
  const std::optional<RgbImage> shown = WaitForScreen(ControlPanelShown);
  ASSERT_TRUE(shown);
  const RgbImage& image = *shown;

  EXPECT_TRUE(AreaIs(image, FIGURE_AREA, rgb::WHITE));
  const Area& panel = PANEL_AREA;
  const Area outline[] = {{panel.x1, panel.y1, panel.x2, panel.y1 + 1},
                          {panel.x1, panel.y2 - 1, panel.x2, panel.y2},
                          {panel.x1, panel.y1, panel.x1 + 1, panel.y2},
                          {panel.x2 - 1, panel.y1, panel.x2, panel.y2}};
  for (const Area& side : outline) EXPECT_TRUE(AreaIs(image, side, rgb::BLACK)) << "panel outline";
  EXPECT_TRUE(AreaIs(image, FORMULA_BAND, rgb::GRAY)) << "no formula strip before a figure";
  EXPECT_TRUE(AreaIs(image, REDRAW_BAND, rgb::GRAY)) << "no ReDraw button before a figure";

  ExpectBox(image, GO_BOX, rgb::WHITE, rgb::GREEN, rgb::BLUE, "GO");
  ExpectBox(image, EXIT_BOX, rgb::WHITE, rgb::BLACK, rgb::WHITE, "EXIT");
  ExpectBox(image, COLORS_BOX, rgb::YELLOW, rgb::GREEN, rgb::BLUE, "COLORS:");
  EXPECT_TRUE(AreaIsOrLettered(image, COLORS_LABEL_SPILL, rgb::GRAY, rgb::BLUE));
  EXPECT_TRUE(CountShows(image, CountReference(MAX_COLORS)));
  for (const PixelExpectation& p : ARROW_PIXELS) {
    EXPECT_EQ(image.At(p.at.x, p.at.y), p.colour)
        << p.what << " at " << At(p.at.x, p.at.y) << " is " << Show(image.At(p.at.x, p.at.y));
  }
  EXPECT_TRUE(AreaIs(image, ARROW_GAP, rgb::GRAY));

  // Nothing else on the panel: no BACK box, no stray paint.
  const Area drawn[] = {GO_BOX, EXIT_BOX, COLORS_BOX, COLORS_LABEL_SPILL, COUNT_BOX, ARROWS};
  int stray = 0;
  std::string first;
  for (int y = PANEL_AREA.y1 + 1; y < PANEL_AREA.y2 - 1; ++y) {
    for (int x = PANEL_AREA.x1 + 1; x < PANEL_AREA.x2 - 1; ++x) {
      bool inElement = false;
      for (const Area& a : drawn) inElement = inElement || Inside(a, x, y);
      if (inElement || image.At(x, y) == rgb::GRAY) continue;
      if (stray++ == 0) first = At(x, y) + " is " + Show(image.At(x, y));
    }
  }
  EXPECT_EQ(stray, 0) << "pixels of the panel that are not grey; the first: " << first;
}

// A first GO at `colours` colours, reached by DOWN clicks from 8.
class ProgramFigureTest : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(ProgramFigureTest, GoDrawsAFigureThatFollowsOneRuleTable) {
  const int colours = GetParam();
  const RgbImage count = CountReference(colours);
  for (int i = colours; i < MAX_COLORS; ++i) Click(DOWN_CLICK);
  ASSERT_TRUE(WaitForScreen([&](const RgbImage& image) { return CountShows(image, count); }))
      << "the count box does not show " << colours;

  Click(GO_CLICK);
  const std::optional<RgbImage> done = WaitForScreen(FigureDone);
  ASSERT_TRUE(done) << "the control panel did not come back after GO";
  RuleTable table(colours);
  ExpectFinishedFigure(*done, colours, table);
  EXPECT_TRUE(CountShows(*done, count));
}

INSTANTIATE_TEST_SUITE_P(Colours, ProgramFigureTest, ::testing::Values(8, 2),
                         [](const ::testing::TestParamInfo<int>& c) {
                           return std::to_string(c.param) + "Colours";
                         });

TEST_F(ProgramTest, ArrowsChangeTheCountWithinTwoToEight) {
  std::vector<RgbImage> allowed;  // 8 down to 5
  for (int n = MAX_COLORS; n >= 5; --n) allowed.push_back(CountReference(n));
  bool unexpected = false;
  // UP at 8 must leave 8, or the three DOWN clicks after it would stop at 6.
  Click(UP_CLICK);
  for (int i = 0; i < 3; ++i) Click(DOWN_CLICK);
  const std::optional<RgbImage> five = WaitForScreen([&](const RgbImage& image) {
    bool known = false;
    for (const RgbImage& reference : allowed) known = known || CountShows(image, reference);
    unexpected = !known;
    return unexpected || CountShows(image, allowed.back());
  });
  ASSERT_TRUE(five) << "the count box never showed 5 after UP at 8 and three DOWN clicks";
  ASSERT_FALSE(unexpected) << "the count box showed something other than 8, 7, 6 or 5";

  Click(UP_CLICK);
  const RgbImage six = CountReference(6);
  EXPECT_TRUE(WaitForScreen([&](const RgbImage& image) { return CountShows(image, six); }))
      << "the count box does not show 6 after UP at 5";
}

TEST_F(ProgramTest, RedrawDrawsANewFigureWithTheSameTable) {
  Click(GO_CLICK);
  const std::optional<RgbImage> first = WaitForScreen(FigureDone);
  ASSERT_TRUE(first) << "the control panel did not come back after GO";
  RuleTable table(MAX_COLORS);
  ASSERT_NO_FATAL_FAILURE(ExpectFinishedFigure(*first, MAX_COLORS, table));

  Click(REDRAW_CLICK);
  const std::optional<RgbImage> second = WaitForScreen([&](const RgbImage& image) {
    return FigureDone(image) && !SameArea(image, *first, {0, 0, PLOTTED_WIDTH, 1});
  });
  ASSERT_TRUE(second) << "no new first row after ReDraw";
  ExpectFinishedFigure(*second, MAX_COLORS, table);
  EXPECT_TRUE(SameArea(*second, *first, STRIP)) << "the formula strip changed";
  EXPECT_TRUE(CountShows(*second, CountReference(MAX_COLORS)));
}

// A whole run takes about a tenth of a second in a debug build, barely two captures of the
// window, so a click sent after seeing the run panel could come after the run. Sent right after
// GO, it waits in the queue: the loop takes one click a pass, and the run takes the next ones,
// one after each row. The clicks on no control before BACK are dropped, one a row, so BACK can
// end the run after row 5 at the earliest.
TEST_F(ProgramTest, BackStopsTheRunAfterTheRowInProgress) {
  Click(GO_CLICK);
  for (const Point& p : DROPPED_CLICKS) Click(p);
  Click(BACK_CLICK);
  const std::optional<RgbImage> done = WaitForScreen(FigureDone);
  ASSERT_TRUE(done) << "the control panel did not come back after BACK";

  Figure figure;
  ASSERT_TRUE(ReadFigure(*done, MAX_COLORS, figure));
  int lastRow = FIGURE_ROWS - 1;  // the last row that is not all white
  auto rowIsWhite = [&](int y) {
    for (int x = 0; x < PLOTTED_WIDTH; ++x) {
      if (figure.At(x, y) != WHITE_CELL) return false;
    }
    return true;
  };
  while (lastRow > 0 && rowIsWhite(lastRow)) --lastRow;
  ASSERT_LT(lastRow, FIGURE_ROWS - 1) << "all 500 rows are drawn";
  EXPECT_GE(lastRow, static_cast<int>(std::size(DROPPED_CLICKS)))
      << "the run stopped before it had taken every click made before BACK";

  RuleTable table(MAX_COLORS);
  ASSERT_TRUE(FollowsOneTable(figure, lastRow, table, "the rows drawn"));
  EXPECT_TRUE(StripAgrees(*done, table));
  const std::vector<int> strip = ReadStrip(*done, MAX_COLORS);
  ASSERT_EQ(std::count(strip.begin(), strip.end(), -1), 0) << "the strip cannot be read";
  EXPECT_TRUE(RuleColoursBelow(figure, lastRow, strip))
      << "rows " << lastRow + 1 << " to 499 are white, but so would the rule leave them";
}

// The EXIT click is taken by the run (see BackStopsTheRunAfterTheRowInProgress) and dropped.
TEST_F(ProgramTest, ExitClickedDuringARunIsDropped) {
  Click(GO_CLICK);
  Click(EXIT_CLICK);
  const std::optional<RgbImage> done = WaitForScreen(FigureDone);
  ASSERT_TRUE(done) << "no finished figure after GO and EXIT; " << Printed();
  EXPECT_TRUE(Running());
  RuleTable table(MAX_COLORS);
  ExpectFinishedFigure(*done, MAX_COLORS, table);  // all 500 rows
  Click(EXIT_CLICK);
  EXPECT_EQ(EndStatus(), EXIT_STATUS) << Printed();
}

enum class Ending { EXIT_BUTTON, CLOSE_CONTROL };

struct EndCase {
  const char* name;
  Ending ending;
  bool duringRun;  // sent right after a GO click, so that the run takes it
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class ProgramEndTest : public ProgramTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ProgramEndTest, EndsTheProcessWithStatusOne) {
  if (GetParam().duringRun) Click(GO_CLICK);
  if (GetParam().ending == Ending::EXIT_BUTTON) {
    Click(EXIT_CLICK);
  } else {
    x_->RequestClose(id_);
  }
  EXPECT_EQ(EndStatus(), EXIT_STATUS) << Printed();
  EXPECT_EQ(ReadFile(output_.stdoutPath), "") << "the program prints nothing";
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramEndTest,
                         ::testing::Values(EndCase{"ExitWhileIdle", Ending::EXIT_BUTTON, false},
                                           EndCase{"CloseWhileIdle", Ending::CLOSE_CONTROL, false},
                                           EndCase{"CloseDuringARun", Ending::CLOSE_CONTROL, true}),
                         [](const ::testing::TestParamInfo<EndCase>& c) {
                           return std::string(c.param.name);
                         });

}  // namespace
