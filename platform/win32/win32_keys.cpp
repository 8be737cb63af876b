// Windows' rules, as its documentation gives them: AltGr is reported as Ctrl+Alt (the system
// adds a left Control to the right Alt), so Control counts only without Alt, as it does in
// Windows' own programs; Alt with a key makes WM_SYSKEYDOWN and its character WM_SYSCHAR, which
// the kit reads as the plain character, as X11 does; the keypad's Enter is VK_RETURN with the
// extended-key bit, the same key to the kit.
#include "win32_keys.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

constexpr unsigned FIRST_PRINTABLE = 0x20;  // below: control characters, from named keys
constexpr unsigned DELETE_CHARACTER = 0x7F;
constexpr unsigned FIRST_SURROGATE = 0xD800;  // half a pair is not a character of its own
constexpr unsigned LAST_SURROGATE = 0xDFFF;
constexpr unsigned UTF16_UNIT = 0xFFFF;
constexpr unsigned long long SYSCOMMAND_MASK = 0xFFF0;  // the low four bits are Windows' own

// The kit's key for a named key, or 0.
int NamedKey(unsigned long long virtualKey) {
  switch (virtualKey) {
    case VK_RETURN: return KEY_RETURN;
    case VK_ESCAPE: return KEY_ESCAPE;
    case VK_UP: return KEY_UP;
    case VK_DOWN: return KEY_DOWN;
    default: return 0;
  }
}

// Lower case by Unicode's rules, not the C locale's (which knows only ASCII): CharLowerW given a
// value below 0x10000 lowers that one character.
int LowerCase(unsigned code) {
  const auto lowered = reinterpret_cast<ULONG_PTR>(
      CharLowerW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(code & UTF16_UNIT))));
  return static_cast<int>(lowered & UTF16_UNIT);
}

}  // namespace

KeyTranslation TranslateKey(unsigned message, unsigned long long wParam, HeldKeys held,
                            unsigned keyCharacter) {
  const bool control = held.control && !held.alt;
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      if (const int named = NamedKey(wParam); named != 0) {
        return {KeyTranslation::KEY, {named, control}};
      }
      if (control) {
        // With Control a letter types a control character: the key's own character instead.
        const unsigned typed = keyCharacter & UTF16_UNIT;
        if (typed == 0) return {};
        return {KeyTranslation::KEY, {LowerCase(typed), true}};
      }
      return {KeyTranslation::TRANSLATE, {}};
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
      const auto unit = static_cast<unsigned>(wParam & UTF16_UNIT);
      if (unit < FIRST_PRINTABLE || unit == DELETE_CHARACTER ||
          (unit >= FIRST_SURROGATE && unit <= LAST_SURROGATE)) {
        return {};
      }
      return {KeyTranslation::KEY, {LowerCase(unit), false}};
    }
    default: return {};
  }
}

bool IsKeyboardMenuRequest(unsigned long long command) {
  return (command & SYSCOMMAND_MASK) == SC_KEYMENU;
}
