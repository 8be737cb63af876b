#!/usr/bin/env bash
# Remakes docs/screenshot.png, the README's picture: builds the program and tools/
# kaprenia_screenshot (debug preset), starts the real program in its own Xvfb, sets COLORS
# colours (default 4), clicks GO until a figure shows some structure, captures the window when
# the control panel is back and ends the program with EXIT (status 1). Commit the new picture.
set -euo pipefail
cd "$(dirname "$0")/.."
colors="${1:-4}"
bash scripts/install-deps.sh --screenshot
cmake --preset debug >/dev/null
cmake --build --preset debug --target kaprenia kaprenia_screenshot
mkdir -p docs
source scripts/xvfb.sh
"${xvfb[@]}" \
  build/debug/bin/kaprenia_screenshot build/debug/bin/kaprenia docs/screenshot.png "$colors"
