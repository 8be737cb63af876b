// Measures the real program as its user meets it, in the X server of $DISPLAY, for
// scripts/bench.sh: a figure from the moment the run panel shows to the control panel's return
// (k = 8, then k = 2; the median of several, the loop's pause before it takes the GO click left
// out), the CPU that the idle loop and the X server use together over 10 seconds (the median of
// three such windows, from the threads' exact run times), and the peak resident memory over a
// start, idling, three figures and EXIT. Prints one "name value" line a figure. Relies on the X
// test harness for the window, its pixels and real clicks.
// Usage: kaprenia_measure PROGRAM
#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "headless_display.h"
#include "panels.h"
#include "window.h"
#include "x_harness.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using xharness::Rgb;
using xharness::RgbImage;

constexpr const char* TITLE = "Kaprenia :::: by :::: Orvelt";
constexpr int WIDTH = 1003;
constexpr int HEIGHT = 700;
constexpr int EXIT_STATUS = 1;  // the program's own way out

struct Point {
  int x, y;
};
constexpr Point GO_CLICK{35, 525};
constexpr Point DOWN_CLICK{280, 535};
constexpr Point EXIT_CLICK{946, 525};
constexpr Point GO_INSIDE{11, 511};     // green on the control panel only
constexpr Point BACK_INSIDE{401, 511};  // yellow on the run panel only
constexpr Rgb GREEN_RGB{0, 255, 0};
constexpr Rgb YELLOW_RGB{255, 255, 0};
constexpr xharness::Geometry COUNT_BOX{230, 510, 20, 30};

constexpr int FIGURES_PER_COUNT = 9;  // the median of these
constexpr int LOW_COLORS = 2;
constexpr int DOWN_TO_LOW = 6;  // DOWN clicks from 8 to 2
constexpr int FIGURES_FOR_MEMORY = 3;
constexpr std::chrono::seconds IDLE_TIME{10};
// /proc counts CPU time in ticks of 10 ms, 0.1 % of a core over 10 s: the median of three
// such windows, so that one tick more or less in one of them does not decide.
constexpr int IDLE_WINDOWS = 3;
constexpr std::chrono::seconds SETTLE_TIME{1};      // after start-up, before the idle reading
constexpr std::chrono::microseconds LOOK_GAP{200};  // between two looks at a pixel
constexpr std::chrono::seconds FIND_TIMEOUT{20};
constexpr std::chrono::seconds SCREEN_TIMEOUT{60};
constexpr std::chrono::seconds END_TIMEOUT{20};
constexpr double PERCENT = 100.0;
constexpr double NANOSECONDS_PER_SECOND = 1e9;

constexpr int FAILED_STATUS = 1;
constexpr int USAGE_STATUS = 2;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "kaprenia_measure: %s\n", what.c_str());
  std::exit(FAILED_STATUS);
}

// The program started, its window found with the control panel up.
class Program {
 public:
  explicit Program(const std::string& path) {
    pid_ = xharness::StartChild({path});
    if (pid_ <= 0) Fail("cannot start " + path);
    if (!x_.Ok()) Fail(x_.Error());
    id_ = x_.FindWindow(TITLE, FIND_TIMEOUT);
    if (id_ == 0) Fail("no window titled \"" + std::string(TITLE) + "\"");
    WaitFor(GO_INSIDE, GREEN_RGB, "the control panel");
  }
  ~Program() {
    if (pid_ > 0) xharness::WaitForChild(pid_, 0ms);  // kills it if it is still running
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  int Pid() const { return pid_; }
  void Click(Point p) const { x_.Click(id_, xharness::Button::LEFT, p.x, p.y); }

  // Looks at one pixel until it has `colour`; returns when it was seen so.
  Clock::time_point WaitFor(Point p, Rgb colour, const char* what) const {
    const auto deadline = Clock::now() + SCREEN_TIMEOUT;
    while (Clock::now() < deadline) {
      const RgbImage pixel = x_.Capture(id_, {p.x, p.y, 1, 1});
      if (pixel.width == 1 && pixel.At(0, 0) == colour) return Clock::now();
      std::this_thread::sleep_for(LOOK_GAP);
    }
    Fail(std::string("no ") + what + " on the screen");
  }

  // Milliseconds from the run panel's appearance to the control panel's return.
  double Figure() const {
    Click(GO_CLICK);
    const Clock::time_point shown = WaitFor(BACK_INSIDE, YELLOW_RGB, "run panel");
    const Clock::time_point back = WaitFor(GO_INSIDE, GREEN_RGB, "control panel after a figure");
    return std::chrono::duration<double, std::milli>(back - shown).count();
  }

  // Brings the count from 8 to 2 and waits until the count box shows it.
  void CountDownToLow() const {
    TestPicture expected;
    DrawMain(expected.w, true);
    DrawNumb(expected.w, LOW_COLORS);
    for (int i = 0; i < DOWN_TO_LOW; ++i) Click(DOWN_CLICK);
    const auto deadline = Clock::now() + SCREEN_TIMEOUT;
    while (Clock::now() < deadline) {
      if (Shows(x_.Capture(id_, COUNT_BOX), expected.w.Canvas())) return;
      std::this_thread::sleep_for(LOOK_GAP);
    }
    Fail("the count box does not show 2");
  }

  // Clicks EXIT; the peak resident memory of the whole life, in kB, once it ended with 1.
  long ExitAndPeakKiB() {
    Click(EXIT_CLICK);
    const auto deadline = Clock::now() + END_TIMEOUT;
    int status = 0;
    rusage usage{};
    while (wait4(pid_, &status, WNOHANG, &usage) == 0) {
      if (Clock::now() >= deadline) Fail("the program did not end after EXIT");
      std::this_thread::sleep_for(LOOK_GAP);
    }
    pid_ = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != EXIT_STATUS) Fail("EXIT gave another status");
    return usage.ru_maxrss;
  }

 private:
  // The program's panels drawn on a headless window: the same code and fonts, so exact.
  struct TestPicture {
    window w{std::make_unique<HeadlessDisplay>(WIDTH, HEIGHT), WIDTH, HEIGHT};
    TestPicture() { w.SetBuffering(true); }
  };

  static bool Shows(const RgbImage& image, const Picture& expected) {
    if (image.width != COUNT_BOX.width || image.height != COUNT_BOX.height) return false;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const Rgb c = image.At(x, y);
        if (MakePixel(c.red, c.green, c.blue) != expected.Get(COUNT_BOX.x + x, COUNT_BOX.y + y)) {
          return false;
        }
      }
    }
    return true;
  }

  xharness::XSession x_;
  xharness::WindowId id_ = 0;
  int pid_ = 0;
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

void Print(const char* name, double value) { std::printf("%s %.3f\n", name, value); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kaprenia_measure PROGRAM\n");
    return USAGE_STATUS;
  }
  const std::string path = argv[1];
  {
    Program program(path);
    std::vector<double> high;
    for (int i = 0; i < FIGURES_PER_COUNT; ++i) high.push_back(program.Figure());
    program.CountDownToLow();
    std::vector<double> low;
    for (int i = 0; i < FIGURES_PER_COUNT; ++i) low.push_back(program.Figure());
    Print("program_figure_k2_ms", Median(low));
    Print("program_figure_k8_ms", Median(high));
    program.ExitAndPeakKiB();
  }

  Program program(path);
  const int server = XServerPid();
  std::this_thread::sleep_for(SETTLE_TIME);
  std::vector<double> both;
  std::vector<double> programOnly;
  std::vector<double> serverOnly;
  for (int window = 0; window < IDLE_WINDOWS; ++window) {
    const double programBefore = CpuNanoseconds(program.Pid());
    const double serverBefore = CpuNanoseconds(server);
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(IDLE_TIME);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    auto percent = [&](double nanoseconds) {
      return PERCENT * nanoseconds / NANOSECONDS_PER_SECOND / seconds;
    };
    const double programRan = CpuNanoseconds(program.Pid()) - programBefore;
    const double serverRan = CpuNanoseconds(server) - serverBefore;
    both.push_back(percent(programRan + serverRan));
    programOnly.push_back(percent(programRan));
    serverOnly.push_back(percent(serverRan));
  }
  Print("idle_cpu_percent", Median(both));
  Print("idle_cpu_program_percent", Median(programOnly));
  Print("idle_cpu_xserver_percent", Median(serverOnly));

  for (int i = 0; i < FIGURES_FOR_MEMORY; ++i) program.Figure();
  Print("peak_rss_kb", static_cast<double>(program.ExitAndPeakKiB()));
  return 0;
}
