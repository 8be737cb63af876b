// A face's name in a CSS font string: whatever characters it holds, the family is one CSS string
// that names exactly it (the canvas ignores a font string that does not parse).
#include <gtest/gtest.h>

#include "web/css_family.h"

namespace {

struct CssCase {
  const char* name;
  const char* css;
};

// The escapes as CSS's serialisation of a string writes them.
constexpr CssCase CSS_CASES[] = {
    {"Arial", "\"Arial\""},
    {"Liberation Sans", "\"Liberation Sans\""},
    {"\"Arial\"", "\"Arial\""},                      // quoted as in a font list
    {"'Arial'", "\"Arial\""},
    {"'Arial\"", "\"'Arial\\\"\""},                  // not one pair: the quotes are the name's
    {"Bob's \"Best\"", "\"Bob's \\\"Best\\\"\""},
    {"back\\slash", "\"back\\\\slash\""},
    {"tab\there", "\"tab\\9 here\""},
    {"unit\x1F" "1", "\"unit\\1f 1\""},             // the space ends the escape before the digit
    {"del\x7F", "\"del\\7f \""},
    {"sans-serif", "\"sans-serif\""},               // a face of that name, not the generic family
    {"Caf\xC3\xA9", "\"Caf\xC3\xA9\""},              // UTF-8 passes as it is
    {"\"", "\"\\\"\""},                              // one quote is no pair
    {"", "\"\""},
};

TEST(CssFamilyTest, QuotesEveryNameAsOneCssString) {
  for (const CssCase& c : CSS_CASES) EXPECT_EQ(CssFamily(c.name), c.css) << c.name;
}

TEST(CssFamilyTest, NulBecomesTheReplacementCharacter) {
  EXPECT_EQ(CssFamily(std::string("a\0b", 3)), "\"a\xEF\xBF\xBD" "b\"");
}

}  // namespace
