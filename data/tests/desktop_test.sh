#!/usr/bin/env bash
# Checks of kaprenia as an installed desktop program, one per CTest test (see data/CMakeLists.txt):
#   install-prefix   cmake --install into a scratch prefix gives exactly the expected files, the
#                    same as their sources, icons of the size their folder says, and uninstalling
#                    by install_manifest.txt leaves no file behind
#   install-destdir  the same with DESTDIR and an absolute prefix, as a package build does it
#   entry            the desktop entry passes desktop-file-validate without a word, its TryExec
#                    is its Exec's program, and its Game category agrees with the manual's
#                    section 6
#   metainfo         the installed AppStream metainfo passes appstreamcli validate --no-net
#                    without a warning, and launches the installed desktop entry
#   documents        the README, the manual page and `kaprenia --help` name the same options
#                    and exit statuses (the keys: app/tests/documents_test.cpp, against the
#                    controls' table itself)
#   manpage          the manual page renders without a warning and has a NAME line for whatis
#   exec-wmclass     (needs DISPLAY) the installed program, started from the entry's Exec line
#                    with PATH=<prefix>/bin, opens a window whose WM_CLASS is the entry's
#                    StartupWMClass
# Usage: desktop_test.sh CHECK CMAKE BUILD_DIR DATA_DIR
set -euo pipefail

readonly APP_ID=io.kaprenia.Kaprenia     # the desktop entry's and the icon's name
readonly WINDOW_TIMEOUT_TENTHS=200       # for the window to appear: 20 s, sanitizers included
readonly END_TIMEOUT_TENTHS=100          # for the program to end after SIGTERM
readonly KILLED_BY_TERM=$((128 + 15))    # the shell's status of a process that SIGTERM ended

check="$1"
cmake="$2"
build="$3"
data="$4"
entry="$data/$APP_ID.desktop"

scratch="$(mktemp -d)"
program_pid=""
cleanup() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    kill -KILL "$program_pid" 2>/dev/null || true
    { wait "$program_pid" || true; } 2>/dev/null  # without bash's "Killed" line
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Files and symbolic links under $1, relative to it, sorted byte-wise.
list_files() {
  (cd "$1" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
}

# The value of key $2 in the [Desktop Entry] group of the entry $1.
entry_value() {
  awk -v key="$2" '
    /^\[/ { inGroup = ($0 == "[Desktop Entry]") }
    inGroup && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
  ' "$1"
}

# The expected list, each line with $1 before it, sorted byte-wise.
expected_files() {
  grep -v '^#' "$data/tests/installed_files.txt" | sed "s|^|$1|" | LC_ALL=C sort
}

# Width and height from a PNG's IHDR chunk, as "WxH".
png_size() {
  local width height
  width=$(od -An -tu1 -j16 -N4 "$1" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }')
  height=$(od -An -tu1 -j20 -N4 "$1" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }')
  echo "${width}x${height}"
}

# Installs into $root$prefix (DESTDIR=$root) and checks what arrived; then uninstalls by the
# manifest. $root is empty for a plain --prefix install.
install_and_check() {
  local root="$1" prefix="$2"
  local top="$root$prefix"
  if ! DESTDIR="$root" "$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1
  then
    cat "$scratch/install.log" >&2
    fail "cmake --install $build --prefix $prefix (DESTDIR=$root) failed"
  fi
  cp "$build/install_manifest.txt" "$scratch/manifest"

  # Relative destinations: every expected file, and nothing else, under the prefix (with
  # DESTDIR: under DESTDIR, nothing beside the prefix). A rule with an absolute destination
  # shows as a missing file.
  local landed="${root:-$prefix}"
  local under="${top#"$landed"}"
  under="${under#/}"
  list_files "$landed" >"$scratch/actual"
  expected_files "${under:+$under/}" >"$scratch/expected"
  diff -u "$scratch/expected" "$scratch/actual" >&2 \
    || fail "installed files differ from the expected list"

  # The manifest names exactly what was installed, as paths under the prefix (without DESTDIR).
  expected_files "$prefix/" >"$scratch/expected_manifest"
  LC_ALL=C sort "$scratch/manifest" >"$scratch/sorted_manifest"
  diff -u "$scratch/expected_manifest" "$scratch/sorted_manifest" >&2 \
    || fail "install_manifest.txt differs from the installed files"

  # Copies of the sources, not something built or changed on the way.
  cmp "$entry" "$top/share/applications/$APP_ID.desktop" || fail "installed desktop entry differs"
  cmp "$data/kaprenia.6" "$top/share/man/man6/kaprenia.6" || fail "installed manual page differs"
  cmp "$data/$APP_ID.metainfo.xml" "$top/share/metainfo/$APP_ID.metainfo.xml" \
    || fail "installed metainfo differs"
  cmp "$data/icons/scalable/$APP_ID.svg" "$top/share/icons/hicolor/scalable/apps/$APP_ID.svg" \
    || fail "installed SVG icon differs"
  local png folder
  for png in "$top"/share/icons/hicolor/*x*/apps/"$APP_ID".png; do
    folder=$(basename "$(dirname "$(dirname "$png")")")
    cmp "$data/icons/${folder%%x*}/$APP_ID.png" "$png" || fail "installed icon $folder differs"
    [ "$(png_size "$png")" = "$folder" ] || fail "icon in $folder is $(png_size "$png")"
  done
  [ -x "$top/bin/kaprenia" ] || fail "bin/kaprenia is not executable"

  # What the entry names is there: the program in bin/, the icon in the hicolor theme.
  local exec_program icon
  exec_program=$(entry_value "$entry" Exec | awk '{ print $1 }')
  icon=$(entry_value "$entry" Icon)
  [ -x "$top/bin/$exec_program" ] || fail "Exec names \"$exec_program\", not in bin/"
  [ -f "$top/share/icons/hicolor/48x48/apps/$icon.png" ] \
    || fail "Icon names \"$icon\", which has no 48x48 PNG in the hicolor theme"

  sed "s|^|$root|" "$scratch/manifest" | xargs -d '\n' rm -f --
  local left
  left=$(list_files "$landed")
  [ -z "$left" ] || fail "uninstalling by install_manifest.txt left: $left"
}

# A named window whose _NET_WM_PID is $1, or nothing.
window_of() {
  local id
  for id in $(xwininfo -root -tree | awk '/^ +0x/ && !/has no name/ { print $1 }'); do
    if [ "$(xprop -id "$id" _NET_WM_PID 2>/dev/null | awk '{ print $NF }')" = "$1" ]; then
      echo "$id"
      return
    fi
  done
}

case "$check" in
  install-prefix)
    install_and_check "" "$scratch/prefix"
    ;;
  install-destdir)
    install_and_check "$scratch/stage" /usr
    ;;
  entry)
    out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate has remarks: $out"
    # Without the program on PATH the menu hides the entry instead of failing silently.
    [ "$(entry_value "$entry" TryExec)" = "$(entry_value "$entry" Exec | awk '{ print $1 }')" ] \
      || fail "TryExec is not the program Exec starts"
    # One story: a game or toy in the menu, in section 6 of the manual.
    case ";$(entry_value "$entry" Categories)" in
      *";Game;"*) ;;
      *) fail "Categories lack Game, the manual page's section 6" ;;
    esac
    section=$(awk '/^\.TH / { print $3; exit }' "$data/kaprenia.6")
    [ "$section" = 6 ] || fail "the manual page is in section $section, not 6"
    ;;
  metainfo)
    prefix="$scratch/prefix"
    "$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 \
      || { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
    installed="$prefix/share/metainfo/$APP_ID.metainfo.xml"
    [ -f "$installed" ] || fail "no metainfo installed at share/metainfo/$APP_ID.metainfo.xml"
    out=$(appstreamcli validate --no-net "$installed" 2>&1) || fail "appstreamcli validate: $out"
    if echo "$out" | grep -E '^(W|E): '; then fail "appstreamcli validate warns: $out"; fi
    launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$installed")
    [ -f "$prefix/share/applications/$launchable" ] \
      || fail "the launchable \"$launchable\" is not an installed desktop entry"
    ;;
  documents)
    readme="$data/../README.md"
    LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$data/kaprenia.6" >"$scratch/manual" 2>/dev/null \
      || fail "man cannot render the manual page"
    "$build/bin/kaprenia" --help >"$scratch/help" || fail "kaprenia --help failed"
    # What all three must say, each as it is written in all three.
    for words in "--help" "--version" "--scale" "--window-system" "Xft.dpi" "WAYLAND_DISPLAY" \
      "DISPLAY" "1001" "status 2"; do
      for document in "$readme" "$scratch/manual" "$scratch/help"; do
        grep -qF -- "$words" "$document" || fail "\"$words\" is missing from $(basename "$document")"
      done
    done
    ;;
  manpage)
    page="$data/kaprenia.6"
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) \
      || fail "man failed: $out"
    [ -z "$out" ] || fail "man --warnings: $out"
    out=$(groff -man -z -ww "$page" 2>&1) || fail "groff failed: $out"
    [ -z "$out" ] || fail "groff -ww: $out"
    lexgrog "$page" >/dev/null || fail "lexgrog finds no NAME line for whatis"
    ;;
  exec-wmclass)
    [ -n "${DISPLAY:-}" ] \
      || fail "DISPLAY is not set: run in the tests' Xvfb (scripts/xvfb.sh)"
    prefix="$scratch/prefix"
    "$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 \
      || { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
    installed="$prefix/share/applications/$APP_ID.desktop"
    exec_line=$(entry_value "$installed" Exec)
    wm_class=$(entry_value "$installed" StartupWMClass)
    [ -n "$wm_class" ] || fail "the entry has no StartupWMClass"
    # As a launcher does with no files to open: split on blanks and drop field codes. Quoting
    # is not handled, so an Exec line that needs it fails here.
    case "$exec_line" in *[\"\'\\]*) fail "Exec line needs quoting rules: $exec_line" ;; esac
    read -ra words <<<"$exec_line"
    argv=()
    for word in "${words[@]}"; do
      case "$word" in %?) ;; *) argv+=("$word") ;; esac
    done
    PATH="$prefix/bin" "${argv[@]}" &
    program_pid=$!
    window=""
    tenth=0
    while [ -z "$window" ] && [ "$tenth" -lt "$WINDOW_TIMEOUT_TENTHS" ]; do
      tenth=$((tenth + 1))
      if ! kill -0 "$program_pid" 2>/dev/null; then
        status=0
        wait "$program_pid" || status=$?
        program_pid=""
        fail "the program ended with status $status before opening a window"
      fi
      sleep 0.1
      window=$(window_of "$program_pid")
    done
    [ -n "$window" ] || fail "no window of process $program_pid appeared"
    [ "$(readlink -f "/proc/$program_pid/exe")" = "$(readlink -f "$prefix/bin/kaprenia")" ] \
      || fail "the program running is not the installed one"
    class_line=$(xprop -id "$window" WM_CLASS)
    # WM_CLASS(STRING) = "instance", "class": launchers match StartupWMClass with the class.
    class=$(echo "$class_line" | sed -n 's/^WM_CLASS([A-Z_]*) = "[^"]*", "\([^"]*\)"$/\1/p')
    [ "$class" = "$wm_class" ] \
      || fail "window class \"$class\" ($class_line), StartupWMClass \"$wm_class\""
    kill -TERM "$program_pid"
    for ((tenth = 0; tenth < END_TIMEOUT_TENTHS; ++tenth)); do
      kill -0 "$program_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$program_pid" 2>/dev/null && fail "the program still runs after SIGTERM"
    status=0
    wait "$program_pid" || status=$?
    program_pid=""
    [ "$status" -eq "$KILLED_BY_TERM" ] \
      || fail "the program ended with status $status after SIGTERM"
    ;;
  *)
    fail "unknown check \"$check\""
    ;;
esac
echo "ok: $check"
