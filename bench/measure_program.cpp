// Measures the real program as its user meets it, in the X server of $DISPLAY, for
// scripts/bench.sh: a figure from the moment the run panel shows to the control panel's return
// (k = 8, then k = 2; the median of several, the loop's pause before it takes the GO click left
// out), the idle loop's pass interval, the CPU that the idle loop and the X server use together
// over 10 seconds (the median of three such windows, from the threads' exact run times), and the peak resident memory over a
// start, idling, three figures and EXIT. Prints one "name value" line a figure. Runs the program
// through the testing library (program.h): its window, its pixels and real clicks. Start-up is
// timed from exec to the control panel on the screen: given a FLOOR_PROGRAM, beside a floor
// timed the same way (a bare Xlib window that maps and paints grey, bare_window.cpp), the two
// started in turn. Under Wine (a target "wine:/abs/path/kaprenia.exe") it counts the
// wineserver's CPU with the idle program's; the k = 2 figure, found by the count box's glyphs,
// is measured only where the glyphs are the unit tests' own.
// Usage: kaprenia_measure PROGRAM | TARGET [FLOOR_PROGRAM] [--start-only]
#include <dirent.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "headless_display.h"
#include "panels.h"
#include "program.h"
#include "program_view.h"
#include "screen.h"
#include "window.h"
#include "x_harness.h"

namespace {

using namespace std::chrono_literals;
using namespace kaptest;
using Clock = std::chrono::steady_clock;

constexpr int FIGURES_PER_COUNT = 9;  // the median of these
constexpr int LOW_COLORS = MIN_COLORS;
constexpr int DOWN_TO_LOW = MAX_COLORS - MIN_COLORS;  // DOWN clicks from 8 to 2
constexpr int FIGURES_FOR_MEMORY = 3;
// A figure whose run panel was not seen is made again, at most this often in a whole count.
constexpr int MAX_MISSED_FIGURES = 9;
constexpr int LOOKS_PER_MISS_CHECK = 16;  // looks for the run panel between two for a missed one
constexpr Rect FIRST_ROW{0, 0, WIDTH, 1};  // the figure's first row: new in every figure
constexpr std::chrono::seconds IDLE_TIME{10};
// /proc counts CPU time in ticks of 10 ms, 0.1 % of a core over 10 s: the median of three
// such windows, so that one tick more or less in one of them does not decide.
constexpr int IDLE_WINDOWS = 3;
constexpr std::chrono::seconds SETTLE_TIME{1};      // after start-up, before the idle reading
// The idle loop's passes are watched this long, the main thread's run count looked at this often.
constexpr std::chrono::seconds PASS_WATCH_TIME{3};
constexpr std::chrono::microseconds PASS_LOOK_GAP{250};
constexpr int SCHEDSTAT_RUN_COUNT = 3;  // the field of schedstat that counts the runs of a thread
constexpr std::chrono::microseconds LOOK_GAP{200};  // between two looks at a pixel
constexpr double PERCENT = 100.0;
constexpr double NANOSECONDS_PER_SECOND = 1e9;

constexpr int STARTS = 15;  // of each, taken in turn; the median of these
constexpr const char* FLOOR_TITLE = "kaprenia floor";
constexpr const char* START_ONLY_FLAG = "--start-only";  // the start-up figures alone
constexpr Point FLOOR_POINT{GO_INSIDE.x, GO_INSIDE.y};  // grey in the floor's window
constexpr std::chrono::milliseconds KILLED_TIMEOUT{5000};
const std::vector<std::string> WINE_SERVER_NAMES = {"wineserver", "wineserver64"};
constexpr const char* WINE_PREFIX_VARIABLE = "WINEPREFIX";

constexpr int FAILED_STATUS = 1;
constexpr int USAGE_STATUS = 2;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "kaprenia_measure: %s\n", what.c_str());
  std::exit(FAILED_STATUS);
}

// The program started, its window found with the control panel up.
class Measured {
 public:
  explicit Measured(const std::string& target) {
    Launch launch;
    launch.target = target;
    const Clock::time_point start = Clock::now();
    program_ = StartProgram(launch);
    std::string why;
    if (!program_->WaitForWindow(WINDOW_TIMEOUT, why)) Fail(why);
    const Clock::time_point shown = WaitFor(GO_INSIDE, GREEN, "the control panel");
    startup_ = std::chrono::duration<double, std::milli>(shown - start).count();
  }

  // From the process's start to the control panel on the screen.
  double StartupMilliseconds() const { return startup_; }
  bool ExactGlyphs() const { return program_->ExactGlyphs(); }

  int Pid() const { return program_->ProcessId(); }
  void Click(Point p) { program_->Click(Button::LEFT, p.x, p.y); }

  bool Has(Point p, const color& colour) {
    const Picture pixel = program_->Capture({p.x, p.y, 1, 1});
    return pixel.Contains(0, 0) &&
           pixel.Get(0, 0) == MakePixel(colour.ucRed, colour.ucGreen, colour.ucBlue);
  }

  // Looks at one pixel until it has `colour`; returns when it was seen so.
  Clock::time_point WaitFor(Point p, const color& colour, const char* what) {
    const auto deadline = Clock::now() + SCREEN_TIMEOUT;
    while (Clock::now() < deadline) {
      if (Has(p, colour)) return Clock::now();
      std::this_thread::sleep_for(LOOK_GAP);
    }
    Fail(std::string("no ") + what + " on the screen");
  }

  // Milliseconds from the run panel's appearance to the control panel's return, after a GO
  // click. None when the run panel came and went between two looks: a figure lasts a few
  // milliseconds, and on a busy machine this process may not run for that long. The figure was
  // made then (its first row is new and the control panel back), but it cannot be timed.
  std::optional<double> Figure() {
    const Picture before = program_->Capture(FIRST_ROW);
    Click(GO_CLICK);
    const auto deadline = Clock::now() + SCREEN_TIMEOUT;
    for (int look = 1; Clock::now() < deadline; ++look) {
      if (Has(BACK_INSIDE, YELLOW)) {
        const Clock::time_point shown = Clock::now();
        const Clock::time_point back = WaitFor(GO_INSIDE, GREEN, "control panel after a figure");
        return std::chrono::duration<double, std::milli>(back - shown).count();
      }
      if (look % LOOKS_PER_MISS_CHECK == 0 && Has(GO_INSIDE, GREEN) &&
          !SamePixels(program_->Capture(FIRST_ROW), before)) {
        return std::nullopt;
      }
      std::this_thread::sleep_for(LOOK_GAP);
    }
    Fail("no run panel on the screen");
  }

  // `count` figures timed, each after a GO click; a figure whose run panel was missed is
  // made again, a bounded number of times.
  std::vector<double> Figures(int count) {
    std::vector<double> timed;
    int missed = 0;
    while (static_cast<int>(timed.size()) < count) {
      if (const std::optional<double> took = Figure()) {
        timed.push_back(*took);
      } else if (++missed > MAX_MISSED_FIGURES) {
        Fail("the run panel was missed in " + std::to_string(missed) + " figures");
      }
    }
    return timed;
  }

  // Brings the count from 8 to 2 and waits until the count box shows it.
  void CountDownToLow() {
    window expected{std::make_unique<HeadlessDisplay>(WIDTH, HEIGHT), WIDTH, HEIGHT};
    expected.SetBuffering(true);
    DrawMain(expected, true);
    DrawNumb(expected, LOW_COLORS);
    for (int i = 0; i < DOWN_TO_LOW; ++i) Click(DOWN_CLICK);
    const auto deadline = Clock::now() + SCREEN_TIMEOUT;
    while (Clock::now() < deadline) {
      if (Shows(program_->Capture(COUNT_BOX), expected.Canvas())) return;
      std::this_thread::sleep_for(LOOK_GAP);
    }
    Fail("the count box does not show 2");
  }

  // The peak resident memory of the whole life so far, in kB (VmHWM); then clicks EXIT and
  // expects status 1.
  long ExitAndPeakKiB() {
    std::ifstream status("/proc/" + std::to_string(Pid()) + "/status");
    std::string line;
    long peak = -1;
    while (std::getline(status, line)) {
      if (line.rfind(PEAK_FIELD, 0) == 0) std::istringstream(line.substr(PEAK_FIELD.size())) >> peak;
    }
    if (peak < 0) Fail("cannot read the peak memory of process " + std::to_string(Pid()));
    Click(EXIT_CLICK);
    if (program_->WaitForExit(END_TIMEOUT) != EXIT_STATUS) Fail("EXIT gave another status");
    return peak;
  }

 private:
  static inline const std::string PEAK_FIELD = "VmHWM:";

  static bool SamePixels(const Picture& a, const Picture& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y) {
      if (!std::equal(a.Row(y), a.Row(y) + a.Width(), b.Row(y))) return false;
    }
    return true;
  }

  static bool Shows(const Picture& shown, const Picture& expected) {
    if (shown.Width() != COUNT_BOX.w || shown.Height() != COUNT_BOX.h) return false;
    for (int y = 0; y < shown.Height(); ++y) {
      for (int x = 0; x < shown.Width(); ++x) {
        if (shown.Get(x, y) != expected.Get(COUNT_BOX.x + x, COUNT_BOX.y + y)) return false;
      }
    }
    return true;
  }

  std::unique_ptr<Program> program_;
  double startup_ = 0;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The time the threads of a process have run so far, in nanoseconds: the first field of each
// thread's schedstat. Exact, where the clock ticks of stat count idle loads in steps of 0.1 %.
double CpuNanoseconds(int pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* directory = opendir(tasks.c_str());
  if (directory == nullptr) Fail("cannot read the threads of process " + std::to_string(pid));
  double total = 0;
  while (const dirent* entry = readdir(directory)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream file(tasks + "/" + entry->d_name + "/schedstat");
    double ran = 0;
    if (!(file >> ran)) Fail("cannot read the CPU time of process " + std::to_string(pid));
    total += ran;
  }
  closedir(directory);
  return total;
}

// The idle loop's pass interval: the median gap between two wake-ups of the process's main
// thread, each pass being one wake-up from its pause. A wake-up is a step of the thread's run
// count (schedstat), looked at every PASS_LOOK_GAP, so the gap is known to about that.
double PassIntervalMilliseconds(int pid) {
  const std::string path =
      "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat";
  auto runs = [&] {
    std::ifstream file(path);
    double field = 0;
    for (int i = 0; i < SCHEDSTAT_RUN_COUNT; ++i) {
      if (!(file >> field)) Fail("cannot read the run count of process " + std::to_string(pid));
    }
    return field;
  };
  std::vector<double> gaps;
  double seen = runs();
  Clock::time_point woke{};
  const Clock::time_point end = Clock::now() + PASS_WATCH_TIME;
  while (Clock::now() < end) {
    std::this_thread::sleep_for(PASS_LOOK_GAP);
    const double now = runs();
    if (now == seen) continue;
    seen = now;
    const Clock::time_point at = Clock::now();
    if (woke != Clock::time_point{}) {
      gaps.push_back(std::chrono::duration<double, std::milli>(at - woke).count());
    }
    woke = at;
  }
  if (gaps.empty()) Fail("the idle program's main thread never woke");
  return Median(gaps);
}

// A variable of a process's environment; empty when it has none.
std::string EnvironmentOf(int pid, const std::string& variable) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/environ");
  const std::string prefix = variable + "=";
  std::string entry;
  while (std::getline(file, entry, '\0')) {
    if (entry.compare(0, prefix.size(), prefix) == 0) return entry.substr(prefix.size());
  }
  return "";
}

// The wineserver of the program's Wine prefix: other prefixes' servers (other builds, other
// users of the machine) come and go, and their work is not the program's.
std::vector<int> WineServersOf(int program) {
  const std::string prefix = EnvironmentOf(program, WINE_PREFIX_VARIABLE);
  std::vector<int> found;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) Fail("cannot read /proc");
  while (const dirent* entry = readdir(proc)) {
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::string name;
    std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
    if (std::find(WINE_SERVER_NAMES.begin(), WINE_SERVER_NAMES.end(), name) ==
        WINE_SERVER_NAMES.end()) {
      continue;
    }
    if (EnvironmentOf(pid, WINE_PREFIX_VARIABLE) == prefix) found.push_back(pid);
  }
  closedir(proc);
  return found;
}

// The X server of $DISPLAY: the Xvfb process whose first argument is that display.
int XServerPid() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr) Fail("DISPLAY is not set");
  DIR* proc = opendir("/proc");
  if (proc == nullptr) Fail("cannot read /proc");
  int found = 0;
  while (const dirent* entry = readdir(proc)) {
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream file(std::string("/proc/") + entry->d_name + "/cmdline");
    std::string program;
    std::string first;
    std::getline(file, program, '\0');
    std::getline(file, first, '\0');
    const std::size_t slash = program.rfind('/');
    const std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
    if (name == "Xvfb" && first == display) found = pid;
  }
  closedir(proc);
  if (found == 0) Fail(std::string("no Xvfb serves ") + display);
  return found;
}

// Milliseconds from starting `path` to the pixel at `point` of its window titled `title` having
// `colour`; the program is killed afterwards.
double StartUpTime(const XSession& x, const std::string& path, const std::string& title,
                   Point point, const color& colour) {
  const Pixel wanted = MakePixel(colour.ucRed, colour.ucGreen, colour.ucBlue);
  const Clock::time_point start = Clock::now();
  const int pid = StartChild({path});
  if (pid <= 0) Fail("cannot start " + path + ": " + std::strerror(errno));
  const auto deadline = start + WINDOW_TIMEOUT;
  WindowId window = 0;
  double took = -1;
  while (Clock::now() < deadline) {
    if (window == 0) window = x.FindWindow(title, 0ms);
    if (window != 0) {
      const Picture pixel = x.Capture(window, {point.x, point.y, 1, 1});
      if (pixel.Contains(0, 0) && pixel.Get(0, 0) == wanted) {
        took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        break;
      }
    }
    std::this_thread::sleep_for(LOOK_GAP);
  }
  EndChild(pid, SIGKILL, KILLED_TIMEOUT);
  if (took < 0) Fail(path + " showed no " + title + " window in time");
  return took;
}

void Print(const char* name, double value) { std::printf("%s %.3f\n", name, value); }

}  // namespace

int main(int argc, char** argv) {
  const bool startOnly = argc >= 2 && std::string(argv[argc - 1]) == START_ONLY_FLAG;
  const int arguments = startOnly ? argc - 1 : argc;
  const bool withFloor = arguments == 3;
  if ((arguments != 2 && !withFloor) || (startOnly && !withFloor)) {
    std::fprintf(stderr, "usage: kaprenia_measure PROGRAM | TARGET [FLOOR_PROGRAM] [%s]\n",
                 START_ONLY_FLAG);
    return USAGE_STATUS;
  }
  const std::string given = argv[1];
  const std::string target = NamesATarget(given) ? given : NativeTarget(given);
  // Under Wine part of the program's work is the prefix's wineserver's, counted with its own.
  const bool wine = AbilitiesOf(target).sharesItsWorkWithAServer;
  {
    if (withFloor) {
      if (wine) Fail("the start-up floor is a bare X window: compare it with the Linux program");
      const std::string path = TargetFile(target);
      XSession x;
      if (!x.Ok()) Fail(x.Error());
      std::vector<double> program;
      std::vector<double> floor;
      for (int i = 0; i < STARTS; ++i) {
        floor.push_back(StartUpTime(x, argv[2], FLOOR_TITLE, FLOOR_POINT, GRAY));
        program.push_back(StartUpTime(x, path, TITLE, GO_INSIDE, GREEN));
      }
      Print("startup_floor_ms", Median(floor));
      Print("startup_ms", Median(program));
    }
    if (startOnly) return 0;
    Measured program(target);
    if (!withFloor) Print("startup_ms", program.StartupMilliseconds());
    const std::vector<double> high = program.Figures(FIGURES_PER_COUNT);
    if (program.ExactGlyphs()) {
      program.CountDownToLow();
      const std::vector<double> low = program.Figures(FIGURES_PER_COUNT);
      Print("program_figure_k2_ms", Median(low));
    }
    Print("program_figure_k8_ms", Median(high));
    program.ExitAndPeakKiB();
  }

  Measured program(target);
  const int server = XServerPid();
  // Under Wine the program's window system is also its wineserver.
  const std::vector<int> wineServers = wine ? WineServersOf(program.Pid()) : std::vector<int>{};
  if (wine && wineServers.empty()) Fail("no wineserver serves the program's Wine prefix");
  auto wineServersRan = [&] {
    double total = 0;
    for (int pid : wineServers) total += CpuNanoseconds(pid);
    return total;
  };
  std::this_thread::sleep_for(SETTLE_TIME);
  Print("idle_pass_interval_ms", PassIntervalMilliseconds(program.Pid()));
  std::vector<double> both;
  std::vector<double> programOnly;
  std::vector<double> serverOnly;
  std::vector<double> wineOnly;
  for (int window = 0; window < IDLE_WINDOWS; ++window) {
    const double programBefore = CpuNanoseconds(program.Pid());
    const double serverBefore = CpuNanoseconds(server);
    const double wineBefore = wineServersRan();
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(IDLE_TIME);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    auto percent = [&](double nanoseconds) {
      return PERCENT * nanoseconds / NANOSECONDS_PER_SECOND / seconds;
    };
    const double programRan = CpuNanoseconds(program.Pid()) - programBefore;
    const double serverRan = CpuNanoseconds(server) - serverBefore;
    const double wineRan = wineServersRan() - wineBefore;
    both.push_back(percent(programRan + serverRan + wineRan));
    programOnly.push_back(percent(programRan));
    serverOnly.push_back(percent(serverRan));
    wineOnly.push_back(percent(wineRan));
  }
  Print("idle_cpu_percent", Median(both));
  Print("idle_cpu_program_percent", Median(programOnly));
  Print("idle_cpu_xserver_percent", Median(serverOnly));
  if (wine) Print("idle_cpu_wineserver_percent", Median(wineOnly));

  program.Figures(FIGURES_FOR_MEMORY);
  Print("peak_rss_kb", static_cast<double>(program.ExitAndPeakKiB()));
  return 0;
}
