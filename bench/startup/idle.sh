#!/usr/bin/env bash
# What the window costs while playing and while nobody can see it: the game runs on the
# home map under Xvfb for 3 s, then its window is unmapped (hidden) for 3 s. Prints the
# share of a core each period used (from /proc/PID/stat) and the frames drawn per second.
#   bench/startup/idle.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
export XDG_CACHE_HOME=$tmp/cache STARPATH_REPORT_FRAMES=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
"$build/starpath" --scenes "$root/scenes" --prefs "$tmp/p.db" --scene 1 2>"$tmp/err" &
pid=$!
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
win=$(xdotool search --sync --onlyvisible --name Starpath | head -1)
sleep 1
a=$(ticks); sleep 3; b=$(ticks)
xdotool windowunmap "$win"
sleep 0.5
c=$(ticks); sleep 3; d=$(ticks)
kill -TERM "$pid"; wait "$pid" || true
awk -v a="$a" -v b="$b" -v c="$c" -v d="$d" -v hz="$hz" 'BEGIN {
  printf "visible: %.0f%% of a core; hidden: %.1f%% of a core\n", 100 * (b - a) / hz / 3, 100 * (d - c) / hz / 3 }'
grep '^frames:' "$tmp/err" || { echo "no frame count from the game" >&2; exit 1; }
