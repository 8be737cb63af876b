#!/usr/bin/env bash
# Builds the packages of the commit checked out (HEAD) twice, from two fresh clones in two
# folders of different names and depths, one after the other, and compares every artefact byte
# for byte; where two differ, diffoscope says where and why. The compilers run both times (no
# ccache). Leaves the first build's artefacts in build/reproduce/first/build/packages/.
# Usage: scripts/reproduce.sh [linux|windows|web]...   (none: all three; as scripts/package.sh)
set -euo pipefail
# A failed command substitution stops the script: each is an assignment of its own.
shopt -s inherit_errexit
here=$(dirname "$0")
cd "$here/.."
[ -n "${KAPRENIA_SKIP_DEPS:-}" ] || bash scripts/install-deps.sh

work=$PWD/build/reproduce
sides=(first "second/of two builds")
rm -rf "$work"
for side in "${sides[@]}"; do
  echo "== reproduce: build in $work/$side" >&2
  git clone --quiet --no-hardlinks "$PWD" "$work/$side"
  (cd "$work/$side" && env -u CMAKE_CXX_COMPILER_LAUNCHER CCACHE_DISABLE=1 KAPRENIA_SKIP_DEPS=1 \
    bash scripts/package.sh "$@" >"$work/${side%%/*}.log" 2>&1) ||
    { tail -n 40 "$work/${side%%/*}.log" >&2; exit 1; }
done

first=$work/${sides[0]}/build/packages
second=$work/${sides[1]}/build/packages
differ=0
same=0
for a in "$first"/*; do
  name=$(basename "$a")
  if cmp -s "$a" "$second/$name"; then
    size=$(stat -c %s "$a")
    sum=$(sha256sum <"$a" | cut -c1-16)
    echo "identical: $name ($size bytes, sha256 $sum)"
    same=$((same + 1))
  else
    echo "DIFFERENT: $name"
    differ=$((differ + 1))
    if command -v diffoscope >/dev/null; then
      diffoscope --text - "$a" "$second/$name" | head -n 200 || true
    fi
  fi
done
# The same artefacts on both sides: none missing from either.
first_names=$(cd "$first" && ls)
second_names=$(cd "$second" && ls)
[ "$first_names" = "$second_names" ] || { echo "the two builds made different files"; differ=$((differ + 1)); }
echo "reproduce: $same identical, $differ different"
[ "$same" -gt 0 ] && [ "$differ" -eq 0 ]
