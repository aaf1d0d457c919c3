#!/usr/bin/env bash
# A real mouse click under Xvfb: the cover's start button opens the home map, and Escape on
# the home map goes back to the cover. Each is told by screenshots taken with F12 until one
# looks more like a picture of the scene it should be than of the other (or time runs out).
# The game is started in English: a first start with no language would ask with the picker.
# Skips (77) without Xvfb, xdotool or the scenes. Usage: click.sh STARPATH PNG_CHECK SOURCE_DIR OUT_DIR
set -euo pipefail
starpath=$1 check=$2 root=$3 out=$4
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "needs xvfb-run and xdotool"; exit 77; }
[ -f "$root/scenes/01-home.json" ] || { echo "no cover and home scenes yet"; exit 77; }
work="$out/click"
rm -rf "$work"
mkdir -p "$work"
export SDL_AUDIODRIVER=dummy
for i in 0 1; do
  SDL_VIDEODRIVER=dummy "$starpath" --scenes "$root/scenes" --scene $i --prefs "$work/ref.db" \
    --screenshot "$work/ref$i.png" --frames 60
done
printf 'load 0\nframes 1\nprint button:loadHomeScene\n' >"$work/where.txt"
at=$("$starpath" --headless --run "$work/where.txt" --scenes "$root/scenes" | sed -n 's/.* at \([0-9.-]*\),\([0-9.-]*\),.*/\1 \2/p')
[ -n "$at" ] || { echo "the cover has no start button"; exit 1; }

cat >"$work/play.sh" <<'INNER'
set -euo pipefail
starpath=$1 check=$2 root=$3 work=$4 x=$5 y=$6
cd "$work"
# The window's system libraries (D-Bus, the GL driver) hold memory to the end; the leak
# checker watches our own code in the other tests.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  "$starpath" --scenes "$root/scenes" --lang en --prefs "$work/play.db" >"$work/game.log" 2>&1 &
game=$!
# A failed step must not leave the game running: it would hold whatever the test was
# started with (a lock, a terminal) long after the test.
trap 'kill -KILL "$game" 2>/dev/null || true' EXIT
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Starpath$' | head -n1)
n=0
# F12, then wait for the picture it saves; it is there once the game's frame loop runs.
shot() {
  n=$((n + 1))
  local before
  before=$(ls starpath-*.png 2>/dev/null | wc -l)
  xdotool key F12
  for _ in $(seq 50); do
    [ "$(ls starpath-*.png 2>/dev/null | wc -l)" -gt "$before" ] && break
    sleep 0.2
  done
  local f
  f=$(ls -1t starpath-*.png | head -n1)
  mv "$f" "shot$n.png"
  echo "shot$n.png"
}
# Shoots until the window looks like NEAR rather than FAR; fails after about 15 s.
until_like() {
  for _ in $(seq 15); do
    if "$check" "$(shot)" closer "$1" "$2" >/dev/null; then return 0; fi
    sleep 0.5
  done
  "$check" "shot$n.png" closer "$1" "$2"
}
until_like ref0.png ref1.png  # the cover is up
read -r w h < <(xdotool getwindowgeometry --shell "$wid" | sed -n 's/^WIDTH=//p; s/^HEIGHT=//p' | paste -sd' ')
# Canvas to window: the same letterbox the game draws with.
read -r cx cy < <(awk -v w="$w" -v h="$h" -v x="$x" -v y="$y" 'BEGIN {
  s = w / 1280; if (h / 720 < s) s = h / 720
  printf "%d %d\n", (w - 1280 * s) / 2 + x * s, (h - 720 * s) / 2 + y * s }')
xdotool mousemove --window "$wid" "$cx" "$cy"
sleep 0.3
xdotool click 1
until_like ref1.png ref0.png  # the click reached the home map
xdotool key Escape
until_like ref0.png ref1.png  # Escape went back to the cover
kill -TERM "$game"
wait "$game"  # a clean quit
trap - EXIT
INNER
read -r x y <<<"$at"
xvfb-run -a -s "-screen 0 1920x1080x24" bash "$work/play.sh" "$starpath" "$check" "$root" "$work" "${x%.*}" "${y%.*}" ||
  { echo "--- the game said:"; cat "$work/game.log"; exit 1; }
