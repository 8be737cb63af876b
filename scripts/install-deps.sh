#!/usr/bin/env bash
# Installs, from Debian's packages, what Kaprenia needs:
#   install-deps.sh --run    only what building and running the Linux program needs (scripts/run.sh)
#   install-deps.sh [--test] that and everything the tests, the Windows program, the browser page
#                            and the packages need (scripts/test.sh, scripts/package.sh)
# A second argument --list prints the packages of that set instead, installed or not.
# Safe to run again: apt-get only acts when something is missing. Needs root or sudo.
set -euo pipefail

run_packages=(
  # toolchain
  g++ cmake make pkg-config
  # the window kit underneath: Xlib with MIT-SHM (Xext), FreeType, fontconfig and a
  # metric-compatible Arial (Chromium takes it for "Arial" too)
  libx11-dev libxext-dev libfreetype-dev libfontconfig-dev fonts-liberation2
)
test_packages=(
  git ca-certificates
  # tests and benchmarks; jq reads the benchmarks' JSON
  libgtest-dev libgmock-dev libbenchmark-dev jq
  # end-to-end tests: a real X server, real clicks (XTest), PNG screenshots
  xvfb xauth libxtst-dev libpng-dev x11-utils
  # the faces the text tests count on besides the metric-compatible Arial: DejaVu Sans stands in
  # where Arial and Liberation Sans are refused
  fonts-dejavu-core
  # desktop integration checks
  desktop-file-utils appstream man-db groff-base
  # the Windows program: cross-built with mingw-w64 (the -posix thread model, which GoogleTest
  # needs), GoogleTest's sources to build for it, and Wine to run its tests
  g++-mingw-w64-x86-64-posix googletest wine wine64
  # the browser page: emscripten builds it (and its unit tests, run by node); headless Chromium
  # shows it to the end-to-end tests through puppeteer-core (npm ci in testing/browser); python3
  # serves it (scripts/serve-web.sh)
  emscripten nodejs chromium python3
  # the page's end-to-end tests in the two other engines: Firefox (puppeteer-core over WebDriver
  # BiDi) and WebKitGTK (WebKitWebDriver with its MiniBrowser)
  firefox-esr webkit2gtk-driver
  # the packages users download (scripts/package.sh) and their checks: dpkg-shlibdeps, the
  # Windows installer's compiler, lintian, hardening-check; diffoscope says why two builds differ
  dpkg-dev nsis lintian devscripts diffoscope-minimal
)

case "${1:---test}" in
  --run) packages=("${run_packages[@]}") ;;
  --test)
    packages=("${run_packages[@]}" "${test_packages[@]}")
    # Some builds of nodejs bring npm with them and conflict with Debian's npm package.
    command -v npm >/dev/null || packages+=(npm)
    ;;
  *)
    echo "usage: install-deps.sh [--run|--test]" >&2
    exit 2
    ;;
esac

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
