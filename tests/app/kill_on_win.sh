#!/usr/bin/env bash
# A win survives the app being killed on the win panel: SIGKILL, restart, home map.
# Usage: kill_on_win.sh STARPATH SOURCE_DIR WORK_DIR
set -euo pipefail
bin=$1 src=$2 work=$3
fixtures=$src/tests/fixtures/progress
mkdir -p "$work"
db=$work/kill.db
rm -f "$db" "$db-wal" "$db-shm" "$work/win.out"

"$bin" --headless --scenes "$src/scenes" --prefs "$db" --run "$fixtures/win_then_hold.txt" \
    >"$work/win.out" 2>&1 &
pid=$!
# The scenario prints the win panel once it is up, then keeps running frames.
for _ in $(seq 1 400); do
    grep -q "^object 'youWinPanel'" "$work/win.out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
if ! grep -q "^object 'youWinPanel'" "$work/win.out"; then
    kill -9 "$pid" 2>/dev/null || true
    echo "the win panel never came up:"; cat "$work/win.out"; exit 1
fi
kill -9 "$pid"
status=0
wait "$pid" || status=$?
if [ "$status" -ne 137 ]; then
    echo "expected the run to die by SIGKILL (137), got $status:"; cat "$work/win.out"; exit 1
fi
if grep -q 'expected' "$work/win.out"; then cat "$work/win.out"; exit 1; fi

"$bin" --headless --scenes "$src/scenes" --prefs "$db" --run "$fixtures/home_after_kill.txt"
"$bin" --headless --scenes "$src/scenes" --prefs "$db" --run "$fixtures/home_again.txt"
echo "the win survived the kill"
