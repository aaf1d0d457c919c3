#!/usr/bin/env bash
# What the game holds in memory against a bare SDL program presenting the same window at
# 60 frames a second, side by side under one X server:
#  - peak (VmHWM) of the game started on each scene and left SECONDS on it, against the
#    bare program's peak over the same time (aim: at most 1.6 times): cold, with the
#    scene's pictures not yet in the picture cache, then warm, once they are;
#  - resident memory (VmRSS) on the home map after each of ROUNDS rounds of opening every
#    activity from its picker and going back with Escape (aim: at most 1.6 times the bare
#    program, and flat after the first round: within 5 %).
#   bench/startup/memory.sh BUILD_DIR [SECONDS] [ROUNDS]   (ROUNDS 0: only the peaks)
set -euo pipefail
build=$(cd "$1" && pwd); secs=${2:-4}; rounds=${3:-4}
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
export XDG_CACHE_HOME=$tmp/cache STARPATH_REPORT_FRAMES=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
kb() { awk -v k="$2" '$1 == k ":" {print $2}' "/proc/$1/status"; }
game=("$build/starpath" --scenes "$root/scenes" --prefs "$tmp/p.db")

"$build/starpath_bare_window" $((secs + 1)) 2>/dev/null &
pid=$!
sleep "$secs"
bare=$(kb "$pid" VmHWM)
wait "$pid" || true
echo "bare SDL window, ${secs} s at 60 Hz: peak $((bare / 1024)) MB"

peakOn() {  # peakOn SCENE: the game's peak on it, in kB
  "${game[@]}" --scene "$1" >/dev/null 2>&1 &
  local pid=$! peak
  sleep "$secs"
  peak=$(kb "$pid" VmHWM)
  kill -TERM "$pid"; wait "$pid" || true
  echo "$peak"
}
worst=0
for f in "$root"/scenes/[0-9][0-9]-*.json; do
  n=$(basename "$f" | cut -c1-2); n=$((10#$n))
  cold=$(peakOn "$n"); warm=$(peakOn "$n")
  read -r rc rw < <(awk -v c="$cold" -v w="$warm" -v b="$bare" 'BEGIN {printf "%.2f %.2f\n", c / b, w / b}')
  printf 'scene %2d: peak cold %4d MB (%s x bare), warm %4d MB (%s x bare)\n' "$n" $((cold / 1024)) "$rc" $((warm / 1024)) "$rw"
  worst=$(awk -v a="$worst" -v r="$rw" 'BEGIN {print (r > a ? r : a)}')
  worstCold=$(awk -v a="${worstCold:-0}" -v r="$rc" 'BEGIN {print (r > a ? r : a)}')
done
awk -v w="$worst" -v c="$worstCold" 'BEGIN {printf "highest peak: warm %.2f x bare (target <= 1.60: %s), cold %.2f x bare (target <= 1.60: %s)\n", w, (w <= 1.6 ? "ok" : "OVER"), c, (c <= 1.6 ? "ok" : "OVER")}'
[ "$rounds" -gt 0 ] || exit 0

# The tour: every activity from its picker on the home map, back with Escape.
"${game[@]}" --scene 1 >/dev/null 2>"$tmp/err" &
pid=$!
win=$(xdotool search --sync --onlyvisible --pid "$pid" --name Starpath | head -1)
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$win")"
mapfile -t pickers < <(python3 -c 'import json, sys
for o in json.load(open(sys.argv[1]))["objects"]:
    if o.get("id", "").startswith("picker"): print(o["position"][0], o["position"][1])' "$root/scenes/01-home.json")
k=$(awk -v w="$WIDTH" 'BEGIN {print w / 1280}')
after=()
for ((round = 1; round <= rounds; round++)); do
  for p in "${pickers[@]}"; do
    read -r wx wy <<<"$p"
    px=$(awk -v w="$WIDTH" -v k="$k" -v x="$wx" 'BEGIN {printf "%d", w / 2 + x * 72 * k}')
    py=$(awk -v h="$HEIGHT" -v k="$k" -v y="$wy" 'BEGIN {printf "%d", h / 2 - y * 72 * k}')
    xdotool mousemove --window "$win" "$px" "$py" mousedown 1; sleep 0.1; xdotool mouseup 1
    sleep 1.2
    xdotool keydown Escape; sleep 0.1; xdotool keyup Escape  # as typed: one sent to the window is not taken
    sleep 0.8
  done
  rss=$(kb "$pid" VmRSS)
  after+=("$rss")
  printf 'after round %d: %4d MB resident, %.2f x bare\n' "$round" $((rss / 1024)) \
    "$(awk -v p="$rss" -v b="$bare" 'BEGIN {print p / b}')"
done
peak=$(kb "$pid" VmHWM)
kill -TERM "$pid"; wait "$pid" || true
switches=$(grep -c '^scene switch' "$tmp/err" || true)
echo "scene switches seen: $switches (of $((2 * rounds * ${#pickers[@]})))"
printf '%s\n' "${after[@]}" | awk -v b="$bare" -v peak="$peak" '
  { r[NR] = $1 } END {
    last = r[NR] / b; grow = r[NR] / r[1] - 1
    printf "tour: peak %.2f x bare; last round %.2f x bare (target <= 1.60: %s); growth after the first round %+.1f %% (flat within 5 %%: %s)\n",
           peak / b, last, (last <= 1.6 ? "ok" : "OVER"), 100 * grow, (grow <= 0.05 ? "ok" : "OVER") }'
