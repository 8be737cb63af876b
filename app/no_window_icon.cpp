// A build that cannot run its own icon tool: the window keeps the window system's own icon.
#include "window_icon.h"

std::vector<Picture> WindowIcons() { return {}; }
