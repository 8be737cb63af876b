// A Win32 key message as the kit's key, apart from any window so that a table can test it: what
// Windows reports for AltGr, Alt, Shift and the keypad cannot be typed under Wine.
#pragma once

#include "kit.h"

// The modifiers held when the message was made (GetKeyState's high bits).
struct HeldKeys {
  bool control = false;
  bool alt = false;
  bool shift = false;
};

struct KeyTranslation {
  enum Action {
    NO_KEY,     // no key of the kit's: the message may go to the window procedure
    KEY,        // `key` is the kit's key
    TRANSLATE,  // TranslateMessage it: the character typed follows as WM_CHAR or WM_SYSCHAR
  };
  Action action = NO_KEY;
  Key key;
};

// `message` is WM_KEYDOWN, WM_SYSKEYDOWN (wParam: the virtual key), WM_CHAR or WM_SYSCHAR
// (wParam: a UTF-16 unit); `keyCharacter` is the key's own unshifted character
// (MapVirtualKey's MAPVK_VK_TO_CHAR, 0 when it has none), read only for a key message.
KeyTranslation TranslateKey(unsigned message, unsigned long long wParam, HeldKeys held,
                            unsigned keyCharacter);

// Whether a WM_SYSCOMMAND's wParam asks for the menu's keyboard mode (SC_KEYMENU: Alt alone,
// F10, Alt with a letter or the space bar), whose modal loop holds the thread until Esc.
bool IsKeyboardMenuRequest(unsigned long long command);
