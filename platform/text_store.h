// Renders a text engine has already made, by font and text: a window draws the same few labels
// and digits in the same few fonts for every panel, and asking the engine again costs far more
// than a lookup.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>

#include "font.h"

template <class FontKey>
class TextStore {
 public:
  // The mask kept for `text` in `font`, or null.
  const TextMask* Find(const FontKey& font, const std::string& text) const {
    const auto kept = kept_.find({font, text});
    return kept == kept_.end() ? nullptr : &kept->second;
  }

  void Keep(const FontKey& font, const std::string& text, const TextMask& mask) {
    if (kept_.size() >= MOST_KEPT) kept_.clear();
    kept_.insert_or_assign({font, text}, mask);
  }

 private:
  // The panels' labels and digits are a few dozen; text that keeps changing starts the store
  // afresh rather than growing it.
  static constexpr std::size_t MOST_KEPT = 256;

  std::map<std::pair<FontKey, std::string>, TextMask> kept_;
};
