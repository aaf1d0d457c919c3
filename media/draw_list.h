#pragma once
// What one frame shows, in drawing order, in canvas pixels: the world's sprites and
// particles through the main camera, then the UI. Built from the engine without SDL so the
// order and placement rules are tested headless; the renderer only paints the list.
#include <string>
#include <vector>

#include "engine/engine.h"

namespace sp::front {

struct DrawItem {
    // Shade: the whole canvas in `tint`, the dimmed backdrop behind a shown panel.
    // Darkness: the whole canvas in `tint` but for a disc of light of diameter `size.x`
    // around `centre`, whose outer part `fill` (0 to 1) fades into the dark.
    // Ring: the access focus, an outline of `size` around `centre`, over everything.
    enum class Kind { Picture, Particle, Text, Shade, Darkness, Ring };
    Kind kind = Kind::Picture;
    const GameObject* object = nullptr;
    bool ui = false;
    std::string picture;
    Vec2 centre;      // canvas pixels, y down
    Vec2 size;        // canvas pixels, never negative
    float angle = 0;  // degrees clockwise on screen
    bool flipX = false, flipY = false;
    Color tint;
    float fill = 1;
    bool horizontalFill = true;
    std::string text;
    std::string script;  // the text's script ("" is Latin)
    float textSize = 0;  // canvas pixels
    float wrap = 0;      // canvas pixels; 0 leaves lines as written
    int variant = 0;     // particles: which of the looks, the same for one particle all its life
    bool operator==(const DrawItem&) const = default;
};

struct DrawList {
    Color background{135, 206, 235, 255};
    std::vector<DrawItem> items;
};

DrawList buildDrawList(const Engine& engine);

}  // namespace sp::front
