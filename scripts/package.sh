#!/usr/bin/env bash
# Builds, from the checkout, every artefact a user downloads into build/packages/: the Debian
# package (kaprenia_<version>_amd64.deb), the Windows installer and zip
# (kaprenia-<version>-windows-x86_64-setup.exe and .zip) and the page (kaprenia.html).
# Each comes from a release build of its own, without tests, in build/package-<platform>/.
# SOURCE_DATE_EPOCH is the commit's date unless already set, so that two builds of one commit
# give the same bytes (scripts/reproduce.sh checks it).
# Usage: scripts/package.sh [linux|windows|web]...   (none: all three)
set -euo pipefail
# A command substitution's failure stops the script like any other command's: each one is an
# assignment of its own (an argument's substitution fails without stopping anything), and the
# commands inside it stop at their first failure too.
shopt -s inherit_errexit
here=$(dirname "$0")
cd "$here/.."
root=$PWD

platforms=("$@")
[ ${#platforms[@]} -eq 0 ] && platforms=(linux windows web)
for p in "${platforms[@]}"; do
  case "$p" in
    linux | windows | web) ;;
    *)
      echo "usage: scripts/package.sh [linux|windows|web]..." >&2
      exit 2
      ;;
  esac
done

# The commit's date, unless the builder gives one. Outside a git checkout (a source tarball)
# there is none: stop here, before anything is built, rather than date the package with nothing.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if ! SOURCE_DATE_EPOCH=$(git log -1 --format=%ct) || [ -z "$SOURCE_DATE_EPOCH" ]; then
    echo "package.sh: no commit date to build with (not a git checkout?): set SOURCE_DATE_EPOCH" \
      "to the release's date in seconds since 1970" >&2
    exit 1
  fi
fi
if ! [[ "$SOURCE_DATE_EPOCH" =~ ^[0-9]+$ ]]; then
  echo "package.sh: SOURCE_DATE_EPOCH='$SOURCE_DATE_EPOCH' is not a date in seconds since 1970" >&2
  exit 1
fi
export SOURCE_DATE_EPOCH

[ -n "${KAPRENIA_SKIP_DEPS:-}" ] || bash scripts/install-deps.sh

# Archive members and the .deb's file times are written in this zone, whoever builds.
export TZ=UTC LC_ALL=C.UTF-8
umask 022
out=build/packages
mkdir -p "$out"

werror=OFF
[ -n "${CI:-}" ] && werror=ON

# configure PLATFORM PRESET: a release build of the program alone in build/package-PLATFORM.
configure() {
  cmake --preset "$2" -B "build/package-$1" -DKAPRENIA_TESTS=OFF -DKAPRENIA_BENCHMARKS=OFF \
    -DKAPRENIA_WERROR="$werror" >/dev/null
}

version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "build/package-$1/CMakeCache.txt"
}

# ---- The Debian package: the files of `cmake --install` under /usr, stripped, with the manual
# page compressed, the copyright and changelog Debian asks for, dependencies from dpkg-shlibdeps
# and the font, built by dpkg-deb (which takes its member times from SOURCE_DATE_EPOCH).
package_linux() {
  configure linux release
  cmake --build build/package-linux --target kaprenia -j 2
  local v stage deb
  v=$(version linux)
  stage=build/package-linux/deb-root
  deb="$out/kaprenia_${v}_amd64.deb"
  rm -rf "$stage"
  DESTDIR="$root/$stage" cmake --install build/package-linux --prefix /usr --strip >/dev/null
  strip --remove-section=.comment "$stage/usr/bin/kaprenia"  # the compiler's name and version
  local doc=$stage/usr/share/doc/kaprenia
  mkdir -p "$doc" "$stage/usr/share/lintian/overrides" "$stage/DEBIAN"
  gzip -9n "$stage/usr/share/man/man6/kaprenia.6"
  cp packaging/deb/copyright "$doc/copyright"
  cp packaging/deb/lintian-overrides "$stage/usr/share/lintian/overrides/kaprenia"
  local who dated
  who=$(maintainer)
  dated=$(date -u -R -d "@$SOURCE_DATE_EPOCH")
  printf 'kaprenia (%s) unstable; urgency=medium\n\n  * Kaprenia %s.\n\n -- %s  %s\n' \
    "$v" "$v" "$who" "$dated" | gzip -9n >"$doc/changelog.gz"

  # dpkg-shlibdeps reads a debian/control; a scratch one names the package.
  local scratch depends
  scratch=$(mktemp -d)
  mkdir "$scratch/debian"
  printf 'Source: kaprenia\n\nPackage: kaprenia\nArchitecture: any\n' >"$scratch/debian/control"
  depends=$(cd "$scratch" && dpkg-shlibdeps -O "$root/$stage/usr/bin/kaprenia" |
    sed -n 's/^shlibs:Depends=//p')
  rm -rf "$scratch"

  find "$stage" -type d -exec chmod 0755 {} +
  find "$stage" -type f -exec chmod 0644 {} +
  chmod 0755 "$stage/usr/bin/kaprenia"
  (cd "$stage" && find usr -type f | sort | xargs md5sum) >"$stage/DEBIAN/md5sums"
  chmod 0644 "$stage/DEBIAN/md5sums"
  local size homepage description
  size=$(installed_size "$stage")
  homepage=$(metainfo homepage)
  description=$(metainfo description)
  {
    echo "Package: kaprenia"
    echo "Version: $v"
    echo "Architecture: amd64"
    echo "Maintainer: $who"
    echo "Installed-Size: $size"
    echo "Depends: $depends, fonts-liberation2"
    echo "Section: games"
    echo "Priority: optional"
    echo "Homepage: $homepage"
    echo "Description: $description"
  } >"$stage/DEBIAN/control"
  find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
  echo "$deb"
}

maintainer() { echo "Kaprenia maintainers <maintainers@kaprenia.io>"; }

# What dpkg-gencontrol would count: every file's size in KiB rounded up, one for anything else.
installed_size() {
  find "$1" -path "$1/DEBIAN" -prune -o -mindepth 1 -printf '%y %s\n' |
    awk '{ n += ($1 == "f") ? int(($2 + 1023) / 1024) : 1 } END { print n }'
}

# The homepage, or the summary and paragraphs as a control file's Description, from the metainfo.
metainfo() {
  python3 - "$1" data/io.kaprenia.Kaprenia.metainfo.xml <<'PY'
import sys, textwrap, xml.etree.ElementTree as ET
what, path = sys.argv[1], sys.argv[2]
app = ET.parse(path).getroot()
if what == "homepage":
    print(app.find("url[@type='homepage']").text)
else:
    paragraphs = [" ".join(p.text.split()) for p in app.find("description").findall("p")]
    body = "\n .\n".join("\n".join(" " + l for l in textwrap.wrap(p, 79)) for p in paragraphs)
    print(app.find("summary").text + "\n" + body)
PY
}

# ---- Windows: the zip (CPack) and the per-user installer (NSIS), both of the stripped .exe
package_windows() {
  configure windows windows
  cmake --build build/package-windows -j 2
  local v stage
  v=$(version windows)
  (cd build/package-windows && cpack -G ZIP -B "$root/build/package-windows/cpack" >/dev/null)
  cp "build/package-windows/cpack/kaprenia-$v-windows-x86_64.zip" "$out/"
  stage=build/package-windows/installer-root
  rm -rf "$stage"
  cmake --install build/package-windows --prefix "$root/$stage" >/dev/null
  makensis -V2 -INPUTCHARSET UTF8 "-DVERSION=$v" "-DSTAGE=$root/$stage" \
    "-DICON=$root/build/package-windows/data/kaprenia.ico" \
    "-DOUTFILE=$root/$out/kaprenia-$v-windows-x86_64-setup.exe" packaging/windows/kaprenia.nsi
  echo "$out/kaprenia-$v-windows-x86_64.zip"
  echo "$out/kaprenia-$v-windows-x86_64-setup.exe"
}

# ---- The page: one self-contained HTML file
package_web() {
  configure web web
  # emscripten's JavaScript tools find their modules (acorn) in Debian's node folder.
  NODE_PATH=/usr/share/nodejs cmake --build build/package-web --target kaprenia -j 2
  cp build/package-web/bin/kaprenia.html "$out/"
  echo "$out/kaprenia.html"
}

for p in "${platforms[@]}"; do
  echo "== package $p" >&2
  "package_$p"
done
