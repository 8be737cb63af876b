// fork/exec with everything the child needs made before the fork, its failure to start its
// program told back through a pipe that exec closes, waitpid with a timeout, and no wait or
// signal for a process id that names no child.
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace kaptest {

namespace {

constexpr std::chrono::milliseconds LOOK_AGAIN_AFTER{10};  // while waiting for a child
// Exit status of a child whose program could not be started.
constexpr int EXEC_FAILED_STATUS = 127;
// Added to the signal number for a child ended by a signal, as shells report it.
constexpr int SIGNALLED_STATUS_BASE = 128;
constexpr mode_t OUTPUT_MODE = 0644;  // rw-r--r--

// True for an entry "NAME=..." of the environment whose name is `name`.
bool NamesVariable(const std::string& entry, const std::string& name) {
  return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
         entry[name.size()] == '=';
}

// The environment's entries with `options` applied.
std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    bool keep = true;
    for (const std::string& name : options.unsetEnv) keep = keep && !NamesVariable(text, name);
    for (const std::string& setting : options.setEnv) {
      keep = keep && !NamesVariable(text, setting.substr(0, setting.find('=')));
    }
    if (keep) environment.push_back(text);
  }
  environment.insert(environment.end(), options.setEnv.begin(), options.setEnv.end());
  return environment;
}

// The null-terminated array of pointers into `texts` that execve takes.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

int OpenOutput(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, OUTPUT_MODE);
}

void CloseOpen(std::initializer_list<int> descriptors) {
  for (const int fd : descriptors) {
    if (fd >= 0) close(fd);
  }
}

// Moves `fd` above the standard descriptors, close-on-exec: in a process whose standard input,
// output or error is closed, a new descriptor takes that number, and the child's moves to 0, 1
// and 2 would overwrite it. False (and `fd` closed, -1) when there is no descriptor left.
bool AboveStandard(int& fd) {
  if (fd < 0 || fd > STDERR_FILENO) return true;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int saved = errno;
  close(fd);
  errno = saved;
  fd = moved;
  return fd >= 0;
}

// In the child: makes `fd` (above 2) the descriptor `target`, open across exec.
// Async-signal-safe.
bool MoveTo(int fd, int target) { return dup2(fd, target) == target; }

// In the child, when its program could not be started: tells the parent why through `report`
// and ends. Async-signal-safe.
[[noreturn]] void ReportAndExit(int report) {
  const int error = errno;
  ssize_t ignored = write(report, &error, sizeof error);
  static_cast<void>(ignored);
  _exit(EXEC_FAILED_STATUS);
}

// In the parent: the child's errno when it could not start its program, read from the report
// pipe that exec closes, or 0 once it has.
int ReportedError(int report) {
  int error = 0;
  ssize_t got;
  do {
    got = read(report, &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

// waitpid, made again when a signal interrupted it.
int WaitPid(const ProcessCalls& calls, int pid, int* status, int options) {
  int done;
  do {
    done = calls.waitpid(pid, status, options);
  } while (done < 0 && errno == EINTR);
  return done;
}

// Whether `pid` names one child; otherwise says on standard error what was not done.
bool NamesAChild(int pid, const char* refused) {
  if (pid > 0) return true;
  std::fprintf(stderr, "kaptest: %s process id %d refused: it names no child\n", refused, pid);
  return false;
}

}  // namespace

ProcessCalls SystemProcessCalls() {
  return {
      [](int ends[2]) { return pipe2(ends, O_CLOEXEC); },
      []() -> int { return fork(); },
      [](int pid, int* status, int options) -> int { return waitpid(pid, status, options); },
      [](int pid, int signal) { return kill(pid, signal); },
  };
}

ProcessCalls& CurrentProcessCalls() {
  static ProcessCalls calls = SystemProcessCalls();
  return calls;
}

int StartChild(const std::vector<std::string>& argv, const ChildOptions& options,
               ChildPipes* pipes) {
  if (pipes != nullptr) *pipes = {};
  if (argv.empty()) return -1;
  // Everything the child needs is made before fork: between fork and exec only async-signal-safe
  // calls, since another thread may hold the allocator's lock at the fork.
  std::vector<std::string> environment = ChildEnvironment(options);
  const std::vector<char*> envp = Pointers(environment);
  std::vector<std::string> arguments = argv;
  const std::vector<char*> args = Pointers(arguments);

  const ProcessCalls& calls = CurrentProcessCalls();
  int outFd = -1;
  int errFd = -1;
  int input[2] = {-1, -1};   // the child reads input[0]
  int output[2] = {-1, -1};  // the child writes output[1]
  int report[2] = {-1, -1};  // the child writes why its program could not start to report[1]
  const auto fail = [&] {
    const int saved = errno;
    CloseOpen({outFd, errFd, input[0], input[1], output[0], output[1], report[0], report[1]});
    errno = saved;
    return -1;
  };
  if (pipes == nullptr && !options.stdoutPath.empty() &&
      (outFd = OpenOutput(options.stdoutPath)) < 0) {
    return fail();
  }
  if (!options.stderrPath.empty() && (errFd = OpenOutput(options.stderrPath)) < 0) return fail();
  std::vector<int*> made;
  if (pipes != nullptr) made = {input, output};
  made.push_back(report);
  for (int* ends : made) {
    if (calls.makePipe(ends) != 0) {
      ends[0] = ends[1] = -1;
      return fail();
    }
  }
  for (int* fd : {&outFd, &errFd, &input[0], &input[1], &output[0], &output[1], &report[0],
                  &report[1]}) {
    if (!AboveStandard(*fd)) return fail();
  }
  const int pid = calls.fork();
  if (pid == 0) {
    // Every descriptor moved here is above 2, so that no move overwrites another.
    const bool moved = (input[0] < 0 || MoveTo(input[0], STDIN_FILENO)) &&
                       (output[1] < 0 || MoveTo(output[1], STDOUT_FILENO)) &&
                       (outFd < 0 || MoveTo(outFd, STDOUT_FILENO)) &&
                       (errFd < 0 || MoveTo(errFd, STDERR_FILENO));
    if (moved) execve(args[0], args.data(), envp.data());
    ReportAndExit(report[1]);
  }
  if (pid < 0) return fail();
  CloseOpen({outFd, errFd, input[0], output[1], report[1]});
  outFd = errFd = input[0] = output[1] = report[1] = -1;
  const int error = ReportedError(report[0]);
  if (error != 0) {
    int status = 0;
    WaitPid(calls, pid, &status, 0);  // it has ended, or is about to
    errno = error;
    return fail();
  }
  close(report[0]);
  if (pipes != nullptr) *pipes = {input[1], output[0]};
  return pid;
}

int WaitForChild(int pid, std::chrono::milliseconds timeout) {
  if (!NamesAChild(pid, "waiting for")) return NO_CHILD;
  const ProcessCalls& calls = CurrentProcessCalls();
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  const auto waitFailed = [pid] {
    std::fprintf(stderr, "kaptest: waiting for process %d failed: %s\n", pid,
                 std::strerror(errno));
    return CHILD_WAIT_FAILED;
  };
  for (;;) {
    const int done = WaitPid(calls, pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return waitFailed();  // not our child, or already reaped
    if (std::chrono::steady_clock::now() >= deadline) {
      calls.kill(pid, SIGKILL);
      if (WaitPid(calls, pid, &status, 0) != pid) return waitFailed();
      return CHILD_TIMED_OUT;
    }
    std::this_thread::sleep_for(LOOK_AGAIN_AFTER);
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return SIGNALLED_STATUS_BASE + WTERMSIG(status);
  return CHILD_TIMED_OUT;
}

int EndChild(int pid, int signal, std::chrono::milliseconds timeout) {
  if (!NamesAChild(pid, "signalling")) return NO_CHILD;
  CurrentProcessCalls().kill(pid, signal);
  return WaitForChild(pid, timeout);
}

bool ChildRunning(int pid) {
  siginfo_t info{};
  return pid > 0 &&
         waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = folder + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string TempPath(const std::string& stem) {
  static int made = 0;
  std::error_code none;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(none);
  return (folder / (stem + "-" + std::to_string(getpid()) + "-" + std::to_string(++made)))
      .string();
}

std::string SelfPath() {
  std::vector<char> buffer(PATH_MAX + 1, '\0');
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), PATH_MAX);
  return length > 0 ? std::string(buffer.data(), static_cast<std::size_t>(length)) : "";
}

}  // namespace kaptest
