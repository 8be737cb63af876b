// The kit's headers, those the program includes, declare none of the backend's entry points:
// only platform/ reaches OpenDisplay, OpenTextEngine and YieldEachFrame (backend.h). Checked when
// this file compiles: stand-ins of the same names are brought in beside the global namespace, so
// a call finds the stand-in alone, or is ambiguous, and fails to compile, where a header above
// declared the real one.
#include <string>
#include <type_traits>
#include <utility>

#include "checked_vector.h"
#include "command_line.h"
#include "display.h"
#include "font.h"
#include "fraction.h"
#include "kit.h"
#include "picture.h"
#include "text_store.h"
#include "window.h"

namespace stand_in {

struct Absent {};
Absent OpenDisplay(int width, int height, int x, int y, std::string& error);
Absent OpenTextEngine();
Absent YieldEachFrame();

}  // namespace stand_in

namespace {

using namespace stand_in;

static_assert(
    std::is_same_v<decltype(OpenDisplay(1, 1, 0, 0, std::declval<std::string&>())), Absent>);
static_assert(std::is_same_v<decltype(OpenTextEngine()), Absent>);
static_assert(std::is_same_v<decltype(YieldEachFrame()), Absent>);

}  // namespace
