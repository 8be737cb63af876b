// Where a window's frame goes on Windows, apart from any window so that a table can test it.
#pragma once

#include "kit.h"

// The frame of `frameWidth` x `frameHeight` with its top-left corner at (`askedX`, `askedY`)
// (screen coordinates), moved the least so that it lies in the monitor's work area `work` (the
// screen less the task bar); a frame larger than the work area keeps its top-left corner in it,
// so that its caption stays on the screen.
Rect PlaceFrame(int askedX, int askedY, int frameWidth, int frameHeight, const Rect& work);
