#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the unit tests, the end-to-end tests in a
# real X server (Xvfb, started and stopped here), and the whole suite again under AddressSanitizer
# and UndefinedBehaviorSanitizer. Warnings are errors in CI.
# Usage: scripts/test.sh [--quick]
#   --quick  the debug build and its tests only, for one's own iterations; CI runs the whole.
set -euo pipefail
cd "$(dirname "$0")/.."

presets=(debug asan)
case "${1:-}" in
  "") ;;
  --quick) presets=(debug) ;;
  *)
    echo "usage: scripts/test.sh [--quick]" >&2
    exit 2
    ;;
esac

bash scripts/install-deps.sh

werror=OFF
[ -n "${CI:-}" ] && werror=ON

# The default Xvfb screen is too small and only 8 bits deep for the 1003 x 700 window.
# -noreset: the server would otherwise refuse connections for a moment after each test's last
# client leaves.
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset")

for preset in "${presets[@]}"; do
  echo "== $preset build"
  cmake --preset "$preset" -DKAPRENIA_WERROR="$werror" >/dev/null
  cmake --build --preset "$preset"
  echo "== $preset tests"
  "${xvfb[@]}" ctest --preset "$preset"
done
