#!/usr/bin/env bash
# The cover scene drawn under Xvfb (when it is there) after 30 frames: coloured pictures and
# the start button where the scene puts it. Skips (77) until the cover scene exists.
# Usage: cover.sh STARPATH PNG_CHECK SOURCE_DIR OUT_DIR
set -euo pipefail
starpath=$1 check=$2 root=$3 out=$4
[ -f "$root/scenes/00-cover.json" ] || { echo "no cover scene yet"; exit 77; }
mkdir -p "$out"
png="$out/cover.png"
rm -f "$png"
export SDL_AUDIODRIVER=dummy
wrap=()
if command -v xvfb-run >/dev/null; then wrap=(xvfb-run -a -s "-screen 0 1920x1080x24"); else export SDL_VIDEODRIVER=dummy; fi
"${wrap[@]}" "$starpath" --scenes "$root/scenes" --prefs "$out/cover-prefs.db" --screenshot "$png" --frames 30
# Where the start button is, as the game itself reads the scene.
printf 'load 0\nframes 1\nprint button:loadHomeScene\n' >"$out/where.txt"
at=$("$starpath" --headless --run "$out/where.txt" --scenes "$root/scenes" | sed -n 's/.* at \([0-9.-]*\),\([0-9.-]*\),.*/\1 \2/p')
read -r x y <<<"$at"
x=${x%.*} y=${y%.*}
c() { "$check" "$png" "$@"; }
c size 1280 720
c colours 0 0 1280 720 60
c colours $((x - 60)) $((y - 60)) $((x + 60)) $((y + 60)) 5
c colours 0 0 640 360 6
c colours 0 360 1280 720 6
