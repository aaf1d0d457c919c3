#!/usr/bin/env bash
# The browser build's speed and sizes in headless Chromium: bench/web/run.sh [BUILD_DIR] [ARGS]
# (default build-web/, made by scripts/web). Builds the bare SDL2 page beside the site with
# the game's compiler, flags and SDL2, then runs bench/web/bench.js (ARGS go to it:
# --runs N, --scenes A-B, --port P). Exit 1 if a figure is over its target.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$root/build-web}")
shift || true
if [ ! -f "$build/site/index.html" ]; then
  echo "web bench: no $build/site/index.html; scripts/web builds it" >&2
  exit 2
fi
sdl=$("$root/scripts/web-deps" --prefixes | grep '/sdl2-[0-9]')
# The game's own exception flags, so the yardstick is built as the game is.
flags=$(sed -n 's/^set(STARPATH_WEB_FLAGS \(.*\))$/\1/p' "$root/app/web/web.cmake")
bare="$build/bench-bare"
mkdir -p "$bare"
NODE_PATH=/usr/share/nodejs em++ -std=c++20 -O2 -DNDEBUG $flags -I"$sdl/include/SDL2" \
  "$root/bench/web/bare.cpp" -L"$sdl/lib" -lSDL2 \
  -sENVIRONMENT=web,node -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -o "$bare/bare.js"
cp "$root/bench/web/bare.html" "$bare/index.html"
exec node "$root/bench/web/bench.js" "$build/site" "$bare" "$@"
