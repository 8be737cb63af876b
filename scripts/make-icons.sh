#!/usr/bin/env bash
# Remakes the program's icon in data/icons/ (PNGs of 48, 64, 128 and 256 pixels and an SVG) from
# a real figure: builds tools/kaprenia_icon (debug preset) and runs it. The seed and colour count
# are constants in tools/icon_figure.cpp, the crop (ICON_CROP) in tools/icon_figure.h;
# `kaprenia_icon --figure SEED COLORS OUT.png` shows a whole figure to choose others from.
# Commit the files it changes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --screenshot
cmake --preset debug >/dev/null
cmake --build --preset debug --target kaprenia_icon
build/debug/bin/kaprenia_icon data/icons
echo "make-icons: wrote data/icons/"
