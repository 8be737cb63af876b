#!/usr/bin/env bash
# Remakes docs/page.png, the README's picture of the browser page as a newcomer first sees it:
# builds the page (web preset), opens it from disk in headless Chromium through the tests' driver
# (testing/browser/driver.js), waits for the control panel and captures the whole page, the grey
# around the canvas and the text under it included. Commit the new picture.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset web >/dev/null
cmake --build --preset web --target kaprenia
(cd testing/browser && npm ci --no-audit --no-fund >/dev/null)
mkdir -p docs

page_margin=16  # the page's padding: the canvas's place on it
# The page's size once the control panel (GO's green) is on the canvas: the canvas and the text
# under it, with the page's margin all round.
wait_for_panel='
  const canvas = document.getElementById("kaprenia");
  const context = canvas.getContext("2d");
  for (let i = 0; i < 100; ++i) {
    const [r, g, b] = context.getImageData(11, 511, 1, 1).data;
    if (r === 0 && g === 255 && b === 0) break;
    await new Promise((done) => setTimeout(done, 100));
  }
  return canvas.getBoundingClientRect().right + canvas.offsetLeft + " " +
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
read -r width height <<<"$size"
width=${width%.*}
height=${height%.*}
ask "capture -$page_margin -$page_margin $width $height"
answer="${answer%% *}"  # the PNG; then where it lies
base64 -d <<<"$answer" > docs/page.png
echo quit >&"${DRIVER[1]}"
wait "$DRIVER_PID" || true
echo "docs/page.png: ${width} x ${height}"
