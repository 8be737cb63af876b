// StartProgram: the target taken apart and handed to its implementation, and what every
// target's Program shares.
#include "program.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "targets.h"

namespace kaptest {

namespace {

constexpr const char* UNDER_TEST_VARIABLE = "KAPRENIA_UNDER_TEST";
constexpr const char* LINUX_PREFIX = "linux:";
constexpr const char* WINE_PREFIX = "wine:";
constexpr const char* WAYLAND_PREFIX = "wayland:";  // the Linux binary in the tests' sway
// The page's targets: each engine's name, then a colon; "browser:" stands for Chromium.
constexpr const char* BROWSER_ENGINES[] = {"chromium", "firefox", "webkit"};
constexpr const char* DEFAULT_BROWSER_PREFIX = "browser:";
constexpr const char* DEFAULT_BROWSER_ENGINE = "chromium";
constexpr std::chrono::milliseconds LOOK_AGAIN{10};  // between two captures while waiting
// Between two captures while watching: fine enough to time a pass of 50 ms, and leaves the
// program under test its share of the processor.
constexpr std::chrono::milliseconds WATCH_STEP{1};

// The Linux binary draws its text with the unit tests' FreeType and is a command of its own; on
// Wayland it is closed by the compositor, its server is the tests' shared one and xdg-shell
// carries no icon. The .exe has Wine's X window but GDI's text, Wine's own fonts, Windows' frame and Windows' command
// line, which answers options but needs a display to start in. The page runs in a browser: no
// title bar, input between frames, its fonts through fontconfig. But Firefox still finds a face
// when fontconfig offers none (its labels are drawn), and WebKitGTK's WebDriver screenshot of a
// page that has no font never comes back, even from an X server of its own. Ten thousand clicks
// take minutes to reach a page through Firefox's and WebKitGTK's WebDriver.
// clang-format off
//                                glyphs close  during fontcf X      cmd    icon   option frame  nofont shots  page   flood  wl     server
constexpr Abilities LINUX_CAN {   true,  true,  true,  true,  true,  true,  true,  true,  false, true,  true,  false, true,  false, false};
constexpr Abilities WINE_CAN {    false, true,  true,  false, true,  false, false, true,  true,  false, true,  false, true,  false, true};
constexpr Abilities WAYLAND_CAN { true,  true,  true,  true,  false, true,  false, true,  false, true,  true,  false, true,  true,  false};
constexpr Abilities CHROMIUM_CAN {false, false, false, true,  false, false, false, false, false, true,  true,  true,  true,  false, false};
constexpr Abilities FIREFOX_CAN { false, false, false, true,  false, false, false, false, false, false, true,  true,  false, false, false};
constexpr Abilities WEBKIT_CAN {  false, false, false, true,  false, false, false, false, false, true,  false, true,  false, false, false};
// clang-format on

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The browser engine of a page target: "chromium", "firefox" or "webkit"; empty for the others.
std::string BrowserEngine(const std::string& target) {
  if (StartsWith(target, DEFAULT_BROWSER_PREFIX)) return DEFAULT_BROWSER_ENGINE;
  for (const std::string engine : BROWSER_ENGINES) {
    if (StartsWith(target, engine + ":")) return engine;
  }
  return "";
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

bool SamePixels(const Picture& a, const Picture& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y) {
    if (!std::equal(a.Row(y), a.Row(y) + a.Width(), b.Row(y))) return false;
  }
  return true;
}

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

void Program::ClickInTurn(Button b, const std::vector<Point>& points) {
  for (const Point& point : points) Click(b, point.x, point.y);
}

std::vector<Seen> Program::ClickAndWatch(Button b, int x, int y, int count, const Rect& area,
                                         std::chrono::milliseconds duration) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  const auto start = std::chrono::steady_clock::now();
  std::vector<Seen> seen{{milliseconds{0}, Capture(area)}};
  for (int i = 0; i < count; ++i) Click(b, x, y);
  for (auto now = start; now - start < duration; now = std::chrono::steady_clock::now()) {
    Picture picture = Capture(area);
    if (!SamePixels(picture, seen.back().picture)) {
      seen.push_back({duration_cast<milliseconds>(std::chrono::steady_clock::now() - start),
                      std::move(picture)});
    }
    std::this_thread::sleep_for(WATCH_STEP);
  }
  return seen;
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
  if (StartsWith(target, LINUX_PREFIX)) return LINUX_CAN;
  if (StartsWith(target, WINE_PREFIX)) return WINE_CAN;
  if (StartsWith(target, WAYLAND_PREFIX)) return WAYLAND_CAN;
  const std::string engine = BrowserEngine(target);
  if (engine == "chromium") return CHROMIUM_CAN;
  if (engine == "firefox") return FIREFOX_CAN;
  if (engine == "webkit") return WEBKIT_CAN;
  return {};
}

bool NamesATarget(const std::string& text) {
  return StartsWith(text, LINUX_PREFIX) || StartsWith(text, WINE_PREFIX) ||
         StartsWith(text, WAYLAND_PREFIX) || !BrowserEngine(text).empty();
}

std::string NativeTarget(const std::string& path) { return LINUX_PREFIX + path; }

std::string TargetFile(const std::string& target) {
  return NamesATarget(target) ? target.substr(target.find(':') + 1) : target;
}

std::unique_ptr<Program> StartProgram(const Launch& launch) {
  const std::string target = launch.target.empty() ? TargetUnderTest() : launch.target;
  const std::string native = LINUX_PREFIX;
  const std::string wine = WINE_PREFIX;
  const std::string wayland = WAYLAND_PREFIX;
  std::unique_ptr<Program> program;
  const std::string engine = BrowserEngine(target);
  if (StartsWith(target, native)) {
    program = StartXProgram(launch, XKind::NATIVE, target.substr(native.size()));
  } else if (StartsWith(target, wine)) {
    program = StartXProgram(launch, XKind::WINE, target.substr(wine.size()));
  } else if (StartsWith(target, wayland)) {
    program = StartXProgram(launch, XKind::WAYLAND, target.substr(wayland.size()));
  } else if (!engine.empty()) {
    program = StartBrowserProgram(launch, engine, target.substr(target.find(':') + 1));
  } else {
    std::string kinds = native + ", " + wine + ", " + wayland;
    for (const std::string name : BROWSER_ENGINES) kinds += ", " + name + ":";
    return UnstartedProgram("unknown target \"" + target + "\": it must start with " + kinds +
                            " or " + DEFAULT_BROWSER_PREFIX);
  }
  program->abilities_ = AbilitiesOf(target);
  return program;
}

}  // namespace kaptest
