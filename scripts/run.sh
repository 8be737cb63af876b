#!/usr/bin/env bash
# Installs what is missing, builds Kaprenia in Release and starts it. Needs a desktop (DISPLAY).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target kaprenia
exec build/release/bin/kaprenia
