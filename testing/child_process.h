// Child processes for tests and tools: start a program with its own environment, output files or
// pipes, wait for it with a timeout, end it. No window system. Every launcher in testing/ starts
// its child here.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace kaptest {

struct ChildOptions {
  std::vector<std::string> setEnv;    // "NAME=value", added to the environment or replacing it
  std::vector<std::string> unsetEnv;  // names taken out of the environment
  std::string stdoutPath;             // empty: the parent's standard output (or the pipe's)
  std::string stderrPath;             // empty: the parent's standard error
};

// The parent's ends of the pipes to a child's standard input and from its standard output, both
// close-on-exec; the caller closes them. -1 when there are none.
struct ChildPipes {
  int toChild = -1;
  int fromChild = -1;
};

// Status of WaitForChild and EndChild when the child did not end in time.
inline constexpr int CHILD_TIMED_OUT = -1;
// Status of WaitForChild and EndChild given a process id ≤ 0, which names no child: to waitpid
// and kill such an id means any child, or every process the caller may signal. Nothing is waited
// for or signalled, and a line on standard error says so.
inline constexpr int NO_CHILD = -2;
// Status of WaitForChild and EndChild when waitpid itself failed (the id is no child of this
// process, or it was reaped already); a line on standard error gives waitpid's error.
inline constexpr int CHILD_WAIT_FAILED = -3;

// Starts argv[0] (a path: no search of PATH) with argv. With `pipes`, its standard input and
// output are pipes whose other ends are put there (stdoutPath is then not used). Returns the
// child's process id, or -1 when it could not be started, its program too (none at that path, or
// not executable: the child is then reaped); then errno says why and no descriptor is left open.
// Works as well in a process whose standard input, output or error is closed.
int StartChild(const std::vector<std::string>& argv, const ChildOptions& options = {},
               ChildPipes* pipes = nullptr);
// Waits for the child to end: its exit status, or 128 + n when signal n ended it. A child that is
// still running after `timeout` is killed and reaped, and CHILD_TIMED_OUT is returned.
int WaitForChild(int pid, std::chrono::milliseconds timeout);
// Sends `signal` to the child, then waits for it as WaitForChild does.
int EndChild(int pid, int signal, std::chrono::milliseconds timeout);
// Whether the child has not ended yet; it is not reaped.
bool ChildRunning(int pid);

// The system calls that start, wait for and signal children, in one place so that a test can
// make one fail or see which are made. Everything else uses the system's own.
struct ProcessCalls {
  int (*makePipe)(int ends[2]);
  int (*fork)();
  int (*waitpid)(int pid, int* status, int options);
  int (*kill)(int pid, int signal);
};
// The calls in use; a test that replaces them puts the ones it found back.
ProcessCalls& CurrentProcessCalls();
// The system's own.
ProcessCalls SystemProcessCalls();

// The path of `name` found on PATH, or "" when there is none.
std::string FindOnPath(const std::string& name);
// The whole of a file, "" when it cannot be read.
std::string ReadFile(const std::string& path);
// A fresh path in the temporary folder, unique to this process: "<folder>/<stem>-<pid>-<n>".
std::string TempPath(const std::string& stem);
// This executable's own path, to run it again as a child.
std::string SelfPath();

}  // namespace kaptest
