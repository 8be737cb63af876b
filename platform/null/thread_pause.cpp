// Pause for programs with a thread of their own to block: the window system shows their picture
// and queues their clicks whatever they do, so nothing else has to yield. The null backend's,
// and every backend's whose window system works so (x11, win32).
#include <chrono>
#include <thread>

#include "backend.h"

void Pause(unsigned long milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void YieldEachFrame() {}
