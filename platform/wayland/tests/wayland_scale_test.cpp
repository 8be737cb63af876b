// The Wayland window's buffer scale: what --scale asks for wins, then the compositor's preferred
// scale, then the outputs the surface is on; always a scale the kit can show.
#include "wayland_scale.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "scale.h"

namespace {

// Runs BufferScaleOf over a table of rows, each holding its three inputs and the scale expected
// back, as one parameterized test per row.
struct ScaleCase {
  const char* name;
  // DESKTOP_SCALE leaves the choice to the two fields below.
  int asked;
  // 0 means none was sent, so the outputs decide.
  int preferred;
  // The largest wins: {1, 3, 2} gives 3.
  std::vector<int> entered;
  int scale;
};

// googletest finds this by argument-dependent lookup, so it must stay in ScaleCase's namespace.
void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }
// Row names must be unique and use only letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<ScaleCase>& p) { return p.param.name; }

class BufferScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(BufferScaleTest, ChoosesAsTheWindowSystemSays) {
  const ScaleCase& c = GetParam();
  EXPECT_EQ(BufferScaleOf(c.asked, c.preferred, c.entered), c.scale);
}

// Out-of-range inputs are clamped: 12 and 9 give MAX_SCALE, an output's 0 MIN_SCALE.
INSTANTIATE_TEST_SUITE_P(
    Choices, BufferScaleTest,
    ::testing::Values(ScaleCase{"nothing_known", DESKTOP_SCALE, 0, {}, 1},
                      ScaleCase{"asked", 3, 0, {}, 3},
                      ScaleCase{"asked_over_preferred", 2, 3, {1}, 2},
                      ScaleCase{"asked_over_output", 1, 0, {2}, 1},
                      ScaleCase{"preferred", DESKTOP_SCALE, 2, {}, 2},
                      ScaleCase{"preferred_over_output", DESKTOP_SCALE, 1, {3}, 1},
                      ScaleCase{"one_output", DESKTOP_SCALE, 0, {2}, 2},
                      ScaleCase{"largest_output", DESKTOP_SCALE, 0, {1, 3, 2}, 3},
                      ScaleCase{"output_too_large", DESKTOP_SCALE, 0, {12}, MAX_SCALE},
                      ScaleCase{"output_not_positive", DESKTOP_SCALE, 0, {0}, MIN_SCALE},
                      ScaleCase{"preferred_too_large", DESKTOP_SCALE, 9, {}, MAX_SCALE}),
    CaseName);

}  // namespace
