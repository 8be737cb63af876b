// Pause in a browser: the page repaints and delivers input only while the program has given the
// thread back, so Pause sleeps with emscripten_sleep (the build's ASYNCIFY unwinds the stack to
// the browser and rewinds it after the timer). A long figure gives it back a frame at a time.
#include <emscripten.h>

#include "backend.h"

namespace {

// A frame of a 60 Hz screen: drawing that takes longer is shown while it goes on, and clicks
// reach it; drawing that is faster yields nothing extra.
constexpr double FRAME_MS = 16.0;

double lastYield = 0.0;  // emscripten_get_now() when the thread was last given back

}  // namespace

void Pause(unsigned long milliseconds) {
  emscripten_sleep(static_cast<unsigned>(milliseconds));
  lastYield = emscripten_get_now();
}

// Gives the thread back for one turn of the page's loop. A message the page posts to itself, not
// a zero-delay timer: a timer asked for under the idle loop's nested pauses waits at least 4 ms.
// The program resumes from the promise, outside the runtime's error handler that a Pause's timer
// has: an error it throws from then on reaches the page as the promise's rejection, and the page
// (shell.html) ends the program on it.
EM_ASYNC_JS(void, kaprenia_yield_to_page, (), {
  await new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(null);
  });
});

void YieldEachFrame() {
  if (emscripten_get_now() - lastYield < FRAME_MS) return;
  kaprenia_yield_to_page();
  lastYield = emscripten_get_now();
}
