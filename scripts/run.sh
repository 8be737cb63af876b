#!/usr/bin/env bash
# Installs what building and running the Linux program needs (no test, Windows or browser tools),
# builds Kaprenia in Release without tests in build/run/ and starts it. Needs a desktop (DISPLAY).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --run
cmake --preset release -B build/run -DKAPRENIA_TESTS=OFF -DKAPRENIA_BENCHMARKS=OFF >/dev/null
cmake --build build/run --target kaprenia -j 2
exec build/run/bin/kaprenia
