# The backend the program is built for, chosen here and nowhere else: from the toolchain, or
# with -DKAPRENIA_BACKEND=name. Each backend registers below what it builds and what it can do,
# as named capabilities; the rest of the build reads those and never asks which system it is on.
# The root CMakeLists.txt includes this file first; platform/CMakeLists.txt builds the folders.
#
# What a backend registers:
#   KAPRENIA_BACKEND_FOLDERS         its folders under platform/ (headless/ and null/ are built
#                                    in every build)
#   KAPRENIA_BACKEND_TEXT            the library of its OpenTextEngine (backend.h); the unit
#                                    tests' headless windows draw text with it too
#   KAPRENIA_BACKEND_PAUSE           the library of its Pause and YieldEachFrame where every
#                                    window takes them, the tests' too (a thread's sleep)
#   KAPRENIA_BACKEND_WINDOW          the library of its OpenDisplay, and of its Pause where that
#                                    needs its window (a browser page's)
#   KAPRENIA_BACKEND_COMMAND_LINE    the library of its ProgramArguments and PrintAnswer
#                                    (command_line.h), where its window's library has not them
#   KAPRENIA_BACKEND_TEXT_TESTS      its text engine's own tests, if any, in its folder (paths
#                                    under platform/), built into the kit's unit tests
#   KAPRENIA_BACKEND_WINDOW_SYSTEMS  where it holds several window systems and chooses one when
#                                    the program starts (backend.h's WindowSystem): their names,
#                                    in the order tried, each a library kaprenia_display_<name>
#                                    defining kaprenia_window_system_<name>; its window library is
#                                    then kaprenia_window_chosen
# What it can do (each OFF unless it says so):
#   KAPRENIA_CAN_RUN_BUILT_PROGRAMS  the build machine runs what this build makes (the window's
#                                    icon drawn at build time, the tools, Google Benchmark)
#   KAPRENIA_TESTS_UNDER_EMULATOR    the tests run under an emulator (Wine, node): GoogleTest is
#                                    built from its sources, and tests are listed when they run
#   KAPRENIA_CAN_TEST_IN_X_SERVER    the real program opens its window in an X server here, where
#                                    the testing library works it: end-to-end tests, the tools
#                                    and measuring programs that start it
#   KAPRENIA_CAN_TEST_IN_WAYLAND     the same program opens its window on Wayland too, and a
#                                    compositor (sway) runs here for the tests (wayland.e2e.*)
#   KAPRENIA_TEXT_IN_UNIT_TESTS      the text engine draws glyphs in the unit tests (node has no
#                                    canvas, the null backend draws boxes)
#   KAPRENIA_FONTS_IN_UNIT_TESTS     the text engine fits fonts in the unit tests (node has no
#                                    canvas to fit them with)
#   KAPRENIA_TESTS_CAPTURE_OUTPUT    a unit test reads back what it prints (under node GoogleTest's
#                                    capture ends the test program)
#   KAPRENIA_TESTS_READ_PROC         a unit test runs as a Linux process and may read its /proc
#   KAPRENIA_PACKAGING               how the program is delivered: desktop (the desktop entry,
#                                    icons and manual page), windows (the .exe's resources and a
#                                    zip), page (one HTML file), none
#   KAPRENIA_PROGRAM_SUFFIX          the program's file name ending, where not the system's own
#   KAPRENIA_HARDENING               what hardens its system's programs (cmake/hardening.cmake):
#                                    stack-protector stack-clash control-flow fortify pie bind-now
#                                    (all of them unless it says less), each where the compiler
#                                    and linker take it
#   KAPRENIA_TEST_LINK_OPTIONS       what a test links with to run under the emulator
#   KAPRENIA_TEST_PROPERTIES         CTest properties every unit test takes under the emulator
#   KAPRENIA_WHOLE_PROGRAM_COMPILE_OPTIONS, KAPRENIA_WHOLE_PROGRAM_LINK_OPTIONS
#                                    how an optimised build is optimised whole, where the backend
#                                    does it its own way (compile options) or its linker needs
#                                    more to do it as CMake does (link options)

if(EMSCRIPTEN)
  set(kaprenia_default_backend web)
elseif(WIN32)
  set(kaprenia_default_backend win32)
elseif(APPLE)
  set(kaprenia_default_backend "")  # no Cocoa backend yet
elseif(UNIX)
  set(kaprenia_default_backend linux)
else()
  set(kaprenia_default_backend "")
endif()
set(KAPRENIA_BACKEND "${kaprenia_default_backend}" CACHE STRING
    "The backend the program is built for: linux (Wayland and X11), x11, win32, web or null (a window that shows nothing)")
set_property(CACHE KAPRENIA_BACKEND PROPERTY STRINGS linux x11 win32 web null)
if(KAPRENIA_BACKEND STREQUAL "")
  message(FATAL_ERROR "Kaprenia has no backend for ${CMAKE_SYSTEM_NAME}: add one as the README's "
          "\"Adding a backend\" says, or configure with -DKAPRENIA_BACKEND=null for a build "
          "whose window shows nothing.")
endif()

set(KAPRENIA_BACKEND_TEXT_TESTS "")
set(KAPRENIA_BACKEND_WINDOW_SYSTEMS "")
set(KAPRENIA_CAN_TEST_IN_WAYLAND OFF)
set(KAPRENIA_BACKEND_COMMAND_LINE kaprenia_command_line_plain)
set(KAPRENIA_CAN_TEST_IN_X_SERVER OFF)
set(KAPRENIA_TEXT_IN_UNIT_TESTS ON)
set(KAPRENIA_FONTS_IN_UNIT_TESTS ON)
set(KAPRENIA_TESTS_CAPTURE_OUTPUT ON)
set(KAPRENIA_PACKAGING none)
set(KAPRENIA_PROGRAM_SUFFIX "")
set(KAPRENIA_HARDENING stack-protector stack-clash control-flow fortify pie bind-now)
set(KAPRENIA_TEST_LINK_OPTIONS "")
set(KAPRENIA_TEST_PROPERTIES "")
set(KAPRENIA_WHOLE_PROGRAM_COMPILE_OPTIONS "")
set(KAPRENIA_WHOLE_PROGRAM_LINK_OPTIONS "")
if(CMAKE_CROSSCOMPILING)
  set(KAPRENIA_CAN_RUN_BUILT_PROGRAMS OFF)
  set(KAPRENIA_TESTS_UNDER_EMULATOR ON)
else()
  set(KAPRENIA_CAN_RUN_BUILT_PROGRAMS ON)
  set(KAPRENIA_TESTS_UNDER_EMULATOR OFF)
endif()
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND KAPRENIA_CAN_RUN_BUILT_PROGRAMS)
  set(KAPRENIA_TESTS_READ_PROC ON)
else()
  set(KAPRENIA_TESTS_READ_PROC OFF)
endif()

if(KAPRENIA_BACKEND STREQUAL "linux")
  # One binary for both kinds of session: the Wayland window where WAYLAND_DISPLAY names a
  # compositor, else the X11 one (or the one --window-system names); text from FreeType with
  # fontconfig on both; the thread's sleep, or the Wayland window's pause that answers pings.
  enable_language(C)  # wayland-scanner's protocol code
  find_package(PkgConfig REQUIRED)
  find_package(Fontconfig REQUIRED)
  find_package(Freetype REQUIRED)
  set(KAPRENIA_BACKEND_FOLDERS freetype x11 wayland)
  set(KAPRENIA_BACKEND_WINDOW_SYSTEMS wayland x11)
  set(KAPRENIA_BACKEND_TEXT kaprenia_text_freetype)
  set(KAPRENIA_BACKEND_PAUSE kaprenia_pause_chosen)  # the open window's, else a sleep
  set(KAPRENIA_BACKEND_WINDOW kaprenia_window_chosen)
  set(KAPRENIA_BACKEND_TEXT_TESTS freetype/tests/text_test.cpp)
  set(KAPRENIA_CAN_TEST_IN_X_SERVER ${KAPRENIA_CAN_RUN_BUILT_PROGRAMS})
  find_program(KAPRENIA_SWAY sway)
  if(KAPRENIA_CAN_RUN_BUILT_PROGRAMS AND KAPRENIA_SWAY)
    set(KAPRENIA_CAN_TEST_IN_WAYLAND ON)
  endif()
  set(KAPRENIA_PACKAGING desktop)
elseif(KAPRENIA_BACKEND STREQUAL "x11")
  # The X11 window alone (Xlib with MIT-SHM), for a system without Wayland's libraries; text
  # from FreeType with fontconfig, a thread's sleep.
  find_package(PkgConfig REQUIRED)
  find_package(Fontconfig REQUIRED)
  find_package(Freetype REQUIRED)
  set(KAPRENIA_BACKEND_FOLDERS freetype x11)
  set(KAPRENIA_BACKEND_TEXT kaprenia_text_freetype)
  set(KAPRENIA_BACKEND_PAUSE kaprenia_pause_thread)
  set(KAPRENIA_BACKEND_WINDOW kaprenia_window_x11)
  set(KAPRENIA_BACKEND_TEXT_TESTS freetype/tests/text_test.cpp)
  set(KAPRENIA_CAN_TEST_IN_X_SERVER ${KAPRENIA_CAN_RUN_BUILT_PROGRAMS})
  set(KAPRENIA_PACKAGING desktop)
elseif(KAPRENIA_BACKEND STREQUAL "win32")
  # The Win32 window and GDI's text, a thread's sleep. The .exe carries its icon and version as
  # resources (data/windows.cmake).
  enable_language(RC)
  set(KAPRENIA_BACKEND_FOLDERS win32)
  set(KAPRENIA_BACKEND_TEXT kaprenia_text_gdi)
  set(KAPRENIA_BACKEND_PAUSE kaprenia_pause_win32)  # a finer timer than Sleep's tick
  set(KAPRENIA_BACKEND_WINDOW kaprenia_display_win32)
  set(KAPRENIA_BACKEND_COMMAND_LINE "")  # UTF-16 arguments and the console: the window's library
  set(KAPRENIA_BACKEND_TEXT_TESTS win32/tests/gdi_text_test.cpp)
  set(KAPRENIA_PACKAGING windows)
  set(KAPRENIA_HARDENING stack-protector)  # and what binutils gives a PE: ASLR, DEP
  # Seen whole, mingw-w64's GCC 12 warns falsely that a std::wstring made from FormatMessageW's
  # buffer reads beyond it.
  set(KAPRENIA_WHOLE_PROGRAM_LINK_OPTIONS -Wno-stringop-overread)
  if(KAPRENIA_TESTS AND KAPRENIA_TESTS_UNDER_EMULATOR AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    # Cross-built: the tests run under Wine, in a prefix of the build's own, made by the build
    # once (the tests are listed through Wine before any test runs).
    set(KAPRENIA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh ${KAPRENIA_WINEPREFIX})
    add_custom_command(OUTPUT ${KAPRENIA_WINEPREFIX}/system.reg
      COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --prepare-only
      COMMENT "Making the tests' Wine prefix")
    add_custom_target(kaprenia_wineprefix ALL DEPENDS ${KAPRENIA_WINEPREFIX}/system.reg)
    # One Wine session for the whole run, begun and ended by platform/win32's fixture tests.
    set(KAPRENIA_TEST_PROPERTIES FIXTURES_REQUIRED wine_session)
  endif()
elseif(KAPRENIA_BACKEND STREQUAL "web")
  # The page's canvas and its text, a Pause that gives the thread back to the page.
  set(KAPRENIA_BACKEND_FOLDERS web)
  set(KAPRENIA_BACKEND_TEXT kaprenia_text_canvas)
  set(KAPRENIA_BACKEND_PAUSE "")
  set(KAPRENIA_BACKEND_WINDOW kaprenia_display_web)
  # Node has no canvas to draw text with: the canvas's text is tested in the page (web.e2e.*),
  # here only how it names a face in CSS and how it fits a line box to a cell.
  set(KAPRENIA_BACKEND_TEXT_TESTS web/tests/css_family_test.cpp web/tests/canvas_fit_test.cpp)
  set(KAPRENIA_TEXT_IN_UNIT_TESTS OFF)
  set(KAPRENIA_FONTS_IN_UNIT_TESTS OFF)
  set(KAPRENIA_TESTS_CAPTURE_OUTPUT OFF)
  set(KAPRENIA_PACKAGING page)
  set(KAPRENIA_PROGRAM_SUFFIX .html)  # the program is its page, everything inside
  set(KAPRENIA_HARDENING "")  # WebAssembly checks its own memory
  # Optimised whole in every build type, with WebAssembly's 128-bit vectors, which every current
  # browser and Node.js run, where the code asks for them: loops vectorised by the compiler made
  # the page 4 KB larger and its first figure, before the browser's optimising compiler takes
  # over, slower.
  # Bulk memory (as widely run) copies a picture's row in one instruction, not through a call out
  # to the page's script.
  set(KAPRENIA_WHOLE_PROGRAM_COMPILE_OPTIONS -msimd128 -mbulk-memory -flto -fno-vectorize -fno-slp-vectorize)
  set(KAPRENIA_WHOLE_PROGRAM_LINK_OPTIONS -msimd128 -mbulk-memory -flto)
  # Node reads the host's files directly, the WebAssembly is inside the script (node cannot
  # fetch it from a path), and a test that ends the process gives its status.
  set(KAPRENIA_TEST_LINK_OPTIONS
    -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sSINGLE_FILE=1)
elseif(KAPRENIA_BACKEND STREQUAL "null")
  # The template of a new port (platform/null/): a window that shows nothing, text of fixed
  # metrics, a thread's sleep; built in every build for its own tests.
  set(KAPRENIA_BACKEND_FOLDERS "")
  set(KAPRENIA_BACKEND_TEXT kaprenia_text_null)
  set(KAPRENIA_BACKEND_PAUSE kaprenia_pause_thread)
  set(KAPRENIA_BACKEND_WINDOW kaprenia_display_null)
  set(KAPRENIA_TEXT_IN_UNIT_TESTS OFF)  # boxes: no two labels told apart by their ink
else()
  message(FATAL_ERROR "Unknown KAPRENIA_BACKEND '${KAPRENIA_BACKEND}': linux, x11, win32, web or null")
endif()
