// End-to-end tests of the real program where a user meets it: each test starts it through the
// testing library (program.h: the Linux binary, the .exe under Wine, or the page in a browser),
// waits for its window, clicks with real input events and reads the real pixels back. Where the
// program's text is drawn by the same FreeType as here (ExactGlyphs), text is compared with what
// panels/ paints on a headless window; elsewhere the right ink must be in the right box. All else
// is checked against the tests' own view of the layout (program_view.h) and the rule.
// Needs $DISPLAY: run in the tests' Xvfb (scripts/xvfb.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "checked_vector.h"
#include "device_scale.h"
#include "figure_reading.h"
#include "headless_window.h"
#include "panel_reference.h"
#include "panels.h"
#include "program.h"
#include "program_view.h"
#include "screen.h"
#include "window.h"

namespace {

using namespace kaptest;

// A Windows frame's side and its caption with the top border, at the largest usual sizes.
constexpr int MOST_FRAME_SIDE = 12;
constexpr int MOST_FRAME_TOP = 48;

constexpr Point DROPPED_CLICKS[] = {{100, 100}, {500, 250}, {900, 400}, {20, 480}, {990, 10}};
// Clicks on no control ahead of GO, each holding it back a pass (50 ms), for the clicks after it
// to arrive: seven pointer moves take WebKit a frame each.
constexpr int RUN_LEAD_CLICKS = 4;

constexpr int BLEND_TOLERANCE = 2;        // per channel, for antialiased text over a fill
constexpr double MIN_PLAIN_INSIDE = 0.5;  // share of a labelled box's inside left unlettered

// The formula strip's row: glyphs reach below their 20-pixel cell.
constexpr int DIGIT_TOP = FORMULA_BOX.y;
constexpr int DIGIT_BOTTOM = FORMULA_BOX.y + FORMULA_BOX.h;
// Text is painted by mixing the pen into what lies under it: c = from + t (to - from).
bool IsBlend(const color& c, const color& from, const color& to) {
  const int channels[3][3] = {{c.ucRed, from.ucRed, to.ucRed},
                              {c.ucGreen, from.ucGreen, to.ucGreen},
                              {c.ucBlue, from.ucBlue, to.ucBlue}};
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

// Every pixel of `a` is `fill`, or `text` mixed over it.
::testing::AssertionResult AreaIsOrLettered(const Picture& image, const Rect& a, const color& fill,
                                            const color& text) {
  for (int y = a.y; y < a.Bottom(); ++y) {
    for (int x = a.x; x < a.Right(); ++x) {
      if (IsBlend(ColorAt(image, x, y), fill, text)) continue;
      return ::testing::AssertionFailure()
             << At(x, y) << " is " << Show(ColorAt(image, x, y)) << ": neither " << Show(fill)
             << " nor text " << Show(text) << " over it, in " << Show(a);
    }
  }
  return ::testing::AssertionSuccess();
}

// Pixels of `a` in exactly `text`: the solid part of a label.
int InkIn(const Picture& image, const Rect& a, const color& text) {
  int ink = 0;
  for (int y = a.y; y < a.Bottom(); ++y) {
    for (int x = a.x; x < a.Right(); ++x) ink += ColorAt(image, x, y) == text ? 1 : 0;
  }
  return ink;
}

// References for the text: panels/ painting over the grey panel of a headless window, whose
// fonts are the Linux program's.
Picture PaintedOnGrey(const std::function<void(window&)>& paint) {
  TestWindow reference;
  reference.w.SetPen(GRAY, 1);
  reference.w.SetBrush(GRAY);
  reference.w.DrawRectangle(PANEL_AREA.x, PANEL_AREA.y, PANEL_AREA.Right(), PANEL_AREA.Bottom(),
                            FILLED, 0, 0);
  paint(reference.w);
  return reference.Canvas();
}

// The pixels of formula entry i alone: its cell without the first column, which the glyph of
// entry i - 1 may reach.
Rect DigitArea(int i) {
  const int left = DIGIT_LEFT + DIGIT_PITCH * i;
  return {left + 1, DIGIT_TOP, DIGIT_PITCH - 1, DIGIT_BOTTOM - DIGIT_TOP};
}

// The formula strip read back: entry i is the digit whose rendering by DrawFormula matches the
// screen at DigitArea(i), or -1 when none does.
std::vector<int> ReadStrip(const Picture& image, int colours) {
  const int length = FormulaLength(colours);
  std::vector<Picture> digits;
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

// Each test runs its own program; it is ended by an EXIT click, or killed when a test failed.
class ProgramTest : public ::testing::Test {
 protected:
  // How the program is started; empty when this fixture does not apply to the target.
  virtual std::optional<Launch> HowToStart() { return Launch{}; }

  void SetUp() override {
    const std::optional<Launch> launch = HowToStart();
    if (!launch) GTEST_SKIP() << "not for " << TargetUnderTest();
    program_ = StartProgram(*launch);
    std::string why;
    ASSERT_TRUE(program_->WaitForWindow(WINDOW_TIMEOUT, why)) << why;
    exact_ = program_->ExactGlyphs() && launch->setEnv.empty();
    // The start-up picture is shown at the end of the first pass, after the click queue was
    // flushed: clicks from now on count.
    ASSERT_TRUE(WaitForScreen(ControlPanelShown)) << "no control panel after start-up";
  }

  void TearDown() override {
    if (program_ && program_->Running() && !HasFailure()) {
      Click(EXIT_CLICK);
      EXPECT_EQ(program_->WaitForExit(END_TIMEOUT), EXIT_STATUS) << Printed();
    }
    program_.reset();  // kills it if it is still running
  }

  void Click(Point p) { program_->Click(Button::LEFT, p.x, p.y); }

  // Captures the window until `wanted` holds for the whole picture, or the timeout passes.
  std::optional<Picture> WaitForScreen(const std::function<bool(const Picture&)>& wanted) {
    return program_->WaitForPicture(
        [&](const Picture& image) { return IsWholeWindow(image) && wanted(image); },
        SCREEN_TIMEOUT);
  }

  std::string Printed() { return kaptest::Printed(*program_); }

  // The count box shows `count`: exactly as panels/ draws it where the glyphs are the same,
  // else as blue ink on the green box.
  ::testing::AssertionResult CountShows(const Picture& image, const Picture& reference) const {
    if (exact_) return SameArea(image, reference, COUNT_COMPARED);
    const Rect inside{COUNT_BOX.x + 1, COUNT_BOX.y + 1, COUNT_BOX.w - 2, COUNT_BOX.h - 2};
    if (InkIn(image, inside, BLUE) == 0) return ::testing::AssertionFailure() << "no digit";
    return AreaIsOrLettered(image, inside, GREEN, BLUE);
  }

  // The strip shows `table` wherever the figure showed an entry (read where the glyphs are the
  // same; elsewhere each such entry must have ink), and nothing after its end.
  ::testing::AssertionResult StripAgrees(const Picture& image, const RuleTable& table) const {
    const int colours = (static_cast<int>(table.entry.size()) + 2) / 3;
    const std::vector<int> shown =
        exact_ ? ReadStrip(image, colours) : std::vector<int>(table.entry.size(), -1);
    for (std::size_t i = 0; i < table.entry.size(); ++i) {
      if (table.entry[i] < 0) continue;
      if (!exact_) {
        if (InkIn(image, DigitArea(static_cast<int>(i)), BLUE) > 0) continue;
        return ::testing::AssertionFailure() << "no digit at formula entry " << i;
      }
      if (shown[i] == table.entry[i]) continue;
      return ::testing::AssertionFailure()
             << "formula entry " << i << " reads " << shown[i] << " on the strip (-1: no digit), "
             << "but the figure shows " << table.entry[i] << " (" << table.firstSeen[i] << ")";
    }
    const int after =
        DIGIT_LEFT + DIGIT_PITCH * static_cast<int>(table.entry.size()) + 1 + digitSpill_;
    return AreaIs(image, {after, DIGIT_TOP, STRIP.Right() - after, DIGIT_BOTTOM - DIGIT_TOP},
                  GRAY);
  }

  // The figure of a finished run of `colours` colours: palette colours only, every one of them
  // in the random first row, one table for all 500 rows, the two unplotted columns white, and
  // the strip showing that table. Entries already in `table` must hold as well.
  void ExpectFinishedFigure(const Picture& image, int colours, RuleTable& table) const {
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
    EXPECT_TRUE(AreaIs(image, UNPLOTTED_COLUMNS, WHITE));
    EXPECT_TRUE(StripAgrees(image, table));
  }

  std::unique_ptr<Program> program_;
  bool exact_ = false;
  int digitSpill_ = 0;  // columns past its cell that the last digit's ink may reach
};

// A labelled box: its ring in `ring`, its inside in `brush`, the label in `text` over both; the
// inside is mostly plain, and the label is there.
void ExpectBox(const Picture& image, const Rect& box, const color& ring, const color& brush,
               const color& text, const char* name) {
  SCOPED_TRACE(name);
  EXPECT_TRUE(AreaIsOrLettered(image, {box.x, box.y, box.w, 1}, ring, text));
  EXPECT_TRUE(AreaIsOrLettered(image, {box.x, box.Bottom() - 1, box.w, 1}, ring, text));
  EXPECT_TRUE(AreaIsOrLettered(image, {box.x, box.y, 1, box.h}, ring, text));
  EXPECT_TRUE(AreaIsOrLettered(image, {box.Right() - 1, box.y, 1, box.h}, ring, text));
  const Rect inside{box.x + 1, box.y + 1, box.w - 2, box.h - 2};
  EXPECT_TRUE(AreaIsOrLettered(image, inside, brush, text));
  const int plain = InkIn(image, inside, brush);
  const int lettered = InkIn(image, inside, text);
  const int all = inside.w * inside.h;
  EXPECT_GE(plain, static_cast<int>(all * MIN_PLAIN_INSIDE)) << "of " << all << " inside pixels";
  EXPECT_GT(lettered, 0) << "no label";
}

struct PixelExpectation {
  Point at;
  color colour;
  const char* what;
};

// Outline in the blue pen, inside in the green brush; the corners of their bounding boxes, which
// still answer the arrows' clicks, stay grey.
std::vector<PixelExpectation> ArrowPixels() {
  const Region& up = UP_REGION;
  const Region& down = DOWN_REGION;
  const int upMiddle = Middle(up).x;
  const int downMiddle = Middle(down).x;
  return {
      {{upMiddle, up.top}, BLUE, "up tip"},
      {{up.left, up.bottom}, BLUE, "up base, left"},
      {{upMiddle, up.bottom}, BLUE, "up base, middle"},
      {{up.right, up.bottom}, BLUE, "up base, right"},
      {{upMiddle, Middle(up).y}, GREEN, "up inside"},
      {{up.left + 6, up.bottom - 2}, GREEN, "up inside, left"},
      {{up.left + 2, up.top + 1}, GRAY, "beside the up arrow, left"},
      {{up.right - 2, up.top + 1}, GRAY, "beside the up arrow, right"},
      {{downMiddle, down.bottom}, BLUE, "down tip"},
      {{down.left, down.top}, BLUE, "down base, left"},
      {{downMiddle, down.top}, BLUE, "down base, middle"},
      {{down.right, down.top}, BLUE, "down base, right"},
      {{downMiddle, Middle(down).y}, GREEN, "down inside"},
      {{down.right - 6, down.top + 2}, GREEN, "down inside, right"},
      {{down.left + 2, down.bottom - 1}, GRAY, "beside the down arrow, left"},
      {{down.right - 2, down.bottom - 1}, GRAY, "beside the down arrow, right"},
  };
}

bool Inside(const Rect& a, int x, int y) {
  return x >= a.x && x < a.Right() && y >= a.y && y < a.Bottom();
}

TEST_F(ProgramTest, StartsWithTheControlPanelInATitledWindowAtTheTopLeft) {
  EXPECT_EQ(program_->Title(), TITLE);
  const std::optional<Rect> placed = program_->Placement();
  if (placed && AbilitiesOf(TargetUnderTest()).windowsFrame) {
    // The .exe puts its own frame at the corner: its drawing area lies a border and a caption in.
    EXPECT_EQ(placed->w, WIDTH);
    EXPECT_EQ(placed->h, HEIGHT);
    EXPECT_TRUE(placed->x > 0 && placed->x <= MOST_FRAME_SIDE) << Show(*placed);
    EXPECT_TRUE(placed->y > placed->x && placed->y <= MOST_FRAME_TOP) << Show(*placed);
  } else if (placed) {
    // On X the window manager puts its frame round the drawing area; a bare Xvfb has none.
    EXPECT_EQ(*placed, (Rect{0, 0, WIDTH, HEIGHT}));
  }
  // On the screen, each of its pixels a block of Scale() x Scale() (the scaled mode; 1 else).
  const std::optional<Rect> device = program_->DevicePlacement();
  if (device) {
    EXPECT_EQ(program_->Scale(), TestScaleMode().scale);
    EXPECT_EQ(device->w, WIDTH * program_->Scale()) << Show(*device);
    EXPECT_EQ(device->h, HEIGHT * program_->Scale()) << Show(*device);
  }
  const std::optional<Picture> shown = WaitForScreen(ControlPanelShown);
  ASSERT_TRUE(shown);
  const Picture& image = *shown;

  EXPECT_TRUE(AreaIs(image, FIGURE_AREA, WHITE));
  const Rect& panel = PANEL_AREA;
  const Rect outline[] = {{panel.x, panel.y, panel.w, 1},
                          {panel.x, panel.Bottom() - 1, panel.w, 1},
                          {panel.x, panel.y, 1, panel.h},
                          {panel.Right() - 1, panel.y, 1, panel.h}};
  for (const Rect& side : outline) EXPECT_TRUE(AreaIs(image, side, BLACK)) << "panel outline";
  EXPECT_TRUE(AreaIs(image, FORMULA_BAND, GRAY)) << "no formula strip before a figure";
  EXPECT_TRUE(AreaIs(image, REDRAW_BAND, GRAY)) << "no ReDraw button before a figure";

  ExpectBox(image, GO_BOX, WHITE, GREEN, BLUE, "GO");
  ExpectBox(image, EXIT_BOX, WHITE, BLACK, WHITE, "EXIT");
  ExpectBox(image, COLORS_BOX, YELLOW, GREEN, BLUE, "COLORS:");
  EXPECT_TRUE(AreaIsOrLettered(image, COLORS_LABEL_SPILL, GRAY, BLUE));
  EXPECT_TRUE(CountShows(image, CountReference(MAX_COLORS)));
  for (const PixelExpectation& p : ArrowPixels()) {
    EXPECT_EQ(ColorAt(image, p.at.x, p.at.y), p.colour) << p.what << " at " << At(p.at.x, p.at.y);
  }
  EXPECT_TRUE(AreaIs(image, ARROW_GAP, GRAY));

  // Nothing else on the panel: no BACK box, no stray paint.
  const Rect drawn[] = {GO_BOX, EXIT_BOX, COLORS_BOX, COLORS_LABEL_SPILL, COUNT_BOX, ARROWS};
  int stray = 0;
  std::string first;
  for (int y = PANEL_AREA.y + 1; y < PANEL_AREA.Bottom() - 1; ++y) {
    for (int x = PANEL_AREA.x + 1; x < PANEL_AREA.Right() - 1; ++x) {
      bool inElement = false;
      for (const Rect& a : drawn) inElement = inElement || Inside(a, x, y);
      if (inElement || ColorAt(image, x, y) == GRAY) continue;
      if (stray++ == 0) first = At(x, y) + " is " + Show(ColorAt(image, x, y));
    }
  }
  EXPECT_EQ(stray, 0) << "pixels of the panel that are not grey; the first: " << first;
}

// Systems where the asked face is missing: the program stands another in at the same cell height
// and draws every label and digit in its box, telling no failure.
struct MissingFace {
  const char* name;
  const char* fontconfig;  // a fontconfig file for the program (Linux, Chromium), or null
  const char* preload;     // a script the page runs first (pages only), or null
};
// Arial and its metric twin refused by fontconfig (which the Linux program and Chromium ask):
// sans-serif faces such as DejaVu Sans (which the test set installs) are left.
constexpr const char* WITHOUT_ARIAL =
    "<?xml version=\"1.0\"?>\n<fontconfig>\n"
    "<include ignore_missing=\"no\">/etc/fonts/fonts.conf</include>\n"
    "<selectfont><rejectfont>\n"
    "<pattern><patelt name=\"family\"><string>Arial</string></patelt></pattern>\n"
    "<pattern><patelt name=\"family\"><string>Liberation Sans</string></patelt></pattern>\n"
    "</rejectfont></selectfont>\n</fontconfig>\n";
// A machine left only serif and monospace faces: every face refused but Liberation Serif and
// Mono, which come with the metric-compatible Arial and so are everywhere the program runs.
constexpr const char* ONLY_SERIF_AND_MONOSPACE =
    "<?xml version=\"1.0\"?>\n<fontconfig>\n"
    "<include ignore_missing=\"no\">/etc/fonts/fonts.conf</include>\n"
    "<selectfont><acceptfont>\n"
    "<pattern><patelt name=\"family\"><string>Liberation Serif</string></patelt></pattern>\n"
    "<pattern><patelt name=\"family\"><string>Liberation Mono</string></patelt></pattern>\n"
    "</acceptfont><rejectfont><pattern></pattern></rejectfont></selectfont>\n</fontconfig>\n";
constexpr MissingFace MISSING_FACES[] = {
    {"WithoutArial", WITHOUT_ARIAL, nullptr},
    {"OnlySerifAndMonospace", ONLY_SERIF_AND_MONOSPACE, nullptr},
    // A browser whose sans-serif faces, Arial's among them, measure but draw nothing: the
    // labels must not be left empty, a face that does draw stands in.
    {"SansSerifDrawsNothing", nullptr,
     "for (const C of [self.CanvasRenderingContext2D, self.OffscreenCanvasRenderingContext2D]) {"
     "  if (!C) continue;"
     "  const fill = C.prototype.fillText;"
     "  C.prototype.fillText = function (...args) {"
     "    if (!/Arial|sans-serif/.test(this.font)) fill.apply(this, args);"
     "  };"
     "}"},
    // Older Firefox and Safari measure no font box: the line box is measured otherwise.
    {"WithoutFontBoundingBox", nullptr,
     "delete TextMetrics.prototype.fontBoundingBoxAscent;"
     "delete TextMetrics.prototype.fontBoundingBoxDescent;"},
};

// A stand-in wider than Arial (DejaVu Sans) may take the last digit a little past its cell.
constexpr int STAND_IN_DIGIT_SPILL = 3;

class MissingFaceTest : public ProgramTest, public ::testing::WithParamInterface<MissingFace> {
 protected:
  std::optional<Launch> HowToStart() override {
    const std::string target = TargetUnderTest();
    const bool page = AbilitiesOf(target).page;
    const MissingFace& missing = GetParam();
    // Wine takes its fonts from its own folder, not from fontconfig.
    if (missing.fontconfig && !AbilitiesOf(target).fontsFromFontconfig) return std::nullopt;
    if (missing.preload && !page) return std::nullopt;
    Launch launch;
    if (missing.fontconfig) {
      config_ = ::testing::TempDir() + "kaprenia-" + missing.name + ".conf";
      std::ofstream(config_) << missing.fontconfig;
      launch.setEnv.push_back("FONTCONFIG_FILE=" + config_);
    }
    if (missing.preload) launch.setEnv.push_back(std::string("KAPRENIA_PAGE_PRELOAD=") + missing.preload);
    digitSpill_ = STAND_IN_DIGIT_SPILL;
    return launch;
  }

  void TearDown() override {
    ProgramTest::TearDown();
    if (!config_.empty()) std::remove(config_.c_str());
  }

  std::string config_;
};

TEST_P(MissingFaceTest, AStandInFaceDrawsEveryLabelAndDigitInItsBoxUntold) {
  const std::optional<Picture> shown = WaitForScreen(ControlPanelShown);
  ASSERT_TRUE(shown);
  ExpectBox(*shown, GO_BOX, WHITE, GREEN, BLUE, "GO");
  ExpectBox(*shown, EXIT_BOX, WHITE, BLACK, WHITE, "EXIT");
  ExpectBox(*shown, COLORS_BOX, YELLOW, GREEN, BLUE, "COLORS:");
  EXPECT_TRUE(AreaIsOrLettered(*shown, COLORS_LABEL_SPILL, GRAY, BLUE));
  EXPECT_TRUE(CountShows(*shown, CountReference(MAX_COLORS)));

  Click(GO_CLICK);
  const std::optional<Picture> done = WaitForScreen(FigureDone);
  ASSERT_TRUE(done) << "the control panel did not come back after GO";
  ExpectBox(*done, REDRAW_BOX, WHITE, GREEN, BLUE, "ReDraw With Same Formula");
  RuleTable table(MAX_COLORS);
  ExpectFinishedFigure(*done, MAX_COLORS, table);
  EXPECT_EQ(program_->Stdout(), "") << "a face stood in: nothing to tell";
}

INSTANTIATE_TEST_SUITE_P(Faces, MissingFaceTest, ::testing::ValuesIn(MISSING_FACES),
                         [](const ::testing::TestParamInfo<MissingFace>& c) {
                           return std::string(c.param.name);
                         });

// A first GO at `colours` colours, reached by DOWN clicks from 8.
class ProgramFigureTest : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(ProgramFigureTest, GoDrawsAFigureThatFollowsOneRuleTable) {
  const int colours = GetParam();
  const Picture count = CountReference(colours);
  for (int i = colours; i < MAX_COLORS; ++i) Click(DOWN_CLICK);
  // Where glyphs differ only the exact picture tells one count from another: then the DOWN
  // clicks are only known to have been taken once the figure is drawn with `colours` colours.
  if (exact_) {
    ASSERT_TRUE(WaitForScreen([&](const Picture& image) { return CountShows(image, count); }))
        << "the count box does not show " << colours;
  }

  Click(GO_CLICK);
  const std::optional<Picture> done = WaitForScreen(FigureDone);
  ASSERT_TRUE(done) << "the control panel did not come back after GO";
  RuleTable table(colours);
  ExpectFinishedFigure(*done, colours, table);
  EXPECT_TRUE(CountShows(*done, count));
}

INSTANTIATE_TEST_SUITE_P(Colours, ProgramFigureTest, ::testing::Values(MAX_COLORS, MIN_COLORS),
                         [](const ::testing::TestParamInfo<int>& c) {
                           return std::to_string(c.param) + "Colours";
                         });

TEST_F(ProgramTest, ArrowsChangeTheCountWithinTwoToEight) {
  if (!exact_) GTEST_SKIP() << "the count is read by its glyphs, which this target draws otherwise";
  std::vector<Picture> allowed;  // 8 down to 5
  for (int n = MAX_COLORS; n >= 5; --n) allowed.push_back(CountReference(n));
  bool unexpected = false;
  // UP at 8 must leave 8, or the three DOWN clicks after it would stop at 6.
  Click(UP_CLICK);
  for (int i = 0; i < 3; ++i) Click(DOWN_CLICK);
  const std::optional<Picture> five = WaitForScreen([&](const Picture& image) {
    bool known = false;
    for (const Picture& reference : allowed) known = known || CountShows(image, reference);
    unexpected = !known;
    return unexpected || CountShows(image, allowed.back());
  });
  ASSERT_TRUE(five) << "the count box never showed 5 after UP at 8 and three DOWN clicks";
  ASSERT_FALSE(unexpected) << "the count box showed something other than 8, 7, 6 or 5";

  Click(UP_CLICK);
  const Picture six = CountReference(6);
  EXPECT_TRUE(WaitForScreen([&](const Picture& image) { return CountShows(image, six); }))
      << "the count box does not show 6 after UP at 5";
}

TEST_F(ProgramTest, RedrawDrawsANewFigureWithTheSameTable) {
  Click(GO_CLICK);
  const std::optional<Picture> first = WaitForScreen(FigureDone);
  ASSERT_TRUE(first) << "the control panel did not come back after GO";
  RuleTable table(MAX_COLORS);
  ASSERT_NO_FATAL_FAILURE(ExpectFinishedFigure(*first, MAX_COLORS, table));

  Click(REDRAW_CLICK);
  const std::optional<Picture> second = WaitForScreen([&](const Picture& image) {
    return FigureDone(image) && !SameArea(image, *first, {0, 0, PLOTTED_WIDTH, 1});
  });
  ASSERT_TRUE(second) << "no new first row after ReDraw";
  ExpectFinishedFigure(*second, MAX_COLORS, table);
  EXPECT_TRUE(SameArea(*second, *first, STRIP)) << "the formula strip changed";
  EXPECT_TRUE(CountShows(*second, CountReference(MAX_COLORS)));
}

// A whole run takes about a tenth of a second in a debug build, barely two captures of the
// window, so a click sent after seeing the run panel could come after the run. Sent with GO, it
// waits in the queue: the loop takes one click a pass, and the run takes the next ones, one after
// each row. A page sees clicks only when the program gives it a frame, which a figure may not
// last, so the clicks go together behind lead clicks on no control, each of which holds GO back
// a pass: all are queued before the loop takes GO. The clicks on no control after GO are
// dropped, one a row, so BACK can end the run after row 5 at the earliest.
TEST_F(ProgramTest, BackStopsTheRunAfterTheRowInProgress) {
  std::vector<Point> clicks(RUN_LEAD_CLICKS, NO_CONTROL_CLICK);
  clicks.push_back(GO_CLICK);
  clicks.insert(clicks.end(), std::begin(DROPPED_CLICKS), std::end(DROPPED_CLICKS));
  clicks.push_back(BACK_CLICK);
  program_->ClickInTurn(Button::LEFT, clicks);
  const std::optional<Picture> done = WaitForScreen(FigureDone);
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
  if (!exact_) return;  // the rest reads the strip's digits
  const std::vector<int> strip = ReadStrip(*done, MAX_COLORS);
  ASSERT_EQ(std::count(strip.begin(), strip.end(), -1), 0) << "the strip cannot be read";
  EXPECT_TRUE(RuleColoursBelow(figure, lastRow, strip))
      << "rows " << lastRow + 1 << " to 499 are white, but so would the rule leave them";
}

// The EXIT click is taken by the run (see BackStopsTheRunAfterTheRowInProgress) and dropped.
TEST_F(ProgramTest, ExitClickedDuringARunIsDropped) {
  std::vector<Point> clicks(RUN_LEAD_CLICKS, NO_CONTROL_CLICK);
  clicks.insert(clicks.end(), {GO_CLICK, EXIT_CLICK});
  program_->ClickInTurn(Button::LEFT, clicks);
  const std::optional<Picture> done = WaitForScreen(FigureDone);
  ASSERT_TRUE(done) << "no finished figure after GO and EXIT; " << Printed();
  EXPECT_TRUE(program_->Running());
  RuleTable table(MAX_COLORS);
  ExpectFinishedFigure(*done, MAX_COLORS, table);  // all 500 rows
  Click(EXIT_CLICK);
  EXPECT_EQ(program_->WaitForExit(END_TIMEOUT), EXIT_STATUS) << Printed();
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
  if (GetParam().ending == Ending::CLOSE_CONTROL && !program_->Can().closeControl) {
    GTEST_SKIP() << "a page has no close control of its own: closing the tab ends the browser's";
  }
  if (GetParam().duringRun) Click(GO_CLICK);
  if (GetParam().ending == Ending::EXIT_BUTTON) {
    Click(EXIT_CLICK);
  } else {
    program_->RequestClose();
  }
  EXPECT_EQ(program_->WaitForExit(END_TIMEOUT), EXIT_STATUS) << Printed();
  EXPECT_EQ(program_->Stdout(), "") << "the program prints nothing";
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramEndTest,
                         ::testing::Values(EndCase{"ExitWhileIdle", Ending::EXIT_BUTTON, false},
                                           EndCase{"CloseWhileIdle", Ending::CLOSE_CONTROL, false},
                                           EndCase{"CloseDuringARun", Ending::CLOSE_CONTROL, true}),
                         CaseName());

}  // namespace

namespace {

// As large as the X screen: the session's later windows are held to the last desktop's size, and
// the scaled mode's are 2006 x 1400.
const std::string FRAME_DESKTOP =
    "KapreniaFrame," + std::to_string(XVFB.width) + "x" + std::to_string(XVFB.height);
// The close control is the last of the caption's buttons: this far in from the frame's right
// edge past the border, half way down the caption, it is hit at every usual caption size.
constexpr int CLOSE_FROM_RIGHT = 8;

struct Insets {
  int side = -1;  // the border's width
  int top = -1;   // the border and the caption above the drawing area
};

// Where the drawing area lies in a picture of the whole frame: the start-up panel's GO box,
// the panel's black outline below the white figure area, found at the same inset.
Insets FindDrawingArea(const Picture& frame) {
  for (int top = 0; top <= MOST_FRAME_TOP; ++top) {
    for (int side = 0; side <= MOST_FRAME_SIDE; ++side) {
      if (ColorAt(frame, side + GO_INSIDE.x, top + GO_INSIDE.y) == GREEN &&
          ColorAt(frame, side + PANEL_AREA.x, top + PANEL_AREA.y) == BLACK &&
          ColorAt(frame, side + PANEL_AREA.x, top + PANEL_AREA.y - 1) == WHITE &&
          ColorAt(frame, side + EXIT_BOX.x + 1, top + EXIT_BOX.y + 1) == BLACK) {
        return {side, top};
      }
    }
  }
  return {};
}

// In a Wine virtual desktop, where Wine draws the frame as Windows does: the frame's corner at
// the screen's, its caption on the screen above the 1003 x 700 drawing area, and the caption's
// close control ends the program with status 1.
TEST(WindowsFrameTest, TheCaptionIsOnTheScreenAndItsCloseControlEndsTheProgram) {
  if (!AbilitiesOf(TargetUnderTest()).windowsFrame) GTEST_SKIP() << "no frame of Windows' own";
  Launch launch;
  launch.wineDesktop = FRAME_DESKTOP;
  const std::unique_ptr<Program> program = StartProgram(launch);
  std::string why;
  ASSERT_TRUE(program->WaitForWindow(WINDOW_TIMEOUT, why)) << why;
  Insets inset;
  const std::optional<Picture> frame = program->WaitForPicture(
      [&](const Picture& p) {
        inset = FindDrawingArea(p);
        return inset.top >= 0;
      },
      SCREEN_TIMEOUT);
  ASSERT_TRUE(frame) << "no control panel inside the frame";
  const std::optional<Rect> placed = program->Placement();
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->x, 0) << "the frame's left edge on the screen's";
  EXPECT_EQ(placed->y, 0) << "the frame's top edge on the screen's";
  EXPECT_GT(inset.side, 0) << "a border";
  EXPECT_GT(inset.top, inset.side) << "a caption above the drawing area";
  EXPECT_EQ(frame->Width(), WIDTH + 2 * inset.side) << "the drawing area is 1003 wide";
  EXPECT_EQ(frame->Height(), HEIGHT + inset.top + inset.side) << "the drawing area is 700 high";
  // The caption is drawn: its band holds more than one colour (the title, the controls).
  const Rect caption{inset.side, inset.side, frame->Width() - 2 * inset.side,
                     inset.top - 2 * inset.side};
  const Pixel first = frame->Get(caption.x, caption.y);
  bool drawn = false;
  for (int y = caption.y; y < caption.Bottom() && !drawn; ++y) {
    for (int x = caption.x; x < caption.Right() && !drawn; ++x) drawn = frame->Get(x, y) != first;
  }
  EXPECT_TRUE(drawn) << "the caption band is one plain colour";

  program->Click(Button::LEFT, frame->Width() - inset.side - CLOSE_FROM_RIGHT,
                 (inset.side + inset.top) / 2);
  EXPECT_EQ(program->WaitForExit(END_TIMEOUT), EXIT_STATUS);
}

// ---- The Wayland window's buffers ----------------------------------------------------------

// What the program asked of the compositor, in libwayland's own trace (WAYLAND_DEBUG=client on
// its standard error): the buffers it made, the buffer scale it set and what it damaged.
constexpr const char* TRACE_ON = "WAYLAND_DEBUG=client";
constexpr std::chrono::milliseconds TRACE_LOOK_AGAIN{50};
struct Traced {
  int scale = 0;  // the last set_buffer_scale; 0: none
  Rect buffer;    // the last wl_buffer made: its size
  std::vector<Rect> damage;  // each damage_buffer since that buffer was made
};

Traced ReadTrace(const std::string& trace) {
  static const std::regex request(
      R"(-> wl_(?:surface@\d+\.set_buffer_scale\((\d+)\)|shm_pool@\d+\.create_buffer\(new id )"
      R"(wl_buffer@\d+, \d+, (\d+), (\d+),|surface@\d+\.damage_buffer\((-?\d+), (-?\d+), )"
      R"((\d+), (\d+)\)))");
  Traced traced;
  for (auto it = std::sregex_iterator(trace.begin(), trace.end(), request);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (m[1].matched) {
      traced.scale = std::stoi(m[1]);
    } else if (m[2].matched) {
      traced.buffer = {0, 0, std::stoi(m[2]), std::stoi(m[3])};
      traced.damage.clear();
    } else {
      traced.damage.push_back({std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6]), std::stoi(m[7])});
    }
  }
  return traced;
}

// On Wayland the window's buffers are its size times the scale it is shown at (--scale's, or
// the output's that the window is on), with that buffer scale set, repainted whole once they are
// made and then damaged in whole blocks of device pixels; its clicks land where they are seen.
TEST(WaylandBufferTest, AreTheWindowTimesItsScaleDamagedInWholeBlocks) {
  if (!AbilitiesOf(TargetUnderTest()).ownCompositor) GTEST_SKIP() << "no Wayland window";
  Launch launch;
  launch.setEnv = {TRACE_ON};
  const std::unique_ptr<Program> program = StartProgram(launch);
  std::string why;
  ASSERT_TRUE(program->WaitForWindow(WINDOW_TIMEOUT, why)) << why;
  const int n = program->Scale();
  const Rect device{0, 0, WIDTH * n, HEIGHT * n};
  // The output's scale comes once the window is on it, and is taken while the program idles.
  const auto deadline = std::chrono::steady_clock::now() + SCREEN_TIMEOUT;
  Traced traced = ReadTrace(program->Stderr());
  while ((traced.scale != n || traced.buffer != device) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(TRACE_LOOK_AGAIN);
    traced = ReadTrace(program->Stderr());
  }
  ASSERT_EQ(traced.scale, n) << "the buffer scale set last";
  ASSERT_EQ(traced.buffer, device) << "the buffers made last";
  program->Click(Button::LEFT, GO_CLICK.x, GO_CLICK.y);
  ASSERT_TRUE(program->WaitForPicture(
      [](const Picture& p) { return PixelIs(p, BACK_INSIDE, YELLOW); }, SCREEN_TIMEOUT))
      << "GO clicked at the scale shows no run panel";
  traced = ReadTrace(program->Stderr());
  EXPECT_EQ(traced.scale, n);
  ASSERT_FALSE(traced.damage.empty()) << "nothing damaged in the buffers";
  EXPECT_EQ(traced.damage.front(), device) << "new buffers are shown whole";
  for (const Rect& d : traced.damage) {
    EXPECT_TRUE(d.x % n == 0 && d.y % n == 0 && d.w % n == 0 && d.h % n == 0 && d.w > 0 &&
                d.h > 0 && d.x >= 0 && d.y >= 0 && d.Right() <= device.w &&
                d.Bottom() <= device.h)
        << "damage (" << d.x << ", " << d.y << ") " << d.w << " x " << d.h << " at scale " << n;
  }
}

}  // namespace
