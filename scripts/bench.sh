#!/usr/bin/env bash
# Builds Kaprenia in Release with its benchmarks, starts an X server of its own (Xvfb) and prints
# one table: every speed and memory figure, each against its target, all measured in this one
# run so that the ratios hold on a busy machine. The browser page's figures follow in a table of
# their own, measured in one headless Chromium against a floor page in the same browser
# (testing/browser/bench.js). automaton_bench times whole figures in-process
# and their floor (Google Benchmark, median of 9, interleaved); kaprenia_measure drives the real
# program with real clicks and reads /proc.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target automaton_bench kaprenia_measure kaprenia >/dev/null

bin=build/release/bin
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# -noreset: the server would refuse connections for a moment after the first program leaves.
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" bash -c '
  "$1/automaton_bench" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=csv >"$2/bench.csv" 2>/dev/null
  "$1/kaprenia_measure" "$1/kaprenia" >"$2/program.txt"
' _ "$bin" "$out"

# Medians in milliseconds from the CSV, by benchmark name.
median() {
  awk -F, -v name="\"$1/real_time_median\"" '
    $1 == name {
      scale = ($5 == "\"ns\"") ? 1e-6 : ($5 == "\"us\"") ? 1e-3 : ($5 == "\"s\"") ? 1e3 : 1
      print $3 * scale; found = 1
    }
    END { if (!found) { print "no median for " name > "/dev/stderr"; exit 1 } }' "$out/bench.csv"
}
measured() { awk -v name="$1" '$1 == name { print $2 }' "$out/program.txt"; }

floor_shown=$(median floor/shown_rows_x11)
floor_waited=$(median floor/shown_rows_waited_x11)
floor_computed=$(median floor/computation)
run_headless=$(median whole_run_k8/headless)
run_x11=$(median whole_run_k8/x11)

awk -v fs="$floor_shown" -v fw="$floor_waited" -v fc="$floor_computed" -v rh="$run_headless" -v rs="$run_x11" \
    -v p2="$(measured program_figure_k2_ms)" -v p8="$(measured program_figure_k8_ms)" \
    -v idle="$(measured idle_cpu_percent)" -v idlep="$(measured idle_cpu_program_percent)" \
    -v idlex="$(measured idle_cpu_xserver_percent)" -v rss="$(measured peak_rss_kb)" \
    -v cores="$(nproc)" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" '
  function row(what, value, unit, target, ratio, ok) {
    printf "%-58s %9s %-3s  %-22s %6s  %s\n", what, value, unit, target, ratio, ok
  }
  function verdict(good) { return good ? "met" : "MISSED" }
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
    row("real program, k=2: run panel shown to control panel back", sprintf("%.2f", p2), "ms",
        "<= 2 x floor", sprintf("%.2f", p2 / fs), verdict(p2 / fs <= 2))
    row("real program, k=8: run panel shown to control panel back", sprintf("%.2f", p8), "ms",
        "<= 2 x floor", sprintf("%.2f", p8 / fs), verdict(p8 / fs <= 2))
    row("idle loop, program + X server, 10 s (schedstat) *", sprintf("%.2f", idle), "%",
        "< 0.3 % of a core", "", verdict(idle < 0.3))
    row("  of which the program / the X server", sprintf("%.2f/%.2f", idlep, idlex), "%", "", "", "")
    # /proc counts memory in kB of 1024 bytes; 20 MB is taken in the same unit.
    row("peak RSS (VmHWM): start, idling, 3 figures, EXIT", sprintf("%d", rss), "kB",
        "< 20 MB (20480 kB)", sprintf("%.2f", rss / 20480), verdict(rss < 20480))
    printf "\n* the median of three 10-second windows; run time of all threads, from /proc/<pid>/task/*/schedstat\n"
  }'

# ---- The browser page: the web preset's page in headless Chromium, against a floor page (the
# bare computation putting 500 rows on a canvas, no yields) in the same browser and run.
cmake --preset web >/dev/null
cmake --build --preset web --target kaprenia >/dev/null
(cd testing/browser && npm ci --no-audit --no-fund >/dev/null)
node testing/browser/bench.js build/web/bin/kaprenia.html >"$out/web.txt"
web() { awk -v name="$1" '$1 == name { print $2 }' "$out/web.txt"; }

awk -v floor="$(web web_floor_ms)" -v run="$(web web_figure_k8_ms)" -v first="$(web web_first_figure_k8_ms)" \
    -v click="$(web web_click_to_panel_k8_ms)" -v load="$(web web_load_to_panel_ms)" \
    -v bytes="$(web web_page_bytes)" -v gz="$(web web_page_gzip_bytes)" \
    -v heap="$(web web_wasm_heap_bytes)" '
  function row(what, value, unit, target, ratio, ok) {
    printf "%-58s %9s %-3s  %-22s %6s  %s\n", what, value, unit, target, ratio, ok
  }
  function verdict(good) { return good ? "met" : "MISSED" }
  BEGIN {
    printf "\nThe browser page, one headless Chromium (medians; 9 page loads of 3 figures each)\n\n"
    row("figure", "measured", "", "target", "ratio", "")
    row("floor page: 500 rows computed and put on a canvas", sprintf("%.2f", floor), "ms",
        "(the floor)", "1.00", "")
    row("page, k=8: run panel shown to control panel back", sprintf("%.2f", run), "ms",
        "<= 1.5 x floor", sprintf("%.2f", run / floor), verdict(run / floor <= 1.5))
    row("page, k=8, a load'"'"'s first figure (not yet optimised by V8)", sprintf("%.2f", first), "ms",
        "(reference)", sprintf("%.2f", first / floor), "")
    row("page, k=8: GO click to control panel back *", sprintf("%.2f", click), "ms",
        "(reference)", sprintf("%.2f", click / floor), "")
    row("page load to the first control panel", sprintf("%.1f", load), "ms", "< 300 ms", "",
        verdict(load < 300))
    row("page size (one file)", sprintf("%d", bytes), "B", "< 150 KB (153600 B)", "",
        verdict(bytes < 153600))
    row("page size gzipped", sprintf("%d", gz), "B", "< 60 KB (61440 B)", "", verdict(gz < 61440))
    row("wasm memory at its peak: start-up and three figures", sprintf("%d", heap), "B", "(reported)",
        "", "")
    printf "\n* includes the wait for the idle loop'"'"'s next pass (up to 50 ms), as on the desktop\n"
  }'
