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
    // With no clear: parts of the canvas filled with the background too, where an opaque
    // picture over it all has holes.
    std::vector<CanvasRect> clearParts;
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
    // Per item: where it paints (empty: nowhere) and the share of that its own pixels take.
    std::vector<CanvasRect> shows;
    std::vector<float> share;
    // Per picture: its parts meet edge to edge, around what it leaves out (its own clear
    // middle, or an opaque picture over it): their edges are rounded to the nearest pixel
    // edge, so each pixel is painted once.
    std::vector<char> meet;
    double drawnArea = 0;  // canvas pixels filled, the clear included
    // The first shown panel's shade (the item count when none), and what the items up to it,
    // the clear included, fill: the part a still scene under the panel keeps as one picture.
    std::size_t panel = 0;
    double underPanel = 0;
    double canvasArea = 1;
    Vec2 canvas;
    // The drawn area over the canvas's: 1 is every pixel painted once.
    double overdraw() const { return drawnArea / canvasArea; }
};

// What of a picture is opaque: all of it, or the part given in fractions of it (y down);
// and where it paints anything at all, in fractions too (empty: everywhere).
struct PictureOpacity {
    bool whole = false;
    CanvasRect part;  // empty: none
    std::vector<CanvasRect> painted;
    CanvasRect clear;  // a part it leaves clear all over (an erased middle); empty: none
    // Opaque all over but for these parts (holes an erase layer cut): what shows through
    // them is the canvas's background where nothing else is under it.
    bool wholeBut = false;
    std::vector<CanvasRect> holes;
};
using OpacityOf = std::function<PictureOpacity(const std::string& picture)>;

// The catalogue's answers (gfx::pictureOpaque, gfx::opaquePart, gfx::paintedParts,
// gfx::clearPart, gfx::opaqueBut), each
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

// Plans a list as the frame paints it (its canvas, scale and raster).
using Planner = std::function<DrawPlan(const DrawList&)>;

// The layers that stand still from frame to frame are kept as one picture, the window's
// size, and copied; what moves is painted over the copy. The kept layers are the scene under
// a shown panel, its shade with it, or, with no panel, the whole list. A few small pictures
// that move among them (a hint bobbing, a piece dragged) are left out of the kept picture:
// where each stands, the layers are painted again, it among them, over the copy; that needs
// a renderer that clips without moving pixels, so it is asked for.
// The kept picture is made when the panel shows and when the layers change after standing
// still, at most twice in a row; layers changing on are painted as before until they stand
// still a frame, or until the same few pictures are all that moves. It is painted as if
// nothing were over it, so the panel may move on it.
class KeptLayers {
  public:
    enum class Use {
        Paint,  // everything is painted
        Make,   // the kept picture is made of the layers but the movers, then copied
        Copy,   // the kept picture is copied, the movers' places and what is over it painted
    };
    struct Frame {
        Use use = Use::Paint;
        std::size_t end = 0;              // the kept layers are the items before it
        std::vector<std::size_t> movers;  // items among them painted over the copy instead
        std::vector<CanvasRect> boxes;    // where the layers are painted again
        DrawList kept;                    // Make: the layers but the movers
        DrawPlan keptPlan;                // Make: how they are painted
        DrawPlan layersPlan;              // with movers: the layers alone, for the boxes
    };
    // `whole` plans `list`, `plan` plans others alike; `movers`: pictures may move over a
    // kept picture. `extra`: what else the picture depends on (the window's size, the front
    // end's own touches).
    Frame next(const DrawList& list, const DrawPlan& whole, const Planner& plan, bool movers,
               const std::vector<double>& extra = {});
    // The kept picture could not be made, is lost or will not be right: paint until the
    // layers stand.
    void spoil();

  private:
    enum class Was { None, Painted, Made, Copied };  // the last frame
    // Where the movers paint, if painting them over a copy fills less than painting all.
    bool placeMovers(const DrawList& list, const DrawPlan& whole, Frame& f) const;
    std::vector<DrawItem> last_;
    std::vector<double> extra_;
    Color background_;
    bool known_ = false, panel_ = false;
    bool kept_ = false;
    std::vector<std::size_t> movers_;   // left out of the kept picture
    std::vector<std::size_t> changed_;  // what changed in the last frame
    Was was_ = Was::None;
    int madeAgain_ = 0;  // the last frame was made right after one made before it
};

// The first `end` items alone.
DrawList firstItems(const DrawList& list, std::size_t end);
// The first `end` items but `movers` (ascending).
DrawList withoutMovers(const DrawList& list, std::size_t end,
                       const std::vector<std::size_t>& movers);

// Canvas pixels `plan` fills within `box`, the background under it included.
double areaWithin(const DrawPlan& plan, const CanvasRect& box);

// Canvas pixels a frame fills, painted as `f` says.
double paintedArea(const DrawPlan& whole, const KeptLayers::Frame& f);

// Pictures of these kinds are drawn bigger or fainter than their item while pressed or
// unusable (buttons, on-screen controls): they neither hide others nor are copied.
bool drawnAsItsItem(const DrawItem& d);

}  // namespace sp::front
