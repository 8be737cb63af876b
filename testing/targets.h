// What program.cpp needs of each target's implementation. Inside the testing library only.
#pragma once

#include <memory>
#include <string>

#include "program.h"

namespace kaptest {

// Where a program that draws through an X server runs: the Linux binary or the .exe under Wine
// in the X server of `launch.display`, or the Linux binary on the tests' Wayland compositor,
// whose output is shown in an X server.
enum class XKind { NATIVE, WINE, WAYLAND };

// The program at `path`, run as `kind` says.
std::unique_ptr<Program> StartXProgram(const Launch& launch, XKind kind, const std::string& path);

// The page at `path` in the browser `engine` (chromium, firefox or webkit), through the node
// driver (browser/driver.js).
std::unique_ptr<Program> StartBrowserProgram(const Launch& launch, const std::string& engine,
                                             const std::string& path);

// A program that could not be started: WaitForWindow fails with `why`, it never runs.
std::unique_ptr<Program> UnstartedProgram(const std::string& why);

}  // namespace kaptest
