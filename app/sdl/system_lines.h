#pragma once
// Lines the system's libraries would print on their own (the sound library's complaints
// when there is no sound device, X's when the display goes away): they are kept quiet and
// the game says one line of its own instead. And whether a window can be seen at all.
#include <string>

namespace sp::front {

// Before the sound device is opened: the sound library says nothing; the game's own line
// about a missing device stays.
void quietSoundLibrary();

// Once the window is open on X: if the display goes away, one line and exit 1 (progress is
// stored at each win, nothing more is lost).
void sayOnceWhenTheDisplayGoes();

// Before SDL's video starts: a Wayland display that cannot be reached (no WAYLAND_DISPLAY
// path and no XDG_RUNTIME_DIR) is not tried, so its library prints nothing of its own.
void skipUnreachableWayland();

// After SDL's video has started: "" when it shows windows somewhere, else why not. SDL
// falls back to drawing off screen when no display answers; only asked for by name
// (SDL_VIDEODRIVER) is that wanted.
std::string whyNoVisibleWindow();

}  // namespace sp::front
