// The controls' keys on the headless window: each bound key names its control exactly as a left
// click there would, other keys name nothing, one key is taken per pass, and during a figure
// only BACK's keys act. EXIT's keys are with EXIT's click in event_loop_test.cpp.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "buttons.h"
#include "event_loop.h"
#include "random.h"
#include "reference_figure.h"
#include "headless_window.h"
#include "key_names.h"

// Found by GoogleTest beside KeyLegend, in the global namespace.
inline void PrintTo(const KeyLegend& l, std::ostream* out) {
  *out << l.what << ":";
  for (const std::string& key : l.keys) *out << " " << key;
}

namespace {

using namespace kaptest;

struct KeyCase {
  const char* name;
  int code;
  bool control;
  int expected;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class KeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTest, KeyNamesItsControlAfterStartUp) {
  const KeyCase& c = GetParam();
  TestWindow t;
  StartUp(t.w, 8);
  t.display.QueueKey(c.code, c.control);
  EXPECT_EQ(ButtonClicked(t.w), c.expected) << c.name;
  EXPECT_EQ(ButtonClicked(t.w), BTN_NONE) << "one key, one click";
}

INSTANTIATE_TEST_SUITE_P(
    Bindings, KeyTest,
    ::testing::Values(KeyCase{"g", 'g', false, BTN_GO},
                      KeyCase{"Return", KEY_RETURN, false, BTN_GO},
                      KeyCase{"b", 'b', false, BTN_BACK},
                      KeyCase{"Escape", KEY_ESCAPE, false, BTN_BACK},
                      KeyCase{"r", 'r', false, BTN_REDRAW}, KeyCase{"Up", KEY_UP, false, BTN_UP},
                      KeyCase{"plus", '+', false, BTN_UP},
                      KeyCase{"Down", KEY_DOWN, false, BTN_DOWN},
                      KeyCase{"minus", '-', false, BTN_DOWN}, KeyCase{"q", 'q', false, BTN_EXIT},
                      KeyCase{"ctrl_q", 'q', true, BTN_EXIT},
                      // Not bound: nothing happens.
                      KeyCase{"x", 'x', false, BTN_NONE}, KeyCase{"ctrl_g", 'g', true, BTN_NONE},
                      KeyCase{"ctrl_Return", KEY_RETURN, true, BTN_NONE},
                      KeyCase{"equals", '=', false, BTN_NONE}),
    CaseName());

TEST(KeysTest, NoKeyActsBeforeStartUp) {
  TestWindow t;
  for (const int code : {static_cast<int>('g'), KEY_RETURN, static_cast<int>('q')}) {
    t.display.QueueKey(code);
    EXPECT_EQ(ButtonClicked(t.w), BTN_NONE) << "key " << code;
  }
}

// A headless display that keeps what it was told of the keys.
class LegendDisplay : public HeadlessDisplay {
 public:
  using HeadlessDisplay::HeadlessDisplay;
  void DescribeKeys(std::span<const KeyLegend> legend) override {
    told.emplace_back(legend.begin(), legend.end());
  }
  std::vector<std::vector<KeyLegend>> told;
};

// The display is told once, in the table's order, each control's keys (none for a control
// without) and name: the page's key line.
TEST(KeysTest, StartUpTellsTheDisplayEachControlsKeysAndName) {
  auto shown = std::make_unique<LegendDisplay>(WIDTH, HEIGHT);
  LegendDisplay& display = *shown;
  window w(std::move(shown), WIDTH, HEIGHT);
  StartUp(w, MAX_COLORS);
  std::vector<KeyLegend> expected;
  for (const Control& c : CONTROLS) {
    if (c.keys[0] != NO_KEY || c.keys[1] != NO_KEY) expected.push_back({KeyNamesOf(c), NameOf(c)});
  }
  ASSERT_EQ(display.told.size(), 1u);
  EXPECT_EQ(display.told[0], expected);
}

// EXIT's point follows the window's width, as its click region does.
TEST(KeysTest, ExitKeyFollowsTheWindowsWidth) {
  TestWindow narrow(950, 700);
  BindKeys(narrow.w);
  narrow.display.QueueKey('q');
  EXPECT_EQ(ButtonClicked(narrow.w), BTN_EXIT);
}

TEST(KeysTest, OneKeyEachPass) {
  TestWindow t;
  int colorCount = 6;
  checkedvector<int> formula;
  int formulaColors = 1;
  StartUp(t.w, colorCount);
  t.display.QueueKey('+');
  t.display.QueueKey(KEY_UP);
  t.display.QueueKey('-');
  for (const int expected : {7, 8, 7, 7}) {
    RunPass(t.w, colorCount, formula, formulaColors);
    EXPECT_EQ(colorCount, expected);
  }
}

class BackKeyTest : public ::testing::TestWithParam<KeyCase> {};

// Keys of other controls pressed during a figure are taken and dropped, as their clicks would
// be; BACK's key stops the figure after the generation in progress.
TEST_P(BackKeyTest, DuringAFigureOnlyBacksKeyActs) {
  constexpr int COLORS = 4;
  constexpr unsigned SEED = 31;
  constexpr int STOPPED_AFTER = 9;  // the generation drawn when BACK's key is queued
  TestWindow t;
  int colorCount = COLORS;
  checkedvector<int> formula;
  int formulaColors = 1;
  StartUp(t.w, colorCount);
  const int start = t.display.Shows();
  t.display.OnShow([&](int shows) {
    if (shows == start + 4) {
      for (const int code : {static_cast<int>('q'), static_cast<int>('+'), KEY_RETURN,
                             static_cast<int>('r'), KEY_DOWN}) {
        t.display.QueueKey(code);
      }
      t.display.QueueKey('q', true);
    }
    if (shows == start + STOPPED_AFTER + 1) t.display.QueueKey(GetParam().code);
  });
  SeedRandom(SEED);
  ActOnButton(t.w, BTN_GO, colorCount, formula, formulaColors);
  t.display.OnShow(nullptr);
  EXPECT_TRUE(FigureIs(t.Canvas(), ComputeReferenceFigure(SEED, COLORS, nullptr, STOPPED_AFTER)));
  EXPECT_EQ(colorCount, COLORS);
  EXPECT_EQ(ButtonClicked(t.w), BTN_NONE) << "every key was taken during the figure";
}

INSTANTIATE_TEST_SUITE_P(
    Back, BackKeyTest,
    ::testing::Values(KeyCase{"b", 'b', false, BTN_BACK},
                      KeyCase{"Escape", KEY_ESCAPE, false, BTN_BACK}),
    CaseName());

}  // namespace
