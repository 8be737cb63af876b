#!/usr/bin/env bash
# Builds the browser page (the web preset) and serves it on this machine only, printing its URL.
# The page is one self-contained file: opening build/web/bin/kaprenia.html from disk works too.
# Usage: scripts/serve-web.sh [PORT]   (default 8003; Ctrl+C stops the server)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --web

port="${1:-8003}"
host=127.0.0.1
cmake --preset web >/dev/null
cmake --build --preset web --target kaprenia
echo "Kaprenia is at http://$host:$port/kaprenia.html"
exec python3 -m http.server "$port" --bind "$host" --directory build/web/bin
