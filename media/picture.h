#pragma once
// Pictures from their descriptions in assets/pictures: shapes drawn with anti-aliasing,
// colour emoji and text from a glyph source, composed layer by layer into one RGBA image.
// Nothing here touches SDL, so the rasteriser is tested on its own.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace sp::gfx {

// The version of the drawing code, part of every cached picture's key: bump it with any
// change that draws a picture differently, so no cache keeps the old pixels. The test that
// draws the reference pictures (tests/fixtures/drawing/reference.json) fails while the
// checksum beside it is not what they draw to.
constexpr int kDrawingVersion = 1;
constexpr std::uint64_t kDrawingChecksum = 0x9cb04f1b64e84abdull;

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

struct Image {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;  // RGBA, straight alpha, row by row

    Image() = default;
    Image(int w_, int h_) : w(w_), h(h_), px(std::size_t(w_) * std::size_t(h_) * 4, 0) {}
    bool empty() const { return w <= 0 || h <= 0; }
    std::uint8_t* at(int x, int y) {
        return &px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
    }
    const std::uint8_t* at(int x, int y) const {
        return &px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
    }
    Rgba pixel(int x, int y) const {
        const std::uint8_t* p = at(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
};

// Renders what shapes cannot: a colour emoji, a line of text (white, to be coloured).
// Returns an empty image when it cannot; the layer is then left out.
class GlyphSource {
  public:
    virtual ~GlyphSource() = default;
    virtual Image emoji(const std::string& utf8) = 0;
    virtual Image text(const std::string& utf8, bool bold, int pixelHeight) = 0;
    // Text of a script (ISO 15924, "Arab"), shaped and set in that script's direction.
    virtual Image text(const std::string& utf8, bool bold, int pixelHeight,
                       const std::string& script) {
        (void)script;
        return text(utf8, bold, pixelHeight);
    }
};

struct Size {
    int w = 256, h = 256;
};

// "" when the description can be drawn, else the reason (which layer, which key).
std::string checkPicture(const nlohmann::json& desc);
// The canvas a description is drawn for ("px", default 256 × 256); the default when invalid.
Size pictureSize(const nlohmann::json& desc);
// True when every pixel of the picture is opaque at any size: a layer fills the whole canvas
// in opaque colours and no later layer cuts into it. Such a picture may be copied without
// blending, and hides whatever it is drawn over.
bool pictureOpaque(const nlohmann::json& desc);
// The largest upright rectangle of the picture that one layer surely paints opaque, in
// fractions of the picture (0 to 1, y down), whatever size it is drawn at; empty (r <= l)
// when there is none. Its sides inside the picture are anti-aliased a pixel wide.
struct OpaquePart {
    float l = 0, t = 0, r = 0, b = 0;
    bool empty() const { return r <= l || b <= t; }
};
OpaquePart opaquePart(const nlohmann::json& desc);
// When a layer fills the whole picture in opaque colours and only erase layers cut into it
// after: the upright rectangles (fractions of the picture) outside which every pixel is
// opaque at any size, a few pixels of antialiasing and filtering aside (empty: opaque all
// over). None when that cannot be told.
std::optional<std::vector<OpaquePart>> opaqueBut(const nlohmann::json& desc);
// The largest upright rectangle of the picture that an erase layer clears whole and no later
// layer paints into, in fractions of the picture; empty when there is none. Its sides are
// anti-aliased a pixel wide.
OpaquePart clearPart(const nlohmann::json& desc);
// Upright rectangles, in fractions of the picture, one a layer, outside which every pixel of
// it is clear at any size it is drawn at (a few pixels of antialiasing and filtering aside,
// which the caller adds); one covering all of it when that cannot be told (a turned layer).
std::vector<OpaquePart> paintedParts(const nlohmann::json& desc);
// Draws the description at w × h pixels. Returns "" or why not (out is then a placeholder).
std::string drawPicture(const nlohmann::json& desc, int w, int h, GlyphSource* glyphs, Image& out);

// Rows [y0, y1) of the description drawn at w × h into out, which is w × h already: the
// pixels drawPicture gives those rows before it bleeds the edges (bleedEdges, once every
// row is in). For one big picture drawn in bands on several threads. "" or why not.
std::string drawPictureRows(const nlohmann::json& desc, int w, int h, GlyphSource* glyphs,
                            Image& out, int y0, int y1);
// The rows of one band of a picture w pixels wide.
int bandRows(int w);

// What a picture that cannot be drawn looks like: loud stripes nobody mistakes for art.
Image placeholder(int w, int h);
// Area filter when shrinking, bilinear when growing.
Image resize(const Image& src, int w, int h);
// Gives fully transparent pixels the colour of their neighbours, so filtering while
// scaling does not pull dark fringes into the edges.
void bleedEdges(Image& img);

// "#rrggbb" or "#rrggbbaa"; false when it is not one.
bool parseColour(const std::string& s, Rgba& out);

}  // namespace sp::gfx
