// The testing library's own checks: StartProgram starts the real program where it is told and
// the Program it gives sees the real window; targets it cannot start fail with a reason.
// Needs $DISPLAY (run under xvfb-run).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "headless_window.h"
#include "program.h"
#include "program_view.h"
#include "screen.h"

namespace kaptest {
namespace {

using namespace std::chrono_literals;

constexpr Rect SOME_AREA{5, 495, 40, 20};  // white figure area above, panel outline below

TEST(ProgramTest, StartsTheProgramOfThisBuildAndSeesItsWindow) {
  const std::unique_ptr<Program> program = StartProgram({});
  std::string why;
  ASSERT_TRUE(program->WaitForWindow(WINDOW_TIMEOUT, why)) << why;
  EXPECT_TRUE(program->Running());
  EXPECT_EQ(program->Title(), TITLE);
  EXPECT_EQ(program->Placement(), (Rect{0, 0, WIDTH, HEIGHT}));
  const std::optional<Picture> whole = program->WaitForPicture(ControlPanelShown, SCREEN_TIMEOUT);
  ASSERT_TRUE(whole) << "no control panel";
  EXPECT_EQ(whole->Bounds(), (Rect{0, 0, WIDTH, HEIGHT}));
  EXPECT_TRUE(AreaIs(*whole, {0, 0, WIDTH, 1}, WHITE));

  // A part is the same pixels as the whole, moved to the origin.
  const Picture part = program->Capture(SOME_AREA);
  ASSERT_EQ(part.Bounds(), (Rect{0, 0, SOME_AREA.w, SOME_AREA.h}));
  for (int y = 0; y < SOME_AREA.h; ++y) {
    for (int x = 0; x < SOME_AREA.w; ++x) {
      ASSERT_EQ(part.Get(x, y), whole->Get(SOME_AREA.x + x, SOME_AREA.y + y)) << At(x, y);
    }
  }

  program->Click(Button::LEFT, EXIT_CLICK.x, EXIT_CLICK.y);
  EXPECT_EQ(program->WaitForExit(END_TIMEOUT), EXIT_STATUS) << program->Stderr();
  EXPECT_FALSE(program->Running());
  EXPECT_EQ(program->WaitForExit(0ms), EXIT_STATUS) << "the status is kept";
  EXPECT_EQ(program->Stdout(), "");
}

TEST(ProgramTest, WaitForExitLeavesARunningProgramRunning) {
  const std::unique_ptr<Program> program = StartProgram({});
  std::string why;
  ASSERT_TRUE(program->WaitForWindow(WINDOW_TIMEOUT, why)) << why;
  EXPECT_EQ(program->WaitForExit(50ms), TIMED_OUT);
  EXPECT_TRUE(program->Running());
  program->RequestClose();
  EXPECT_EQ(program->WaitForExit(END_TIMEOUT), EXIT_STATUS);
}

struct UnstartableCase {
  const char* name;
  const char* target;
  const char* because;  // part of the reason given
};

class UnstartableTest : public ::testing::TestWithParam<UnstartableCase> {};

TEST_P(UnstartableTest, FailsWithAReason) {
  Launch launch;
  launch.target = GetParam().target;
  const std::unique_ptr<Program> program = StartProgram(launch);
  std::string why;
  EXPECT_FALSE(program->WaitForWindow(WINDOW_TIMEOUT, why));
  EXPECT_NE(why.find(GetParam().because), std::string::npos) << why;
  EXPECT_FALSE(program->Running());
}

INSTANTIATE_TEST_SUITE_P(
    Targets, UnstartableTest,
    ::testing::Values(UnstartableCase{"UnknownKind", "mac:/bin/true", "unknown target"},
                      UnstartableCase{"MissingBinary", "linux:/no/such/kaprenia",
                                      "cannot start /no/such/kaprenia: No such file"},
                      UnstartableCase{"NoWindow", "linux:/bin/true", "status 0"}),
    CaseName());

// A measuring program or a tool given a target or a plain path: which names a target, the file
// it runs, and the native target a plain path stands for.
struct TargetNameCase {
  const char* name;
  const char* given;
  bool namesATarget;
  const char* file;
};

class TargetNameTest : public ::testing::TestWithParam<TargetNameCase> {};

TEST_P(TargetNameTest, TellsATargetFromAPathAndItsFile) {
  const TargetNameCase& c = GetParam();
  EXPECT_EQ(NamesATarget(c.given), c.namesATarget) << c.given;
  EXPECT_EQ(TargetFile(c.given), c.file) << c.given;
  if (!c.namesATarget) {
    const std::string native = NativeTarget(c.given);
    EXPECT_TRUE(NamesATarget(native)) << native;
    EXPECT_EQ(TargetFile(native), c.given) << native;
    EXPECT_TRUE(AbilitiesOf(native).ownXServer) << native << ": the Linux binary in X";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, TargetNameTest,
    ::testing::Values(TargetNameCase{"Linux", "linux:/a/kaprenia", true, "/a/kaprenia"},
                      TargetNameCase{"Wine", "wine:/a/kaprenia.exe", true, "/a/kaprenia.exe"},
                      TargetNameCase{"Wayland", "wayland:/a/kaprenia", true, "/a/kaprenia"},
                      TargetNameCase{"Page", "firefox:/a/k.html", true, "/a/k.html"},
                      TargetNameCase{"PlainPath", "/a/kaprenia", false, "/a/kaprenia"},
                      TargetNameCase{"PathWithColon", "/a:b/kaprenia", false, "/a:b/kaprenia"}),
    CaseName());

// Only Wine's program has a server of its own doing part of its work.
TEST(TargetAbilitiesTest, OnlyWinesProgramSharesItsWorkWithAServer) {
  EXPECT_TRUE(AbilitiesOf("wine:/a/kaprenia.exe").sharesItsWorkWithAServer);
  for (const char* target : {"linux:/a/kaprenia", "wayland:/a/kaprenia", "chromium:/a/k.html"}) {
    EXPECT_FALSE(AbilitiesOf(target).sharesItsWorkWithAServer) << target;
  }
}

}  // namespace
}  // namespace kaptest
