#!/usr/bin/env bash
# What a user of a fresh Debian 12 meets, tried in throwaway roots that debootstrap makes under
# build/fresh-debian/ (minbase; root, the network to Debian's mirror, a few minutes; not run by
# CI, whose package.* tests use a private dpkg root instead):
#   deb  apt-get install ./kaprenia_….deb pulls what it needs, `kaprenia --version` answers, the
#        menu entry is there, and apt-get purge leaves no file of it anywhere
#   run  the first command's install (install-deps.sh --run) and build, timed; none of the test,
#        Windows or browser tools is installed
#   ci   the second command as CI runs it (CI=true bash .ci/run), start to end, in a clone of
#        this checkout's HEAD: nothing but minbase and what the project's scripts install (the
#        host's /dev, /dev/shm and /sys are lent to the root for Xvfb, Wine and the browsers)
# Usage: scripts/fresh-debian.sh deb|run|ci   (deb: after scripts/package.sh linux)
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-}
case "$what" in deb | run | ci) ;; *) echo "usage: scripts/fresh-debian.sh deb|run|ci" >&2; exit 2 ;; esac
[ "$(id -u)" -eq 0 ] || { echo "fresh-debian: needs root (debootstrap, chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || apt-get install -y -q --no-install-recommends debootstrap

MIRROR=http://deb.debian.org/debian
base=$PWD/build/fresh-debian/base
root=$PWD/build/fresh-debian/$what
[ -f "$base/etc/debian_version" ] || debootstrap --variant=minbase bookworm "$base" "$MIRROR" >/dev/null
# Whatever a run left inside the root (a wineserver, an X server) is ended and every mount under
# it let go, deepest first, before the root is removed: a lent /dev must never be removed with it.
release_root() {
  local proc
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/root" 2>/dev/null)" != "$root" ] ||
      kill -9 "${proc#/proc/}" 2>/dev/null || true
  done
  findmnt -rn -o TARGET | grep -F "$root/" | sort -r | xargs -r -n 1 umount -l || true
}
release_root
rm -rf --one-file-system "$root"
cp -a "$base" "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The machine's own certificate authorities (a site's proxy), like its resolver: the root reaches
# the registries through this machine's network. ca-certificates takes them in when it installs.
if [ -d /usr/local/share/ca-certificates ]; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp -a /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
fi
trap release_root EXIT
mount -t proc proc "$root/proc"
if [ "$what" = ci ]; then
  mount --rbind /dev "$root/dev"
  mount --make-rslave "$root/dev"
  mount --rbind /sys "$root/sys"
  mount --make-rslave "$root/sys"
fi
in_root() { chroot "$root" /usr/bin/env DEBIAN_FRONTEND=noninteractive /bin/bash -euo pipefail -c "$1"; }
# Every file of the root but the caches, logs and scratch that apt and dpkg keep for themselves.
LIST_FILES='find / -xdev \( -path /proc -o -path /var/cache -o -path /var/lib/apt -o -path /var/log -o -path /tmp \) -prune -o -print | sort'

if [ "$what" = deb ]; then
  debs=(build/packages/kaprenia_*_amd64.deb)
  cp "${debs[0]}" "$root/tmp/kaprenia.deb"
  in_root "apt-get update -q >/dev/null; $LIST_FILES >/tmp/before"
  in_root 'apt-get install -y -q /tmp/kaprenia.deb 2>/dev/null | grep -E "newly installed|Need to get|After this"'
  in_root 'kaprenia --version; test -f /usr/share/applications/io.kaprenia.Kaprenia.desktop'
  in_root "apt-get purge -y -q kaprenia >/dev/null; $LIST_FILES >/tmp/after"
  left=$(in_root 'comm -13 /tmp/before /tmp/after | grep -i kaprenia || true')
  [ -z "$left" ] || { echo "fresh-debian: left after purge:"$'\n'"$left" >&2; exit 1; }
  echo "fresh-debian: installed, ran and purged; nothing of it left"
elif [ "$what" = ci ]; then
  git clone -q "$PWD" "$root/root/kaprenia"
  start=$(date +%s)
  in_root 'cd /root/kaprenia && HOME=/root CI=true bash .ci/run' >"$root/../ci.log" 2>&1 || {
    status=$?
    tail -n 40 "$root/../ci.log" >&2
    echo "fresh-debian: .ci/run ended with status $status after $(($(date +%s) - start)) s" \
      "(the whole output: build/fresh-debian/ci.log)" >&2
    exit 1
  }
  echo "fresh-debian: .ci/run passed in $(($(date +%s) - start)) s (build/fresh-debian/ci.log)"
else
  git clone -q "$PWD" "$root/root/kaprenia"
  start=$(date +%s)
  in_root 'cd /root/kaprenia && bash scripts/install-deps.sh --run 2>/dev/null | grep -E "newly installed|Need to get|After this"'
  installed=$(date +%s)
  in_root 'cd /root/kaprenia && cmake --preset release -B build/run -DKAPRENIA_TESTS=OFF \
    -DKAPRENIA_BENCHMARKS=OFF >/dev/null && cmake --build build/run --target kaprenia -j 2 >/dev/null &&
    build/run/bin/kaprenia --version'
  built=$(date +%s)
  echo "fresh-debian: install-deps.sh --run $((installed - start)) s, build $((built - installed)) s"
  tools=$(in_root "dpkg-query -W -f='\${Package}\n' | grep -E '^(wine|g\+\+-mingw|emscripten|nodejs|chromium|firefox|xvfb|libgtest|nsis|lintian)' || true")
  [ -z "$tools" ] || { echo "fresh-debian: the run set brought:"$'\n'"$tools" >&2; exit 1; }
fi
