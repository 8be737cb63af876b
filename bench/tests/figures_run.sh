#!/usr/bin/env bash
# Every figure benchmark of AUTOMATON_BENCH runs once in the X server of DISPLAY and none reports
# an error: each window opened, and each run drew exactly its floor's rows. No time is judged.
# Usage: figures_run.sh AUTOMATON_BENCH
set -euo pipefail
shopt -s inherit_errexit
bench=$1
cases='headless|x11|computation'  # the Wayland cases need a compositor: bench.sh's own table
wanted=$("$bench" --benchmark_filter="$cases" --benchmark_list_tests | wc -l)
json=$("$bench" --benchmark_filter="$cases" --benchmark_min_time=0.001 --benchmark_format=json \
  2>/dev/null)
ran=$(jq '[.benchmarks[] | select(.run_type == "iteration")] | length' <<<"$json")
errors=$(jq -r '.benchmarks[] | select(.error_occurred) | "\(.name): \(.error_message)"' <<<"$json")
if [ -n "$errors" ]; then
  echo "benchmarks that failed:" >&2
  echo "$errors" >&2
  exit 1
fi
if [ "$wanted" -eq 0 ] || [ "$ran" -ne "$wanted" ]; then
  echo "$ran of $wanted benchmarks ran" >&2
  exit 1
fi
echo "$ran benchmarks ran without an error"
