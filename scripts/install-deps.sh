#!/usr/bin/env bash
# Installs, from Debian's packages, what Kaprenia needs:
#   install-deps.sh --run    only what building and running the Linux program needs (scripts/run.sh)
#   install-deps.sh --web    only what building the browser page needs (scripts/serve-web.sh)
#   install-deps.sh --screenshot
#                            what the debug build's picture tools need: --run, the testing
#                            library and an X server (scripts/screenshot.sh, make-icons.sh)
#   install-deps.sh --page-screenshot
#                            --web and headless Chromium through the tests' driver
#                            (scripts/page-screenshot.sh)
#   install-deps.sh [--test] all of these and everything the tests, the Windows program and the
#                            packages need (scripts/test.sh, scripts/package.sh)
# A second argument --list prints the packages of that set instead, installed or not.
# Safe to run again: apt-get only acts when something is missing. Needs root or sudo.
set -euo pipefail

run_packages=(
  # toolchain
  g++ cmake make pkg-config
  # the window kit underneath: Xlib with MIT-SHM (Xext) and RENDER, FreeType, fontconfig and a
  # metric-compatible Arial (Chromium takes it for "Arial" too)
  libx11-dev libxext-dev libxrender-dev libfreetype-dev libfontconfig-dev fonts-liberation2
  # the Wayland window beside it: the client library and wayland-scanner, the xdg-shell and
  # decoration protocols, xkbcommon for the keys, libdecor for a frame where the compositor
  # draws none
  libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev libdecor-0-dev
)
web_packages=(
  cmake make
  # emscripten builds the page, python3 finishes it (platform/web/page_finish.py) and serves it
  # (scripts/serve-web.sh); the build configures its unit tests from GoogleTest's sources
  emscripten python3 googletest
)
# A debug build configures its tests: GoogleTest, and the testing library's PNG and XTest.
screenshot_packages=(
  libgtest-dev libpng-dev libxtst-dev
  # the X server the screenshot's program runs in
  xvfb xauth
)
# Headless Chromium, worked by puppeteer-core under node (npm ci in testing/browser), with a
# metric-compatible Arial; node also runs the page's unit tests.
browser_packages=(nodejs chromium fonts-liberation2)
test_packages=(
  git ca-certificates
  # benchmarks; jq reads their JSON
  libbenchmark-dev jq
  # end-to-end tests: window properties read back (xprop, xwininfo)
  x11-utils
  # the faces the text tests count on besides the metric-compatible Arial: DejaVu Sans stands in
  # where Arial and Liberation Sans are refused
  fonts-dejavu-core
  # the same tests on Wayland: sway in that X server, grim to read its output back, and
  # libdecor's frame for a compositor without server-side decorations
  sway grim libdecor-0-plugin-1-cairo
  # and weston, which leaves the frame to the client (libdecor's), for the frame's own test
  weston
  # desktop integration checks
  desktop-file-utils appstream man-db groff-base
  # the Windows program: cross-built with mingw-w64 (the -posix thread model, which GoogleTest
  # needs; its GoogleTest from the sources in --web), and Wine to run its tests
  g++-mingw-w64-x86-64-posix wine wine64
  # the page's end-to-end tests in the two other engines: Firefox (puppeteer-core over WebDriver
  # BiDi) and WebKitGTK (WebKitWebDriver with its MiniBrowser)
  firefox-esr webkit2gtk-driver
  # the packages users download (scripts/package.sh) and their checks: dpkg-shlibdeps, the
  # Windows installer's compiler, lintian, hardening-check; diffoscope says why two builds differ
  dpkg-dev nsis lintian devscripts diffoscope-minimal
)

# Some builds of nodejs bring npm with them and conflict with Debian's npm package.
npm_package=()
command -v npm >/dev/null || npm_package=(npm)

case "${1:---test}" in
  --run) packages=("${run_packages[@]}") ;;
  --web) packages=("${web_packages[@]}") ;;
  --screenshot) packages=("${run_packages[@]}" "${screenshot_packages[@]}") ;;
  --page-screenshot) packages=("${web_packages[@]}" "${browser_packages[@]}" "${npm_package[@]}") ;;
  --test)
    packages=("${run_packages[@]}" "${web_packages[@]}" "${screenshot_packages[@]}"
              "${browser_packages[@]}" "${test_packages[@]}" "${npm_package[@]}")
    ;;
  *)
    echo "usage: install-deps.sh [--run|--web|--screenshot|--page-screenshot|--test] [--list]" >&2
    exit 2
    ;;
esac

# Each once, in the order first named.
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | awk '!seen[$0]++')

if [ "${2:-}" = --list ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
