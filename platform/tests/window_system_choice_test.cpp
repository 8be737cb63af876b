// Which window systems the window is tried on, from the option and the environment: a table of
// the cases a user meets, on a table of two systems as the Linux build has them.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "backend.h"

namespace {

constexpr std::size_t WAYLAND = 0;
constexpr std::size_t X11 = 1;
const WindowSystem SYSTEMS[] = {{"wayland", "WAYLAND_DISPLAY", nullptr, nullptr},
                                {"x11", "DISPLAY", nullptr, nullptr}};

struct ChoiceCase {
  const char* name;
  std::string chosen;
  std::map<std::string, std::string> environment;
  std::vector<std::size_t> tried;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }
std::string CaseName(const ::testing::TestParamInfo<ChoiceCase>& p) { return p.param.name; }

class ChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceTest, TriesTheseInOrder) {
  const ChoiceCase& c = GetParam();
  const auto variable = [&c](const char* name) -> const char* {
    const auto found = c.environment.find(name);
    return found == c.environment.end() ? nullptr : found->second.c_str();
  };
  EXPECT_EQ(WindowSystemsToTry(SYSTEMS, c.chosen, variable), c.tried);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, ChoiceTest,
    ::testing::Values(
        ChoiceCase{"wayland_session",
                   "",
                   {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
                   {WAYLAND, X11}},
        ChoiceCase{"wayland_alone", "", {{"WAYLAND_DISPLAY", "wayland-0"}}, {WAYLAND, X11}},
        ChoiceCase{"x_session", "", {{"DISPLAY", ":0"}}, {X11}},
        ChoiceCase{"wayland_empty", "", {{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ":0"}}, {X11}},
        // Nothing set: X11's own reason is the one told.
        ChoiceCase{"nothing", "", {}, {X11}},
        ChoiceCase{
            "forced_x11", "x11", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, {X11}},
        ChoiceCase{"forced_wayland", "wayland", {{"DISPLAY", ":0"}}, {WAYLAND}},
        ChoiceCase{"forced_unknown", "cocoa", {{"DISPLAY", ":0"}}, {}}),
    CaseName);

// A build of one window system lists none: no choice to make.
TEST(WindowSystemsTest, OfThisBuildHaveNamesAndWindows) {
  for (const WindowSystem& system : WindowSystems()) {
    EXPECT_NE(system.name, nullptr);
    EXPECT_NE(system.serverVariable, nullptr);
    EXPECT_NE(system.openDisplay, nullptr) << system.name;
  }
}

}  // namespace
