#!/usr/bin/env bash
# Follows the README's "Adding a backend" word for word in a copy of the source tree, for a new
# backend named as below: runs its shell steps in order and adds its CMake block where the README
# says, then checks that nothing outside platform/ changed. The build it makes is small: the
# contract's tests and the copy's own, no program. Run by scripts/test.sh (the full run).
# Usage: scripts/port-test.sh [WORK_DIR]   (default: build/port-test, made afresh)
set -euo pipefail
cd "$(dirname "$0")/.."

name=porttest  # the new backend
work=$(realpath -m "${1:-build/port-test}")
tree="$work/tree"
rm -rf "$work"
mkdir -p "$tree"

# The tree as it is (committed or not), without builds or installed packages.
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar --null -T - -cf - | tar -xf - -C "$tree"
cp -r "$tree" "$work/before"

# The README's section, its fenced blocks in order, <name> replaced: each shell block is run in
# the tree, the one CMake block goes into platform/backends.cmake before the else() of the
# unknown backend.
section=$(awk '/^### Adding a backend$/ {on = 1; next} on && /^##/ {exit} on' README.md)
blocks="$work/blocks"
mkdir -p "$blocks"
awk -v dir="$blocks" '
  /^ *```[a-z]+$/ && !inside { inside = 1; n++; kind = $0; sub(/^ *```/, "", kind);
                               file = sprintf("%s/%02d.%s", dir, n, kind); next }
  /^ *```$/ && inside { inside = 0; close(file); next }
  inside { sub(/^   /, ""); print > file }
' <<<"$section"
shopt -s nullglob
steps=("$blocks"/*)
if [ "${#steps[@]}" -lt 3 ]; then
  echo "port-test: the README's steps have ${#steps[@]} blocks, not a copy, a block and a build" >&2
  exit 1
fi
for step in "${steps[@]}"; do
  sed -i "s/<name>/$name/g" "$step"
  case "$step" in
    *.sh)
      echo "== port-test: $(head -n 1 "$step")..." >&2
      (cd "$tree" && bash -euo pipefail "$step")
      ;;
    *.cmake)
      echo "== port-test: registered in platform/backends.cmake" >&2
      backends="$tree/platform/backends.cmake"
      awk -v block="$step" '
        pending != "" {
          if ($0 ~ /Unknown KAPRENIA_BACKEND/) { while ((getline line < block) > 0) print line }
          print pending
          pending = ""
        }
        /^else\(\)$/ { pending = $0; next }
        { print }
      ' "$backends" >"$backends.new"
      grep -q "STREQUAL \"$name\"" "$backends.new" ||
        { echo "port-test: no else() of the unknown backend in backends.cmake" >&2; exit 1; }
      mv "$backends.new" "$backends"
      ;;
    *) echo "port-test: a block of an unknown kind: $step" >&2; exit 1 ;;
  esac
done

# The port changed platform/ alone (its build went to build/).
changed=$(diff -rq "$work/before" "$tree" -x build |
  grep -v "^Only in $tree/platform\|^Files $work/before/platform/" || true)
if [ -n "$changed" ]; then
  echo "port-test: the steps changed files outside platform/:" >&2
  echo "$changed" >&2
  exit 1
fi
echo "port-test: '$name', made by the README's steps, builds and passes the contract's tests" >&2
