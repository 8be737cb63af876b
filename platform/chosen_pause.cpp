// Pause of a backend of several window systems: the open window's own (Wayland's reads the
// compositor meanwhile), else the thread's sleep, so that a program without a window (a tool
// drawing on the headless display) pauses too.
#include <chrono>
#include <thread>

#include "backend.h"
#include "window_system_choice.h"

void Pause(unsigned long milliseconds) {
  const WindowSystem* system = OpenedWindowSystem();
  if (system != nullptr && system->pause != nullptr) {
    system->pause(milliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void YieldEachFrame() {}
