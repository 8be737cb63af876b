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

// Found by GoogleTest beside KeyLegendPiece, in the global namespace.
inline void PrintTo(const KeyLegendPiece& p, std::ostream* out) {
  *out << (p.key ? "[" : "\"") << p.text << (p.key ? "]" : "\"");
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
  void DescribeKeys(std::span<const KeyLegendPiece> legend) override {
    told.emplace_back(legend.begin(), legend.end());
  }
  std::vector<KeyLegend> told;
};

// The display is told once the whole key line, every word of it (the page adds none): each
// control's keys as --help writes them, and its name; every key a piece of its own.
TEST(KeysTest, StartUpTellsTheDisplayEachControlsKeysAndName) {
  auto shown = std::make_unique<LegendDisplay>(WIDTH, HEIGHT);
  LegendDisplay& display = *shown;
  window w(std::move(shown), WIDTH, HEIGHT);
  StartUp(w, MAX_COLORS);
  ASSERT_EQ(display.told.size(), 1u);
  const KeyLegend& told = display.told[0];
  EXPECT_EQ(told, KeyLineOf(CONTROLS));
  std::string line;
  std::vector<std::string> keys;
  for (const KeyLegendPiece& piece : told) {
    line += piece.text;
    if (piece.key) keys.push_back(piece.text);
  }
  std::vector<std::string> expectedKeys;
  std::size_t after = 0;
  for (const Control& c : CONTROLS) {
    const std::vector<std::string> names = KeyNamesOf(c);
    if (names.empty()) continue;
    expectedKeys.insert(expectedKeys.end(), names.begin(), names.end());
    const std::size_t at = line.find(KeysOf(c) + " " + NameOf(c), after);
    EXPECT_NE(at, std::string::npos) << NameOf(c) << " in " << line;
    if (at != std::string::npos) after = at;
  }
  EXPECT_EQ(keys, expectedKeys);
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
