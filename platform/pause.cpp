// Pause for programs with a thread of their own to block.
#include <chrono>
#include <thread>

#include "kit.h"

void Pause(unsigned long milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
