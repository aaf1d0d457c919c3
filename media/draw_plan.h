#pragma once
// How a frame's draw list is painted with the least filling, decided without SDL so the
// renderer and the headless overdraw check follow the same rules: an opaque picture is
// copied without blending; what opaque pictures drawn later hide whole is not drawn, and
// what they hide in part is cut to the part that shows; a shade leaves out what an opaque
// picture over it covers; the canvas is not cleared where an opaque picture covers it all.
// The picture stays the same pixel for pixel.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "media/draw_list.h"

namespace sp::front {

// Canvas pixels, y down.
struct CanvasRect {
    float l = 0, t = 0, r = 0, b = 0;
    bool empty() const { return r <= l || b <= t; }
    float area() const { return empty() ? 0.f : (r - l) * (b - t); }
    bool operator==(const CanvasRect&) const = default;
};

struct DrawPlan {
    // Fill the canvas with the background first; when false, only a frame of `edge` canvas
    // pixels along its edges is, and an opaque picture covers the rest.
    bool clear = true;
    float edge = 2;
    std::vector<char> skip;  // per item: nothing of it would show
    std::vector<char> copy;  // per item: opaque all over, copied without blending
    // Per item: the part of the canvas it needs to paint, when that is less than all of it
    // (empty: all of it). For a picture, where it is not hidden; for a shade, all the canvas
    // but `hole`.
    std::vector<CanvasRect> only;
    std::vector<CanvasRect> hole;  // per shade: what an opaque picture over it covers
    // Per picture: the parts of `only` (or of all of it) its layers paint, apart and at least
    // two device pixels from each other; empty: all of it. Around them it is clear.
    std::vector<std::vector<CanvasRect>> parts;
    double drawnArea = 0;  // canvas pixels filled, the clear included
    // The first shown panel's shade (the item count when none), and what the items up to it,
    // the clear included, fill: the part a still scene under the panel keeps as one picture.
    std::size_t panel = 0;
    double underPanel = 0;
    double canvasArea = 1;
    // The drawn area over the canvas's: 1 is every pixel painted once.
    double overdraw() const { return drawnArea / canvasArea; }
};

// What of a picture is opaque: all of it, or the part given in fractions of it (y down);
// and where it paints anything at all, in fractions too (empty: everywhere).
struct PictureOpacity {
    bool whole = false;
    CanvasRect part;  // empty: none
    std::vector<CanvasRect> painted;
};
using OpacityOf = std::function<PictureOpacity(const std::string& picture)>;

// The catalogue's answers (gfx::pictureOpaque, gfx::opaquePart, gfx::paintedParts), each
// picture looked at once. Files (names with a '/') are never taken as opaque: their pixels are not
// known until they are loaded.
class OpaquePictures {
  public:
    explicit OpaquePictures(const AssetCatalog& catalog) : catalog_(catalog) {}
    PictureOpacity operator()(const std::string& picture);

  private:
    const AssetCatalog& catalog_;
    std::map<std::string, PictureOpacity> known_;
};

// How the renderer puts a picture on pixels. A GPU paints the pixels whose centres fall in
// it and clips without moving them; the software renderer rounds the picture's place and
// size down to whole pixels, and a clipped picture is scaled from a rounded part of its
// texture, so there pictures are never cut and hide others only by two pixels of margin.
enum class Raster { PixelCentres, Rounded };

// `devicePerCanvas`: device pixels to a canvas pixel, the window's scale.
DrawPlan planDrawing(const DrawList& list, Vec2 canvas, const OpacityOf& opacity,
                     float devicePerCanvas = 1, Raster raster = Raster::PixelCentres);

// The scene under a shown panel, up to and including the panel's shade, is kept as one
// picture while it stays the same: a frame then copies that picture and paints the panel on
// it. It is made when the panel shows and when the scene under it changes after standing
// still, at most twice in a row; a scene changing on is painted as before until it has stood
// still a frame, so one moving under its panel is not made again every frame. The kept picture is
// painted as if nothing were over it (`underPanel`), so the panel may move on it.
class StillUnderPanel {
  public:
    enum class Use {
        Paint,  // no panel, or the scene under it changed: everything is painted
        Make,   // the scene under the panel is made into the kept picture, then copied
        Copy,   // the kept picture is copied, the panel painted over it
    };
    // `extra`: what else the picture depends on (the window's size, the front end's own
    // touches under the panel).
    Use next(const DrawList& list, std::size_t panel, const std::vector<double>& extra = {});
    // The kept picture could not be made, or will not be right: paint until the scene stands.
    void spoil();

  private:
    enum class Was { NoPanel, Painted, Made, Copied };  // the last frame
    std::vector<DrawItem> last_;
    std::vector<double> extra_;
    Color background_;
    bool kept_ = false;
    Was was_ = Was::NoPanel;
    int madeAgain_ = 0;  // the last frame was made right after one made before it
};

// The items under the first panel, up to and including its shade, alone: what the kept
// picture holds.
DrawList underPanel(const DrawList& list, std::size_t panel);

// Canvas pixels a frame fills, painted as `use` says; `under` plans underPanel(list) for Make.
double paintedArea(const DrawPlan& whole, const DrawPlan& under, StillUnderPanel::Use use);

// Pictures of these kinds are drawn bigger or fainter than their item while pressed or
// unusable (buttons, on-screen controls): they neither hide others nor are copied.
bool drawnAsItsItem(const DrawItem& d);

}  // namespace sp::front
