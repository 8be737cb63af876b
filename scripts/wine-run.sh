#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix: wine-run.sh PREFIX PROGRAM [ARGS...];
# with --prepare-only instead of a program it only makes the prefix. The prefix is made on first
# use (wineboot, then waiting for its wineserver), once even when several tests start together;
# remove the folder for a fresh one, and stop its wineserver with `WINEPREFIX=PREFIX wineserver
# -k` when done.
set -euo pipefail
prefix=$(realpath -m "$1")
shift
export WINEPREFIX=$prefix
# Quiet (no hint about a missing 32-bit Wine) and no installer dialogs for .NET or Gecko.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
) 9>"$prefix.lock"
[ "${1:-}" = --prepare-only ] && exit 0
exec wine "$@"
