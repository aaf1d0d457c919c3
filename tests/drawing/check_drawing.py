#!/usr/bin/env python3
"""The draw-list check over the whole game: plays the playthrough (every scene's winning
scenario, cover to celebration) with --check-drawing and compares the faults it names (a
picture under a control, a shake showing the clear colour, a frame painting more than 2.5
times the window's area) with the ones still open, listed in known-faults.txt next to this
file.

  check_drawing.py STARPATH_BINARY SOURCE_DIR

Fails on a fault not in the list (one line each, as the check printed it), and on a listed
fault that no longer happens, so the list only shrinks as the scenes are mended.
"""
import os
import re
import subprocess
import sys
import tempfile

FAULT = re.compile(r"^\S+:\d+: (\S+) frame \d+: (.*)$")


def key(scene, what):
    # Where a shake shows the clear colour moves with the random steps: the picture is enough.
    # How much more than its limit a frame paints changes as scenes are lightened: the scene is.
    what = re.sub(r", at x .*$", "", what)
    what = re.sub(r"^the frame paints [\d.]+ times the window's area \(at most ([\d.]+)\)$",
                  r"a frame paints more than \1 times the window's area", what)
    return scene + ": " + what


def main():
    binary, root = sys.argv[1], sys.argv[2]
    here = os.path.dirname(os.path.abspath(__file__))
    known = set()
    with open(os.path.join(here, "known-faults.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                known.add(line)
    with tempfile.TemporaryDirectory() as tmp:
        run = subprocess.run(
            [binary, "--headless", "--check-drawing", "--prefs", os.path.join(tmp, "p.db"),
             "--scenes", os.path.join(root, "scenes"), "--assets", os.path.join(root, "assets"),
             "--run", os.path.join(root, "tests", "scenarios", "game_playthrough.txt")],
            capture_output=True, text=True, env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
    seen, failed = set(), False
    for line in run.stdout.splitlines():
        if ": expected " in line:
            print("the playthrough did not play as its scenarios say:", line)
            failed = True
        m = FAULT.match(line)
        if not m:
            continue
        k = key(m.group(1), m.group(2))
        seen.add(k)
        if k not in known:
            print(line)
            failed = True
    for k in sorted(known - seen):
        print("known-faults.txt: no longer happens, take the line out:", k)
        failed = True
    if run.returncode not in (0, 1) or run.stderr.strip():
        print("starpath:", run.returncode, run.stderr.strip())
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
