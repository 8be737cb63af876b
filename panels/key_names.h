// The controls' keys and names as a user reads them ("G or Return", "the up arrow"), made from
// the table (controls.h) so that they are written nowhere else: --help prints them, the page
// shows them under its canvas, and the README, the manual page and HOW-TO-RUN.txt are checked
// against them (app/tests/documents_test.cpp).
#pragma once

#include <string>
#include <vector>

#include "controls.h"

inline constexpr const char* KEYS_BETWEEN = " or ";  // "G or Return"
inline constexpr const char* CONTROL_HELD = "Ctrl+";

// A key as it is written on a keyboard's cap: a letter in upper case, a named key by its name.
inline std::string KeyName(const Key& key) {
  std::string name = key.control ? CONTROL_HELD : "";
  switch (key.code) {
    case KEY_RETURN: return name + "Return";
    case KEY_ESCAPE: return name + "Escape";
    case KEY_UP: return name + "Up";
    case KEY_DOWN: return name + "Down";
    default: break;
  }
  const bool letter = key.code >= 'a' && key.code <= 'z';
  return name +
         static_cast<char>(letter ? key.code - 'a' + 'A' : key.code);  // the table's are ASCII
}

// Each of a control's keys, in the table's order.
inline std::vector<std::string> KeyNamesOf(const Control& c) {
  std::vector<std::string> names;
  for (const Key& key : c.keys) {
    if (key != NO_KEY) names.push_back(KeyName(key));
  }
  return names;
}

// "G or Return"; empty for a control without keys.
inline std::string KeysOf(const Control& c) {
  std::string keys;
  for (const std::string& name : KeyNamesOf(c)) keys += (keys.empty() ? "" : KEYS_BETWEEN) + name;
  return keys;
}

// What a user calls the control: a box by its label, an arrow by its direction.
inline std::string NameOf(const Control& c) {
  switch (c.shape) {
    case Shape::UP_ARROW: return "the up arrow";
    case Shape::DOWN_ARROW: return "the down arrow";
    case Shape::BOX: break;
  }
  return c.paint.label;
}
