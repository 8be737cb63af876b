#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the unit tests, the end-to-end tests in a
# real X server (Xvfb, started and stopped here), and the whole suite again under AddressSanitizer
# and UndefinedBehaviorSanitizer; the Windows program, cross-built, its unit tests under Wine; the
# browser page, built with emscripten, its unit tests under node; and the end-to-end tests against
# the .exe under Wine (win.e2e.*) and the page in headless Chromium (web.e2e.*), headless Firefox
# (firefox.e2e.*) and WebKitGTK (webkit.e2e.*), registered by the debug build; and the packages
# users download, built twice and compared (scripts/reproduce.sh), checked by the debug build's
# package.* tests; and the whole program on the null backend (a window that shows nothing), the
# template of a new port, with every test that applies to it, and a new backend made by the
# README's steps (scripts/port-test.sh). Warnings are errors in CI.
# Usage: scripts/test.sh [--quick]
#   --quick  the debug build and its tests only (no Windows, no browser), for one's own
#            iterations; CI runs the whole.
set -euo pipefail
cd "$(dirname "$0")/.."

presets=(debug asan null)
others=true
case "${1:-}" in
  "") ;;
  --quick)
    presets=(debug)
    others=false
    ;;
  *)
    echo "usage: scripts/test.sh [--quick]" >&2
    exit 2
    ;;
esac

bash scripts/install-deps.sh

werror=OFF
[ -n "${CI:-}" ] && werror=ON

source scripts/xvfb.sh

# ---- Windows: the .exe cross-built with mingw-w64, its unit tests under Wine ----------------
# The build makes the tests' Wine prefix (build/windows/wineprefix) once; the tests run in one
# Wine session that CTest begins and ends (wine.session.*), and the prefix's wineserver is
# stopped again when the script ends, however it ends.
windows_exe=""
web_page=""
packages=""
if $others; then
  windows_exe="$PWD/build/windows/bin/kaprenia.exe"
  stop_wineserver() { WINEPREFIX="$PWD/build/windows/wineprefix" wineserver -k 2>/dev/null || true; }
  trap stop_wineserver EXIT
  echo "== windows build"
  # The benchmarks too, so that bench.sh's programs always build.
  cmake --preset windows -DKAPRENIA_WERROR="$werror" -DKAPRENIA_BENCHMARKS=ON >/dev/null
  cmake --build --preset windows
  echo "== windows tests (under Wine)"
  "${xvfb[@]}" ctest --preset windows

  # ---- The browser page: its build, its unit tests under node, and the driver of its
  # end-to-end tests (puppeteer-core at the locked version) -----------------------------------
  web_page="$PWD/build/web/bin/kaprenia.html"
  echo "== web build"
  cmake --preset web -DKAPRENIA_WERROR="$werror" >/dev/null
  cmake --build --preset web
  echo "== web unit tests (node)"
  ctest --preset web
  echo "== browser driver"
  (cd testing/browser && npm ci --no-audit --no-fund)

  # ---- The packages users download, built twice and compared byte for byte, then checked by
  # the debug build's package.* tests ---------------------------------------------------------
  echo "== packages (reproducible)"
  KAPRENIA_SKIP_DEPS=1 bash scripts/reproduce.sh
  packages="$PWD/build/reproduce/first/build/packages"
fi

# ---- Linux: debug (which also runs the end-to-end tests against the .exe and the page), asan,
# and the null backend
for preset in "${presets[@]}"; do
  echo "== $preset build"
  # The debug build registers the end-to-end tests against the .exe and the page too (empty:
  # none), and builds the benchmarks, each run once as a test.
  others_under_test=()
  [ "$preset" = debug ] &&
    others_under_test=(-DKAPRENIA_WINDOWS_EXE="$windows_exe" -DKAPRENIA_WEB_PAGE="$web_page"
      -DKAPRENIA_PACKAGES="$packages" -DKAPRENIA_BENCHMARKS=ON)
  cmake --preset "$preset" -DKAPRENIA_WERROR="$werror" "${others_under_test[@]}" >/dev/null
  cmake --build --preset "$preset"
  echo "== $preset tests"
  "${xvfb[@]}" ctest --preset "$preset"
done

# ---- A new backend made by following the README's "Adding a backend" word for word, in a copy
# of the tree: it builds and passes the contract's tests ----------------------------------------
if $others; then
  echo "== a new backend, by the README's steps"
  bash scripts/port-test.sh
fi
