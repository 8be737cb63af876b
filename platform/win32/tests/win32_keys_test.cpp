// Key messages as Windows makes them, the modifiers held with them, and the kit's key they
// must give; each case follows Windows' documented messages for what the user typed, including
// those Wine cannot make from an X keyboard (AltGr, Alt with a letter, the keypad's Enter).
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

#include "win32_keys.h"

namespace {

constexpr HeldKeys NONE{};
constexpr HeldKeys CONTROL{true, false, false};
constexpr HeldKeys ALT{false, true, false};
constexpr HeldKeys ALT_GR{true, true, false};  // Windows reports AltGr as Control and Alt
constexpr HeldKeys SHIFT{false, false, true};

constexpr unsigned NO_CHARACTER = 0;
constexpr int CYRILLIC_CAPITAL_ZHE = 0x0416;
constexpr int CYRILLIC_SMALL_ZHE = 0x0436;

struct KeyCase {
  const char* name;
  UINT message;
  WPARAM code;
  HeldKeys held;
  unsigned keyCharacter;  // what MapVirtualKey gives for the key of a key message
  KeyTranslation::Action action;
  int expected;  // the kit's key code, for KEY
  bool control;  // the kit's key's Control, for KEY
};

class TranslateKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TranslateKeyTest, GivesTheKitsKey) {
  const KeyCase& c = GetParam();
  const KeyTranslation got = TranslateKey(c.message, c.code, c.held, c.keyCharacter);
  ASSERT_EQ(got.action, c.action);
  if (c.action != KeyTranslation::KEY) return;
  EXPECT_EQ(got.key.code, c.expected);
  EXPECT_EQ(got.key.control, c.control);
}

constexpr auto KEY = KeyTranslation::KEY;
constexpr auto TRANSLATE = KeyTranslation::TRANSLATE;
constexpr auto NO_KEY = KeyTranslation::NO_KEY;

INSTANTIATE_TEST_SUITE_P(
    Keys, TranslateKeyTest,
    ::testing::Values(
        // Ctrl+Q: the key's own letter with Control, not the control character it types.
        KeyCase{"ControlQ", WM_KEYDOWN, 'Q', CONTROL, 'Q', KEY, 'q', true},
        // AltGr+Q (how '@' is typed on a German layout): not Control, the character follows.
        KeyCase{"AltGrQIsNotControlQ", WM_KEYDOWN, 'Q', ALT_GR, 'Q', TRANSLATE, 0, false},
        KeyCase{"AltGrQTypesItsCharacter", WM_CHAR, '@', ALT_GR, NO_CHARACTER, KEY, '@', false},
        // Alt+G: a system key whose character comes as WM_SYSCHAR, read as the letter.
        KeyCase{"AltGIsASystemKey", WM_SYSKEYDOWN, 'G', ALT, 'G', TRANSLATE, 0, false},
        KeyCase{"AltGTypesG", WM_SYSCHAR, 'g', ALT, NO_CHARACTER, KEY, 'g', false},
        // Shift+G types a capital, which the kit takes as the letter.
        KeyCase{"ShiftGIsTranslated", WM_KEYDOWN, 'G', SHIFT, 'G', TRANSLATE, 0, false},
        KeyCase{"ShiftGTypesG", WM_CHAR, 'G', SHIFT, NO_CHARACTER, KEY, 'g', false},
        // The keypad's Enter is VK_RETURN with the extended-key bit: the same key.
        KeyCase{"KeypadEnter", WM_KEYDOWN, VK_RETURN, NONE, '\r', KEY, KEY_RETURN, false},
        KeyCase{"Escape", WM_KEYDOWN, VK_ESCAPE, NONE, 0x1B, KEY, KEY_ESCAPE, false},
        KeyCase{"Up", WM_KEYDOWN, VK_UP, NONE, NO_CHARACTER, KEY, KEY_UP, false},
        KeyCase{"Down", WM_KEYDOWN, VK_DOWN, NONE, NO_CHARACTER, KEY, KEY_DOWN, false},
        KeyCase{"ControlReturn", WM_KEYDOWN, VK_RETURN, CONTROL, '\r', KEY, KEY_RETURN, true},
        KeyCase{"AltGrReturnIsNotControl", WM_KEYDOWN, VK_RETURN, ALT_GR, '\r', KEY, KEY_RETURN,
                false},
        // A non-Latin letter, lowered by Unicode's rules.
        KeyCase{"CyrillicCapital", WM_CHAR, CYRILLIC_CAPITAL_ZHE, SHIFT, NO_CHARACTER, KEY,
                CYRILLIC_SMALL_ZHE, false},
        // Control characters come from named keys already told; half a pair is not a character.
        KeyCase{"ControlCharacter", WM_CHAR, 0x11, CONTROL, NO_CHARACTER, NO_KEY, 0, false},
        KeyCase{"Delete", WM_CHAR, 0x7F, NONE, NO_CHARACTER, NO_KEY, 0, false},
        KeyCase{"HalfASurrogatePair", WM_CHAR, 0xD83D, NONE, NO_CHARACTER, NO_KEY, 0, false},
        // Control with a key that has no character (F5): nothing.
        KeyCase{"ControlF5", WM_KEYDOWN, VK_F5, CONTROL, NO_CHARACTER, NO_KEY, 0, false},
        KeyCase{"F10IsLeftToTheSystem", WM_SYSKEYDOWN, VK_F10, NONE, NO_CHARACTER, TRANSLATE, 0,
                false},
        KeyCase{"KeyUpIsNoKey", WM_KEYUP, 'G', NONE, 'G', NO_KEY, 0, false}),
    [](const ::testing::TestParamInfo<KeyCase>& c) { return std::string(c.param.name); });

struct CommandCase {
  const char* name;
  WPARAM command;
  bool menuMode;
};

class KeyboardMenuTest : public ::testing::TestWithParam<CommandCase> {};

// Windows keeps the low four bits of the command for itself: the test masks them off.
TEST_P(KeyboardMenuTest, TellsTheMenusKeyboardModeFromOtherCommands) {
  EXPECT_EQ(IsKeyboardMenuRequest(GetParam().command), GetParam().menuMode);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, KeyboardMenuTest,
    ::testing::Values(CommandCase{"KeyMenu", SC_KEYMENU, true},
                      CommandCase{"KeyMenuWithSystemBits", SC_KEYMENU | 0x000F, true},
                      CommandCase{"MouseMenu", SC_MOUSEMENU, false},
                      CommandCase{"Close", SC_CLOSE, false},
                      CommandCase{"Move", SC_MOVE | 0x0002, false},
                      CommandCase{"Minimize", SC_MINIMIZE, false}),
    [](const ::testing::TestParamInfo<CommandCase>& c) { return std::string(c.param.name); });

}  // namespace
