#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix: wine-run.sh PREFIX PROGRAM [ARGS...];
# with --prepare-only instead of a program it only makes the prefix. The prefix is made on first
# use (wineboot, then waiting for its wineserver), once even when several tests start together;
# remove the folder for a fresh one, and stop its wineserver with `WINEPREFIX=PREFIX wineserver
# -k` when done.
#   wine-run.sh PREFIX --begin-session HOLDER.exe [ARGS...]   begins a test run's session:
#       ends the prefix's earlier one, then starts the prefix's wineserver and HOLDER (built from
#       platform/win32/tests/desktop_holder.cpp, given ARGS), which keeps one Wine desktop, on
#       this DISPLAY, until --end-session; the tests in between start no desktop of their own
#   wine-run.sh PREFIX --end-session                 ends it: the wineserver and every program
#       of the prefix
set -euo pipefail
prefix=$(realpath -m "$1")
shift
export WINEPREFIX=$prefix
source "$(dirname "$0")/wine-settings.sh"
SERVER_LINGER_SECONDS=60
HOLDER_READY="desktop held"  # the holder's one line, once the desktop's process is up
HOLDER_WAIT_SECONDS=60       # a cold prefix's first desktop takes seconds on a loaded machine
session_log=$prefix.session

end_session() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

case "${1:-}" in
  --end-session)
    end_session
    rm -f "$session_log"
    exit 0
    ;;
  --begin-session)
    # A session left by an interrupted run may hold a desktop on another display.
    end_session
    ;;
esac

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
case "${1:-}" in
  --prepare-only) exit 0 ;;
  --begin-session)
    holder=${2:?"usage: wine-run.sh PREFIX --begin-session HOLDER.exe [ARGS...]"}
    # In a session of its own and writing only to the log, so that the runner that started this
    # step neither waits for it nor ends it.
    setsid wine "$holder" "${@:3}" </dev/null >"$session_log" 2>&1 &
    for ((tenth = 0; tenth < HOLDER_WAIT_SECONDS * 10; tenth++)); do
      grep -q "^$HOLDER_READY" "$session_log" 2>/dev/null && exit 0
      sleep 0.1
    done
    echo "wine-run.sh: the desktop holder did not start in ${HOLDER_WAIT_SECONDS} s:" >&2
    cat "$session_log" >&2
    exit 1
    ;;
esac
exec wine "$@"
