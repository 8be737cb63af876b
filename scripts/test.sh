#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the unit tests, the end-to-end tests in a
# real X server (Xvfb, started and stopped here), and the whole suite again under AddressSanitizer
# and UndefinedBehaviorSanitizer. The browser page is built first (emscripten), its unit tests run
# under node, and the debug build runs its end-to-end tests in headless Chromium (web.e2e.*).
# Warnings are errors in CI.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

werror=OFF
[ -n "${CI:-}" ] && werror=ON

# The default Xvfb screen is too small and only 8 bits deep for the 1003 x 700 window.
# -noreset: the server would otherwise refuse connections for a moment after each test's last
# client leaves.
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset")

# ---- The browser page: its build, its unit tests under node, and the driver of its end-to-end
# tests (puppeteer-core at the locked version), which the debug build below registers.
echo "== web build"
cmake --preset web -DKAPRENIA_WERROR="$werror" >/dev/null
cmake --build --preset web
echo "== web unit tests (node)"
ctest --preset web
echo "== browser driver"
(cd testing/browser && npm ci --no-audit --no-fund)
web_page="$PWD/build/web/bin/kaprenia.html"

for preset in debug asan; do
  echo "== $preset build"
  page=""
  [ "$preset" = debug ] && page="$web_page"  # the page's tests once, in the debug build
  cmake --preset "$preset" -DKAPRENIA_WERROR="$werror" -DKAPRENIA_WEB_PAGE="$page" >/dev/null
  cmake --build --preset "$preset"
  echo "== $preset tests"
  "${xvfb[@]}" ctest --preset "$preset"
done
