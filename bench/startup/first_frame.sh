#!/usr/bin/env bash
# Time to the first frame in a window: the game (with its audio device opening) against a
# bare SDL program that opens the same window without one. Each reports the moment its
# first frame is shown (STARPATH_REPORT_FRAMES); both run under one X server,
# alternately, RUNS times each, after one run each to warm the disk caches. Prints the
# medians and their ratio.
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
bare=(); ours=()
for ((i = 0; i < runs; i++)); do
  bare+=("$(first_ms "$build/starpath_bare_window")")
  ours+=("$(first_ms "${game[@]}")")
done
b=$(printf '%s\n' "${bare[@]}" | median); g=$(printf '%s\n' "${ours[@]}" | median)
# The aim: the game's first frame within 1.3 times the bare program's.
awk -v b="$b" -v g="$g" -v s="$scene" -v a="${SDL_AUDIODRIVER:-default}" 'BEGIN {
  r = g / b
  printf "first frame, scene %s, audio driver %s: bare SDL %d ms, game %d ms, ratio %.2f (target <= 1.30: %s)\n",
         s, a, b, g, r, (r <= 1.30 ? "ok" : "OVER") }'
