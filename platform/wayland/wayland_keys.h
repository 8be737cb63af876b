// A key press on Wayland as the kit's Key: the compositor's keymap, compiled by xkbcommon, says
// which symbol a key gives under the modifiers held, so that the same keys act on any layout.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include "kit.h"

// The kit's code for a keysym: named keys (the keypad's too), else the character it types in
// lower case; 0 for keys the kit has no name for.
int KitKeyCode(xkb_keysym_t symbol);

// The press of `key` (a Wayland key code: evdev's, 8 below xkb's) in `state`: its code (0 when
// the kit has no name for it) and whether Control is held. Control is the keymap's Control
// modifier only: AltGr (level 3, which X keymaps may also reach through Ctrl+Alt) is never it.
Key KeyOfPress(xkb_state* state, unsigned key);
