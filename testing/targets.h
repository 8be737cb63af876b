// What program.cpp needs of each target's implementation. Inside the testing library only.
#pragma once

#include <memory>
#include <string>

#include "program.h"

namespace kaptest {

// The Linux binary at `path`, or the .exe at `path` under Wine when `underWine`, in the X server
// of `launch.display`.
std::unique_ptr<Program> StartXProgram(const Launch& launch, bool underWine,
                                       const std::string& path);

// The page at `path` in the browser `engine` (chromium, firefox or webkit), through the node
// driver (browser/driver.js).
std::unique_ptr<Program> StartBrowserProgram(const Launch& launch, const std::string& engine,
                                             const std::string& path);

// A program that could not be started: WaitForWindow fails with `why`, it never runs.
std::unique_ptr<Program> UnstartedProgram(const std::string& why);

}  // namespace kaptest
