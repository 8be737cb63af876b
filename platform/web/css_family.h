// A face's name as a CSS font family: always a quoted CSS string, so that any name (one with
// quotes, backslashes or control characters in it, or one that looks like a generic family) is
// that one face and never breaks the font string it goes into, which the canvas would ignore.
#pragma once

#include <string>

// `name` as a CSS string. A name already wrapped in one pair of matching quotes, as in a CSS
// font list, is taken without them.
inline std::string CssFamily(std::string name) {
  constexpr char HEX[] = "0123456789abcdef";
  constexpr char LAST_CONTROL = 0x1F;
  constexpr char DELETE = 0x7F;
  constexpr const char* REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD stands for NUL, as CSS says
  if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') &&
      name.back() == name.front()) {
    name = name.substr(1, name.size() - 2);
  }
  std::string quoted = "\"";
  for (const char c : name) {
    if (c == '\0') {
      quoted += REPLACEMENT;
    } else if ((c > 0 && c <= LAST_CONTROL) || c == DELETE) {
      // An escape by code point, ended by a space so that a following hex digit is not taken in.
      quoted += '\\';
      if (c >= 0x10) quoted += HEX[c >> 4];
      quoted += HEX[c & 0xF];
      quoted += ' ';
    } else {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
  }
  return quoted + "\"";
}
