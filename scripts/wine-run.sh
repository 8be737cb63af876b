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
#       of the prefix; fails, with the holder's log, when the holder had ended before
# A failure says why on standard error: a wineboot's output, Wine's err: lines, a session that
# ended under the tests.
set -euo pipefail
prefix=$(realpath -m "$1")
shift
export WINEPREFIX=$prefix
# Wine's own errors (its err: lines) in what a test prints, which is seen when the test fails, so
# that a program Wine could not start says why; its other messages not. Unless the environment
# sets WINEDEBUG; "-all" first keeps Debian's wrapper quiet about a missing 32-bit Wine.
[ -n "${WINEDEBUG+set}" ] || export WINEDEBUG=-all,err+all
source "$(dirname "$0")/wine-settings.sh"
unrandomized=("${WINE_UNRANDOMIZED[@]}")
SERVER_LINGER_SECONDS=60
HOLDER_READY="desktop held"  # the holder's one line, once the desktop's process is up
HOLDER_WAIT_SECONDS=60       # a cold prefix's first desktop takes seconds on a loaded machine
session_log=$prefix.session
# Whether this run is a program's within a session (not the session's begin or the prefix's
# making); a session was begun when its holder's process id is kept.
in_session=false
case "${1:-}" in --begin-session | --end-session | --prepare-only) ;; *) in_session=true ;; esac
holder_pid_file=$prefix.session.pid  # the holder's process (its id kept through its execs)
boot_log=$prefix.boot.log            # what Wine's wineboot said, told when it failed

end_session() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

# Whether a session was begun and its holder still runs (an ended one may wait a while as a
# zombie for the process that reaps orphans).
holder_running() {
  local pid stat state
  pid=$(cat "$holder_pid_file" 2>/dev/null) || return 1
  stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 1
  state=${stat##*) }  # the field after the program's name, which may hold spaces
  [[ -n $state && $state != Z* ]]
}

# Tells on standard error that the session's holder ended before --end-session, and what it said.
tell_holder_ended() {
  echo "wine-run.sh: the Wine session's desktop holder ended before the session's end; its log:" >&2
  cat "$session_log" >&2 2>/dev/null || true
}

# Runs Wine's wineboot with ARGS, its output in the boot log; on failure says so with that output.
boot() {
  local status=0
  "${unrandomized[@]}" wineboot "$@" </dev/null >"$boot_log" 2>&1 9>&- || status=$?
  if [ "$status" != 0 ]; then
    echo "wine-run.sh: wineboot $* for $prefix failed with status $status:" >&2
    cat "$boot_log" >&2
  fi
  return "$status"
}

case "${1:-}" in
  --end-session)
    # A holder that ended early left the tests after it without the session's desktop: the end
    # says so, and fails, rather than the run passing over it.
    status=0
    if [ -f "$holder_pid_file" ] && ! holder_running; then
      tell_holder_ended
      status=1
    fi
    end_session
    rm -f "$session_log" "$holder_pid_file"
    exit "$status"
    ;;
  --begin-session)
    # A session left by an interrupted run may hold a desktop on another display.
    end_session
    rm -f "$holder_pid_file"
    ;;
esac

mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    boot -i
    wineserver -w
  fi
  # Wine's wineserver and services would inherit the program's output and hold it open after the
  # program ends, and a test runner waits for the end of the output. Started here without it,
  # they stay a while after their last client, so that the next start is quick; wineserver
  # refuses (status 2) when one is already running.
  if wineserver -p"$SERVER_LINGER_SECONDS" </dev/null >/dev/null 2>&1 9>&-; then
    # Within a session its holder keeps the wineserver: a new one means the session is gone.
    if $in_session && [ -f "$holder_pid_file" ]; then
      echo "wine-run.sh: the Wine session's wineserver had ended; a new one was started" >&2
    fi
    boot
  fi
) 9>"$prefix.lock"
if $in_session && [ -f "$holder_pid_file" ] && ! holder_running; then
  tell_holder_ended
fi
case "${1:-}" in
  --prepare-only) exit 0 ;;
  --begin-session)
    holder=${2:?"usage: wine-run.sh PREFIX --begin-session HOLDER.exe [ARGS...]"}
    # In a session of its own and writing only to the log, so that the runner that started this
    # step neither waits for it nor ends it.
    setsid "${unrandomized[@]}" wine "$holder" "${@:3}" </dev/null >"$session_log" 2>&1 &
    echo "$!" >"$holder_pid_file"
    for ((tenth = 0; tenth < HOLDER_WAIT_SECONDS * 10; tenth++)); do
      grep -q "^$HOLDER_READY" "$session_log" 2>/dev/null && exit 0
      holder_running || break
      sleep 0.1
    done
    echo "wine-run.sh: the desktop holder did not hold the desktop in ${HOLDER_WAIT_SECONDS} s:" >&2
    cat "$session_log" >&2
    exit 1
    ;;
esac
exec "${unrandomized[@]}" wine "$@"
