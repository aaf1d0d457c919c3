#!/usr/bin/env python3
"""Every character a scene file's texts hold is in the cut-down Latin face they are drawn
in, so no panel line or pad sign shows as an empty box: scene_glyphs_test.py FONT_DIR SCENES"""
import json
import os
import subprocess
import sys

font_dir, scenes = sys.argv[1], sys.argv[2]


def covered(path):
    ranges = subprocess.run(["fc-query", "--format", "%{charset}", path], check=True,
                            capture_output=True, text=True).stdout.split()
    have = set()
    for r in ranges:
        lo, _, hi = r.partition("-")
        have.update(range(int(lo, 16), int(hi or lo, 16) + 1))
    return have


def texts(value):
    if isinstance(value, dict):
        for k, v in value.items():
            if k == "text" and isinstance(v, str):
                yield v
            elif k == "fields" and isinstance(v, dict):
                yield from (s for s in v.values() if isinstance(s, str))
            yield from texts(v)
    elif isinstance(value, list):
        for v in value:
            yield from texts(v)


have = covered(os.path.join(font_dir, "sans.ttf"))
missing = []
for name in sorted(os.listdir(scenes)):
    if not name.endswith(".json"):
        continue
    for text in texts(json.load(open(os.path.join(scenes, name), encoding="utf-8"))):
        for c in set(text) - set("\n\t"):
            if ord(c) not in have:
                missing.append(f"{name}: '{c}' (U+{ord(c):04X}) in \"{text}\"")
for m in sorted(set(missing)):
    print("not in the Latin face:", m)
sys.exit(1 if missing else 0)
