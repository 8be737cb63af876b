#!/usr/bin/env bash
# scripts/package.sh in a tree that is no git checkout (as a source tarball unpacks): without a
# date it stops at once with a message, before it builds or makes anything; with one it goes on.
# Usage: package_script_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2/package-script-test
rm -rf "$work"
mkdir -p "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

no_date="package.sh: no commit date to build with (not a git checkout?): set SOURCE_DATE_EPOCH"
no_date+=" to the release's date in seconds since 1970"
# given SOURCE_DATE_EPOCH | expected status (0: went on past the date) | expected message
cases=(
  "|1|$no_date"
  "yesterday|1|package.sh: SOURCE_DATE_EPOCH='yesterday' is not a date in seconds since 1970"
  "1767225600|0|"
)
n=0
for row in "${cases[@]}"; do
  IFS='|' read -r given status message <<<"$row"
  n=$((n + 1))
  tree=$work/tree-$n
  mkdir -p "$tree/scripts"
  cp "$source_dir/scripts/package.sh" "$tree/scripts/"
  # git looks no further up than the tree: the checkout the test runs in is not the tree's.
  set +e
  GIT_CEILING_DIRECTORIES=$work KAPRENIA_SKIP_DEPS=1 SOURCE_DATE_EPOCH=$given \
    env -u GIT_DIR -u GIT_WORK_TREE bash "$tree/scripts/package.sh" web >"$work/out-$n" 2>&1
  got=$?
  set -e
  out=$(cat "$work/out-$n")
  if [ "$status" -eq 0 ]; then
    # Past the date it builds: in this tree of one script, the build's configuration fails.
    [ -d "$tree/build/packages" ] ||
      fail "SOURCE_DATE_EPOCH=$given: stopped before building:"$'\n'"$out"
    grep -qF 'package.sh: ' <<<"$out" && fail "SOURCE_DATE_EPOCH=$given: refused:"$'\n'"$out"
  else
    [ "$got" -eq "$status" ] ||
      fail "SOURCE_DATE_EPOCH='$given': status $got, not $status:"$'\n'"$out"
    grep -qxF -- "$message" <<<"$out" ||
      fail "SOURCE_DATE_EPOCH='$given': no '$message' in:"$'\n'"$out"
    [ ! -e "$tree/build" ] || fail "SOURCE_DATE_EPOCH='$given': made $tree/build before stopping"
  fi
done
echo "PASS: package.sh without a date, $n cases"
