#!/usr/bin/env bash
# Every scenario of tests/scenarios/ played by the desktop build and by the browser build
# under Node, each on a fresh store: the same console lines in the same order and the same
# exit code, or the differences are shown. Wall-clock figures ("... in 0.68 s") are the one
# thing that may differ.
#   tests/web/scenarios.sh NATIVE_BUILD WEB_BUILD [SCENARIO...]
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
native=$(realpath "$1")
web=$(realpath "$2")
shift 2
if [ $# -gt 0 ]; then scenarios=("$@"); else scenarios=("$root"/tests/scenarios/*.txt "$root"/tests/scenarios/access/*.txt); fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

play_both() {
  local scenario=$1 name
  name=$(basename "$scenario" .txt)
  local d="$work/$name"
  mkdir -p "$d"
  "$native/starpath" --headless --run "$scenario" --prefs "$d/native.db" \
    --scenes "$root/scenes" >"$d/native.out" 2>&1
  echo "exit $?" >>"$d/native.out"
  STARPATH_WEB_BUILD="$web" "$root/scripts/web-run" "$scenario" --prefs "$d/web.db" \
    --scenes "$root/scenes" >"$d/web.out" 2>&1
  echo "exit $?" >>"$d/web.out"
  sed -i -E 's/ in [0-9.]+ s$/ in (time) s/' "$d/native.out" "$d/web.out"
  if cmp -s "$d/native.out" "$d/web.out"; then
    echo "same: $name" >"$d/result"
  else
    { echo "DIFFERENT: $name"; diff "$d/native.out" "$d/web.out" | head -n 20; } >"$d/result"
  fi
}
export -f play_both
export root native web work
jobs=$(nproc 2>/dev/null || echo 2)
printf '%s\n' "${scenarios[@]}" | xargs -P "$jobs" -I{} bash -c 'play_both "$1"' _ {}
for s in "${scenarios[@]}"; do cat "$work/$(basename "$s" .txt)/result"; done >"$work/report"
# The options are read alike too: their ranges hold where a long is 32 bits.
first=${scenarios[0]}
for args in "--seed 4294967295" "--seed 4294967296" "--frames abc" "--bogus"; do
  "$native/starpath" --headless --run "$first" --prefs "$work/opt-native.db" --scenes "$root/scenes" \
    $args >"$work/opt-native.out" 2>&1
  echo "exit $?" >>"$work/opt-native.out"
  STARPATH_WEB_BUILD="$web" "$root/scripts/web-run" "$first" --prefs "$work/opt-web.db" \
    --scenes "$root/scenes" $args >"$work/opt-web.out" 2>&1
  echo "exit $?" >>"$work/opt-web.out"
  rm -f "$work"/opt-*.db
  sed -i -E 's/ in [0-9.]+ s$/ in (time) s/' "$work/opt-native.out" "$work/opt-web.out"
  if cmp -s "$work/opt-native.out" "$work/opt-web.out"; then
    echo "same: options $args"
  else
    echo "DIFFERENT: options $args"
    diff "$work/opt-native.out" "$work/opt-web.out" | head -n 20
  fi >>"$work/report"
  scenarios+=("options $args")
done
cat "$work/report"
total=${#scenarios[@]}
bad=$(grep -c '^DIFFERENT' "$work/report")
echo "$((total - bad)) of $total scenarios the same in both builds"
[ "$bad" -eq 0 ]
