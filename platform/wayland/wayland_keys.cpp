// Keys through xkbcommon: the symbol at the key's level under the modifiers held.
#include "wayland_keys.h"

#include <cstdint>

namespace {

constexpr unsigned EVDEV_OFFSET = 8;                // xkb's key codes are evdev's plus 8
constexpr xkb_keysym_t FIRST_LATIN1_KEYSYM = 0x20;  // keysyms 0x20..0xFF are Latin-1 characters
constexpr xkb_keysym_t LAST_LATIN1_KEYSYM = 0xFF;
constexpr std::uint32_t FIRST_PRINTABLE = 0x20;  // below: control characters

}  // namespace

int KitKeyCode(xkb_keysym_t symbol) {
  switch (symbol) {
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter: return KEY_RETURN;
    case XKB_KEY_Escape: return KEY_ESCAPE;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up: return KEY_UP;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down: return KEY_DOWN;
    case XKB_KEY_KP_Add: return '+';
    case XKB_KEY_KP_Subtract: return '-';
    default: break;
  }
  // Shift and Caps Lock make no other key.
  const xkb_keysym_t lower = xkb_keysym_to_lower(symbol);
  if (lower >= FIRST_LATIN1_KEYSYM && lower <= LAST_LATIN1_KEYSYM) return static_cast<int>(lower);
  const std::uint32_t character = xkb_keysym_to_utf32(lower);
  return character >= FIRST_PRINTABLE ? static_cast<int>(character) : 0;
}

Key KeyOfPress(xkb_state* state, unsigned key) {
  const xkb_keycode_t code = key + EVDEV_OFFSET;
  const xkb_keysym_t symbol = xkb_state_key_get_one_sym(state, code);
  const bool control =
      xkb_state_mod_name_is_active(state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0;
  return {KitKeyCode(symbol), control};
}

void KeyRepeat::SetRate(int rate, int delayMilliseconds) {
  rate_ = rate;
  delay_ = std::chrono::milliseconds(delayMilliseconds);
}

void KeyRepeat::Press(unsigned key, bool repeats, Clock::time_point at) {
  if (!repeats) return;  // a modifier held for another key's repeats leaves them going
  held_ = key;
  next_ = at + delay_;
}

void KeyRepeat::Release(unsigned key) {
  if (held_ == key) held_.reset();
}

void KeyRepeat::Stop() { held_.reset(); }

std::optional<unsigned> KeyRepeat::Due(Clock::time_point now) {
  if (!held_ || rate_ <= 0 || now < next_) return std::nullopt;
  next_ = now + std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / rate_;
  return held_;
}
