#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop reads there: the
# .desktop file and the AppStream metadata validate, every icon size is a PNG of its size,
# and the installed game, started from elsewhere with no options, finds its scenes and
# assets and plays a scenario; the pictures shipped drawn are all there.
set -euo pipefail
build=$1; src=$2
prefix=$(mktemp -d); trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
desktop-file-validate "$share/applications/org.starpath.Starpath.desktop"
appstreamcli validate --no-net --explain "$share/metainfo/org.starpath.Starpath.metainfo.xml" >/dev/null
for n in 16 24 32 48 64 128 256 512; do
  icon=$share/icons/hicolor/${n}x${n}/apps/org.starpath.Starpath.png
  size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n"; print("%dx%d" % struct.unpack(">II", d[16:24]))' "$icon")
  [ "$size" = "${n}x${n}" ] || { echo "icon $icon is $size, not ${n}x${n}" >&2; exit 1; }
done
# The first start's pictures, shipped drawn: as many as the build drew, readable by all.
shipped=$(find "$share/starpath/pictures" -name '*.px' -perm -0444 | wc -l)
built=$(find "$build/pictures" -name '*.px' | wc -l)
[ "$shipped" -gt 0 ] && [ "$shipped" = "$built" ] ||
  { echo "installed $shipped shipped pictures readable by all, the build drew $built" >&2; exit 1; }
cat > "$prefix/play.txt" <<'SCN'
load 1
frames 2
expect scene 1
SCN
cd "$prefix"
"$prefix/bin/starpath" --headless --scene 1 --frames 10 --prefs "$prefix/p.db"
"$prefix/bin/starpath" --headless --run play.txt --prefs "$prefix/p.db"
echo "installed under $prefix: desktop file, metadata, icons and data all found"
