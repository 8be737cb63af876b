// A key press on Wayland as the kit's Key: the compositor's keymap, compiled by xkbcommon, says
// which symbol a key gives under the modifiers held, so that the same keys act on any layout.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <optional>

#include "kit.h"

// The kit's code for a keysym: named keys (the keypad's too), else the character it types in
// lower case; 0 for keys the kit has no name for.
int KitKeyCode(xkb_keysym_t symbol);

// The press of `key` (a Wayland key code: evdev's, 8 below xkb's) in `state`: its code (0 when
// the kit has no name for it) and whether Control is held. Control is the keymap's Control
// modifier only: AltGr (level 3, which X keymaps may also reach through Ctrl+Alt) is never it.
Key KeyOfPress(xkb_state* state, unsigned key);

// A held key's repeats, which a Wayland client makes itself (an X server sends them): the first
// `delay` after the press, then `rate` a second, as the compositor's repeat_info says (rate 0:
// none). One repeat at most is due at a time: a late asker gets one, not a burst.
class KeyRepeat {
 public:
  using Clock = std::chrono::steady_clock;

  void SetRate(int rate, int delayMilliseconds);
  // A press of `key` (a Wayland key code); `repeats`: its keymap lets it repeat.
  void Press(unsigned key, bool repeats, Clock::time_point at);
  void Release(unsigned key);  // of that key: no more repeats; of another: none changed
  void Stop();                 // the keyboard left the window
  // The held key when a repeat of it is due at `now`, the next then counted from `now`.
  std::optional<unsigned> Due(Clock::time_point now);

 private:
  static constexpr int DEFAULT_RATE = 25;    // a second, until the compositor says
  static constexpr int DEFAULT_DELAY = 600;  // milliseconds
  int rate_ = DEFAULT_RATE;
  std::chrono::milliseconds delay_{DEFAULT_DELAY};
  std::optional<unsigned> held_;
  Clock::time_point next_;
};
