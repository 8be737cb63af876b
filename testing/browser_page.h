// What only a program in a browser page has: the page's own visible text (where it says that the
// program has ended). For the tests of the page; other targets have no page.
#pragma once

#include <optional>
#include <string>

#include "program.h"

namespace kaptest {

// The page's visible text (the body's innerText), or nothing when `program` is not a page.
std::optional<std::string> PageText(Program& program);

}  // namespace kaptest
