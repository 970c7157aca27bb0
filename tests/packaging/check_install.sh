#!/bin/bash
# Installs the build into a scratch root, validates what a desktop sees (launcher
# entry, AppStream data, icons), the macOS templates, and builds and inspects the .deb.
# Usage: check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$1
source=$2
here=$(cd "$(dirname "$0")" && pwd)
id=bv.norvak.werknemersapp
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Tool -> the Debian package that brings it.
missing=()
for pair in desktop-file-validate:desktop-file-utils appstreamcli:appstream dpkg-deb:dpkg \
            dpkg-shlibdeps:dpkg-dev cpack:cmake python3:python3; do
  command -v "${pair%%:*}" >/dev/null || missing+=("${pair#*:}")
done
if ((${#missing[@]})); then
  echo "missing tools; install: ${missing[*]}" >&2
  exit 1
fi

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
# Runs a command; its output is shown only when it fails.
expect_success() {
  local what=$1; shift
  local output
  if output=$("$@" 2>&1); then pass "$what"; else fail "$what"; echo "$output" >&2; fi
}
expect_sizes() {
  local file=$1 wanted=$2 got
  if [[ ! -f $file ]]; then fail "$file missing"; return; fi
  got=$(python3 "$here/icon_sizes.py" "$file" | sort -n | tr '\n' ' ') || { fail "$file unreadable"; return; }
  if [[ $got == "$wanted " ]]; then pass "$file: $wanted"; else fail "$file: sizes '$got', expected '$wanted'"; fi
}

# The tree is checked where the build put it: under its configured prefix.
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
relative=${prefix#/}
stage=$scratch/stage
DESTDIR=$stage cmake --install "$build" >/dev/null
share=$stage/$relative/share

desktop=$share/applications/$id.desktop
expect_success "desktop-file-validate" desktop-file-validate "$desktop"
for line in "Name=Norvak" "Comment=Norvak bv werknemersapp (desktop)" "Exec=norvak" "Icon=$id" \
            "StartupWMClass=$id" "Terminal=false"; do
  grep -qxF "$line" "$desktop" && pass "desktop entry: $line" || fail "desktop entry lacks '$line'"
done
expect_success "appstreamcli validate" appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml"
[[ -x $stage/$relative/bin/norvak ]] && pass "$relative/bin/norvak installed" || fail "$relative/bin/norvak not installed"

for size in 48 128 256; do
  expect_sizes "$share/icons/hicolor/${size}x${size}/apps/$id.png" "${size}x${size}"
done
expect_success "scalable icon is SVG" python3 -c '
import sys, xml.etree.ElementTree as tree
assert tree.parse(sys.argv[1]).getroot().tag == "{http://www.w3.org/2000/svg}svg"' \
  "$share/icons/hicolor/scalable/apps/$id.svg"

expect_sizes "$source/icons/32x32.png" "32x32"
expect_sizes "$source/icons/128x128.png" "128x128"
expect_sizes "$source/icons/128x128@2x.png" "256x256"
expect_sizes "$source/icons/icon.ico" "16x16 32x32 48x48 256x256"
expect_sizes "$source/icons/icon.icns" "16x16 32x32 48x48 128x128 256x256 512x512"

expect_success "Info.plist" python3 -c '
import plistlib, sys
plist = plistlib.load(open(sys.argv[1], "rb"))
wanted = {"CFBundleIdentifier": "bv.norvak.werknemersapp", "CFBundleName": "Norvak",
          "CFBundleShortVersionString": "1.8.0", "LSMinimumSystemVersion": "10.13",
          "CFBundleIconFile": "icon.icns"}
for key, value in wanted.items():
    assert plist.get(key) == value, f"{key} = {plist.get(key)!r}, expected {value!r}"' \
  "$build/packaging/macos/Info.plist"
expect_success "disk-image layout" python3 -c '
import json, sys
layout = json.load(open(sys.argv[1]))
assert layout["window"] == {"width": 660, "height": 400}, layout["window"]
where = {item["type"]: (item["x"], item["y"]) for item in layout["contents"]}
assert where == {"file": (180, 170), "link": (480, 170)}, where' \
  "$build/packaging/macos/dmg-layout.json"

packages=$scratch/packages
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$packages" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  fail "cpack"
else
  debs=("$packages"/*.deb)
  deb=${debs[0]}
  if ((${#debs[@]} != 1)) || [[ $(basename "$deb") != norvak_1.8.0_*.deb ]]; then
    fail "expected one norvak_1.8.0_<arch>.deb, found: ${debs[*]}"
  else
    pass "built $(basename "$deb")"
    field() { dpkg-deb --field "$deb" "$1"; }
    [[ $(field Package) == norvak ]] && pass "Package: norvak" || fail "Package: $(field Package)"
    [[ $(field Version) == 1.8.0 ]] && pass "Version: 1.8.0" || fail "Version: $(field Version)"
    [[ $(field Maintainer) == "Norvak bv <it@norvak.nl>" ]] && pass "Maintainer" || fail "Maintainer: $(field Maintainer)"
    depends=$(field Depends)
    for library in libwebkit2gtk-4.1-0 libgtk-3-0; do
      pattern="(^|[ ,])$library([ ,(]|\$)"
      [[ $depends =~ $pattern ]] && pass "Depends: $library" \
        || fail "Depends lacks $library: $depends"
    done
    contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
    for path in bin/norvak share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
                share/icons/hicolor/48x48/apps/$id.png share/icons/hicolor/128x128/apps/$id.png \
                share/icons/hicolor/256x256/apps/$id.png share/icons/hicolor/scalable/apps/$id.svg; do
      grep -qxF "./$relative/$path" <<<"$contents" && pass "deb holds $relative/$path" || fail "deb lacks $relative/$path"
    done
  fi
fi

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all packaging checks passed"
