// The window's icon, the same picture as the installed icon, in the sizes made at build time.
#pragma once

#include <vector>

#include "picture.h"

// One picture a size; none where the build could not draw them (a cross build that cannot run
// its own tools).
std::vector<Picture> WindowIcons();
