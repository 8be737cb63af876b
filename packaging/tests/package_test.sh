#!/usr/bin/env bash
# Checks of the artefacts scripts/package.sh leaves in build/packages/, as a user receives them.
# Usage: package_test.sh CHECK PACKAGES_DIR SOURCE_DIR WORK_DIR [E2E_PROGRAM]
#   deb-lintian         lintian finds no error and no warning (overrides carry their reasons)
#   deb-install-purge   installed into a private root by dpkg, the program answers --version and
#                       the menu entry is there; purged, nothing of it is left; apt resolves its
#                       dependencies on a Debian that has nothing installed
#   linux-hardening     the packaged binary passes hardening-check, control-flow protection
#                       included wherever this toolchain can mark a program at all; relinked in
#                       package.sh's build tree, nothing of its own lacks the IBT/SHSTK marks
#   exe-hardening       the zipped .exe keeps ASLR, high-entropy addresses and DEP, carries the
#                       stack protector and no link time
#   page-csp            the page runs in Chromium under its Content-Security-Policy, which
#                       refuses a script of anyone else's
#   run-deps            what scripts/run.sh installs on a bare Debian has none of the tests'
#                       tools (apt, simulating against an empty status)
#   windows-installer   under Wine, in a prefix of its own: silent install, files, shortcut and
#                       uninstall entry; the installed .exe starts to the control panel
#                       (E2E_PROGRAM, through the testing library's wine: target); while it
#                       runs the uninstaller refuses (error level 2) and removes nothing; after
#                       it, installed again over itself, silent uninstall leaves the prefix as
#                       it found it, with or without a per-user programs folder of its own
set -euo pipefail
export TZ=UTC  # times in tools' output (objdump), as package.sh writes them
check=$1
packages=$(realpath "$2")
source_dir=$3
work=$4/package-test-$check
e2e=${5:-}
# How long the installed .exe's window is waited for (a cold Wine takes seconds): a minute.
WINDOW_POLLS=600
WINDOW_POLL_STEP=0.1
rm -rf "$work"
mkdir -p "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
one() {  # the one artefact matching a pattern
  local found=("$packages"/$1)
  [ ${#found[@]} -eq 1 ] && [ -f "${found[0]}" ] || fail "not exactly one $1 in $packages"
  echo "${found[0]}"
}
version() { sed -n 's/^project(kaprenia VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt"; }

# Lines of a program's output that must be there (grep -F patterns, one per line).
expect_lines() {
  local text=$1 what=$2
  shift 2
  for line in "$@"; do
    grep -qF -- "$line" <<<"$text" || fail "$what: no '$line' in:"$'\n'"$text"
  done
}

case "$check" in
deb-lintian)
  deb=$(one 'kaprenia_*_amd64.deb')
  out=$(lintian --fail-on error,warning --pedantic --info "$deb" 2>&1) || fail "lintian: $out"
  out=$(grep -v '^running with root privileges' <<<"$out" || true)
  [ -z "$out" ] || fail "lintian has something to say:"$'\n'"$out"
  # Every override carries a comment: a comment line right above each tag line.
  overrides=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/lintian/overrides/kaprenia)
  awk '/^#/ { c = 1; next } NF { if (!c) { print "uncommented override: " $0; bad = 1 } c = 0 }
       END { exit bad }' <<<"$overrides" || fail "overrides without a reason"
  ;;

deb-install-purge)
  deb=$(one 'kaprenia_*_amd64.deb')
  root=$work/root
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  : >"$root/var/lib/dpkg/status"
  (cd "$root" && find . | sort) >"$work/before"
  # The private root has no libraries: dpkg is told to go on without them; apt's look at an
  # empty Debian below checks that they can all be had.
  dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless \
    --log=/dev/null -i "$deb" >"$work/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$work/dpkg.log")"
  dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./||; /\/$/d; /^$/d' >"$work/files"
  while read -r f; do [ -f "$root/$f" ] || fail "not installed: /$f"; done <"$work/files"
  [ -x "$root/usr/bin/kaprenia" ] || fail "no /usr/bin/kaprenia"
  [ "$("$root/usr/bin/kaprenia" --version)" = "kaprenia $(version)" ] ||
    fail "--version says '$("$root/usr/bin/kaprenia" --version)'"
  desktop-file-validate "$root/usr/share/applications/io.kaprenia.Kaprenia.desktop" ||
    fail "the menu entry"
  grep -qx 'Exec=kaprenia' "$root/usr/share/applications/io.kaprenia.Kaprenia.desktop" ||
    fail "the menu entry does not start kaprenia"
  dpkg --root="$root" --force-not-root --force-script-chrootless --log=/dev/null \
    --purge kaprenia >/dev/null
  (cd "$root" && find . | sort) >"$work/after"
  # dpkg's own records of what it did (its journal and its status backups) are its database's.
  left=$(diff "$work/before" "$work/after" | grep '^>' | grep -v '^> ./var/lib/dpkg/' || true)
  [ -z "$left" ] || fail "left behind after purge:"$'\n'"$left"
  grep -q '^Package: kaprenia$' "$root/var/lib/dpkg/status" && fail "still in dpkg's status"

  # What `apt-get install ./kaprenia_….deb` would bring to a Debian with nothing installed:
  # apt, simulating, against an empty status, with the machine's package lists.
  : >"$work/empty-status"
  plan=$(apt-get -s -o Dir::State::status="$work/empty-status" -o Debug::NoLocking=1 \
    install "$deb" 2>&1) || fail "apt cannot resolve the package's dependencies:"$'\n'"$plan"
  expect_lines "$plan" "apt's plan" "Inst kaprenia " "Inst fonts-liberation2 " "Inst libx11-6 " \
    "Inst libxext6 " "Inst libxrender1 " "Inst libwayland-client0 " "Inst libxkbcommon0 " \
    "Inst libdecor-0-0 " "Inst libfreetype6 " "Inst libfontconfig1 " "Inst libstdc++6 "
  ;;

linux-hardening)
  deb=$(one 'kaprenia_*_amd64.deb')
  dpkg-deb -x "$deb" "$work/root"
  bin=$work/root/usr/bin/kaprenia
  # The linker marks a program for control-flow protection (IBT, SHSTK) only when every object
  # linked in is marked. What this machine's toolchain marks: a program of nothing, hardened.
  cet_report=(-fcf-protection -fPIE -pie "-Wl,-z,cet-report=warning")
  printf 'int main() { return 0; }\n' >"$work/empty.cpp"
  c++ "${cet_report[@]}" "$work/empty.cpp" -o "$work/empty" 2>"$work/empty.report"
  unmarked() {  # the inputs a link's report names
    sed -n 's/^.*ld: \(.*\): warning: missing IBT and SHSTK properties$/\1/p' "$1" | sort -u
  }
  start_files=$(unmarked "$work/empty.report")
  notes=$(readelf -n "$work/empty")
  if grep -q 'x86 feature: IBT, SHSTK' <<<"$notes"; then
    cf=()  # hardening-check in full: the program loses the mark only by something of its own
  else
    # Debian 12's C start files (glibc built without CET) carry no mark, so no program here
    # has one and hardening-check cannot find it; the relink below shows that nothing of the
    # program's own drops it, and its branch targets that it was built with -fcf-protection.
    [ -n "$start_files" ] || fail "a program of nothing is not marked, and no input says why"
    cf=(--nocfprotection)
  fi
  report=$(hardening-check "${cf[@]}" "$bin") || fail "hardening-check:"$'\n'"$report"
  echo "$report"
  expect_lines "$report" hardening-check "Position Independent Executable: yes" \
    "Stack protected: yes" "Fortify Source functions: yes" "Read-only relocations: yes" \
    "Immediate binding: yes"
  [ ${#cf[@]} -gt 0 ] || expect_lines "$report" hardening-check "Control flow integrity: yes"
  targets=$(objdump -d "$bin" | grep -c 'endbr64') || true
  [ "${targets:-0}" -gt 100 ] || fail "only ${targets:-0} endbr64 branch targets: no -fcf-protection"

  # The program linked again, as package.sh linked it in its build tree, with the linker naming
  # every input without the mark: none but the C start files that leave any program unmarked.
  build=$packages/../package-linux
  link=$build/app/CMakeFiles/kaprenia.dir/link.txt
  [ -f "$link" ] || fail "no $link: the build tree scripts/package.sh leaves next to the packages"
  line=$(cat "$link")
  [[ "$line" == *" -o ../bin/kaprenia "* ]] || fail "the link writes no ../bin/kaprenia: $line"
  line=${line/ -o ..\/bin\/kaprenia / -o \"\$work\/relinked\" }
  (cd "$build/app" && eval "$line ${cet_report[*]}") 2>"$work/relink.report" ||
    fail "the relink failed: $(cat "$work/relink.report")"
  inputs=$(unmarked "$work/relink.report")
  own=$(comm -23 <(echo "$inputs") <(echo "$start_files") | sed '/^$/d')
  [ -z "$own" ] || fail "linked in without the IBT and SHSTK marks:"$'\n'"$own"
  # The relinked program is the packaged one: the same build ID (a hash of its bytes).
  id() { readelf -n "$1" | sed -n 's/^ *Build ID: //p'; }
  packaged_id=$(id "$bin")
  relinked_id=$(id "$work/relinked")
  if [ -z "$packaged_id" ] || [ "$packaged_id" != "$relinked_id" ]; then
    fail "the build tree's program ($relinked_id) is not the packaged one ($packaged_id)"
  fi
  ;;

exe-hardening)
  zip=$(one 'kaprenia-*-windows-x86_64.zip')
  (cd "$work" && cmake -E tar xf "$zip")
  headers=$(x86_64-w64-mingw32-objdump -p "$work/kaprenia.exe")
  expect_lines "$headers" "the .exe's headers" HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT
  # No build's clock in the header: the link writes none (0) and strip writes SOURCE_DATE_EPOCH,
  # the commit's date.
  stamp=$(sed -n 's/^Time\/Date\t*//p' <<<"$headers")
  commit_date=$(TZ=UTC date -d "@$(git -C "$source_dir" log -1 --format=%ct)" '+%a %b %e %T %Y')
  [ "$stamp" = "Thu Jan  1 00:00:00 1970" ] || [ "$stamp" = "$commit_date" ] ||
    fail "the .exe's header has the time $stamp"
  # libssp's report when the guard is found overwritten: linked in only with the protector.
  grep -qaF "*** stack smashing detected ***" "$work/kaprenia.exe" || fail "no stack protector"
  ;;

page-csp)
  page=$(one kaprenia.html)
  grep -qF "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'sha256-" "$page" ||
    fail "no Content-Security-Policy that starts from nothing"
  # In Chromium, waiting in real time for the program's start: it starts under the policy with
  # nothing refused, and a script the page does not carry is refused.
  for page_check in starts-alone refuses-injected; do
    python3 "$source_dir/app/tests/page_test.py" "$page_check" "$page" "$work"
  done
  ;;

windows-installer)
  setup=$(one 'kaprenia-*-windows-x86_64-setup.exe')
  [ -x "$e2e" ] || fail "no end-to-end program given"
  prefix=$work/wineprefix
  # Wine's settings, and no Wine menu builder: it would copy the shortcut into this machine's
  # own menu. Anything else that still looks for the user's folders finds the test's.
  export WINEPREFIX=$prefix
  source "$source_dir/scripts/wine-settings.sh"
  export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
  export XDG_DATA_HOME=$work/xdg-data XDG_CONFIG_HOME=$work/xdg-config
  trap 'wineserver -k 2>/dev/null || true' EXIT
  # Every Wine program as the build's tests run theirs (wine-settings.sh says why).
  wine() { "${WINE_UNRANDOMIZED[@]}" "$(type -P wine)" "$@"; }
  wineboot() { "${WINE_UNRANDOMIZED[@]}" "$(type -P wineboot)" "$@"; }
  # wineserver -w below waits for every process of the prefix (the uninstaller's copy too): the
  # server here keeps Wine's own short linger, not the long one of the build's test prefix.
  wineboot -i </dev/null >/dev/null 2>&1
  wineserver -w
  snapshot() {
    (cd "$prefix/drive_c" && find . -not -path './windows/*' | sort)
    grep -i kaprenia "$prefix"/*.reg || true
  }
  # Wine's own temporary files come and go; everything else is as in the other snapshot.
  same_as() {
    snapshot >"$work/now"
    diff "$work/$1" "$work/now" | grep '^[<>]' | grep -v '/Temp/' || true
  }
  unix_path() { winepath -u "$(wine cmd /c echo "$1" 2>/dev/null | tr -d '\r')" 2>/dev/null; }  # no spaces
  install() {
    wine "$setup" /S
    wineserver -w
  }
  # The uninstaller copies itself to the temporary folder and runs from there: wait for it.
  uninstall() {
    wine "$dir/uninstall.exe" /S
    wineserver -w
  }
  local_app_data=$(unix_path '%LOCALAPPDATA%')
  dir=$local_app_data/Programs/Kaprenia
  # A fresh prefix has no per-user programs folder: the install makes it.
  [ ! -e "$local_app_data/Programs" ] || fail "a fresh prefix already has $local_app_data/Programs"
  snapshot >"$work/before"

  install
  for f in kaprenia.exe uninstall.exe; do [ -f "$dir/$f" ] || fail "not installed: $dir/$f"; done
  shortcut="$(unix_path '%APPDATA%')/Microsoft/Windows/Start Menu/Programs/Kaprenia.lnk"
  [ -f "$shortcut" ] || fail "no Start-menu shortcut at $shortcut"
  # The shortcut leads to the installed .exe and takes its icon from it: the link's flags
  # (byte 20) say it has an icon location, and the last of its UTF-16 strings, the icon's, is
  # the .exe (shell link format, [MS-SHLLINK] 2.1.1 and 2.4).
  grep -aq 'Programs\\Kaprenia\\kaprenia\.exe' "$shortcut" || fail "the shortcut leads elsewhere"
  flags=$(od -A n -t u1 -j 20 -N 1 "$shortcut")
  (( flags & 0x40 )) || fail "the shortcut has no icon"
  [[ "$(strings -el "$shortcut" | tail -n 1)" == *'\Programs\Kaprenia\kaprenia.exe' ]] ||
    fail "the shortcut's icon is not the .exe's"
  entry=$(wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kaprenia' | tr -d '\r')
  expect_lines "$entry" "the uninstall entry" "DisplayName    REG_SZ    Kaprenia" \
    "DisplayVersion    REG_SZ    $(version)" "Publisher    REG_SZ    Orvelt" \
    'DisplayIcon    REG_SZ    "C:\users\' 'Programs\Kaprenia\kaprenia.exe",0' \
    'UninstallString    REG_SZ    "C:\users\' 'Programs\Kaprenia\uninstall.exe"' \
    'QuietUninstallString    REG_SZ    "C:\users\' 'Programs\Kaprenia\uninstall.exe" /S'

  KAPRENIA_UNDER_TEST="wine:$dir/kaprenia.exe" "$e2e" \
    --gtest_filter=ProgramTest.StartsWithTheControlPanelInATitledWindowAtTheTopLeft ||
    fail "the installed .exe did not start to the control panel"
  wineserver -w
  snapshot >"$work/installed"

  # While the program runs (its window is up), the uninstaller refuses and removes nothing. Its
  # error level reaches the caller only from a copy run with _?=<folder> (NSIS's own way).
  # Not through the function: $! must be Wine's own process (setarch execs it), which the kill
  # below ends, not a subshell that would leave it running.
  "${WINE_UNRANDOMIZED[@]}" "$(type -P wine)" "$dir/kaprenia.exe" >"$work/running.log" 2>&1 &
  running=$!
  windows=""
  for _ in $(seq "$WINDOW_POLLS"); do
    windows=$(xwininfo -root -tree 2>/dev/null | grep -F '("kaprenia.exe"' || true)
    [ -n "$windows" ] && break
    kill -0 "$running" 2>/dev/null ||
      fail "the installed .exe ended at once: $(cat "$work/running.log")"
    sleep "$WINDOW_POLL_STEP"
  done
  [ -n "$windows" ] || fail "the installed .exe opened no window"
  cp "$dir/uninstall.exe" "$work/uninstall-copy.exe"
  windows_dir=$(winepath -w "$dir")
  set +e
  wine "$work/uninstall-copy.exe" /S "_?=$windows_dir"
  level=$?
  set -e
  [ "$level" -eq 2 ] || fail "uninstalling while the program runs gave error level $level, not 2"
  kill "$running"
  wait "$running" || true
  wineserver -w
  changes=$(same_as installed)
  [ -z "$changes" ] || fail "uninstalling while the program runs changed the prefix:"$'\n'"$changes"

  # Installed again over itself, the install still knows that it made the programs folder.
  install
  uninstall
  changes=$(same_as before)
  [ -z "$changes" ] || fail "the uninstall left the prefix changed:"$'\n'"$changes"

  # A programs folder that was there before the install stays, empty as it was.
  mkdir "$local_app_data/Programs"
  snapshot >"$work/before-own"
  install
  uninstall
  changes=$(same_as before-own)
  [ -z "$changes" ] ||
    fail "the uninstall changed a prefix with a programs folder of its own:"$'\n'"$changes"
  ;;

run-deps)
  # What `scripts/run.sh` would install on a Debian with nothing installed: apt, simulating,
  # against an empty status. None of the test, Windows, browser or packaging tools.
  : >"$work/empty-status"
  mapfile -t run_set < <(bash "$source_dir/scripts/install-deps.sh" --run --list)
  plan=$(apt-get -s --no-install-recommends -o Dir::State::status="$work/empty-status" \
    -o Debug::NoLocking=1 install "${run_set[@]}" 2>&1) || fail "apt cannot install the run set:"$'\n'"$plan"
  expect_lines "$plan" "the run set" "Inst g++ " "Inst cmake " "Inst libx11-dev " \
    "Inst libwayland-dev " "Inst libxkbcommon-dev " "Inst libdecor-0-dev " "Inst libfreetype-dev " "Inst libfontconfig-dev " "Inst fonts-liberation2 "
  others=$(grep -E '^Inst (wine|g\+\+-mingw|mingw|emscripten|nodejs|npm|chromium|xvfb|libgtest|nsis|lintian)' <<<"$plan" || true)
  [ -z "$others" ] || fail "the run set brings tools only the tests need:"$'\n'"$others"
  ;;

*)
  fail "unknown check '$check'"
  ;;
esac
echo "PASS: $check"
