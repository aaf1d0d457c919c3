#!/usr/bin/env bash
# The gallery fixture drawn headless to a PNG: each kind of thing the window draws must show
# its colour where the scene puts it. Usage: fixture.sh STARPATH PNG_CHECK SOURCE_DIR OUT_DIR
set -euo pipefail
starpath=$1 check=$2 root=$3 out=$4
mkdir -p "$out"
png="$out/gallery.png"
rm -f "$png"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
"$starpath" --scenes "$root/tests/fixtures/front/scenes" --assets "$root/assets" \
  --prefs "$out/gallery-prefs.db" --screenshot "$png" --frames 30
c() { "$check" "$png" "$@"; }
c size 1280 720
c pixel 20 20 '#bde0fe' 2           # the camera's background
c pixel 640 662 '#bde0fe' 2         # an inactive sprite is not drawn
c pixel 280 330 '#fbbe20' 40        # the yellow star on top of the bigger white one behind it
c pixel 1180 110 '#f462c8' 30       # a white star tinted pink
c pixel 600 160 '#4bb05e' 30        # the filled half of the bar...
c pixel 880 158 '#eae3ff' 20        # ...and the empty half, the bar's back
c pixel 130 590 '#eaf1ff' 20        # the joystick's knob at rest in the middle
c pixel 305 470 '#46b951' 30        # the play button's green
c colours 540 30 740 90 3           # the title text
c colours 540 180 740 250 5         # the particle burst
c colours 520 530 590 590 6         # the emoji on the ready button
c colours 0 0 1280 720 60           # not blank

# A scene that asks for portrait at its start is drawn upright, its UI on a 720 × 1280 canvas.
png="$out/portrait.png"
rm -f "$png"
"$starpath" --scenes "$root/tests/fixtures/front/portrait" --assets "$root/assets" \
  --prefs "$out/gallery-prefs.db" --screenshot "$png" --frames 5
c size 720 1280
c pixel 20 20 '#ffe8cc' 2
c pixel 360 700 '#fbbe20' 40
c pixel 290 1100 '#46b951' 30
