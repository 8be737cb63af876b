// StartProgram: the target taken apart and handed to its implementation, and what every
// target's Program shares.
#include "program.h"

#include <cstdlib>
#include <thread>

#include "targets.h"

namespace kaptest {

namespace {

constexpr const char* UNDER_TEST_VARIABLE = "KAPRENIA_UNDER_TEST";
constexpr const char* LINUX_PREFIX = "linux:";
constexpr const char* WINE_PREFIX = "wine:";
constexpr const char* BROWSER_PREFIX = "browser:";
constexpr std::chrono::milliseconds LOOK_AGAIN{10};  // between two captures while waiting

struct TargetKind {
  const char* prefix;
  Abilities can;
};

// The Linux binary draws its text with the unit tests' FreeType and is a command of its own. The
// .exe has Wine's X window but GDI's text, Wine's own fonts and Windows' command line. The page
// runs in a browser: no title bar, input between frames, its fonts through fontconfig.
// clang-format off
constexpr TargetKind TARGET_KINDS[] = {
    // prefix          glyphs close  during fontcfg X      command icon
    {LINUX_PREFIX,   {true,  true,  true,  true,  true,  true,  true}},
    {WINE_PREFIX,    {false, true,  true,  false, true,  false, false}},
    {BROWSER_PREFIX, {false, false, false, true,  false, false, false}},
};
// clang-format on

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

class Unstarted : public Program {
 public:
  explicit Unstarted(std::string why) : why_(std::move(why)) {}
  bool WaitForWindow(std::chrono::milliseconds, std::string& why) override {
    why = why_;
    return false;
  }
  std::string Title() override { return ""; }
  void Click(Button, int, int) override {}
  void Drag(Button, int, int, int, int) override {}
  void PressKey(const std::string&) override {}
  Picture Capture() override { return {}; }
  Picture Capture(const Rect&) override { return {}; }
  void RequestClose() override {}
  bool Running() override { return false; }
  int WaitForExit(std::chrono::milliseconds) override { return TIMED_OUT; }
  std::string Stdout() override { return ""; }
  std::string Stderr() override { return why_; }

 private:
  std::string why_;
};

}  // namespace

Program::~Program() = default;

std::optional<Picture> Program::WaitForPicture(const std::function<bool(const Picture&)>& wanted,
                                               std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    Picture picture = Capture();
    if (wanted(picture)) return picture;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(LOOK_AGAIN);
  }
}

std::unique_ptr<Program> UnstartedProgram(const std::string& why) {
  return std::make_unique<Unstarted>(why);
}

std::string TargetUnderTest() {
  const char* underTest = std::getenv(UNDER_TEST_VARIABLE);
  return underTest != nullptr && *underTest != '\0'
             ? underTest
             : std::string(LINUX_PREFIX) + KAPRENIA_LINUX_PROGRAM;
}

Abilities AbilitiesOf(const std::string& target) {
  for (const TargetKind& kind : TARGET_KINDS) {
    if (StartsWith(target, kind.prefix)) return kind.can;
  }
  return {};
}

std::unique_ptr<Program> StartProgram(const Launch& launch) {
  const std::string target = launch.target.empty() ? TargetUnderTest() : launch.target;
  const std::string native = LINUX_PREFIX;
  const std::string wine = WINE_PREFIX;
  const std::string browser = BROWSER_PREFIX;
  std::unique_ptr<Program> program;
  if (StartsWith(target, native)) {
    program = StartXProgram(launch, false, target.substr(native.size()));
  } else if (StartsWith(target, wine)) {
    program = StartXProgram(launch, true, target.substr(wine.size()));
  } else if (StartsWith(target, browser)) {
    program = StartBrowserProgram(launch, target.substr(browser.size()));
  } else {
    return UnstartedProgram("unknown target \"" + target + "\": it must start with " + native +
                            ", " + wine + " or " + BROWSER_PREFIX);
  }
  program->abilities_ = AbilitiesOf(target);
  return program;
}

}  // namespace kaptest
