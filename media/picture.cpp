/*
 * Turns a JSON picture description into pixels, and answers questions about where such a picture
 * is opaque, clear or painted. Each entry point first runs parse, which checks the description and
 * yields a list of layers, drawn bottom to top. Drawing goes band by band: drawRows places each
 * layer in a Frame, shapes are filled from signed distances and glyphs are resampled into a
 * premultiplied float Canvas, and toImage turns that into straight bytes. The questions are
 * answered from the layers alone, with no pixel drawn, and lean to the cautious answer where a
 * layer's reach cannot be told.
 */
#include "media/picture.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "engine/fields.h"
#include "media/desc_reader.h"

namespace sp::gfx {

namespace {

using json = nlohmann::json;
constexpr float kPi = 3.14159265358979f;

struct V2 {
    float x = 0, y = 0;
};
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
inline V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
inline float dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline float len(V2 a) { return std::sqrt(dot(a, a)); }

// Premultiplied colour, 0..1.
struct F4 {
    float r = 0, g = 0, b = 0, a = 0;
};

enum class Kind { Shape, Emoji, Text };
enum class Shape { Box, RoundBox, Circle, Ellipse, Star, Polygon, Triangle, Line, Arc, Heart };

// One layer as read from the description; members that do not belong to its kind keep their
// defaults. Scale and offset are fractions of the picture: scale 1 is its full size and offset 0
// its centre. Widths, round and soft are in the description's own pixels, which drawing multiplies
// by the unit from drawRows.
struct Layer {
    Kind kind = Kind::Shape;
    Shape shape = Shape::Box;
    bool hasFill = false, hasGradient = false, hasOutline = false;
    Rgba fill{255, 255, 255, 255}, gradient, outline;
    float outlineWidth = 0;
    // A share of the box's shorter side: 0.5 rounds the short ends into half circles.
    float radius = 0.2f;
    std::vector<V2> points;
    int spikes = 5;
    float inner = 0.45f;
    // 0 means not given; a polygon then needs its points.
    int sides = 0;
    float width = 12;
    float round = 0;     // px: polygons, triangles, stars and hearts grow soft corners
    float soft = 0;      // px: a blurred edge, for glows and spotlights
    bool erase = false;  // cuts the layer's shape out of what is below
    // In degrees, clockwise on screen from the right: 90 is down, 270 is up.
    float start = 0, end = 360;
    std::string text;
    std::string script;  // of a text: how it is shaped and which face draws it
    Rgba color{255, 255, 255, 255};
    bool bold = false;
    float sx = 1, sy = 1, ox = 0, oy = 0, rotate = 0, alpha = 1;
    bool grey = false, flipX = false;
};

const std::set<std::string> kCommonKeys{"scale", "offset", "rotate", "grey",
                                        "erase", "alpha",  "flipX",  "comment"};
const std::set<std::string> kShapeKeys{"shape",  "fill",   "gradient", "outline", "outlineWidth",
                                       "radius", "points", "spikes",   "inner",   "sides",
                                       "width",  "start",  "end",      "round",   "soft"};
const std::set<std::string> kEmojiKeys{"emoji"};
const std::set<std::string> kTextKeys{"text", "color", "bold", "script"};

// Reads typed values and reports a bad one through fail while the default stays in use. Reading
// may go on after a failure, so whoever calls has to look at ok() before using the layer, as parse
// does.
struct Reader : DescReader {
    bool flag(const json& j, const char* key) {
        auto it = j.find(key);
        if (it == j.end()) return false;
        if (!it->is_boolean()) {
            fail(std::string("\"") + key + "\" expects true or false");
            return false;
        }
        return it->get<bool>();
    }
    // True only when the key is there and parses, which is how hasFill, hasGradient and hasOutline
    // are told apart from colours left at their defaults. out is untouched otherwise.
    bool colour(const json& j, const char* key, Rgba& out) {
        auto it = j.find(key);
        if (it == j.end()) return false;
        if (!it->is_string() || !parseColour(it->get<std::string>(), out)) {
            fail(std::string("\"") + key +
                 "\" expects a colour \"#rrggbb\" or \"#rrggbbaa\", got " + it->dump());
            return false;
        }
        return true;
    }
    // A number or [x, y].
    void pair(const json& j, const char* key, float lo, float hi, float& x, float& y,
              bool allowSingle) {
        // A missing key leaves x and y at the defaults the caller put there. With allowSingle one
        // number serves both, so "scale": 0.5 gives 0.5 by 0.5.
        auto it = j.find(key);
        if (it == j.end()) return;
        if (allowSingle && it->is_number()) {
            x = y = it->get<float>();
        } else if (it->is_array() && it->size() == 2 && (*it)[0].is_number() &&
                   (*it)[1].is_number()) {
            x = (*it)[0].get<float>();
            y = (*it)[1].get<float>();
        } else {
            fail(std::string("\"") + key + "\" expects " + (allowSingle ? "a number or " : "") +
                 "[x, y]");
            return;
        }
        // Written as a negated test so that a value that compares false with everything, such as
        // NaN, is refused too.
        if (!(x >= lo && x <= hi && y >= lo && y <= hi))
            fail(std::string("\"") + key + "\" expects values from " + fmt(lo) + " to " + fmt(hi));
    }
};

Shape shapeNamed(const std::string& s, bool& ok) {
    static const std::pair<const char*, Shape> names[] = {
        {"box", Shape::Box},           {"roundbox", Shape::RoundBox}, {"circle", Shape::Circle},
        {"ellipse", Shape::Ellipse},   {"star", Shape::Star},         {"polygon", Shape::Polygon},
        {"triangle", Shape::Triangle}, {"line", Shape::Line},         {"arc", Shape::Arc},
        {"heart", Shape::Heart}};
    for (auto& [n, k] : names)
        if (s == n) {
            ok = true;
            return k;
        }
    ok = false;
    return Shape::Box;
}

// Reads one layer in a fixed order: its kind, then its keys against that kind's set, then the
// common values, then the kind's own. An early return hands back a half-filled layer, which is
// harmless only because the failure was recorded in r first.
Layer readLayer(const json& j, Reader& r) {
    Layer L;
    if (!j.is_object()) {
        r.fail("expected an object, got " + std::string(j.type_name()));
        return L;
    }
    const std::set<std::string>* own = nullptr;
    int kinds = int(j.contains("shape")) + int(j.contains("emoji")) + int(j.contains("text"));
    // Tested before the count below, so that a word gets its own message instead of the general
    // one.
    if (kinds == 0 && j.contains("word")) {
        r.fail("a \"word\" is filled in from the language's words by the asset catalogue");
        return L;
    }
    if (kinds != 1) {
        r.fail("needs exactly one of \"shape\", \"emoji\" or \"text\"");
        return L;
    }
    if (j.contains("shape")) {
        L.kind = Kind::Shape;
        own = &kShapeKeys;
    } else if (j.contains("emoji")) {
        L.kind = Kind::Emoji;
        own = &kEmojiKeys;
    } else {
        L.kind = Kind::Text;
        own = &kTextKeys;
    }
    // "px" passes for any kind because a description without "layers" is itself the layer and
    // carries the picture's size among the layer's keys; parse has read it by then.
    for (auto& [k, v] : j.items())
        if (!own->count(k) && !kCommonKeys.count(k) && k != "px") {
            r.fail("unknown key '" + k + "'");
            return L;
        }
    r.pair(j, "scale", 0, 20, L.sx, L.sy, true);
    r.pair(j, "offset", -10, 10, L.ox, L.oy, false);
    L.rotate = r.number(j, "rotate", -3600, 3600, 0);
    L.alpha = r.number(j, "alpha", 0, 1, 1);
    L.grey = r.flag(j, "grey");
    L.flipX = r.flag(j, "flipX");
    L.erase = r.flag(j, "erase");

    if (L.kind == Kind::Emoji) {
        // The lookup by [] on a const object needs the key to exist. The kind was chosen by
        // contains, so it does here, as for "text" and "shape" below.
        if (!j["emoji"].is_string() || j["emoji"].get<std::string>().empty())
            r.fail("\"emoji\" expects a non-empty string");
        else
            L.text = j["emoji"].get<std::string>();
        return L;
    }
    if (L.kind == Kind::Text) {
        if (!j["text"].is_string() || j["text"].get<std::string>().empty())
            r.fail("\"text\" expects a non-empty string");
        else
            L.text = j["text"].get<std::string>();
        r.colour(j, "color", L.color);
        L.bold = r.flag(j, "bold");
        if (auto it = j.find("script"); it != j.end()) {
            if (!it->is_string() || it->get<std::string>().size() != 4)
                r.fail("\"script\" expects a four-letter script code such as \"Arab\"");
            else
                L.script = it->get<std::string>();
        }
        return L;
    }
    if (!j["shape"].is_string()) {
        r.fail("\"shape\" expects a name");
        return L;
    }
    bool known = false;
    L.shape = shapeNamed(j["shape"].get<std::string>(), known);
    if (!known) {
        r.fail("unknown shape '" + j["shape"].get<std::string>() +
               "' (box, roundbox, circle, ellipse, star, polygon, triangle, line, arc, heart)");
        return L;
    }
    L.hasFill = r.colour(j, "fill", L.fill);
    L.hasGradient = r.colour(j, "gradient", L.gradient);
    L.hasOutline = r.colour(j, "outline", L.outline);
    // The default width depends on the outline colour: 4 with one, 0 without. drawShape also
    // ignores the width when there is no outline.
    L.outlineWidth = r.number(j, "outlineWidth", 0, 1000, L.hasOutline ? 4.f : 0.f);
    L.radius = r.number(j, "radius", 0, 0.5f, 0.2f);
    // The fraction is cut off: 5.7 spikes become 5.
    L.spikes = int(r.number(j, "spikes", 3, 24, 5));
    L.inner = r.number(j, "inner", 0.05f, 0.99f, 0.45f);
    L.sides = int(r.number(j, "sides", 3, 64, 0));
    L.width = r.number(j, "width", 0.1f, 1000, 12);
    L.round = r.number(j, "round", 0, 1000, 0);
    L.soft = r.number(j, "soft", 0, 1000, 0);
    L.start = r.number(j, "start", -720, 720, 0);
    L.end = r.number(j, "end", -720, 720, 360);
    // Checked after the defaults are in: a start of 400 with no end fails, because the end is then
    // 360.
    if (L.end <= L.start) r.fail("\"end\" must be larger than \"start\"");
    // This holds for an erasing layer too: without a fill it would have no coverage to cut with.
    // An outline on its own does not bring in a fill, so the inside stays clear.
    if (!L.hasFill && !L.hasOutline) L.hasFill = true;  // a bare shape is white
    bool isLine = L.shape == Shape::Line;
    // A polygon may take its corners from "points" or have them made from "sides"; a line has to
    // list its points. Getting past here without a failure means prepare ends up with at least 3
    // corners for a polygon, which sdPolygon needs since it reads v[0].
    if (L.shape == Shape::Polygon || isLine) {
        auto it = j.find("points");
        size_t need = isLine ? 2 : 3;
        if (it == j.end()) {
            if (!isLine && L.sides == 0) r.fail("a polygon needs \"points\" or \"sides\"");
            if (isLine) r.fail("a line needs \"points\"");
        } else if (!it->is_array() || it->size() < need || it->size() > 256) {
            r.fail("\"points\" expects " + std::to_string(need) + " to 256 points [x, y]");
        } else {
            // 0 to 1 spans the layer's box; a little beyond lets a point overshoot an edge.
            for (auto& p : *it) {
                if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number() ||
                    !(p[0].get<double>() >= -1 && p[0].get<double>() <= 2 &&
                      p[1].get<double>() >= -1 && p[1].get<double>() <= 2)) {
                    r.fail("\"points\" expects points [x, y] from 0 to 1 (at most -1 to 2), got " +
                           p.dump());
                    break;
                }
                L.points.push_back({p[0].get<float>(), p[1].get<float>()});
            }
        }
    } else if (j.contains("points")) {
        r.fail("\"points\" belongs to polygon and line shapes");
    }
    return L;
}

struct Parsed {
    Size size;
    std::vector<Layer> layers;
};

// Fills out and returns "" on success, otherwise a message, after which out may be partly filled
// and is not to be used. Two forms are taken: an object with "layers", which then allows few other
// keys beside it, or a single layer written straight into the object.
std::string parse(const json& desc, Parsed& out) {
    Reader r;
    if (!desc.is_object())
        return "expected a picture description (an object), got " + std::string(desc.type_name());
    if (desc.contains("px")) {
        const json& px = desc["px"];
        if (!px.is_array() || px.size() != 2 || !px[0].is_number_integer() ||
            !px[1].is_number_integer() || px[0].get<int>() < 1 || px[1].get<int>() < 1 ||
            px[0].get<int>() > 4096 || px[1].get<int>() > 4096)
            return "\"px\" expects [width, height] in whole pixels from 1 to 4096";
        out.size = {px[0].get<int>(), px[1].get<int>()};
    }
    if (desc.contains("layers")) {
        for (auto& [k, v] : desc.items())
            if (k != "layers" && k != "px" && k != "comment")
                return "unknown key '" + k + "' next to \"layers\"";
        const json& ls = desc["layers"];
        if (!ls.is_array() || ls.empty()) return "\"layers\" expects a non-empty array of layers";
        // Every layer is drawn over the whole picture: bounded like points, far above any picture.
        if (ls.size() > 256)
            return "\"layers\" expects at most 256 layers, got " + std::to_string(ls.size());
        int i = 0;
        for (auto& lj : ls) {
            // Layers are numbered from 0 in messages. The loop stops at the first bad one.
            r.where = "layer " + std::to_string(i++) + ": ";
            out.layers.push_back(readLayer(lj, r));
            if (!r.ok()) return r.err;
        }
    } else {
        out.layers.push_back(readLayer(desc, r));
        if (!r.ok()) return r.err;
    }
    return "";
}

// ---- signed distances, in pixels, negative inside ----

float sdBox(V2 p, V2 h) {
    // d is how far the point lies past the sides, each way. Outside, the positive parts give the
    // distance to the side or corner; inside, the value nearer 0 gives the nearest side. With h =
    // (10, 5), the point (13, 9) has d = (3, 4) and distance 5, and the centre has d = (-10, -5)
    // and distance -5.
    V2 d{std::fabs(p.x) - h.x, std::fabs(p.y) - h.y};
    V2 m{std::max(d.x, 0.f), std::max(d.y, 0.f)};
    return len(m) + std::min(std::max(d.x, d.y), 0.f);
}

float sdRoundBox(V2 p, V2 h, float r) {
    // The box is shrunk by r and its distance then lowered by r, which grows it back with round
    // corners. Capping r at the shorter half keeps the shrunken box from turning inside out.
    r = std::min(r, std::min(h.x, h.y));
    return sdBox(p, {h.x - r, h.y - r}) - r;
}

// An estimate rather than the exact distance: exact on the outline, with the right sign, and close
// near the edge, where coverage is decided. An ellipse with almost no width or height reports a
// point far outside, so nothing is drawn and nothing is divided by a tiny radius.
float sdEllipse(V2 p, V2 r) {
    if (r.x < 1e-3f || r.y < 1e-3f) return 1e6f;
    float k0 = len({p.x / r.x, p.y / r.y});
    float k1 = len({p.x / (r.x * r.x), p.y / (r.y * r.y)});
    // At the centre both lengths go to 0, so the quotient is replaced by the depth to the nearer
    // side.
    if (k1 < 1e-6f) return -std::min(r.x, r.y);
    return k0 * (k0 - 1.f) / k1;
}

// Keeps the smallest squared distance to an edge and takes one root at the end. The sign flips at
// each edge that a level ray from p crosses, so the even-odd rule applies: where an outline
// overlaps itself, a part enclosed twice counts as outside. Corner order, clockwise or not, makes
// no difference.
float sdPolygon(V2 p, const std::vector<V2>& v) {
    float d = dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        V2 e = v[j] - v[i];
        V2 w = p - v[i];
        float ee = dot(e, e);
        // Two equal neighbouring points make an edge of no length; t = 0 then measures to the
        // point itself instead of dividing by 0.
        float t = ee > 0 ? std::clamp(dot(w, e) / ee, 0.f, 1.f) : 0.f;
        V2 b = w - e * t;
        d = std::min(d, dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float sdSegment(V2 p, V2 a, V2 b) {
    V2 pa = p - a, ba = b - a;
    float bb = dot(ba, ba);
    // Clamping h to 0..1 measures to the nearer end once p is past the segment, which is what
    // gives strokes their round ends.
    float h = bb > 0 ? std::clamp(dot(pa, ba) / bb, 0.f, 1.f) : 0.f;
    return len(pa - ba * h);
}

// A shape prepared for one layer at one canvas size.
struct Geometry {
    // prepare must fill the members that dist reads for the shape in question; the others stay at
    // 0. Coordinates are pixels from the layer's centre, with y growing downwards.
    Shape shape;
    V2 half;
    float round = 0;
    std::vector<V2> poly;  // polygon, triangle, star, heart; polyline for lines
    float halfWidth = 0;   // lines and arcs
    float arcR = 0, a0 = 0, a1 = 0;
    float soften = 0;  // rounded corners of polygons
    float dist(V2 p) const {
        switch (shape) {
            case Shape::Box:
                return sdBox(p, half);
            case Shape::RoundBox:
                return sdRoundBox(p, half, round);
            case Shape::Circle:
                return len(p) - std::min(half.x, half.y);
            case Shape::Ellipse:
                return sdEllipse(p, half);
            case Shape::Line: {
                // The nearest segment wins, so joints come out round and overlapping strokes do
                // not add up.
                float d = 1e9f;
                for (size_t i = 0; i + 1 < poly.size(); ++i)
                    d = std::min(d, sdSegment(p, poly[i], poly[i + 1]));
                return d - halfWidth;
            }
            case Shape::Arc: {
                // Angles grow clockwise on screen, 0 pointing right.
                float a = std::atan2(p.y, p.x) * 180.f / kPi;
                // rel is the angle measured on from the start, brought into 0..360. For an arc
                // from 270 to 450, a point at 45 gives 45 - 270 = -225, then 135, which is within
                // the sweep of 180 and so on the stroke.
                float rel = std::fmod(a - a0, 360.f);
                if (rel < 0) rel += 360.f;
                if (rel <= a1 - a0) return std::fabs(len(p) - arcR) - halfWidth;
                auto at = [&](float deg) {
                    float r = deg * kPi / 180.f;
                    return V2{std::cos(r) * arcR, std::sin(r) * arcR};
                };
                // Past either end, the distance to the nearer end point gives a round cap.
                return std::min(len(p - at(a0)), len(p - at(a1))) - halfWidth;
            }
            default:
                // Taking soften off moves the edge outwards by that many pixels and rounds the
                // outer corners, so the shape grows past its points.
                return sdPolygon(p, poly) - soften;
        }
    }
};

Geometry prepare(const Layer& L, V2 half, float unit) {
    Geometry g;
    g.shape = L.shape;
    g.soften = L.round * unit;
    g.half = half;
    float m = std::min(half.x, half.y);
    V2 box{half.x * 2, half.y * 2};
    // Maps 0..1 of the layer's box to pixels from its centre: with half = (50, 20), the point
    // (0.5, 0) becomes (0, -20), the middle of the top edge.
    auto inBox = [&](V2 f) { return V2{-half.x + f.x * box.x, -half.y + f.y * box.y}; };
    switch (L.shape) {
        case Shape::RoundBox:
            // m is half the shorter side, so a radius of 0.5 gives m itself, the most sdRoundBox
            // allows.
            g.round = L.radius * 2 * m;
            break;
        case Shape::Triangle:
            g.poly = {inBox({0.5f, 0}), inBox({1, 1}), inBox({0, 1})};
            break;
        case Shape::Polygon:
            if (!L.points.empty()) {
                for (auto& p : L.points) g.poly.push_back(inBox(p));
            } else {
                for (int i = 0; i < L.sides; ++i) {
                    // Starting at -90 degrees puts the first corner at the top. The corners lie on
                    // the box's ellipse, so a polygon in an oblong box is stretched with it.
                    float a = -kPi / 2 + 2 * kPi * float(i) / float(L.sides);
                    g.poly.push_back({std::cos(a) * half.x, std::sin(a) * half.y});
                }
            }
            break;
        case Shape::Star: {
            // Centred on its own height rather than its circle, so it sits well in a button.
            float lift = L.spikes % 2 ? m * (1 - std::cos(kPi / float(L.spikes))) / 2 : 0;
            for (int i = 0; i < 2 * L.spikes; ++i) {
                float a = -kPi / 2 + kPi * float(i) / float(L.spikes);
                float r = i % 2 ? m * L.inner : m;
                g.poly.push_back({std::cos(a) * r, std::sin(a) * r + lift});
            }
            break;
        }
        case Shape::Heart: {
            const int n = 96;
            for (int i = 0; i < n; ++i) {
                float t = 2 * kPi * float(i) / float(n);
                float x = 16 * std::pow(std::sin(t), 3.f);
                float y =
                    13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
                // x spans -16..16, y -17..12 (up): fit the box, y down.
                g.poly.push_back({x / 16 * half.x, (-(y + 2.5f)) / 14.5f * half.y});
            }
            break;
        }
        case Shape::Line:
            for (auto& p : L.points) g.poly.push_back(inBox(p));
            g.halfWidth = L.width * unit / 2;
            break;
        case Shape::Arc:
            g.halfWidth = L.width * unit / 2;
            // The stroke's middle is drawn in by half its width so that its outer edge touches the
            // box. A stroke wider than the box would make this negative, hence the 0.
            g.arcR = std::max(0.f, m - g.halfWidth);
            g.a0 = L.start;
            // More than one full turn would add nothing, since dist compares against angles below
            // 360.
            g.a1 = std::min(L.end, L.start + 360.f);
            break;
        default:
            break;
    }
    return g;
}

F4 premul(Rgba c, float cover) {
    float a = float(c.a) / 255.f * cover;
    return {float(c.r) / 255.f * a, float(c.g) / 255.f * a, float(c.b) / 255.f * a, a};
}

// The channels are mixed as straight bytes and premultiplied afterwards, so an end colour of alpha
// 0 still lends its red, green and blue on the way. t runs from 0 for a to 1 for b.
F4 mix(Rgba a, Rgba b, float t, float cover) {
    Rgba m{std::uint8_t(std::lround(a.r + (b.r - a.r) * t)),
           std::uint8_t(std::lround(a.g + (b.g - a.g) * t)),
           std::uint8_t(std::lround(a.b + (b.b - a.b) * t)),
           std::uint8_t(std::lround(a.a + (b.a - a.a) * t))};
    return premul(m, cover);
}

// A band of rows of the picture (all of it, or a share drawn on one thread): every pixel
// is worked out on its own, so a band comes out as those rows of the whole would.
struct Canvas {
    int w, h;       // the whole picture
    int top, rows;  // the rows held
    std::vector<F4> px;
    Canvas(int w_, int h_, int top_, int rows_)
        : w(w_), h(h_), top(top_), rows(rows_), px(std::size_t(w_) * std::size_t(rows_)) {}
    // x and y are in the whole picture; y has to lie within the held rows, as there is no check.
    // Drawing code gets its rows through clipRows first.
    F4& at(int x, int y) { return px[std::size_t(y - top) * std::size_t(w) + std::size_t(x)]; }
    // May leave y0 at or past y1, which means that none of the rows are held here.
    void clipRows(int& y0, int& y1) const {
        y0 = std::max(y0, top);
        y1 = std::min(y1, top + rows);
    }
    // Puts a premultiplied colour over the pixel. An erase looks at the source's alpha alone and
    // scales the four channels of what is below by the same factor, so the pixel stays
    // premultiplied: an alpha of 0.25 keeps three quarters of it.
    void over(int x, int y, F4 s, bool grey, float alpha, bool erase = false) {
        if (s.a <= 0) return;
        if (erase) {
            float k = 1 - std::clamp(s.a * alpha, 0.f, 1.f);
            F4& d = at(x, y);
            d.r *= k, d.g *= k, d.b *= k, d.a *= k;
            return;
        }
        if (grey) {
            // The weights add up to 1, so the grey never exceeds the alpha if the channels did
            // not.
            float l = 0.3f * s.r + 0.59f * s.g + 0.11f * s.b;
            s.r = s.g = s.b = l;
        }
        s.r *= alpha, s.g *= alpha, s.b *= alpha, s.a *= alpha;
        F4& d = at(x, y);
        float k = 1 - s.a;
        d.r = s.r + d.r * k;
        d.g = s.g + d.g * k;
        d.b = s.b + d.b * k;
        d.a = s.a + d.a * k;
    }
};

// A layer's place on the canvas. c and s are the cosine and sine of its turn, and a positive turn
// is clockwise on screen because y grows downwards.
struct Frame {
    V2 centre, half;
    float c = 1, s = 0;
    bool flip = false;
    V2 local(float x, float y) const {
        V2 q{x - centre.x, y - centre.y};
        // Goes from the canvas back into the layer: move, turn back, then mirror. Mirroring last
        // flips the layer about its own upright axis, so flipX does not move its centre or change
        // the way it turns.
        V2 l{q.x * c + q.y * s, -q.x * s + q.y * c};
        if (flip) l.x = -l.x;
        return l;
    }
    // Pixel rows and columns the layer can touch.
    void bounds(float pad, int w, int h, int& x0, int& y0, int& x1, int& y1) const {
        float hx = half.x + pad, hy = half.y + pad;
        // The upright box around the turned one: halves of 10 by 5 turned by 90 degrees reach 5
        // across and 10 down. The far bounds are exclusive, and one more pixel is left for
        // rounding.
        float ex = std::fabs(c) * hx + std::fabs(s) * hy,
              ey = std::fabs(s) * hx + std::fabs(c) * hy;
        x0 = std::max(0, int(std::floor(centre.x - ex)) - 1);
        y0 = std::max(0, int(std::floor(centre.y - ey)) - 1);
        x1 = std::min(w, int(std::ceil(centre.x + ex)) + 1);
        y1 = std::min(h, int(std::ceil(centre.y + ey)) + 1);
    }
};

// Walks the pixels the shape may touch and turns the distance at each pixel's centre into
// coverage. Working from the centre alone, without neighbours, is what lets separate bands join up
// without a seam.
void drawShape(Canvas& cv, const Layer& L, const Frame& f, float unit) {
    Geometry g = prepare(L, f.half, unit);
    float ow = L.hasOutline ? L.outlineWidth * unit : 0;
    // A soft edge fades over `soft` pixels across the shape's edge instead of one.
    float edge = std::max(1.f, L.soft * unit);
    // A limit on which pixels are looked at; one too small would cut the shape off with a straight
    // edge. Strokes, grown corners and the fade all reach past the box.
    float pad = g.halfWidth + g.soften + edge + 2;
    if (L.shape == Shape::Polygon || L.shape == Shape::Line) {
        // Points may stand outside the box.
        for (auto& p : g.poly)
            pad = std::max(pad, std::max(std::fabs(p.x) - f.half.x, std::fabs(p.y) - f.half.y) +
                                    g.halfWidth + g.soften + edge + 2);
    }
    int x0, y0, x1, y1;
    f.bounds(pad, cv.w, cv.h, x0, y0, x1, y1);
    cv.clipRows(y0, y1);
    Rgba none{0, 0, 0, 0};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            V2 p = f.local(float(x) + 0.5f, float(y) + 0.5f);
            float d = g.dist(p);
            // Coverage is 0.5 on the edge itself and falls to 0 half of `edge` outside. With an
            // edge of 1, a pixel whose centre is 0.5 inside is fully covered, so a box lying on
            // whole pixels stays sharp. With a soft edge of 20 the fade runs from 10 pixels inside
            // to 10 outside.
            float all = std::clamp(0.5f - d / edge, 0.f, 1.f);
            if (all <= 0) continue;
            // The outline lies inside the shape: the fill begins ow pixels in. With ow = 4 and an
            // edge of 1, a pixel at d = -2 has all = 1 and in = 0, pure outline; at d = -4, in =
            // 0.5 and the two share it evenly.
            float in = ow > 0 ? std::clamp(0.5f - (d + ow) / edge, 0.f, 1.f) : all;
            F4 out{};
            if (L.hasFill && in > 0) {
                // Runs down the layer's own box, so a gradient turns with its layer. The floor on
                // the height keeps a layer scaled to 0 from dividing by 0.
                float t = std::clamp((p.y + f.half.y) / std::max(1e-3f, 2 * f.half.y), 0.f, 1.f);
                out = L.hasGradient ? mix(L.fill, L.gradient, t, in) : premul(L.fill, in);
            }
            if (ow > 0 && all > in) {
                F4 o = premul(L.hasOutline ? L.outline : none, all - in);
                // Added rather than laid over: fill and outline cover separate shares of the
                // pixel, in and all - in, which together make up all. Laying one over the other
                // would let the background show along the line between them.
                out.r += o.r, out.g += o.g, out.b += o.b, out.a += o.a;
            }
            cv.over(x, y, out, L.grey, L.alpha, L.erase);
        }
}

// Bilinear, with whole coordinates at pixel centres. Neighbours outside the image count as clear,
// so a turned glyph fades out at its border instead of ending in steps.
F4 samplePremul(const Image& img, float x, float y) {
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    float fx = x - float(xi), fy = y - float(yi);
    F4 acc{};
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            int sx = xi + dx, sy = yi + dy;
            if (sx < 0 || sy < 0 || sx >= img.w || sy >= img.h) continue;
            float wgt = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
            const std::uint8_t* p = img.at(sx, sy);
            float a = float(p[3]) / 255.f * wgt;
            acc.r += float(p[0]) / 255.f * a;
            acc.g += float(p[1]) / 255.f * a;
            acc.b += float(p[2]) / 255.f * a;
            acc.a += a;
        }
    return acc;
}

void drawImage(Canvas& cv, const Layer& L, const Frame& f, const Image& glyph, Rgba colour) {
    if (glyph.empty()) return;
    int x0, y0, x1, y1;
    f.bounds(2, cv.w, cv.h, x0, y0, x1, y1);
    cv.clipRows(y0, y1);
    if (y0 >= y1) return;  // the glyph is in other rows: not even scaled
    // The smaller of the two ratios fits the glyph inside the box with its proportions kept: a 100
    // x 50 glyph in a 40 x 40 box comes out 40 x 20, centred.
    float s = std::min(2 * f.half.x / float(glyph.w), 2 * f.half.y / float(glyph.h));
    int tw = std::max(1, int(std::lround(float(glyph.w) * s)));
    int th = std::max(1, int(std::lround(float(glyph.h) * s)));
    // Scaled once to its final size, after which sampling only moves, turns or mirrors it.
    // Shrinking by bilinear sampling alone would skip source pixels.
    Image fitted = resize(glyph, tw, th);
    float cr = float(colour.r) / 255.f, cg = float(colour.g) / 255.f, cb = float(colour.b) / 255.f,
          ca = float(colour.a) / 255.f;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            V2 p = f.local(float(x) + 0.5f, float(y) + 0.5f);
            // From pixels around the centre to pixel indexes: in a glyph 10 wide, -4.5 becomes 0,
            // the first pixel exactly.
            F4 c = samplePremul(fitted, p.x + float(tw) / 2 - 0.5f, p.y + float(th) / 2 - 0.5f);
            c.r *= cr * ca, c.g *= cg * ca, c.b *= cb * ca, c.a *= ca;
            cv.over(x, y, c, L.grey, L.alpha, L.erase);
        }
}

// A premultiplied pixel into straight bytes; a clear one leaves p as it is.
void toBytes(const F4& c, std::uint8_t* p) {
    // Straight colour is the premultiplied one divided by alpha. The clamps keep small rounding
    // errors from wrapping round in a byte.
    float a = std::clamp(c.a, 0.f, 1.f);
    if (a <= 0) return;
    p[0] = std::uint8_t(std::lround(std::clamp(c.r / a, 0.f, 1.f) * 255));
    p[1] = std::uint8_t(std::lround(std::clamp(c.g / a, 0.f, 1.f) * 255));
    p[2] = std::uint8_t(std::lround(std::clamp(c.b / a, 0.f, 1.f) * 255));
    p[3] = std::uint8_t(std::lround(a * 255));
}

// The band's rows into out (the whole picture's size).
void toImage(Canvas& cv, Image& out) {
    for (int y = cv.top; y < cv.top + cv.rows; ++y)
        for (int x = 0; x < cv.w; ++x) toBytes(cv.at(x, y), out.at(x, y));
}

// Weights of a tent filter: bilinear when growing, close to an area average when shrinking.
void resample1d(const F4* src, int n, F4* dst, int m) {
    float scale = float(n) / float(m);
    // When shrinking, the tent widens with the ratio so that each source pixel counts. From 4 to
    // 2, the first output is centred at 0.5 with support 2, and sources 0 to 3 weigh 0.75, 0.75,
    // 0.25 and 0.
    float support = std::max(1.f, scale);
    for (int i = 0; i < m; ++i) {
        float c = (float(i) + 0.5f) * scale - 0.5f;
        int lo = std::max(0, int(std::floor(c - support)));
        int hi = std::min(n - 1, int(std::ceil(c + support)));
        F4 acc{};
        float wsum = 0;
        for (int s = lo; s <= hi; ++s) {
            float w = std::max(0.f, 1.f - std::fabs(float(s) - c) / support);
            if (w <= 0) continue;
            const F4& p = src[s];
            acc.r += p.r * w, acc.g += p.g * w, acc.b += p.b * w, acc.a += p.a * w;
            wsum += w;
        }
        // Dividing by the weights actually used makes up for those cut off at the ends; without it
        // the borders would darken and turn partly clear.
        if (wsum > 0) acc.r /= wsum, acc.g /= wsum, acc.b /= wsum, acc.a /= wsum;
        dst[i] = acc;
    }
}

}  // namespace

// Takes 6 or 8 hex digits after the #, in either case; without the last two, alpha is 255.
// "#ff8000" gives 255, 128, 0, 255. out is written only once the digits have passed.
bool parseColour(const std::string& s, Rgba& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    auto d = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        return -1;
    };
    int v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = d(s[i + 1]), lo = d(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        v[i / 2] = hi * 16 + lo;
    }
    out = {std::uint8_t(v[0]), std::uint8_t(v[1]), std::uint8_t(v[2]), std::uint8_t(v[3])};
    return true;
}

// Runs the same parse as drawing does, so a description that passes here is not refused by it
// there. Empty means no problem was found.
std::string checkPicture(const nlohmann::json& desc) {
    Parsed p;
    return oneLine(parse(desc, p));  // keys quoted from the file may hold line breaks
}

Size pictureSize(const nlohmann::json& desc) {
    Parsed p;
    if (!parse(desc, p).empty()) return {};
    return p.size;
}

namespace {

// Rows [y0, y1) of a parsed description into out, one band after another.
void drawRows(const Parsed& p, int w, int h, GlyphSource* glyphs, Image& out, int y0, int y1) {
    // The picture may be drawn at another size than its own. Positions scale each way separately,
    // while widths use one factor, the geometric mean, so strokes keep an even width: a 100 x 100
    // picture drawn 200 x 100 has a unit of about 1.41.
    float ux = float(w) / float(p.size.w), uy = float(h) / float(p.size.h);
    float unit = std::sqrt(ux * uy);
    const int band = bandRows(w);
    // Each band starts from a clear canvas and goes through the layers again, in order, since
    // erasing and blending depend on what is below. 300 rows in bands of 128 make 128, 128 and 44.
    for (int top = std::max(0, y0); top < std::min(h, y1); top += band) {
        Canvas cv(w, h, top, std::min({band, h - top, y1 - top}));
        for (const Layer& L : p.layers) {
            Frame f;
            f.centre = {float(w) * (0.5f + L.ox), float(h) * (0.5f + L.oy)};
            f.half = {float(w) * L.sx / 2, float(h) * L.sy / 2};
            float r = L.rotate * kPi / 180.f;
            f.c = std::cos(r);
            f.s = std::sin(r);
            f.flip = L.flipX;
            if (L.kind == Kind::Shape) {
                drawShape(cv, L, f, unit);
            } else if (glyphs) {
                int bx0, by0, bx1, by1;
                f.bounds(2, w, h, bx0, by0, bx1, by1);
                cv.clipRows(by0, by1);
                if (by0 >= by1) continue;  // in other rows: no glyph asked for
                Image g = L.kind == Kind::Emoji
                              ? glyphs->emoji(L.text)
                              : glyphs->text(L.text, L.bold,
                                             std::clamp(int(std::lround(2 * f.half.y)), 4, 512),
                                             L.script);
                drawImage(cv, L, f, g, L.kind == Kind::Text ? L.color : Rgba{255, 255, 255, 255});
            }
        }
        toImage(cv, out);
    }
}

}  // namespace

// Rows per band for a picture w wide: 128 at a width of 1024. At least 16 rows are kept for very
// wide pictures, which then go over the usual canvas size.
int bandRows(int w) {
    constexpr std::size_t kBandPixels = std::size_t(1) << 17;  // a 2 MB canvas of floats
    return int(std::max<std::size_t>(16, kBandPixels / std::size_t(std::max(1, w))));
}

std::string drawPictureRows(const nlohmann::json& desc, int w, int h, GlyphSource* glyphs,
                            Image& out, int y0, int y1) {
    Parsed p;
    std::string err = oneLine(parse(desc, p));
    if (!err.empty()) return err;
    // Checked before drawing because rows are written straight into out by position. On an error
    // out stays as it was, with no placeholder, and edges are not bled here: that reads the rows
    // above and below, which another call may still have to draw.
    if (out.w != w || out.h != h)
        return "the picture is not " + std::to_string(w) + " x " + std::to_string(h);
    drawRows(p, w, h, glyphs, out, y0, y1);
    return "";
}

namespace {

// A box or rounded box in colours that hide what is under them, drawn whole.
bool solidBox(const Layer& L) {
    return L.kind == Kind::Shape && (L.shape == Shape::Box || L.shape == Shape::RoundBox) &&
           L.hasFill && L.fill.a == 255 && (!L.hasGradient || L.gradient.a == 255) &&
           (!L.hasOutline || L.outline.a == 255) && L.alpha >= 1 && L.soft <= 0 &&
           std::fmod(std::fabs(L.rotate), 180.f) == 0;
}

}  // namespace

bool pictureOpaque(const nlohmann::json& desc) {
    Parsed p;
    if (!parse(desc, p).empty()) return false;  // drawn as the placeholder
    bool opaque = false;
    // Goes bottom to top and keeps the state after each layer. Covering the picture needs each
    // side of the box at or past the picture's: 0.5 + ox - sx / 2 <= 0 is ox <= (sx - 1) / 2, so a
    // scale of 1.2 allows an offset of up to 0.1. Layers painted over an opaque base cannot make
    // it less opaque.
    for (const Layer& L : p.layers) {
        if (L.erase) {
            opaque = false;  // a hole, or at least a softened patch
            continue;
        }
        // Only a plain box at its full size is sure to reach every pixel whole: other shapes
        // leave corners, and soft edges fade.
        if (solidBox(L) && L.shape == Shape::Box && L.sx >= 1 && L.sy >= 1 &&
            std::fabs(L.ox) <= (L.sx - 1) / 2 && std::fabs(L.oy) <= (L.sy - 1) / 2)
            opaque = true;
    }
    return opaque;
}

namespace {

// An empty part counts as 0 instead of the product of its sides, which would be positive if both
// were negative.
float areaOf(const OpaquePart& o) { return o.empty() ? 0.f : (o.r - o.l) * (o.b - o.t); }

// The largest upright rectangle a solid box layer covers whole (solidBox(L)), in fractions of
// the picture.
OpaquePart wholePart(const Layer& L) {
    OpaquePart box{std::max(0.f, 0.5f + L.ox - L.sx / 2), std::max(0.f, 0.5f + L.oy - L.sy / 2),
                   std::min(1.f, 0.5f + L.ox + L.sx / 2), std::min(1.f, 0.5f + L.oy + L.sy / 2)};
    if (L.shape != Shape::RoundBox) return box;
    // The corners' radius is a share of the box's shorter side, at most its own side: the
    // straight band across either way is whole.
    float rx = L.radius * L.sx, ry = L.radius * L.sy;
    OpaquePart across{box.l + rx, box.t, box.r - rx, box.b};
    OpaquePart down{box.l, box.t + ry, box.r, box.b - ry};
    return areaOf(across) >= areaOf(down) ? across : down;
}

// Where a layer that paints may reach, in fractions of the picture; none when that cannot be
// told (a turned layer).
std::optional<OpaquePart> paintedBy(const Layer& L, Size size) {
    // A half turn counts as turned here, unlike in solidBox: it would carry points that stand
    // outside the box to the other side.
    if (std::fmod(std::fabs(L.rotate), 360.f) != 0) return std::nullopt;
    float l = 0.5f + L.ox - L.sx / 2, r = 0.5f + L.ox + L.sx / 2;
    float t = 0.5f + L.oy - L.sy / 2, b = 0.5f + L.oy + L.sy / 2;
    if (L.kind == Kind::Shape && (L.shape == Shape::Polygon || L.shape == Shape::Line)) {
        // Their points may stand outside the box, mirrored with it.
        for (const V2& q : L.points) {
            float x = L.flipX ? 1 - q.x : q.x;
            l = std::min(l, 0.5f + L.ox + (x - 0.5f) * L.sx);
            r = std::max(r, 0.5f + L.ox + (x - 0.5f) * L.sx);
            t = std::min(t, 0.5f + L.oy + (q.y - 0.5f) * L.sy);
            b = std::max(b, 0.5f + L.oy + (q.y - 0.5f) * L.sy);
        }
    }
    // What reaches past the box: strokes, grown corners, soft edges, a star's lift, a
    // glyph's overhang; counted twice over, as the picture may be drawn at another shape.
    float pad = 2;
    if (L.kind == Kind::Shape)
        pad += L.round + L.soft + (L.shape == Shape::Line || L.shape == Shape::Arc ? L.width : 0);
    float px = 2 * pad / float(std::max(1, size.w));
    float py = 2 * pad / float(std::max(1, size.h));
    float grow = L.kind == Kind::Shape && L.shape != Shape::Star ? 0 : 0.1f;
    px += grow * L.sx, py += grow * L.sy;
    return OpaquePart{std::max(0.f, l - px), std::max(0.f, t - py), std::min(1.f, r + px),
                      std::min(1.f, b + py)};
}

}  // namespace

OpaquePart opaquePart(const nlohmann::json& desc) {
    Parsed p;
    if (!parse(desc, p).empty()) return {};
    OpaquePart best;
    // Keeps the largest single box and does not join neighbours, so the answer may be smaller than
    // what is really opaque. An erase drops it whole rather than trimming it; boxes after that
    // count again.
    for (const Layer& L : p.layers) {
        if (L.erase) {
            best = {};  // it may cut into any of them
            continue;
        }
        if (!solidBox(L)) continue;
        OpaquePart part = wholePart(L);
        if (areaOf(part) > areaOf(best)) best = part;
    }
    return best;
}

std::optional<std::vector<OpaquePart>> opaqueBut(const nlohmann::json& desc) {
    Parsed p;
    if (!parse(desc, p).empty()) return std::nullopt;
    // Has three states: no value while no full box has been seen, an empty list for a picture
    // opaque throughout, and otherwise the rectangles outside which it is opaque. Layers that
    // paint over a hole do not remove it, so a listed hole may in fact be filled.
    std::optional<std::vector<OpaquePart>> holes;
    for (const Layer& L : p.layers) {
        if (L.erase) {
            // With no opaque base yet there is nothing to cut a hole in, and a base that comes
            // later covers the spot anyway.
            if (!holes) continue;
            std::optional<OpaquePart> hole = paintedBy(L, p.size);
            if (!hole) return std::nullopt;  // turned: it may cut anywhere
            if (!hole->empty()) holes->push_back(*hole);
            continue;
        }
        // As in pictureOpaque: a plain box at its full size starts it afresh.
        if (solidBox(L) && L.shape == Shape::Box && L.sx >= 1 && L.sy >= 1 &&
            std::fabs(L.ox) <= (L.sx - 1) / 2 && std::fabs(L.oy) <= (L.sy - 1) / 2)
            holes.emplace();
    }
    return holes;
}

OpaquePart clearPart(const nlohmann::json& desc) {
    Parsed p;
    if (!parse(desc, p).empty()) return {};
    OpaquePart clear;
    // Looks for one rectangle that an erase empties and nothing paints again. solidBox suits
    // erasing too: full alpha scales what is below by 0, while a softer one would leave traces.
    for (const Layer& L : p.layers) {
        if (L.erase) {
            if (solidBox(L) && areaOf(wholePart(L)) > areaOf(clear)) clear = wholePart(L);
            continue;
        }
        // Paint laid down before the erase does not matter, since the erase cuts through it.
        if (clear.empty()) continue;
        // A layer after the erase may paint into what it cleared.
        std::optional<OpaquePart> q = paintedBy(L, p.size);
        // Touching sides do not count as overlap. On overlap, or with a layer whose reach is
        // unknown, the whole rectangle is given up instead of the overlapping part.
        if (!q || (q->l < clear.r && clear.l < q->r && q->t < clear.b && clear.t < q->b))
            clear = {};
    }
    return clear;
}

// One rectangle for each painting layer that reaches into the picture, and these may overlap. A
// layer whose reach cannot be told makes the answer the whole picture; an empty list means that no
// layer paints within it.
std::vector<OpaquePart> paintedParts(const nlohmann::json& desc) {
    const std::vector<OpaquePart> all{{0, 0, 1, 1}};
    Parsed p;
    if (!parse(desc, p).empty()) return all;  // the placeholder fills it
    std::vector<OpaquePart> parts;
    for (const Layer& L : p.layers) {
        if (L.erase) continue;  // only takes away
        std::optional<OpaquePart> part = paintedBy(L, p.size);
        if (!part) return all;
        if (!part->empty()) parts.push_back(*part);
    }
    return parts;
}

std::string drawPicture(const nlohmann::json& desc, int w, int h, GlyphSource* glyphs, Image& out) {
    // Sizes below 1 become 1, so the divisions and the image behind this have at least one pixel.
    // A bad description still leaves out filled, with the placeholder, besides returning the
    // message.
    w = std::max(1, w);
    h = std::max(1, h);
    Parsed p;
    std::string err = oneLine(parse(desc, p));
    if (!err.empty()) {
        out = placeholder(w, h);
        return err;
    }
    // Drawn in bands: a big picture never holds a float canvas its whole size.
    out = Image(w, h);
    drawRows(p, w, h, glyphs, out, 0, h);
    // Has to wait for the last band, as a clear pixel takes its colour from the rows on both
    // sides.
    bleedEdges(out);
    return "";
}

Image placeholder(int w, int h) {
    w = std::max(1, w);
    h = std::max(1, h);
    Image img(w, h);
    // Adding x and y makes the stripes diagonal, with sizes that follow the shorter side: 64 x 64
    // gets bands of 8 and a border of 2. The lower limits keep both visible in a tiny picture and
    // keep band from being 0, which the stripe test divides by.
    int band = std::max(4, std::min(w, h) / 8);
    int edge = std::max(1, std::min(w, h) / 32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.at(x, y);
            bool border = x < edge || y < edge || x >= w - edge || y >= h - edge;
            bool stripe = ((x + y) / band) % 2 == 0;
            Rgba c = border   ? Rgba{40, 0, 40, 255}
                     : stripe ? Rgba{255, 0, 200, 255}
                              : Rgba{255, 255, 255, 255};
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return img;
}

// Resamples in two passes, which costs far less than weighing a square of source pixels for each
// output. Colours are premultiplied first so that clear pixels lend no colour to their neighbours;
// toBytes undoes it at the end.
Image resize(const Image& src, int w, int h) {
    w = std::max(1, w);
    h = std::max(1, h);
    if (src.empty()) return Image(w, h);
    if (src.w == w && src.h == h) return src;
    std::vector<F4> a(std::size_t(src.w) * std::size_t(src.h));
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            const std::uint8_t* p = src.at(x, y);
            float al = float(p[3]) / 255.f;
            a[std::size_t(y) * std::size_t(src.w) + std::size_t(x)] = {
                float(p[0]) / 255.f * al, float(p[1]) / 255.f * al, float(p[2]) / 255.f * al, al};
        }
    // Rows first (src.w -> w), then columns (src.h -> h).
    std::vector<F4> b(std::size_t(w) * std::size_t(src.h));
    for (int y = 0; y < src.h; ++y)
        resample1d(&a[std::size_t(y) * std::size_t(src.w)], src.w,
                   &b[std::size_t(y) * std::size_t(w)], w);
    // Each column straight into the bytes: a float copy of the whole (16 bytes a pixel,
    // megabytes for a big emoji, on every drawing thread at once) is never held.
    Image out(w, h);
    std::vector<F4> col(std::size_t(src.h));
    std::vector<F4> outCol(static_cast<std::size_t>(h));
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < src.h; ++y)
            col[std::size_t(y)] = b[std::size_t(y) * std::size_t(w) + std::size_t(x)];
        resample1d(col.data(), src.h, outCol.data(), h);
        for (int y = 0; y < h; ++y) toBytes(outCol[std::size_t(y)], out.at(x, y));
    }
    return out;
}

// Gives clear pixels next to visible ones the neighbours' average colour, weighted by alpha, and
// leaves their alpha at 0. The picture looks the same, but smooth scaling of straight colours
// would otherwise pull the clear pixels' own colour into the edge as a fringe.
void bleedEdges(Image& img) {
    if (img.empty()) return;
    // In place: only clear pixels change, and a clear neighbour weighs nothing, so what
    // one changes is never read back into another (no copy of a big picture held).
    Image& src = img;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            if (src.at(x, y)[3] != 0) continue;
            float r = 0, g = 0, b = 0, wsum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= img.w || sy >= img.h) continue;
                    const std::uint8_t* q = src.at(sx, sy);
                    float a = q[3];
                    r += q[0] * a, g += q[1] * a, b += q[2] * a, wsum += a;
                }
            // No visible neighbour: the pixel keeps its colour, so the bleed goes one pixel deep.
            if (wsum <= 0) continue;
            std::uint8_t* p = img.at(x, y);
            p[0] = std::uint8_t(r / wsum), p[1] = std::uint8_t(g / wsum),
            p[2] = std::uint8_t(b / wsum);
        }
}

}  // namespace sp::gfx
