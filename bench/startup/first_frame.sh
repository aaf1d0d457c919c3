#!/usr/bin/env bash
# Time to the first frame in a window: the game (with its audio device opening) against a
# bare SDL program that opens the same window without one. Each reports the moment its
# first frame is shown (STARPATH_REPORT_FRAMES); they run under one X server, in turn,
# RUNS times each, after one run each to warm the disk caches: the bare program, the game
# with its picture cache warm, the game with an empty one (and the pictures the build ships,
# as a first start after an install has). Only the picture cache is cold: the other caches
# of XDG_CACHE_HOME (the GL driver's compiled shaders) are the warm runs', as they outlive
# a new build of the game. Prints the medians and the ratios: warm over bare (aim 1.20),
# cold over warm (aim 1.30).
#   bench/startup/first_frame.sh BUILD_DIR [RUNS] [SCENE]
set -euo pipefail
build=$(cd "$1" && pwd); runs=${2:-15}; scene=${3:-0}
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
export STARPATH_REPORT_FRAMES=1
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
export XDG_CACHE_HOME=$tmp/cache
first_ms() {  # from starting the program to its first frame, in milliseconds
  local t0 at
  t0=$(date +%s%N)
  at=$("$@" 2>&1 >/dev/null | sed -n 's/^first frame at //p' | head -1)
  [ -n "$at" ] || { echo "no first frame from $1" >&2; exit 1; }
  echo $(( (at - t0) / 1000000 ))
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
game=("$build/starpath" --scenes "$root/scenes" --prefs "$tmp/p.db" --scene "$scene" --frames 2)
first_ms "$build/starpath_bare_window" >/dev/null
first_ms "${game[@]}" >/dev/null
bare=(); ours=(); cold=()
for ((i = 0; i < runs; i++)); do
  bare+=("$(first_ms "$build/starpath_bare_window")")
  ours+=("$(first_ms "${game[@]}")")
  mkdir -p "$tmp/cold$i"
  for d in "$tmp"/cache/*; do [ "$(basename "$d")" = starpath ] || cp -r "$d" "$tmp/cold$i/"; done
  cold+=("$(XDG_CACHE_HOME=$tmp/cold$i first_ms "${game[@]}")")
done
b=$(printf '%s\n' "${bare[@]}" | median); g=$(printf '%s\n' "${ours[@]}" | median)
c=$(printf '%s\n' "${cold[@]}" | median)
awk -v b="$b" -v g="$g" -v c="$c" -v s="$scene" -v a="${SDL_AUDIODRIVER:-default}" 'BEGIN {
  r = g / b; k = c / g
  printf "first frame, scene %s, audio driver %s: bare SDL %d ms, game warm %d ms, cold %d ms\n", s, a, b, g, c
  printf "  warm / bare %.2f (target <= 1.20: %s); cold / warm %.2f (target <= 1.30: %s)\n",
         r, (r <= 1.20 ? "ok" : "OVER"), k, (k <= 1.30 ? "ok" : "OVER") }'
