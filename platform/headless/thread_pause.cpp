// Pause for programs with a thread of their own to block: the window system shows their picture
// and queues their clicks whatever they do, so nothing else has to yield. The null backend's,
// and every backend's whose window system works so and whose sleep is fine enough (x11's).
#include <chrono>
#include <thread>

#include "backend.h"

void Pause(unsigned long milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void YieldEachFrame() {}
