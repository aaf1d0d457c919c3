#!/usr/bin/env bash
# What the game costs in CPU while it plays, against a bare SDL loop presenting at 60 Hz
# (starpath_bare_window SECONDS) run beside it over the same seconds under the same X server:
# the cover and the home map untouched (the music playing), and the ships, the runner and
# the night scope playing by themselves. Each program's share of a core is read from
# /proc/PID/stat (user + system time, all its threads). With Tux Paint or GCompris
# installed (their Debian packages), each is measured the same way on its main screen, for
# comparison only.
#   bench/startup/cpu.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$(cd "$1" && pwd); secs=${2:-6}
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
export XDG_CACHE_HOME=$tmp/cache SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Starts a program, waits for its window and for it to settle; prints its pid.
launch() {  # launch WINDOW_NAME COMMAND...
  local name=$1; shift
  "$@" >/dev/null 2>>"$tmp/err" &
  local pid=$!
  pids+=("$pid")
  local i
  for ((i = 0; i < 100; i++)); do  # a window that is still being made may fail a search
    xdotool search --onlyvisible --pid "$pid" --name "$name" >/dev/null 2>&1 && break
    sleep 0.2
  done
  ((i < 100)) || { echo "cpu: no window from $1" >&2; exit 1; }
  echo "$pid"
}
stop() { kill -TERM "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }
# With no window manager the bare window, made first, may keep the focus, and a game window
# without it pauses: the focus is given to the program measured.
focus() { xdotool search --onlyvisible --pid "$1" windowfocus --sync >/dev/null 2>&1 || true; }
# Share of a core of two programs over the same seconds: "GAME BARE SECONDS" in percent, read
# second by second. A scene that played and then stands still (the runner on its lose panel,
# where nothing is drawn) is measured up to the second before it stopped, so the figure is of
# it playing.
side_by_side() {  # side_by_side PID_A PID_B [play]
  local a0 b0 a1 b1 aa ab pa pb i played=0 n=0
  a0=$(ticks "$1"); b0=$(ticks "$2"); aa=$a0; ab=$b0; pa=$a0; pb=$b0
  for ((i = 0; i < secs; i++)); do
    sleep 1
    a1=$(ticks "$1"); b1=$(ticks "$2")
    if [ "${3:-}" = play ] && ((100 * (a1 - aa) < 3 * hz)); then
      if ((played)); then
        ((n > 1)) && { aa=$pa; ab=$pb; n=$((n - 1)); }
        break
      fi
    else
      played=1
    fi
    pa=$aa; pb=$ab; aa=$a1; ab=$b1; n=$((i + 1))
  done
  awk -v a=$((aa - a0)) -v b=$((ab - b0)) -v hz="$hz" -v s="$n" \
    'BEGIN { printf "%.2f %.2f %d\n", 100 * a / hz / s, 100 * b / hz / s, s }'
}
report() {  # report WHAT GAME_PCT BARE_PCT TARGET_KIND SECONDS
  awk -v w="$1" -v g="$2" -v b="$3" -v k="$4" -v s="$5" 'BEGIN {
    r = b > 0 ? g / b : 0
    if (k == "still") ok = (g <= 2 && r <= 0.2)
    else if (k == "play") ok = (r <= 3)
    else ok = -1
    t = k == "still" ? "<= 2 % and <= 0.20x" : (k == "play" ? "<= 3x" : "peer")
    printf "%-22s %6.2f %% of a core   bare loop %6.2f %%   ratio %5.2fx   over %d s   (target %s: %s)\n",
           w, g, b, r, s, t, ok < 0 ? "-" : (ok ? "ok" : "OVER") }'
}
echo "cpu: $secs s each, audio driver $SDL_AUDIODRIVER, load $(cut -d' ' -f1-3 /proc/loadavg)"
# The pointer off every window: with no window manager the focus follows it.
xdotool mousemove 0 0
game() { echo "$build/starpath" --scenes "$root/scenes" --assets "$root/assets" --prefs "$tmp/p.db" "$@"; }
# One untimed start fills the picture cache, so every case starts warm alike.
pid=$(launch Starpath $(game --scene 1)); sleep 2; stop "$pid"
for c in "cover 0 still" "home map 1 still" "ships 17 play" "runner 16 play" "night scope 18 play"; do
  set -- $c
  kind=${!#}; scene=${*: -2:1}; what=${*:1:$#-2}
  bare=$(launch bare "$build/starpath_bare_window" 3600)
  pid=$(launch Starpath $(game --scene "$scene"))
  sleep 2  # its pictures made and its music started
  focus "$pid"
  read -r g b n < <(side_by_side "$pid" "$bare" "$kind")
  report "$what" "$g" "$b" "$kind" "$n"
  stop "$pid"; stop "$bare"
done
# The peers, if installed: comparison only.
for peer in "tuxpaint --windowed --nosysfonts" "gcompris-qt"; do
  set -- $peer
  command -v "$1" >/dev/null || continue
  bare=$(launch bare "$build/starpath_bare_window" 3600)
  pid=$(launch "" "$@")
  sleep 4
  focus "$pid"
  read -r g b n < <(side_by_side "$pid" "$bare")
  report "$1 (peer)" "$g" "$b" peer "$n"
  stop "$pid"; stop "$bare"
done
if grep -v '^ALSA\|^$' "$tmp/err" | grep -q .; then
  echo "cpu: the programs said:" >&2; sort -u "$tmp/err" | head -5 >&2
fi
