#!/usr/bin/env bash
# How long a scene switch holds up the window: the game starts on the home map under Xvfb,
# a click on the first activity's picker loads the school, Escape goes back to the home map,
# ROUNDS times. Prints the frame time of each switch (from the start of the frame in which
# the new scene loads to its first frame on the screen) against two frames (33.3 ms).
#   bench/startup/scene_switch.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=$(cd "$1" && pwd); rounds=${2:-3}
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
export XDG_CACHE_HOME=${BENCH_CACHE:-$tmp/cache} STARPATH_REPORT_FRAMES=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
"$build/starpath" --scenes "$root/scenes" --prefs "$tmp/p.db" --scene 1 2>"$tmp/err" &
pid=$!
win=$(xdotool search --sync --onlyvisible --name Starpath | head -1)
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$win")"
# Where the school's picker stands (world units; 72 pixels a unit at 1280 x 720).
read -r wx wy < <(python3 -c 'import json, sys
for o in json.load(open(sys.argv[1]))["objects"]:
    if o.get("id") == "picker02": print(o["position"][0], o["position"][1])' "$root/scenes/01-home.json")
k=$(awk -v w="$WIDTH" 'BEGIN {print w / 1280}')
px=$(awk -v w="$WIDTH" -v k="$k" -v x="$wx" 'BEGIN {printf "%d", w / 2 + x * 72 * k}')
py=$(awk -v h="$HEIGHT" -v k="$k" -v y="$wy" 'BEGIN {printf "%d", h / 2 - y * 72 * k}')
for ((i = 0; i < rounds; i++)); do
  xdotool mousemove --window "$win" "$px" "$py" mousedown 1; sleep 0.1; xdotool mouseup 1
  sleep 1.5
  xdotool keydown Escape; sleep 0.1; xdotool keyup Escape  # as typed: one sent to the window is not taken
  sleep 1.5
done
kill -TERM "$pid"; wait "$pid" || true
grep '^scene switch' "$tmp/err" | awk '{n++; t = $3; if (t > m) m = t; printf "switch %d: %.1f ms (%.2f frames)\n", n, t, t / 16.667}
  END { if (!n) { print "no scene switch seen" > "/dev/stderr"; exit 1 } printf "longest %.1f ms: %s two frames\n", m, m <= 33.4 ? "within" : "MORE than" }'
