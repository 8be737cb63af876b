#!/usr/bin/env bash
# Remakes docs/page.png, the README's picture of the browser page as a newcomer first sees it:
# builds the page (web preset), opens it from disk in headless Chromium through the tests' driver
# (testing/browser/driver.js), waits for the control panel and captures the whole page, the grey
# around the canvas and the text under it included. Commit the new picture.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --page-screenshot
cmake --preset web >/dev/null
cmake --build --preset web --target kaprenia
(cd testing/browser && npm ci --no-audit --no-fund >/dev/null)
mkdir -p docs

# The pixel just inside GO's outline, green on the control panel (the tests' view of the layout,
# testing/program_view.h, read by testing/browser/program_view.js).
point=$(node -e '
  const view = require("./testing/browser/program_view");
  const p = view.insideCorner(view.GO_REGION);
  console.log(p.x, p.y);')
read -r go_x go_y <<<"$point"
# Once the control panel is on the canvas: the canvas's place on the page (the page's margin) and
# the page's size, the canvas and the text under it with that margin all round.
wait_for_panel='
  const canvas = document.getElementById("kaprenia");
  const context = canvas.getContext("2d");
  for (let i = 0; i < 100; ++i) {
    const [r, g, b] = context.getImageData('"$go_x"', '"$go_y"', 1, 1).data;
    if (r === 0 && g === 255 && b === 0) break;
    await new Promise((done) => setTimeout(done, 100));
  }
  const box = canvas.getBoundingClientRect();
  return box.left + " " + box.top + " " + (box.right + box.left) + " " +
         document.body.getBoundingClientRect().height;'

coproc DRIVER { node testing/browser/driver.js chromium; }
answer=""  # the last answer's field, base64
ask() {
  echo "$1" >&"${DRIVER[1]}"
  local line
  read -r line <&"${DRIVER[0]}"
  [ "${line%% *}" = ok ] || { echo "driver: $line" >&2; exit 1; }
  answer="${line#ok}"
  answer="${answer# }"
}
ask "open $PWD/build/web/bin/kaprenia.html"
# Each substitution an assignment of its own, so that a failed one (an answer that is no
# base64) stops the script instead of measuring nothing.
script=$(printf '%s' "$wait_for_panel" | base64 -w0)
ask "run $script"
size=$(base64 -d <<<"$answer")
read -r margin_x margin_y width height <<<"$size"
margin_x=${margin_x%.*}
margin_y=${margin_y%.*}
width=${width%.*}
height=${height%.*}
ask "capture -$margin_x -$margin_y $width $height"
answer="${answer%% *}"  # the PNG; then where it lies
base64 -d <<<"$answer" > docs/page.png
echo quit >&"${DRIVER[1]}"
wait "$DRIVER_PID" || true
echo "docs/page.png: ${width} x ${height}"
