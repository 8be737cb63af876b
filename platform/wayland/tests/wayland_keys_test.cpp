// Key presses through real keymaps that xkbcommon compiles from the system's layouts, as a
// compositor sends them: the code and Control the kit gets on each layout, AltGr never Control.
#include "wayland_keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// evdev's key codes (linux/input-event-codes.h), as wl_keyboard gives them.
constexpr unsigned ESC = 1;
constexpr unsigned MINUS = 12;
constexpr unsigned EQUAL = 13;
constexpr unsigned Q = 16;
constexpr unsigned Y = 21;
constexpr unsigned ENTER = 28;
constexpr unsigned LEFT_CTRL = 29;
constexpr unsigned A = 30;
constexpr unsigned G = 34;
constexpr unsigned LEFT_SHIFT = 42;
constexpr unsigned LEFT_ALT = 56;
constexpr unsigned CAPS_LOCK = 58;
constexpr unsigned KEYPAD_MINUS = 74;
constexpr unsigned KEYPAD_PLUS = 78;
constexpr unsigned KEYPAD_ENTER = 96;
constexpr unsigned RIGHT_ALT = 100;  // AltGr on the layouts below
constexpr unsigned UP = 103;
constexpr unsigned DOWN = 108;
constexpr unsigned EVDEV_OFFSET = 8;

constexpr int CYRILLIC_SHORT_I = 0x439;  // й, on the Russian layout's Q key
constexpr int LATIN_SMALL_ENG = 0x14B;   // ŋ, AltGr+G on the German layout
constexpr int NONE = 0;

struct KeyCase {
  const char* name;
  const char* layout;
  std::vector<unsigned> held;  // pressed before the key, in this order
  unsigned key;
  Key expected;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }
std::string CaseName(const ::testing::TestParamInfo<KeyCase>& p) { return p.param.name; }

struct Freer {
  void operator()(xkb_context* c) const { xkb_context_unref(c); }
  void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
  void operator()(xkb_state* s) const { xkb_state_unref(s); }
};

class KeysTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeysTest, GivesTheKitsKey) {
  const KeyCase& c = GetParam();
  std::unique_ptr<xkb_context, Freer> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
  ASSERT_NE(context, nullptr);
  const xkb_rule_names names{"evdev", "pc105", c.layout, "", ""};
  std::unique_ptr<xkb_keymap, Freer> keymap(
      xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  ASSERT_NE(keymap, nullptr) << "no layout " << c.layout;
  std::unique_ptr<xkb_state, Freer> state(xkb_state_new(keymap.get()));
  for (const unsigned held : c.held) {
    xkb_state_update_key(state.get(), held + EVDEV_OFFSET, XKB_KEY_DOWN);
    // Caps Lock locks on its press and stays locked after its release.
    if (held == CAPS_LOCK) xkb_state_update_key(state.get(), held + EVDEV_OFFSET, XKB_KEY_UP);
  }
  EXPECT_EQ(KeyOfPress(state.get(), c.key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, KeysTest,
    ::testing::Values(
        KeyCase{"us_q", "us", {}, Q, {'q', false}},
        KeyCase{"us_shift_q", "us", {LEFT_SHIFT}, Q, {'q', false}},
        KeyCase{"us_caps_g", "us", {CAPS_LOCK}, G, {'g', false}},
        KeyCase{"us_ctrl_q", "us", {LEFT_CTRL}, Q, {'q', true}},
        KeyCase{"us_alt_q", "us", {LEFT_ALT}, Q, {'q', false}},
        KeyCase{"us_return", "us", {}, ENTER, {KEY_RETURN, false}},
        KeyCase{"us_keypad_enter", "us", {}, KEYPAD_ENTER, {KEY_RETURN, false}},
        KeyCase{"us_escape", "us", {}, ESC, {KEY_ESCAPE, false}},
        KeyCase{"us_up", "us", {}, UP, {KEY_UP, false}},
        KeyCase{"us_down", "us", {}, DOWN, {KEY_DOWN, false}},
        KeyCase{"us_shift_equal_is_plus", "us", {LEFT_SHIFT}, EQUAL, {'+', false}},
        KeyCase{"us_minus", "us", {}, MINUS, {'-', false}},
        KeyCase{"us_keypad_plus", "us", {}, KEYPAD_PLUS, {'+', false}},
        KeyCase{"us_keypad_minus", "us", {}, KEYPAD_MINUS, {'-', false}},
        KeyCase{"us_shift_alone", "us", {}, LEFT_SHIFT, {NONE, false}},
        // AZERTY: the key where QWERTY has A types q, and acts as Q; its Q key types a.
        KeyCase{"fr_a_key_is_q", "fr", {}, A, {'q', false}},
        KeyCase{"fr_ctrl_a_key_is_ctrl_q", "fr", {LEFT_CTRL}, A, {'q', true}},
        KeyCase{"fr_q_key_is_a", "fr", {}, Q, {'a', false}},
        // QWERTZ: Y and Z change places; AltGr+Q types @ and is no Control.
        KeyCase{"de_y_key_is_z", "de", {}, Y, {'z', false}},
        KeyCase{"de_altgr_q_is_at", "de", {RIGHT_ALT}, Q, {'@', false}},
        KeyCase{"de_altgr_g_is_eng_no_ctrl", "de", {RIGHT_ALT}, G, {LATIN_SMALL_ENG, false}},
        KeyCase{"de_ctrl_q", "de", {LEFT_CTRL}, Q, {'q', true}},
        // A layout without Latin letters: its Q key types й, no key of the kit's.
        KeyCase{"ru_q_key_is_short_i", "ru", {}, Q, {CYRILLIC_SHORT_I, false}}),
    CaseName);

}  // namespace

namespace {

using Clock = KeyRepeat::Clock;
using std::chrono::milliseconds;

constexpr int RATE = 25;    // a second: one repeat each 40 ms
constexpr int DELAY = 600;  // ms before the first
constexpr unsigned KEY = 16;
constexpr unsigned OTHER_KEY = 30;

// What a step does to the held key, at a time from the start.
struct Step {
  enum Kind { PRESS, PRESS_NOT_REPEATING, RELEASE, RELEASE_OTHER, STOP, ASK } kind;
  int at;                         // ms from the start
  std::optional<unsigned> due{};  // for ASK: what is due
};

struct RepeatCase {
  const char* name;
  int rate;
  std::vector<Step> steps;
};

void PrintTo(const RepeatCase& c, std::ostream* out) { *out << c.name; }
std::string RepeatName(const ::testing::TestParamInfo<RepeatCase>& p) { return p.param.name; }

class KeyRepeatTest : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(KeyRepeatTest, RepeatsTheHeldKeyAfterTheDelayAtTheRate) {
  const Clock::time_point start{};
  KeyRepeat repeat;
  repeat.SetRate(GetParam().rate, DELAY);
  for (const Step& step : GetParam().steps) {
    const Clock::time_point at = start + milliseconds(step.at);
    switch (step.kind) {
      case Step::PRESS: repeat.Press(KEY, true, at); break;
      case Step::PRESS_NOT_REPEATING: repeat.Press(OTHER_KEY, false, at); break;
      case Step::RELEASE: repeat.Release(KEY); break;
      case Step::RELEASE_OTHER: repeat.Release(OTHER_KEY); break;
      case Step::STOP: repeat.Stop(); break;
      case Step::ASK: EXPECT_EQ(repeat.Due(at), step.due) << "at " << step.at << " ms"; break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Holds, KeyRepeatTest,
    ::testing::Values(
        RepeatCase{"none_before_the_delay",
                   RATE,
                   {{Step::PRESS, 0}, {Step::ASK, 0}, {Step::ASK, DELAY - 1}}},
        RepeatCase{"then_one_each_interval",
                   RATE,
                   {{Step::PRESS, 0},
                    {Step::ASK, DELAY, KEY},
                    {Step::ASK, DELAY + 39},
                    {Step::ASK, DELAY + 40, KEY},
                    {Step::ASK, DELAY + 79},
                    {Step::ASK, DELAY + 80, KEY}}},
        // Asked late, one repeat, the next an interval after the asking.
        RepeatCase{"late_is_one_not_a_burst",
                   RATE,
                   {{Step::PRESS, 0},
                    {Step::ASK, DELAY + 1000, KEY},
                    {Step::ASK, DELAY + 1000},
                    {Step::ASK, DELAY + 1039},
                    {Step::ASK, DELAY + 1040, KEY}}},
        RepeatCase{"released_stops",
                   RATE,
                   {{Step::PRESS, 0}, {Step::RELEASE, 100}, {Step::ASK, DELAY + 100}}},
        RepeatCase{"another_released_goes_on",
                   RATE,
                   {{Step::PRESS, 0}, {Step::RELEASE_OTHER, 100}, {Step::ASK, DELAY, KEY}}},
        RepeatCase{"a_modifier_pressed_goes_on",
                   RATE,
                   {{Step::PRESS, 0}, {Step::PRESS_NOT_REPEATING, 100}, {Step::ASK, DELAY, KEY}}},
        RepeatCase{
            "focus_lost_stops", RATE, {{Step::PRESS, 0}, {Step::STOP, 100}, {Step::ASK, DELAY}}},
        RepeatCase{"rate_zero_never", 0, {{Step::PRESS, 0}, {Step::ASK, DELAY * 10}}},
        RepeatCase{"pressed_again_waits_the_delay_again",
                   RATE,
                   {{Step::PRESS, 0},
                    {Step::ASK, DELAY, KEY},
                    {Step::PRESS, DELAY + 10},
                    {Step::ASK, DELAY + 50},
                    {Step::ASK, 2 * DELAY + 10, KEY}}}),
    RepeatName);

}  // namespace
