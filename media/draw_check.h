#pragma once
// Faults of the picture that no single behaviour sees, read from one frame's draw list: a
// scene picture under the pause button or an on-screen control (the child presses the
// picture, or cannot see what a press will do), and a shaken camera that shows the clear
// colour past the edge of the scene. Headless, so whole scenarios are checked frame by frame.
#include <cstddef>
#include <string>
#include <vector>

#include "media/draw_list.h"

namespace sp::front {

// What a child presses and must see whole: the pause button and the on-screen controls.
struct KeepClear {
    std::size_t item = 0;  // its index in the list
    std::string what;      // "the pause button", "the on-screen stick", "the on-screen Jump button"
};

struct Overlap {
    std::size_t picture = 0;  // the scene picture's index in the list
    KeepClear control;
};

// The pause button (the button bound to the operation below) and the on-screen controls
// that are drawn and not dimmed under a shown panel or covered by a picture over all the view.
std::vector<KeepClear> keepClearOf(const DrawList& list, Vec2 canvas);

// The world's pictures that overlap one of them. Not scene pictures: the backdrop that
// fills the view, what a later picture over all the view hides, what a shown panel dims,
// particles (a burst passes in a moment), text, and the item a child holds (it goes where
// the finger takes it). Nor is a picture at least four times the control's size that holds
// the whole control: the ground it stands on, none of whose edges show under it.
std::vector<Overlap> overlapsOfControls(const DrawList& list, Vec2 canvas);

// The canvas, in cells of kCell pixels, where a camera off its rest shows the clear colour
// past an edge of the view that the scene covers all along at rest. `restShift` (canvas
// pixels) is how far the world's pictures stand from where the camera at rest draws them.
struct ClearShown {
    int cells = 0;  // 0: none
    // Canvas pixels holding every such cell.
    float left = 0, top = 0, right = 0, bottom = 0;
    // The picture at the view's edge, at rest, nearest the first such cell: the one whose
    // edge shows.
    std::size_t edgeOf = 0;
};
ClearShown clearShownByShake(const DrawList& list, Vec2 canvas, Vec2 restShift);

constexpr int kCell = 8;
inline constexpr const char* kPauseOperation = "pauseOrUnpauseScene";
inline constexpr const char* kHeldLayer = "draggedObjectLayer";

}  // namespace sp::front
