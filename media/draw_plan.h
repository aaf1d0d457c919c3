#pragma once
// How a frame's draw list is painted with the least filling, decided without SDL so the
// renderer and the headless overdraw check follow the same rules: an opaque picture is
// copied without blending, a picture it hides whole is not drawn, and the canvas is not
// cleared where an opaque picture covers it all. The picture stays the same pixel for pixel.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "media/draw_list.h"

namespace sp::front {

struct DrawPlan {
    // Fill the canvas with the background first; when false, only a frame of `edge` canvas
    // pixels along its edges is, and an opaque picture covers the rest.
    bool clear = true;
    float edge = 2;
    std::vector<char> skip;  // per item: nothing of it would show
    std::vector<char> copy;  // per item: opaque all over, copied without blending
    double drawnArea = 0;    // canvas pixels filled, the clear included
    double canvasArea = 1;
    // The drawn area over the canvas's: 1 is every pixel painted once.
    double overdraw() const { return drawnArea / canvasArea; }
};

// Whether the catalogue's picture of that name is opaque all over (gfx::pictureOpaque).
using OpaqueTest = std::function<bool(const std::string& picture)>;

// The catalogue's answers, each picture looked at once. Files (names with a '/') are never
// taken as opaque: their pixels are not known until they are loaded.
class OpaquePictures {
  public:
    explicit OpaquePictures(const AssetCatalog& catalog) : catalog_(catalog) {}
    bool operator()(const std::string& picture);

  private:
    const AssetCatalog& catalog_;
    std::map<std::string, bool> known_;
};

// `devicePerCanvas`: device pixels to a canvas pixel, the window's scale.
DrawPlan planDrawing(const DrawList& list, Vec2 canvas, const OpaqueTest& opaque,
                     float devicePerCanvas = 1);

// Pictures of these kinds are drawn bigger or fainter than their item while pressed or
// unusable (buttons, on-screen controls): they neither hide others nor are copied.
bool drawnAsItsItem(const DrawItem& d);

}  // namespace sp::front
