// The controls' keys and names as a user reads them ("G or Return", "the up arrow"), made from
// the table (controls.h) so that they are written nowhere else: --help prints them, the page
// shows them under its canvas, and the README, the manual page and HOW-TO-RUN.txt are checked
// against them (app/tests/documents_test.cpp).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "controls.h"

inline constexpr const char* KEYS_BETWEEN = " or ";    // "G or Return"
inline constexpr const char* NAME_AFTER_KEYS = " ";    // "G or Return GO"
inline constexpr const char* CONTROLS_BETWEEN = ", ";  // "G or Return GO, Q EXIT"
inline constexpr const char* CONTROL_HELD = "Ctrl+";

// The named keys as their caps read.
inline constexpr const char* RETURN_KEY_NAME = "Return";
inline constexpr const char* ESCAPE_KEY_NAME = "Escape";
inline constexpr const char* UP_KEY_NAME = "Up";
inline constexpr const char* DOWN_KEY_NAME = "Down";

// A key as it is written on a keyboard's cap: a letter in upper case, a named key by its name.
inline std::string KeyName(const Key& key) {
  std::string name = key.control ? CONTROL_HELD : "";
  switch (key.code) {
    case KEY_RETURN: return name + RETURN_KEY_NAME;
    case KEY_ESCAPE: return name + ESCAPE_KEY_NAME;
    case KEY_UP: return name + UP_KEY_NAME;
    case KEY_DOWN: return name + DOWN_KEY_NAME;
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

// "G or Return" in pieces: each key's name and the words between; none for a control without
// keys. --help and the page's key line both write a control's keys from these.
inline KeyLegend KeyPiecesOf(const Control& c) {
  KeyLegend pieces;
  for (const std::string& name : KeyNamesOf(c)) {
    if (!pieces.empty()) pieces.push_back({KEYS_BETWEEN});
    pieces.push_back({name, true});
  }
  return pieces;
}

// "G or Return"; empty for a control without keys.
inline std::string KeysOf(const Control& c) {
  std::string keys;
  for (const KeyLegendPiece& piece : KeyPiecesOf(c)) keys += piece.text;
  return keys;
}

// The arrows' names, as a user calls them.
inline constexpr const char* UP_ARROW_NAME = "the up arrow";
inline constexpr const char* DOWN_ARROW_NAME = "the down arrow";

// What a user calls the control: a box by its label, an arrow by its direction.
inline std::string NameOf(const Control& c) {
  switch (c.shape) {
    case Shape::UP_ARROW: return UP_ARROW_NAME;
    case Shape::DOWN_ARROW: return DOWN_ARROW_NAME;
    case Shape::BOX: break;
  }
  return c.paint.label;
}

// "G or Return GO, Q or Ctrl+Q EXIT": each control with keys, in the table's order, its keys and
// then its name.
inline KeyLegend KeyLineOf(std::span<const Control> controls) {
  KeyLegend line;
  for (const Control& c : controls) {
    const KeyLegend keys = KeyPiecesOf(c);
    if (keys.empty()) continue;
    if (!line.empty()) line.push_back({CONTROLS_BETWEEN});
    line.insert(line.end(), keys.begin(), keys.end());
    line.push_back({NAME_AFTER_KEYS + NameOf(c)});
  }
  return line;
}
