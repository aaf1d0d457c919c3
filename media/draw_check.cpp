#include "media/draw_check.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace sp::front {

namespace {

// A picture's place on the canvas: centre, half size, turned clockwise by `angle` degrees.
struct Box {
    Vec2 c, h;
    float cosA = 1, sinA = 0;
};

Box boxOf(const DrawItem& d, Vec2 shift = {}) {
    float a = d.angle * 3.14159265f / 180.f;
    return {d.centre + shift, d.size * 0.5f, std::cos(a), std::sin(a)};
}

bool contains(const Box& b, Vec2 p) {
    Vec2 r = p - b.c;
    float u = r.x * b.cosA + r.y * b.sinA;
    float v = -r.x * b.sinA + r.y * b.cosA;
    return std::fabs(u) <= b.h.x && std::fabs(v) <= b.h.y;
}

// Separating axes; boxes that only touch, or overlap by less than a pixel, do not count.
bool overlap(const Box& a, const Box& b) {
    const Vec2 axes[4] = {{a.cosA, a.sinA}, {-a.sinA, a.cosA}, {b.cosA, b.sinA}, {-b.sinA, b.cosA}};
    auto reach = [](const Box& x, Vec2 ax) {
        return x.h.x * std::fabs(x.cosA * ax.x + x.sinA * ax.y) +
               x.h.y * std::fabs(-x.sinA * ax.x + x.cosA * ax.y);
    };
    Vec2 d = b.c - a.c;
    for (Vec2 ax : axes) {
        float apart = std::fabs(d.x * ax.x + d.y * ax.y);
        if (apart >= reach(a, ax) + reach(b, ax) - 1.f) return false;
    }
    return true;
}

// A picture around the whole control, and much larger: the ground the control stands on,
// showing none of its edges under it.
bool standsOn(const Box& picture, const Box& control) {
    if (picture.h.x * picture.h.y < 4 * control.h.x * control.h.y) return false;
    for (float sx : {-1.f, 1.f})
        for (float sy : {-1.f, 1.f}) {
            Vec2 corner{control.h.x * sx, control.h.y * sy};
            Vec2 p{control.c.x + corner.x * control.cosA - corner.y * control.sinA,
                   control.c.y + corner.x * control.sinA + corner.y * control.cosA};
            if (!contains(picture, p)) return false;
        }
    return true;
}

// A held item follows the finger wherever the child takes it.
bool held(const DrawItem& d) {
    return d.object && d.object->sprite && d.object->sprite->layer == kHeldLayer;
}

bool drawn(const DrawItem& d) {
    return d.kind == DrawItem::Kind::Picture && d.tint.a > 0 && d.size.x > 0 && d.size.y > 0;
}

// The sky or backdrop: a picture, upright or upside down, over the whole view.
bool fillsView(const DrawItem& d, Vec2 canvas) {
    if (!drawn(d)) return false;
    float a = std::fmod(std::fabs(d.angle), 180.f);
    if (std::min(a, 180.f - a) > 0.01f) return false;
    return std::fabs(d.centre.x - canvas.x / 2) + canvas.x / 2 <= d.size.x / 2 + 0.5f &&
           std::fabs(d.centre.y - canvas.y / 2) + canvas.y / 2 <= d.size.y / 2 + 0.5f;
}

// The first item a child can see: nothing before the last shade (a shown panel dims it) or
// the last picture over all the view (it hides it) is looked at.
std::size_t firstSeen(const DrawList& list, Vec2 canvas) {
    std::size_t first = 0;
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& d = list.items[i];
        if (d.kind == DrawItem::Kind::Shade || fillsView(d, canvas)) first = i;
    }
    return first;
}

std::optional<std::string> controlName(const DrawItem& d) {
    if (!d.ui || !drawn(d) || !d.object) return std::nullopt;
    const GameObject& o = *d.object;
    if (o.image && !o.image->virtualControl.empty()) {
        const std::string& v = o.image->virtualControl;
        if (v == "joystick") return "the on-screen stick";
        return "the on-screen " + v + " button";
    }
    if (o.button && o.button->operation == kPauseOperation) return "the pause button";
    return std::nullopt;
}

}  // namespace

std::vector<KeepClear> keepClearOf(const DrawList& list, Vec2 canvas) {
    std::vector<KeepClear> out;
    for (std::size_t i = firstSeen(list, canvas); i < list.items.size(); ++i)
        if (auto what = controlName(list.items[i])) out.push_back({i, *what});
    return out;
}

std::vector<Overlap> overlapsOfControls(const DrawList& list, Vec2 canvas) {
    std::vector<Overlap> out;
    std::vector<KeepClear> controls = keepClearOf(list, canvas);
    if (controls.empty()) return out;
    for (std::size_t i = firstSeen(list, canvas); i < list.items.size(); ++i) {
        const DrawItem& d = list.items[i];
        if (d.ui || !drawn(d) || fillsView(d, canvas) || held(d)) continue;
        Box b = boxOf(d);
        for (const KeepClear& k : controls) {
            Box c = boxOf(list.items[k.item]);
            if (overlap(b, c) && !standsOn(b, c)) out.push_back({i, k});
        }
    }
    return out;
}

ClearShown clearShownByShake(const DrawList& list, Vec2 canvas, Vec2 restShift) {
    const int cols = int(std::ceil(canvas.x / kCell)), rows = int(std::ceil(canvas.y / kCell));
    if (cols <= 0 || rows <= 0) return {};
    // For each cell: covered now, and the first picture covering it at rest (+1; 0: none).
    std::vector<char> now(std::size_t(cols) * std::size_t(rows), 0);
    std::vector<std::size_t> rest(now.size(), 0);
    auto cell = [cols](int x, int y) { return std::size_t(y) * std::size_t(cols) + std::size_t(x); };
    auto paint = [&](const Box& b, auto&& mark) {
        float ex = b.h.x * std::fabs(b.cosA) + b.h.y * std::fabs(b.sinA);
        float ey = b.h.x * std::fabs(b.sinA) + b.h.y * std::fabs(b.cosA);
        int x0 = std::max(0, int(std::floor((b.c.x - ex) / kCell)));
        int x1 = std::min(cols - 1, int(std::floor((b.c.x + ex) / kCell)));
        int y0 = std::max(0, int(std::floor((b.c.y - ey) / kCell)));
        int y1 = std::min(rows - 1, int(std::floor((b.c.y + ey) / kCell)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (contains(b, {(float(x) + 0.5f) * kCell, (float(y) + 0.5f) * kCell}))
                    mark(cell(x, y));
    };
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& d = list.items[i];
        Box b;
        if (d.kind == DrawItem::Kind::Darkness && d.tint.a >= 250) {
            b = {canvas * 0.5f, canvas * 0.5f};
        } else if (drawn(d) && d.tint.a >= 250) {
            b = boxOf(d);
        } else {
            continue;  // see-through: the clear colour shows through it
        }
        paint(b, [&](std::size_t c) { now[c] = 1; });
        if (!d.ui) b.c += restShift;
        paint(b, [&](std::size_t c) {
            if (!rest[c]) rest[c] = i + 1;
        });
    }
    // An edge of the view that the scene covers all along at rest: past it, the clear colour
    // is outside the scene. Where the clear colour meets an edge at rest (a sky left to
    // it), more of it past that edge is more sky.
    auto coveredRow = [&](int y) {
        for (int x = 0; x < cols; ++x)
            if (!rest[cell(x, y)]) return false;
        return true;
    };
    auto coveredCol = [&](int x) {
        for (int y = 0; y < rows; ++y)
            if (!rest[cell(x, y)]) return false;
        return true;
    };
    const bool top = coveredRow(0), bottom = coveredRow(rows - 1);
    const bool left = coveredCol(0), right = coveredCol(cols - 1);
    ClearShown out;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            if (now[cell(x, y)]) continue;
            // Where the camera at rest draws what this cell shows now.
            Vec2 p = Vec2{(float(x) + 0.5f) * kCell, (float(y) + 0.5f) * kCell} + restShift;
            bool outside = (p.y < 0 && top) || (p.y > canvas.y && bottom) || (p.x < 0 && left) ||
                           (p.x > canvas.x && right);
            if (!outside) continue;
            float l = float(x * kCell), t = float(y * kCell);
            if (out.cells == 0) {
                int ex = std::clamp(int(std::floor(p.x / kCell)), 0, cols - 1);
                int ey = std::clamp(int(std::floor(p.y / kCell)), 0, rows - 1);
                out.edgeOf = rest[cell(ex, ey)] - 1;
                out.left = l, out.top = t, out.right = l + kCell, out.bottom = t + kCell;
            }
            ++out.cells;
            out.left = std::min(out.left, l), out.top = std::min(out.top, t);
            out.right = std::max(out.right, l + kCell), out.bottom = std::max(out.bottom, t + kCell);
        }
    out.right = std::min(out.right, canvas.x), out.bottom = std::min(out.bottom, canvas.y);
    return out;
}

}  // namespace sp::front
