// The one way testing/ starts a child: real children for what works (exit statuses, signals,
// pipes, the environment), and through the ProcessCalls seam for what must not happen: a wait
// or a signal for a process id that names no child, a descriptor left open when a pipe or the
// fork fails, a wait that fails. Open descriptors are read from /proc/self/fd, not from the
// code's own bookkeeping; a parent whose standard descriptors are closed is a forked copy of
// this process.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "headless_window.h"
#include "program.h"
#include "targets.h"

namespace kaptest {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::seconds CHILD_TIMEOUT{20};
constexpr int EXIT_CODE = 3;            // what the shell child ends with
constexpr int SIGNALLED_BASE = 128;     // a child ended by signal n has status 128 + n
constexpr const char* SLEEP_FOR = "30";  // seconds: far beyond any test's wait

// The descriptors this process has open.
std::set<int> OpenDescriptors() {
  std::set<int> open;
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) {
    ADD_FAILURE() << "cannot list /proc/self/fd";
    return open;
  }
  const int own = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd != own) open.insert(fd);
  }
  closedir(folder);
  return open;
}

// What the replaced calls were asked, and how they answer.
struct Seen {
  std::vector<int> waitedFor;  // process ids
  std::vector<int> signalled;
  int pipesMade = 0;
  int forks = 0;
  int failingPipe = 0;  // the pipe call, counted from 1, that fails; 0: none
  bool forkFails = false;
  std::vector<int> forked;  // the children's ids the fork gave
  int waitFailsWith = 0;    // errno of every wait when not 0
  int interruptedWaits = 0;  // how many waits, from the next, a signal interrupts
};
Seen seen;

// The system's calls, except that a wait or a signal for an id ≤ 0 is only recorded (never made:
// as root, kill(-1, ...) reaches every process) and that a pipe or the fork fails when told to.
ProcessCalls Watching() {
  return {
      [](int ends[2]) {
        if (++seen.pipesMade == seen.failingPipe) {
          errno = EMFILE;
          return -1;
        }
        return SystemProcessCalls().makePipe(ends);
      },
      []() {
        ++seen.forks;
        if (seen.forkFails) {
          errno = EAGAIN;
          return -1;
        }
        const int pid = SystemProcessCalls().fork();
        if (pid > 0) seen.forked.push_back(pid);
        return pid;
      },
      [](int pid, int* status, int options) {
        seen.waitedFor.push_back(pid);
        if (seen.waitFailsWith != 0 || seen.interruptedWaits > 0) {
          errno = seen.interruptedWaits-- > 0 ? EINTR : seen.waitFailsWith;
          return -1;
        }
        return pid > 0 ? SystemProcessCalls().waitpid(pid, status, options) : 0;
      },
      [](int pid, int signal) {
        seen.signalled.push_back(pid);
        return pid > 0 ? SystemProcessCalls().kill(pid, signal) : 0;
      },
  };
}

class ChildProcessTest : public ::testing::Test {
 protected:
  ChildProcessTest() : saved_(CurrentProcessCalls()) {
    seen = {};
    CurrentProcessCalls() = Watching();
  }
  ~ChildProcessTest() override { CurrentProcessCalls() = saved_; }

  // No wait and no signal went to an id that names no child.
  static void ExpectOnlyChildIdsUsed() {
    for (const int pid : seen.waitedFor) EXPECT_GT(pid, 0) << "waited for";
    for (const int pid : seen.signalled) EXPECT_GT(pid, 0) << "signalled";
  }

 private:
  ProcessCalls saved_;
};

// ---- Process ids that name no child -----------------------------------------------------

struct NoChildCase {
  const char* name;
  bool end;  // EndChild, else WaitForChild
  int pid;
};

class NoChildTest : public ChildProcessTest, public ::testing::WithParamInterface<NoChildCase> {};

TEST_P(NoChildTest, IsRefusedWithoutAnyWaitOrSignalAndSaysSo) {
  const NoChildCase& c = GetParam();
  const int sleeper = StartChild({FindOnPath("sleep"), SLEEP_FOR});
  ASSERT_GT(sleeper, 0);
  ::testing::internal::CaptureStderr();
  const int status = c.end ? EndChild(c.pid, SIGTERM, 0ms) : WaitForChild(c.pid, 0ms);
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, NO_CHILD);
  EXPECT_EQ(seen.waitedFor, std::vector<int>{});
  EXPECT_EQ(seen.signalled, std::vector<int>{});
  EXPECT_NE(told.find("process id " + std::to_string(c.pid)), std::string::npos) << told;
  EXPECT_TRUE(ChildRunning(sleeper)) << "another child was reaped or killed";
  EXPECT_EQ(EndChild(sleeper, SIGKILL, CHILD_TIMEOUT), SIGNALLED_BASE + SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Ids, NoChildTest,
                         ::testing::Values(NoChildCase{"WaitForMinusOne", false, -1},
                                           NoChildCase{"WaitForZero", false, 0},
                                           NoChildCase{"EndMinusOne", true, -1},
                                           NoChildCase{"EndZero", true, 0}),
                         CaseName());

// ---- Children that run -------------------------------------------------------------------

TEST_F(ChildProcessTest, ExitStatusAndSignalAreReported) {
  const int exits = StartChild({FindOnPath("sh"), "-c", "exit " + std::to_string(EXIT_CODE)});
  ASSERT_GT(exits, 0);
  EXPECT_EQ(WaitForChild(exits, CHILD_TIMEOUT), EXIT_CODE);
  const int sleeper = StartChild({FindOnPath("sleep"), SLEEP_FOR});
  ASSERT_GT(sleeper, 0);
  EXPECT_EQ(EndChild(sleeper, SIGTERM, CHILD_TIMEOUT), SIGNALLED_BASE + SIGTERM);
  EXPECT_FALSE(ChildRunning(sleeper));
  ExpectOnlyChildIdsUsed();
}

TEST_F(ChildProcessTest, AChildStillRunningAtTheTimeoutIsKilledAndReaped) {
  const int sleeper = StartChild({FindOnPath("sleep"), SLEEP_FOR});
  ASSERT_GT(sleeper, 0);
  EXPECT_EQ(WaitForChild(sleeper, 0ms), CHILD_TIMED_OUT);
  EXPECT_EQ(seen.signalled, std::vector<int>{sleeper});
  EXPECT_FALSE(ChildRunning(sleeper));
}

// ---- Waits that fail ----------------------------------------------------------------------

struct WaitFailureCase {
  const char* name;
  bool end;              // EndChild with SIGTERM, else WaitForChild of a child that exits
  int waitFailsWith;     // errno of every wait; 0: none
  int interruptedWaits;  // waits interrupted by a signal before that
  int status;            // what the wait gives
};

const WaitFailureCase WAIT_FAILURES[] = {
    {"WaitNotAChild", false, ECHILD, 0, CHILD_WAIT_FAILED},
    {"EndNotAChild", true, ECHILD, 0, CHILD_WAIT_FAILED},
    {"WaitInvalid", false, EINVAL, 0, CHILD_WAIT_FAILED},
    {"WaitInterruptedThenNotAChild", false, ECHILD, 2, CHILD_WAIT_FAILED},
    {"WaitInterruptedOnce", false, 0, 1, EXIT_CODE},
    {"EndInterruptedTwice", true, 0, 2, SIGNALLED_BASE + SIGTERM},
};

class WaitFailureTest : public ChildProcessTest,
                        public ::testing::WithParamInterface<WaitFailureCase> {};

// An interrupted wait is made again; a failed one is told as a failure, with waitpid's error,
// and is no time-out: nothing is killed.
TEST_P(WaitFailureTest, IsToldAsSuchAndAnInterruptedWaitIsMadeAgain) {
  const WaitFailureCase& c = GetParam();
  const bool fails = c.status == CHILD_WAIT_FAILED;
  const int child =
      c.end || fails ? StartChild({FindOnPath("sleep"), SLEEP_FOR})
                     : StartChild({FindOnPath("sh"), "-c", "exit " + std::to_string(EXIT_CODE)});
  ASSERT_GT(child, 0);
  seen.waitFailsWith = c.waitFailsWith;
  seen.interruptedWaits = c.interruptedWaits;
  ::testing::internal::CaptureStderr();
  const int status = c.end ? EndChild(child, SIGTERM, CHILD_TIMEOUT)
                           : WaitForChild(child, CHILD_TIMEOUT);
  const std::string told = ::testing::internal::GetCapturedStderr();
  seen.waitFailsWith = 0;
  seen.interruptedWaits = 0;
  EXPECT_EQ(status, c.status) << told;
  EXPECT_EQ(seen.signalled, c.end ? std::vector<int>{child} : std::vector<int>{});
  if (fails) {
    EXPECT_NE(told.find("process " + std::to_string(child)), std::string::npos) << told;
    EXPECT_NE(told.find(std::strerror(c.waitFailsWith)), std::string::npos) << told;
    if (!c.end) {
      EXPECT_TRUE(ChildRunning(child)) << "killed as if it had timed out";
    }
    kill(child, SIGKILL);
    int ended = 0;
    EXPECT_EQ(waitpid(child, &ended, 0), child);
  } else {
    EXPECT_EQ(told, "");
    EXPECT_FALSE(ChildRunning(child));
  }
  ExpectOnlyChildIdsUsed();
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitFailureTest, ::testing::ValuesIn(WAIT_FAILURES), CaseName());

TEST_F(ChildProcessTest, PipesCarryInputAndOutputAndTheEnvironmentIsTheAskedOne) {
  const std::set<int> before = OpenDescriptors();
  ASSERT_EQ(setenv("KAPRENIA_TEST_GONE", "1", 1), 0);
  ChildOptions options;
  options.setEnv = {"KAPRENIA_TEST_SET=yes", "HOME=/nowhere"};
  options.unsetEnv = {"KAPRENIA_TEST_GONE"};
  ChildPipes pipes;
  // The shell prints its environment, then copies its input to its output.
  const int child = StartChild({FindOnPath("sh"), "-c", "env; cat"}, options, &pipes);
  unsetenv("KAPRENIA_TEST_GONE");
  ASSERT_GT(child, 0);
  ASSERT_GE(pipes.toChild, 0);
  ASSERT_GE(pipes.fromChild, 0);
  for (const int end : {pipes.toChild, pipes.fromChild}) {
    EXPECT_NE(fcntl(end, F_GETFD) & FD_CLOEXEC, 0) << "a later child would inherit it";
  }
  const std::string sent = "a line to echo\n";
  ASSERT_EQ(write(pipes.toChild, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
  close(pipes.toChild);
  std::string got;
  char chunk[4096];
  for (ssize_t n; (n = read(pipes.fromChild, chunk, sizeof chunk)) > 0;) got.append(chunk, n);
  close(pipes.fromChild);
  EXPECT_EQ(WaitForChild(child, CHILD_TIMEOUT), 0);

  std::vector<std::string> lines;
  std::istringstream in(got);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back() + "\n", sent);
  const auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("KAPRENIA_TEST_SET=yes")) << got;
  EXPECT_TRUE(has("HOME=/nowhere")) << got;
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("HOME=", 0) == 0; }),
            1)
      << got;
  EXPECT_EQ(got.find("KAPRENIA_TEST_GONE="), std::string::npos) << got;
  EXPECT_EQ(OpenDescriptors(), before);
}

// ---- Failures before the child runs ------------------------------------------------------

struct StartFailureCase {
  const char* name;
  bool withPipes;
  const char* stdoutPath;  // "": none
  const char* stderrPath;
  int failingPipe;  // counted from 1; 0: none
  bool forkFails;
  bool forks;  // the fork is reached
};

const StartFailureCase START_FAILURES[] = {
    {"FirstPipe", true, "", "", 1, false, false},
    {"SecondPipe", true, "", "", 2, false, false},
    {"ReportPipeWithPipes", true, "", "err", 3, false, false},
    {"ReportPipeWithFiles", false, "out", "err", 1, false, false},
    {"ForkWithPipes", true, "", "err", 0, true, true},
    {"ForkWithFiles", false, "out", "err", 0, true, true},
    {"UnopenableOutput", false, "no-such-folder/out", "err", 0, false, false},
    {"UnopenableErrors", false, "out", "no-such-folder/err", 0, false, false},
};

class StartFailureTest : public ChildProcessTest,
                         public ::testing::WithParamInterface<StartFailureCase> {};

TEST_P(StartFailureTest, GivesMinusOneAndLeavesNoDescriptorOpen) {
  const StartFailureCase& c = GetParam();
  const std::string stem = TempPath("kaprenia-start-failure") + "-";
  ChildOptions options;
  if (*c.stdoutPath != '\0') options.stdoutPath = stem + c.stdoutPath;
  if (*c.stderrPath != '\0') options.stderrPath = stem + c.stderrPath;
  seen.failingPipe = c.failingPipe;
  seen.forkFails = c.forkFails;
  const std::set<int> before = OpenDescriptors();
  ChildPipes pipes;
  EXPECT_EQ(StartChild({FindOnPath("true")}, options, c.withPipes ? &pipes : nullptr), -1);
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(pipes.toChild, -1);
  EXPECT_EQ(pipes.fromChild, -1);
  EXPECT_EQ(seen.forks, c.forks ? 1 : 0);
  std::remove(options.stdoutPath.c_str());
  std::remove(options.stderrPath.c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, StartFailureTest, ::testing::ValuesIn(START_FAILURES), CaseName());

// ---- A parent whose standard descriptors are closed -----------------------------------------

constexpr const char* PIPED = "a line through the pipes\n";
constexpr const char* OUT_LINE = "to the output file";
constexpr const char* ERR_LINE = "to the error file";
// How the forked parent ends when its own part failed.
constexpr int CANNOT_START = 91;
constexpr int CHILD_FAILED = 92;

struct ClosedCase {
  const char* name;
  std::vector<int> closed;  // the parent's descriptors closed before the start
  bool withPipes;           // else an output file
};

const ClosedCase CLOSED_CASES[] = {
    {"InputWithPipes", {STDIN_FILENO}, true},
    {"InputWithFiles", {STDIN_FILENO}, false},
    {"OutputWithFiles", {STDOUT_FILENO}, false},
    {"InputAndOutputWithFiles", {STDIN_FILENO, STDOUT_FILENO}, false},
    {"ErrorWithPipes", {STDERR_FILENO}, true},
    {"AllWithFiles", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}, false},
    {"AllWithPipes", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}, true},
};

class ClosedStandardTest : public ChildProcessTest,
                           public ::testing::WithParamInterface<ClosedCase> {};

// In a copy of this process with those descriptors closed, the child writes a line to its output
// (a file, or the pipe, which copies in what it is sent) and a line to its error file; each must
// reach its own file.
TEST_P(ClosedStandardTest, EachOutputReachesItsOwnFile) {
  const ClosedCase& c = GetParam();
  const std::string stem = TempPath("kaprenia-closed-standard");
  ChildOptions options;
  options.stdoutPath = stem + ".out";  // with pipes: what the pipe brought back
  options.stderrPath = stem + ".err";
  const std::string shell = FindOnPath("sh");
  const std::string errLine = std::string("echo ") + ERR_LINE + " >&2";
  const pid_t parent = fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) {
    for (const int fd : c.closed) close(fd);
    ChildPipes pipes;
    const int child =
        c.withPipes
            ? StartChild({shell, "-c", "cat; " + errLine}, {{}, {}, "", options.stderrPath},
                         &pipes)
            : StartChild({shell, "-c", std::string("echo ") + OUT_LINE + "; " + errLine},
                         options);
    if (child <= 0) _exit(CANNOT_START);
    if (c.withPipes) {
      const std::string sent = PIPED;
      const bool written = write(pipes.toChild, sent.data(), sent.size()) ==
                           static_cast<ssize_t>(sent.size());
      close(pipes.toChild);
      std::string got;
      char chunk[256];
      for (ssize_t n; (n = read(pipes.fromChild, chunk, sizeof chunk)) > 0;) got.append(chunk, n);
      close(pipes.fromChild);
      std::ofstream(options.stdoutPath) << (written ? got : "");
    }
    _exit(WaitForChild(child, CHILD_TIMEOUT) == 0 ? 0 : CHILD_FAILED);
  }
  int status = 0;
  ASSERT_EQ(waitpid(parent, &status, 0), parent);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << CANNOT_START << ": cannot start, " << CHILD_FAILED
                                    << ": the child failed";
  EXPECT_EQ(ReadFile(options.stdoutPath), c.withPipes ? PIPED : std::string(OUT_LINE) + "\n");
  EXPECT_EQ(ReadFile(options.stderrPath), std::string(ERR_LINE) + "\n");
  std::remove(options.stdoutPath.c_str());
  std::remove(options.stderrPath.c_str());
}

INSTANTIATE_TEST_SUITE_P(Closed, ClosedStandardTest, ::testing::ValuesIn(CLOSED_CASES),
                         CaseName());

// ---- Programs that cannot be started ------------------------------------------------------

enum class Unstartable { MISSING, FOLDER, NOT_EXECUTABLE };

struct UnstartableCase {
  const char* name;
  Unstartable program;
  bool withPipes;
  bool withFiles;
  int error;  // errno
};

const UnstartableCase UNSTARTABLE[] = {
    {"Missing", Unstartable::MISSING, false, false, ENOENT},
    {"MissingWithPipes", Unstartable::MISSING, true, false, ENOENT},
    {"MissingWithFiles", Unstartable::MISSING, false, true, ENOENT},
    {"AFolder", Unstartable::FOLDER, false, false, EACCES},
    {"NotExecutable", Unstartable::NOT_EXECUTABLE, true, true, EACCES},
};

class UnstartableTest : public ChildProcessTest,
                        public ::testing::WithParamInterface<UnstartableCase> {};

TEST_P(UnstartableTest, GivesMinusOneWithTheReasonReapsTheChildAndLeavesNothingOpen) {
  const UnstartableCase& c = GetParam();
  const std::string stem = TempPath("kaprenia-unstartable");
  std::string program = stem + "-missing";
  if (c.program == Unstartable::FOLDER) program = ::testing::TempDir();
  if (c.program == Unstartable::NOT_EXECUTABLE) {
    program = stem + "-script";
    std::ofstream(program) << "#!/bin/sh\n";
    ASSERT_EQ(chmod(program.c_str(), S_IRUSR | S_IWUSR), 0);
  }
  ChildOptions options;
  if (c.withFiles) {
    options.stdoutPath = stem + ".out";
    options.stderrPath = stem + ".err";
  }
  const std::set<int> before = OpenDescriptors();
  ChildPipes pipes;
  errno = 0;
  EXPECT_EQ(StartChild({program}, options, c.withPipes ? &pipes : nullptr), -1);
  const int error = errno;
  EXPECT_EQ(error, c.error) << std::strerror(error);
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(pipes.toChild, -1);
  EXPECT_EQ(pipes.fromChild, -1);
  ASSERT_EQ(seen.forked.size(), 1u);
  int status = 0;
  EXPECT_EQ(waitpid(seen.forked[0], &status, WNOHANG), -1) << "the child was not reaped";
  if (c.program == Unstartable::NOT_EXECUTABLE) std::remove(program.c_str());
  std::remove(options.stdoutPath.c_str());
  std::remove(options.stderrPath.c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, UnstartableTest, ::testing::ValuesIn(UNSTARTABLE), CaseName());

// ---- Every launcher, when its child cannot be started -------------------------------------

enum class Launcher { LINUX, WINE, BROWSER };

struct LauncherCase {
  const char* name;
  Launcher launcher;
  int failingPipe;
  bool forkFails;
  bool missing;  // the program is not there; else the start fails before it is looked for
};

const LauncherCase LAUNCHER_FAILURES[] = {
    {"LinuxForkFails", Launcher::LINUX, 0, true, false},
    {"LinuxReportPipeFails", Launcher::LINUX, 1, false, false},
    {"LinuxProgramMissing", Launcher::LINUX, 0, false, true},
    {"WineForkFails", Launcher::WINE, 0, true, false},
    {"BrowserFirstPipeFails", Launcher::BROWSER, 1, false, false},
    {"BrowserSecondPipeFails", Launcher::BROWSER, 2, false, false},
    {"BrowserReportPipeFails", Launcher::BROWSER, 3, false, false},
    {"BrowserForkFails", Launcher::BROWSER, 0, true, false},
};

class LauncherFailureTest : public ChildProcessTest,
                            public ::testing::WithParamInterface<LauncherCase> {};

TEST_P(LauncherFailureTest, SaysWhyAndLeavesNoDescriptorOpenNorSignalsAnyone) {
  const LauncherCase& c = GetParam();
  if (c.launcher == Launcher::WINE && FindOnPath("wine").empty()) GTEST_SKIP() << "no wine";
  if (c.launcher == Launcher::BROWSER && FindOnPath("node").empty()) GTEST_SKIP() << "no node";
  seen.failingPipe = c.failingPipe;
  seen.forkFails = c.forkFails;
  const std::set<int> before = OpenDescriptors();
  {
    // Never run: the start fails first.
    const std::string path =
        c.missing ? TempPath("kaprenia-missing-program") : FindOnPath("true");
    const std::unique_ptr<Program> program =
        c.launcher == Launcher::BROWSER
            ? StartBrowserProgram({}, "chromium", path)
            : StartXProgram({}, c.launcher == Launcher::WINE ? XKind::WINE : XKind::NATIVE, path);
    std::string why;
    EXPECT_FALSE(program->WaitForWindow(0ms, why));
    EXPECT_EQ(why.rfind("cannot start ", 0), 0u) << why;
    if (c.missing) {
      EXPECT_NE(why.find(path), std::string::npos) << why;
      EXPECT_NE(why.find(std::strerror(ENOENT)), std::string::npos) << why;
    }
    EXPECT_FALSE(program->Running());
  }
  EXPECT_EQ(OpenDescriptors(), before);
  ExpectOnlyChildIdsUsed();
}

INSTANTIATE_TEST_SUITE_P(Cases, LauncherFailureTest, ::testing::ValuesIn(LAUNCHER_FAILURES),
                         CaseName());

}  // namespace
}  // namespace kaptest
