// What only a program in a browser page has: the page's own visible text (where it says that the
// program has ended), and scripts run in it. For the tests of the page; other targets have none.
#pragma once

#include <optional>
#include <string>

#include "program.h"

namespace kaptest {

// The page's visible text (the body's innerText), or nothing when `program` is not a page.
std::optional<std::string> PageText(Program& program);

// Runs `script` in the page as the body of a function and gives what it returns, as text; nothing
// when `program` is not a page or the script failed (the program then says why in Stderr()).
std::optional<std::string> RunInPage(Program& program, const std::string& script);

}  // namespace kaptest
