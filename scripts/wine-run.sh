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
# Wine's settings, each unless the environment has it.
while IFS= read -r line; do
  name=${line%%=*}
  [[ $line == *=* && $name =~ ^[A-Z_]+$ ]] || continue
  [ -n "${!name+set}" ] || export "$line"
done <"$(dirname "$0")/../testing/wine_settings"
SERVER_LINGER_SECONDS=60
mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    wineboot -i </dev/null >/dev/null 2>&1 9>&-
    wineserver -w
  fi
  # Wine's wineserver and services would inherit the program's output and hold it open after the
  # program ends, and a test runner waits for the end of the output. Started here without it,
  # they stay a while after their last client, so that the next start is quick; wineserver
  # refuses (status 2) when one is already running.
  if wineserver -p"$SERVER_LINGER_SECONDS" </dev/null >/dev/null 2>&1 9>&-; then
    wine wineboot </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"$prefix.lock"
[ "${1:-}" = --prepare-only ] && exit 0
exec wine "$@"
