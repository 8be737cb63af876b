// Pause on Windows. Sleep wakes on the system timer's tick, 15.6 ms by default, so a 50 ms pause
// can last 62 and the loop fall below its 20 passes a second. A high-resolution waitable timer
// (Windows 10 1803 on) wakes within about a millisecond of its time; where there is none, the
// timer's period is asked down to 1 ms for the program's life, as programs with a fixed frame
// rate do (Windows ends the request with the process).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <timeapi.h>

#include "backend.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002  // not yet in every SDK's synchapi.h
#endif

namespace {

constexpr LONGLONG TIMER_UNITS_PER_MILLISECOND = 10000;  // a waitable timer counts 100 ns
constexpr UINT FINEST_PERIOD_MS = 1;

// The program's one timer, made at the first pause; null when the system has no such timer.
HANDLE PauseTimer() {
  static const HANDLE timer = [] {
    HANDLE made = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                         TIMER_ALL_ACCESS);
    if (made == nullptr) timeBeginPeriod(FINEST_PERIOD_MS);
    return made;
  }();
  return timer;
}

}  // namespace

void Pause(unsigned long milliseconds) {
  if (HANDLE timer = PauseTimer(); timer != nullptr) {
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(milliseconds) * TIMER_UNITS_PER_MILLISECOND;  // relative
    if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) != 0 &&
        WaitForSingleObject(timer, INFINITE) == WAIT_OBJECT_0) {
      return;
    }
  }
  Sleep(milliseconds);
}

void YieldEachFrame() {}
