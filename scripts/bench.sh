#!/usr/bin/env bash
# Builds Kaprenia in Release with its benchmarks, starts an X server of its own (Xvfb) and prints
# one table: every speed and memory figure, each against its target, all measured in this one
# run so that the ratios hold on a busy machine. The programs are bench/'s: automaton_bench times
# whole figures in-process and their floor (Google Benchmark, median of 9, interleaved, read from
# its JSON); kaprenia_measure drives the real program with real clicks and reads /proc, and times
# its start-up against a bare Xlib window (kaprenia_bare_window), the two started in turn. A
# figure that is missing or failed ends the script with a line that names it.
# The Windows program's figures follow, under Wine, and the browser page's, measured in
# Chromium, Firefox and WebKit, each against a floor page in the same engine
# (testing/browser/bench.js).
# Usage: scripts/bench.sh [--only linux|windows|web]
#   --only TABLE  that table alone (the Windows table still builds the Linux release build,
#                 whose kaprenia_measure drives the .exe), for one's own iterations
set -euo pipefail
cd "$(dirname "$0")/.."
only=""
case "${1:-}" in
  "") ;;
  --only) only=${2:-} ;;
  *) only=unknown ;;
esac
if [[ -n $only && ! $only =~ ^(linux|windows|web)$ ]]; then
  echo "usage: scripts/bench.sh [--only linux|windows|web]" >&2
  exit 2
fi
wanted() { [ -z "$only" ] || [ "$only" = "$1" ]; }
source scripts/xvfb.sh
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target automaton_bench kaprenia_measure kaprenia kaprenia_bare_window \
  >/dev/null

bin=build/release/bin
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Each program's own failure is reported below, figure by figure; its messages are kept.
if wanted linux; then
"${xvfb[@]}" bash -c '
  "$1/automaton_bench" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_out="$2/bench.json" \
    --benchmark_out_format=json >/dev/null 2>"$2/bench.err" || true
  "$1/kaprenia_measure" "$1/kaprenia" "$1/kaprenia_bare_window" >"$2/program.txt" 2>"$2/program.err" || true
' _ "$bin" "$out"
fi

fail() {
  echo "bench.sh: $*" >&2
  exit 1
}

# The median real time of one benchmark, in milliseconds, from Google Benchmark's JSON (whose
# run names end in /real_time for benchmarks timed by the clock on the wall).
# FILE: the JSON of another run (the Wayland one), else bench.json.
median() {
  local json="${2:-$out/bench.json}"
  [ -s "$json" ] || fail "automaton_bench wrote no results: $(tr '\n' ' ' <"${json%.json}.err")"
  local error
  error=$(jq -r --arg name "$1/real_time" '[.benchmarks[] | select(.run_name == $name and .error_occurred)
    | .error_message] | first // empty' "$json")
  [ -z "$error" ] || fail "benchmark $1 failed: $error"
  jq -e -r --arg name "$1/real_time" '[.benchmarks[] | select(.run_name == $name and .aggregate_name == "median")
    | .real_time * ({"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[.time_unit])] | first // empty' \
    "$json" || fail "no median for benchmark $1"
}

# The idle loop's pause between passes, the first control panel's wait included, and how far
# the gap between two passes may stray from it.
PASS_MS=50
PASS_TOLERANCE_MS=5

# The awk functions of every table: a row, the word for a target met or missed, and the idle
# loop's pass interval against its target.
table_rows='
  function row(what, value, unit, target, ratio, ok) {
    printf "%-58s %9s %-3s  %-22s %6s  %s\n", what, value, unit, target, ratio, ok
  }
  function verdict(good) { return good ? "met" : "MISSED" }
  function pass_row(interval) {
    row("idle loop: pass interval (median gap between passes)", sprintf("%.2f", interval), "ms",
        sprintf("%d ms +- %d", '"$PASS_MS"', '"$PASS_TOLERANCE_MS"'), "",
        verdict(interval >= '"$((PASS_MS - PASS_TOLERANCE_MS))"' && interval <= '"$((PASS_MS + PASS_TOLERANCE_MS))"'))
  }
'

# A figure that a measuring program printed as "name value" into FILE (kaprenia_measure's
# output when none is named); a Windows program's lines end in CR LF. Used in assignments, so
# that a missing one ends the script.
measured() {
  local file="${2:-$out/program.txt}" value
  value=$(awk -v name="$1" '{ sub(/\r$/, "") } $1 == name { print $2 }' "$file")
  [[ "$value" =~ ^-?[0-9]+(\.[0-9]+)?$ ]] ||
    fail "no figure $1 in $(basename "$file"): $(tr '\n' ' ' <"${file%.txt}.err" 2>/dev/null)"
  echo "$value"
}

if wanted linux; then
floor_shown=$(median floor/shown_rows_x11)
floor_waited=$(median floor/shown_rows_waited_x11)
floor_computed=$(median floor/computation)
run_headless=$(median whole_run_k8/headless)
run_x11=$(median whole_run_k8/x11)
floor_scaled=$(median floor/shown_rows_x11_scale2)
floor_field=$(median floor/field_and_rows_x11)
floor_field_scaled=$(median floor/field_and_rows_x11_scale2)
run_scaled=$(median whole_run_k8/x11_scale2)

program_k2=$(measured program_figure_k2_ms)
program_k8=$(measured program_figure_k8_ms)
idle=$(measured idle_cpu_percent)
idle_program=$(measured idle_cpu_program_percent)
idle_server=$(measured idle_cpu_xserver_percent)
peak_rss=$(measured peak_rss_kb)
startup=$(measured startup_ms)
startup_floor=$(measured startup_floor_ms)
passes=$(measured idle_pass_interval_ms)

awk -v fs="$floor_shown" -v fw="$floor_waited" -v fc="$floor_computed" -v rh="$run_headless" -v rs="$run_x11" \
    -v fs2="$floor_scaled" -v ff="$floor_field" -v ff2="$floor_field_scaled" -v rs2="$run_scaled" \
    -v p2="$program_k2" -v p8="$program_k8" -v idle="$idle" -v idlep="$idle_program" \
    -v idlex="$idle_server" -v rss="$peak_rss" -v start="$startup" -v startfloor="$startup_floor" \
    -v passes="$passes" -v pause="$PASS_MS" -v cores="$(nproc)" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" "$table_rows"'
  BEGIN {
    printf "Kaprenia figures, one run (%d cores, load average %s)\n\n", cores, load
    row("figure", "measured", "", "target", "ratio", "")
    row("floor: 500 rows of 1001 pixels written and shown one by one", sprintf("%.2f", fs), "ms",
        "(the floor)", "1.00", "")
    row("floor: the bare computation with its pixel writes", sprintf("%.2f", fc), "ms",
        "(reference)", sprintf("%.2f", fc / fs), "")
    row("reference: the floor waiting for the server after each row", sprintf("%.2f", fw), "ms",
        "(reference)", sprintf("%.2f", fw / fs), "")
    row("whole k=8 run in-process, headless window", sprintf("%.2f", rh), "ms",
        "<= 1.2 x floor", sprintf("%.2f", rh / fs), verdict(rh / fs <= 1.2))
    row("whole k=8 run in-process, X11 window under Xvfb", sprintf("%.2f", rs), "ms",
        "<= 1.2 x floor", sprintf("%.2f", rs / fs), verdict(rs / fs <= 1.2))
    # At display scale 2 (2 x 2 blocks, made by the server), as fast per device pixel as at
    # scale 1: no further from its floor. A figure clears and shows its field before its rows;
    # the floors that do so too hold the pixels that grow with the scale, where 500 rows alone
    # are bound by their requests.
    row("floor: the field cleared, then the 500 rows, one by one", sprintf("%.2f", ff), "ms",
        "(field floor)", "1.00", "")
    row("  the whole k=8 run in the X11 window against it", sprintf("%.2f", rs), "ms",
        "(reference)", sprintf("%.2f", rs / ff), "")
    row("floor: the same at scale 2, in 2 x 2 blocks", sprintf("%.2f", ff2), "ms",
        "(scale 2 field floor)", "1.00", "")
    row("whole k=8 run in-process, X11 window at scale 2", sprintf("%.2f", rs2), "ms",
        sprintf("<= %.2f x, as at 1", rs / ff), sprintf("%.2f", rs2 / ff2), verdict(rs2 / ff2 <= rs / ff))
    row("reference: the 500 rows alone at scale 2, one by one", sprintf("%.2f", fs2), "ms",
        "(reference)", sprintf("%.2f", fs2 / ff2), "")
    row("  the scale 2 run against them (at 1: against its floor)", sprintf("%.2f", rs2), "ms",
        sprintf("(at 1: %.2f)", rs / fs), sprintf("%.2f", rs2 / fs2), "")
    row("real program, k=2: run panel shown to control panel back", sprintf("%.2f", p2), "ms",
        "<= 1.5 x floor", sprintf("%.2f", p2 / fs), verdict(p2 / fs <= 1.5))
    row("real program, k=8: run panel shown to control panel back", sprintf("%.2f", p8), "ms",
        "<= 1.5 x floor", sprintf("%.2f", p8 / fs), verdict(p8 / fs <= 1.5))
    row("reference: exec to a bare Xlib window mapped and painted grey", sprintf("%.2f", startfloor),
        "ms", "(reference)", sprintf("%.2f", startfloor / (startfloor + pause)), "")
    # The first control panel is shown at the end of the first pass, after its pause.
    row("floor: the bare window + the first pass'"'"'s pause", sprintf("%.2f", startfloor + pause),
        "ms", "(start-up floor)", "1.00", "")
    row("real program: exec to the control panel on the screen", sprintf("%.2f", start), "ms",
        "<= 1.2 x start floor", sprintf("%.2f", start / (startfloor + pause)),
        verdict(start / (startfloor + pause) <= 1.2))
    pass_row(passes)
    row("idle loop, program + X server, 10 s (schedstat) *", sprintf("%.2f", idle), "%",
        "< 0.3 % of a core", "", verdict(idle < 0.3))
    row("  of which the program / the X server", sprintf("%.2f/%.2f", idlep, idlex), "%", "", "", "")
    # /proc counts memory in kB of 1024 bytes; 20 MB is taken in the same unit.
    row("peak RSS (VmHWM): start, idling, 3 figures, EXIT", sprintf("%d", rss), "kB",
        "< 20 MB (20480 kB)", sprintf("%.2f", rss / 20480), verdict(rss < 20480))
    printf "\n* the median of three 10-second windows; run time of all threads, from /proc/<pid>/task/*/schedstat\n"
  }'
fi

# ---- Wayland: the same binary in a sway of its own ---------------------------------------------
# testing/wayland_session.sh (sway on its X11 backend in an Xvfb of its own, as the tests run it):
# the whole k=8 run on the Wayland window against 500 bare wl_shm row commits measured in the
# same run, and the idle program with the compositor, from their schedstat, as for X11 above.
IDLE_SECONDS=10
SETTLE_SECONDS=2  # after start, before the idle window
run_time_ns() {  # the run time of all threads of the processes given
  local total=0 pid
  for pid in "$@"; do
    total=$((total + $(cat /proc/"$pid"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%d", t }')))
  done
  echo "$total"
}
if wanted linux; then
# Not in $out: every folder above the session must let sway's user (nobody, under root) through.
session=$(mktemp -d)
chmod 755 "$session"
trap 'bash testing/wayland_session.sh end "$session"; rm -rf "$session" "$out"' EXIT
bash testing/wayland_session.sh begin "$session" >/dev/null 2>"$out/bench-wayland.err" ||
  fail "no sway for the Wayland figures: $(tr '\n' ' ' <"$out/bench-wayland.err")"
WAYLAND_DISPLAY="$session/run/wayland-1" "$bin/automaton_bench" --benchmark_filter=wayland \
  --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_out="$out/bench-wayland.json" \
  --benchmark_out_format=json >/dev/null 2>>"$out/bench-wayland.err" || true
WAYLAND_DISPLAY="$session/run/wayland-1" DISPLAY= "$bin/kaprenia" >/dev/null 2>&1 &
wl_pid=$!
sway_pid=$(cat "$session/sway.pid")
sleep "$SETTLE_SECONDS"
wl_before=$(run_time_ns "$wl_pid")
sway_before=$(run_time_ns "$sway_pid")
sleep "$IDLE_SECONDS"
wl_after=$(run_time_ns "$wl_pid")
sway_after=$(run_time_ns "$sway_pid")
wl_rss=$(awk '/^VmHWM:/ { print $2 }' /proc/"$wl_pid"/status)
kill "$wl_pid"
wait "$wl_pid" 2>/dev/null || true
bash testing/wayland_session.sh end "$session"
rm -rf "$session"
trap 'rm -rf "$out"' EXIT

wl_floor=$(median floor/shown_rows_wayland "$out/bench-wayland.json")
wl_run=$(median whole_run_k8/wayland "$out/bench-wayland.json")
awk -v fl="$wl_floor" -v run="$wl_run" -v xfl="$floor_shown" -v xrun="$run_x11" \
    -v p0="$wl_before" -v p1="$wl_after" -v s0="$sway_before" -v s1="$sway_after" \
    -v seconds="$IDLE_SECONDS" -v rss="$wl_rss" -v xrss="$peak_rss" -v xidle="$idle" "$table_rows"'
  BEGIN {
    printf "\nKaprenia on Wayland, the same binary in sway (pixman, in an Xvfb of its own)\n\n"
    row("figure", "measured", "", "target", "ratio", "")
    row("floor: 500 bare wl_shm row commits, one buffer", sprintf("%.2f", fl), "ms", "(the floor)",
        "1.00", "")
    row("whole k=8 run in-process, Wayland window in sway", sprintf("%.2f", run), "ms",
        sprintf("<= X11'"'"'s %.2f x floor", xrun / xfl), sprintf("%.2f", run / fl),
        verdict(run / fl <= xrun / xfl))
    idle = ((p1 - p0) + (s1 - s0)) / (seconds * 1e9) * 100
    row("idle loop, program + compositor, 10 s (schedstat)", sprintf("%.2f", idle), "%",
        sprintf("beside X11'"'"'s %.2f %%", xidle), "", verdict(idle < 0.3))
    row("  of which the program / sway", sprintf("%.2f/%.2f", (p1 - p0) / (seconds * 1e7),
        (s1 - s0) / (seconds * 1e7)), "%", "", "", "")
    row("peak RSS (VmHWM): start and idling", sprintf("%d", rss), "kB",
        sprintf("beside X11'"'"'s %d kB", xrss), sprintf("%.2f", rss / 20480), verdict(rss < 20480))
  }'
fi

# ---- Windows: the .exe under Wine, in an X server of its own ---------------------------------
# figure_timing times a whole k=8 figure in the real Win32 window against its floor in
# one process (median of 15, interleaved); kaprenia_measure drives the real .exe as above, and
# counts the wineserver's CPU with the idle program's.
if wanted windows; then
cmake --preset windows -DKAPRENIA_BENCHMARKS=ON >/dev/null
cmake --build --preset windows --target kaprenia figure_timing >/dev/null
prefix="$PWD/build/windows/wineprefix"
stop_wineserver() { WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true; rm -rf "$out"; }
trap stop_wineserver EXIT
# A Wine session left by another run may hold its desktop on another X server.
scripts/wine-run.sh "$prefix" --end-session
"${xvfb[@]}" bash -c '
  scripts/wine-run.sh "$3" "$PWD/build/windows/bin/figure_timing.exe" \
    >"$2/win_timing.txt" 2>"$2/win_timing.err"
  "$1/kaprenia_measure" "wine:$PWD/build/windows/bin/kaprenia.exe" \
    >"$2/win_program.txt" 2>"$2/win_program.err"
' _ "$bin" "$out" "$prefix"

win_floor=$(measured floor_shown_rows_ms "$out/win_timing.txt")
win_run=$(measured whole_run_k8_ms "$out/win_timing.txt")
win_first_run=$(measured first_run_k8_ms "$out/win_timing.txt")
win_headless_run=$(measured headless_run_k8_ms "$out/win_timing.txt")
win_start=$(measured startup_ms "$out/win_program.txt")
win_k8=$(measured program_figure_k8_ms "$out/win_program.txt")
win_idle=$(measured idle_cpu_percent "$out/win_program.txt")
win_idle_program=$(measured idle_cpu_program_percent "$out/win_program.txt")
win_idle_server=$(measured idle_cpu_xserver_percent "$out/win_program.txt")
win_idle_wineserver=$(measured idle_cpu_wineserver_percent "$out/win_program.txt")
win_rss=$(measured peak_rss_kb "$out/win_program.txt")
win_passes=$(measured idle_pass_interval_ms "$out/win_program.txt")
awk -v ff="$win_floor" -v fr="$win_run" -v first="$win_first_run" -v start="$win_start" \
    -v headless="$win_headless_run" -v p8="$win_k8" -v idle="$win_idle" \
    -v idlep="$win_idle_program" -v idlex="$win_idle_server" -v idlew="$win_idle_wineserver" \
    -v rss="$win_rss" -v passes="$win_passes" "$table_rows"'
  BEGIN {
    printf "\nThe Windows program under Wine, the same run\n\n"
    row("floor: 500 rows into a DIB, each shown + one queue check", sprintf("%.2f", ff), "ms",
        "(the floor)", "1.00", "")
    row("whole k=8 run in-process, Win32 window under Wine", sprintf("%.2f", fr), "ms",
        "<= 1.2 x floor", sprintf("%.2f", fr / ff), verdict(fr / ff <= 1.2))
    row("  a window'"'"'s first run, its fonts fitted", sprintf("%.2f", first), "ms",
        "(reported)", sprintf("%.2f", first / ff), "")
    row("  the same run on the headless window: no display", sprintf("%.2f", headless), "ms",
        "(reference)", sprintf("%.2f", headless / ff), "")
    row("real .exe, k=8: run panel shown to control panel back", sprintf("%.2f", p8), "ms",
        "(reported)", sprintf("%.2f", p8 / ff), "")
    row("start-up: process start to control panel (wineserver up)", sprintf("%.0f", start), "ms",
        "(reported)", "", "")
    pass_row(passes)
    row("idle loop, program + X server + wineserver, 10 s *", sprintf("%.2f", idle), "%",
        "< 0.5 % of a core", "", verdict(idle < 0.5))
    row("  of which the program / the X server / the wineserver",
        sprintf("%.2f/%.2f/%.2f", idlep, idlex, idlew), "%", "", "", "")
    row("peak working set (VmHWM of the .exe): start .. EXIT", sprintf("%d", rss), "kB",
        "(reported)", "", "")
  }'
fi

# ---- The browser page: the web preset's page in headless Chromium, headless Firefox and
# WebKitGTK (in Xvfb), each against a floor page (the bare computation putting 500 rows on a
# canvas, no yields) in the same engine and run. Each load times three figures and the floor
# three times; the first of each is kept apart (the engine has not yet compiled it fully).
wanted web || exit 0
cmake --preset web >/dev/null
cmake --build --preset web --target kaprenia >/dev/null
(cd testing/browser && npm ci --no-audit --no-fund >/dev/null)
"${xvfb[@]}" \
  node testing/browser/bench.js build/web/bin/kaprenia.html >"$out/web.txt" 2>"$out/web.err" ||
  fail "the browser benchmark failed: $(tr '\n' ' ' <"$out/web.err")"
web_floor=$(measured web_floor_ms "$out/web.txt")
web_run=$(measured web_figure_k8_ms "$out/web.txt")
web_first=$(measured web_first_figure_k8_ms "$out/web.txt")
web_run_puts=$(measured web_figure_row_puts_ms "$out/web.txt")
web_floor_puts=$(measured web_floor_row_puts_ms "$out/web.txt")
web_click=$(measured web_click_to_panel_k8_ms "$out/web.txt")
web_load=$(measured web_load_to_panel_ms "$out/web.txt")
web_passes=$(measured web_pass_interval_ms "$out/web.txt")
web_bytes=$(measured web_page_bytes "$out/web.txt")
web_gz=$(measured web_page_gzip_bytes "$out/web.txt")
web_heap=$(measured web_wasm_heap_bytes "$out/web.txt")
awk -v floor="$web_floor" -v run="$web_run" -v first="$web_first" -v click="$web_click" \
    -v runputs="$web_run_puts" -v floorputs="$web_floor_puts" \
    -v load="$web_load" -v passes="$web_passes" -v bytes="$web_bytes" -v gz="$web_gz" -v heap="$web_heap" "$table_rows"'
  BEGIN {
    printf "\nThe browser page, one headless Chromium (medians; 9 page loads of 3 figures and 3 floors)\n\n"
    row("figure", "measured", "", "target", "ratio", "")
    row("floor page: 500 rows computed and put on a canvas", sprintf("%.2f", floor), "ms",
        "(the floor)", "1.00", "")
    row("page, k=8: run panel shown to control panel back", sprintf("%.2f", run), "ms",
        "<= 1.5 x floor", sprintf("%.2f", run / floor), verdict(run / floor <= 1.5))
    row("  inside the putImageData of rows 2-500: floor / page",
        sprintf("%.2f/%.2f", floorputs, runputs), "ms", "(reference)", "", "")
    row("page, k=8, a load'"'"'s first figure (not yet optimised by V8)", sprintf("%.2f", first), "ms",
        "<= 2 x floor", sprintf("%.2f", first / floor), verdict(first / floor <= 2))
    row("page, k=8: GO click to control panel back *", sprintf("%.2f", click), "ms",
        "(reference)", sprintf("%.2f", click / floor), "")
    row("page load to the first control panel", sprintf("%.1f", load), "ms", "< 300 ms", "",
        verdict(load < 300))
    pass_row(passes)
    row("page size (one file)", sprintf("%d", bytes), "B", "<= 83 KB (84992 B)", "",
        verdict(bytes <= 84992))
    row("page size gzipped", sprintf("%d", gz), "B", "< 60 KB (61440 B)", "", verdict(gz < 61440))
    row("wasm memory at its peak: start-up and three figures", sprintf("%d", heap), "B", "(reported)",
        "", "")
    printf "\n* includes the wait for the idle loop'"'"'s next pass (up to 50 ms), as on the desktop\n"
  }'

# The same figures in the two other engines, each against its own floor page.
engine_rows=""
for engine in firefox webkit; do
  engine_rows+="$engine"
  for figure in floor_ms figure_k8_ms first_figure_k8_ms load_to_panel_ms; do
    engine_rows+=" $(measured "${engine}_$figure" "$out/web.txt")"
  done
  engine_rows+=";"
done
awk -v rows="$engine_rows" "$table_rows"'
  BEGIN {
    printf "\nThe browser page in Firefox and WebKit, each against its own floor (medians, as above)\n\n"
    row("figure", "measured", "", "target", "ratio", "")
    n = split(rows, engines, ";")
    for (i = 1; i < n; ++i) {
      split(engines[i], f, " ")
      row(f[1] " floor page: 500 rows computed and put on a canvas", sprintf("%.2f", f[2]), "ms",
          "(its floor)", "1.00", "")
      row(f[1] " page, k=8: run panel shown to control panel back", sprintf("%.2f", f[3]), "ms",
          "<= 1.5 x its floor", sprintf("%.2f", f[3] / f[2]), verdict(f[3] / f[2] <= 1.5))
      row(f[1] " page, k=8, a load'"'"'s first figure", sprintf("%.2f", f[4]), "ms",
          "<= 2 x its floor", sprintf("%.2f", f[4] / f[2]), verdict(f[4] / f[2] <= 2))
      row(f[1] " page load to the first control panel", sprintf("%.1f", f[5]), "ms", "(reference)",
          "", "")
    }
  }'
