#include "media/draw_plan.h"

#include <algorithm>
#include <cmath>

#include "media/picture.h"

namespace sp::front {

namespace {

using Rect = CanvasRect;

Rect around(Vec2 c, Vec2 half) { return {c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y}; }

Rect clipped(Rect a, const Rect& to) {
    return {std::max(a.l, to.l), std::max(a.t, to.t), std::min(a.r, to.r), std::min(a.b, to.b)};
}

Rect joined(const Rect& a, const Rect& b) {
    return {std::min(a.l, b.l), std::min(a.t, b.t), std::max(a.r, b.r), std::max(a.b, b.b)};
}

// Joins rectangles that overlap or stand closer than `gap`, then the pair that grows least,
// until at most `most` are left, each apart from the others.
void apart(std::vector<Rect>& rs, float gap, std::size_t most) {
    for (;;) {
        bool again = false;
        for (std::size_t i = 0; i < rs.size() && !again; ++i)
            for (std::size_t j = i + 1; j < rs.size() && !again; ++j) {
                const Rect &a = rs[i], &b = rs[j];
                if (a.l < b.r + gap && b.l < a.r + gap && a.t < b.b + gap && b.t < a.b + gap) {
                    rs[i] = joined(a, b);
                    rs.erase(rs.begin() + std::ptrdiff_t(j));
                    again = true;
                }
            }
        if (again) continue;
        if (rs.size() <= most) return;
        std::size_t bi = 0, bj = 1;
        float least = 0;
        for (std::size_t i = 0; i < rs.size(); ++i)
            for (std::size_t j = i + 1; j < rs.size(); ++j) {
                float grows = joined(rs[i], rs[j]).area() - rs[i].area() - rs[j].area();
                if ((i == 0 && j == 1) || grows < least) least = grows, bi = i, bj = j;
            }
        rs[bi] = joined(rs[bi], rs[bj]);
        rs.erase(rs.begin() + std::ptrdiff_t(bj));
    }
}

// What of `r` lies outside `h`: up to four bands, the ones above and below across all of it,
// the ones beside between them.
std::vector<Rect> without(const Rect& r, const Rect& h) {
    const Rect in = clipped(h, r);
    if (in.empty()) return {r};
    std::vector<Rect> out;
    for (Rect b : {Rect{r.l, r.t, r.r, in.t}, Rect{r.l, in.b, r.r, r.b},
                   Rect{r.l, in.t, in.l, in.b}, Rect{in.r, in.t, r.r, in.b}})
        if (!b.empty()) out.push_back(b);
    return out;
}

// A fraction of a picture's box on the canvas, mirrored as the picture is.
Rect inBox(Rect f, const Rect& box, const DrawItem& d) {
    if (d.flipX) f = {1 - f.r, f.t, 1 - f.l, f.b};
    if (d.flipY) f = {f.l, 1 - f.b, f.r, 1 - f.t};
    const float w = box.r - box.l, h = box.b - box.t;
    return {box.l + f.l * w, box.t + f.t * h, box.l + f.r * w, box.t + f.b * h};
}

// Characters of the longest line and the number of lines, as written (UTF-8).
void lines(const std::string& s, int& longest, int& count) {
    longest = 0, count = 1;
    int now = 0;
    for (unsigned char ch : s) {
        if (ch == '\n') {
            ++count, now = 0;
        } else if ((ch & 0xC0) != 0x80) {
            longest = std::max(longest, ++now);
        }
    }
}

// What the renderer fills for an item: its box (turned, its bounding box) and the share of
// that box the item's own pixels take.
struct Extent {
    Rect box;
    float share = 1;
};

Extent extentOf(const DrawItem& d, Vec2 canvas) {
    switch (d.kind) {
        case DrawItem::Kind::Shade:
        case DrawItem::Kind::Darkness:
            // The dark is drawn around the light to the canvas's edges, the light over it.
            return {{0, 0, canvas.x, canvas.y}, 1};
        case DrawItem::Kind::Text: {
            // No font headless: DejaVu Sans runs about 0.55 of its height a character.
            int longest = 0, count = 1;
            lines(d.text, longest, count);
            float w = 0.55f * d.textSize * float(longest);
            if (d.wrap > 0 && w > d.wrap) {
                count = int(std::ceil(w / d.wrap)) + count - 1;
                w = d.wrap;
            }
            return {around(d.centre, Vec2{w, 1.2f * d.textSize * float(count)} * 0.5f), 1};
        }
        case DrawItem::Kind::Particle: {
            float s = d.variant == 0 ? d.size.x * 1.6f : d.size.x;  // twinkles are drawn larger
            return {around(d.centre, {s / 2, s / 2}), 1};
        }
        case DrawItem::Kind::Ring: {
            // Only its frame is painted: 12 pixels wide round a box 4 larger each side.
            Vec2 outer = d.size + Vec2{8, 8};
            float frame = std::max(0.f, 24 * (outer.x + outer.y) - 4 * 144);
            float box = std::max(1.f, outer.x * outer.y);
            return {around(d.centre, outer * 0.5f), std::min(1.f, frame / box)};
        }
        case DrawItem::Kind::Picture:
            break;
    }
    Vec2 size = d.size;
    Vec2 centre = d.centre;
    if (d.fill < 1) {
        // A partly filled bar: only the filled part is drawn.
        if (d.horizontalFill) {
            centre.x -= size.x * (1 - d.fill) / 2;
            size.x *= d.fill;
        } else {
            centre.y += size.y * (1 - d.fill) / 2;
            size.y *= d.fill;
        }
    }
    float a = d.angle * kPi / 180.f;
    float c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    Vec2 half{(size.x * c + size.y * s) / 2, (size.x * s + size.y * c) / 2};
    float box = 4 * half.x * half.y;
    return {around(centre, half), box > 0 ? size.x * size.y / box : 0};
}

}  // namespace

PictureOpacity OpaquePictures::operator()(const std::string& picture) {
    auto it = known_.find(picture);
    if (it != known_.end()) return it->second;
    PictureOpacity o;
    if (const nlohmann::json* desc = catalog_.picture(picture)) {
        o.whole = gfx::pictureOpaque(*desc);
        gfx::OpaquePart p = gfx::opaquePart(*desc);
        if (!p.empty()) o.part = {p.l, p.t, p.r, p.b};
        for (const gfx::OpaquePart& q : gfx::paintedParts(*desc))
            o.painted.push_back({q.l, q.t, q.r, q.b});
        gfx::OpaquePart c = gfx::clearPart(*desc);
        if (!c.empty()) o.clear = {c.l, c.t, c.r, c.b};
        if (!o.whole)
            if (auto holes = gfx::opaqueBut(*desc); holes && !holes->empty()) {
                o.wholeBut = true;
                for (const gfx::OpaquePart& h : *holes) o.holes.push_back({h.l, h.t, h.r, h.b});
            }
    }
    return known_[picture] = o;
}

bool drawnAsItsItem(const DrawItem& d) {
    if (!d.ui || !d.object) return true;
    return !d.object->button && !(d.object->image && !d.object->image->virtualControl.empty());
}

DrawPlan planDrawing(const DrawList& list, Vec2 canvas, const OpacityOf& opacity,
                     float devicePerCanvas, Raster raster) {
    DrawPlan plan;
    const std::size_t n = list.items.size();
    plan.skip.assign(n, 0);
    plan.copy.assign(n, 0);
    plan.only.assign(n, {});
    plan.hole.assign(n, {});
    plan.parts.assign(n, {});
    plan.shows.assign(n, {});
    plan.share.assign(n, 1);
    plan.meet.assign(n, 0);
    std::vector<double> paints(n, 0);  // what each item fills
    plan.panel = n;
    for (std::size_t k = 0; k < n && plan.panel == n; ++k)
        if (list.items[k].kind == DrawItem::Kind::Shade && list.items[k].ui) plan.panel = k;
    const Rect view{0, 0, canvas.x, canvas.y};
    plan.canvasArea = std::max(1.0, double(view.area()));
    plan.canvas = canvas;
    const float px = 1 / std::max(1e-3f, devicePerCanvas);
    plan.edge = 2 * px;
    // Rounded down to whole pixels, a far edge may land up to two pixels short of where it
    // falls; a near one never moves past another that stands before it.
    const bool cut = raster == Raster::PixelCentres;
    const float far = cut ? 0 : 2 * px;
    // Along one axis, whether every pixel the item paints (from lo to hi, clipped to the view
    // from vlo to vhi) is painted by the hider (from hlo to hhi).
    auto within = [&](float lo, float hi, float vlo, float vhi, float hlo, float hhi) {
        if (std::max(lo, vlo) < hlo) return false;
        // The view's far edge is where the canvas's clip ends: a hider that reaches it paints
        // the last pixel the clip lets through.
        return std::min(hi, vhi) <= hhi - far || (lo == hlo && hi - lo <= hhi - hlo) ||
               hhi >= vhi - 0.01f * px;
    };
    auto hides = [&](const Rect& h, const Rect& item) {
        return within(item.l, item.r, view.l, view.r, h.l, h.r) &&
               within(item.t, item.b, view.t, view.b, h.t, h.b);
    };
    // What of `shows` is left once the hider's rows or columns across all of it are taken off
    // either end.
    auto cutBy = [&](const Rect& h, Rect shows) {
        auto side = [&](float& lo, float& hi, float vhi, float hlo, float hhi) {
            if (hlo <= lo && hhi - far > lo) lo = std::min(hi, hhi - far);
            if (hlo > lo && hlo < hi && (hi <= hhi - far || hhi >= vhi - 0.01f * px)) hi = hlo;
        };
        if (within(shows.l, shows.r, view.l, view.r, h.l, h.r))
            side(shows.t, shows.b, view.b, h.t, h.b);
        if (within(shows.t, shows.b, view.t, view.b, h.t, h.b))
            side(shows.l, shows.r, view.r, h.l, h.r);
        return shows;
    };

    // From the top down: what the opaque pictures drawn later hide, each by its opaque part.
    std::vector<Rect> hiders;
    for (std::size_t k = n; k-- > 0;) {
        const DrawItem& d = list.items[k];
        Extent e = extentOf(d, canvas);
        if (!std::isfinite(e.box.l + e.box.t + e.box.r + e.box.b)) {
            plan.skip[k] = 1;  // nowhere on the canvas: the renderer passes it by
            continue;
        }
        // Too big to be anything but a mistake: the renderer passes it by at any window size
        // near the canvas's.
        if (d.kind == DrawItem::Kind::Picture && double(d.size.x) * d.size.y > 64 * plan.canvasArea)
            continue;
        Rect seen = clipped(e.box, view);
        // Where a text goes is only guessed here: it is always drawn.
        bool invisible = d.tint.a == 0 || (d.kind != DrawItem::Kind::Text && seen.empty()) ||
                         (d.kind == DrawItem::Kind::Picture && d.fill <= 0);
        const bool asItem = d.kind != DrawItem::Kind::Text && drawnAsItsItem(d);
        bool hidden = asItem && std::any_of(hiders.begin(), hiders.end(),
                                            [&](const Rect& h) { return hides(h, e.box); });
        Rect shows = seen;
        if (!invisible && !hidden && asItem && cut && d.kind == DrawItem::Kind::Picture) {
            for (int pass = 0, changed = 1; changed && pass < 4; ++pass) {
                changed = 0;
                for (const Rect& h : hiders) {
                    Rect now = cutBy(h, shows);
                    changed |= !(now == shows);
                    shows = now;
                }
            }
            hidden = shows.empty();
            if (!(shows == seen)) plan.only[k] = shows;
        }
        if (invisible || hidden) {
            plan.skip[k] = 1;
            continue;
        }
        double area = double(shows.area()) * double(e.share);
        plan.shows[k] = shows;
        plan.share[k] = e.share;
        const bool upright = std::fmod(std::fabs(d.angle), 360.f) == 0;
        PictureOpacity o =
            d.kind == DrawItem::Kind::Picture && opacity ? opacity(d.picture) : PictureOpacity{};
        if (cut && asItem && d.kind == DrawItem::Kind::Picture && upright && d.fill >= 1 &&
            !o.whole && !o.painted.empty()) {
            // Only where its layers paint, four device pixels wider for their antialiased
            // edges and the filtering; clipped apart, each pixel is painted once.
            const float w = e.box.r - e.box.l, h = e.box.b - e.box.t, in = 4 * px;
            std::vector<Rect> parts;
            for (Rect f : o.painted) {
                if (d.flipX) f = {1 - f.r, f.t, 1 - f.l, f.b};
                if (d.flipY) f = {f.l, 1 - f.b, f.r, 1 - f.t};
                Rect r = clipped({e.box.l + f.l * w - in, e.box.t + f.t * h - in,
                                  e.box.l + f.r * w + in, e.box.t + f.b * h + in},
                                 shows);
                if (!r.empty()) parts.push_back(r);
            }
            apart(parts, 2 * px, 4);
            double painted = 0;
            for (const Rect& r : parts) painted += r.area();
            if (parts.empty()) {
                plan.skip[k] = 1;  // clear all over where it shows
                plan.shows[k] = {};
                continue;
            }
            if (painted < 0.8 * shows.area()) {
                plan.parts[k] = std::move(parts);
                area = painted;
            }
        }
        if (cut && asItem && d.kind == DrawItem::Kind::Picture && upright && d.fill >= 1 &&
            o.whole && d.tint.a == 255 && !d.flipX && !d.flipY && plan.parts[k].empty()) {
            // An opaque picture over the middle of another (a slide on its backdrop): only the
            // bands around it are painted. They meet, so a pixel at a seam may be painted
            // twice: only a picture copied without blending may be.
            Rect over;
            for (const Rect& h : hiders)
                if (Rect in = clipped(h, shows); in.area() > over.area()) over = in;
            if (over.area() > 0.2f * shows.area()) {
                std::vector<Rect> bands;
                for (Rect b :
                     {Rect{shows.l, shows.t, shows.r, over.t},
                      Rect{shows.l, over.b, shows.r, shows.b},
                      Rect{shows.l, over.t, over.l, over.b}, Rect{over.r, over.t, shows.r, over.b}})
                    if (!b.empty()) bands.push_back(b);
                double painted = 0;
                for (const Rect& b : bands) painted += b.area();
                if (!bands.empty()) {
                    plan.parts[k] = std::move(bands);
                    area = painted;
                }
            }
        }
        if (cut && asItem && d.kind == DrawItem::Kind::Picture && upright && d.fill >= 1) {
            // Around a hole, what is left of it is painted: its own clear middle, four device
            // pixels in for the antialiased edge and the filtering, and the opaque picture
            // over it that hides most of it, a device pixel in so the rounded edges stay
            // under it.
            std::vector<Rect> holes;
            if (!o.clear.empty()) {
                Rect c = inBox(o.clear, e.box, d);
                holes.push_back({c.l + 4 * px, c.t + 4 * px, c.r - 4 * px, c.b - 4 * px});
            }
            Rect over;
            for (const Rect& h : hiders) {
                Rect in = clipped({h.l + px, h.t + px, h.r - px, h.b - px}, shows);
                if (in.area() > over.area()) over = in;
            }
            if (!over.empty()) holes.push_back(over);
            // Outer edges a device pixel wider, so rounding them never cuts into the picture.
            std::vector<Rect> rs = plan.parts[k];
            if (rs.empty())
                rs.push_back(
                    clipped({shows.l - px, shows.t - px, shows.r + px, shows.b + px}, view));
            for (const Rect& h : holes) {
                if (h.empty()) continue;
                std::vector<Rect> left;
                for (const Rect& r : rs)
                    for (const Rect& b : without(r, h)) left.push_back(b);
                rs = std::move(left);
            }
            if (rs.empty()) {
                plan.skip[k] = 1;  // nothing of it shows around the hole
                plan.shows[k] = {};
                continue;
            }
            double painted = 0;
            for (const Rect& r : rs) painted += r.area();
            // Worth the extra clips only where it leaves out a good part.
            if (painted < 0.9 * area) {
                plan.parts[k] = std::move(rs);
                plan.meet[k] = 1;
                area = painted;
            }
        }
        if (d.kind == DrawItem::Kind::Shade) {
            // Under the largest opaque part over it, the shade would not show.
            for (const Rect& h : hiders) {
                Rect in = clipped({h.l, h.t, h.r - far, h.b - far}, seen);
                if (in.area() > plan.hole[k].area()) plan.hole[k] = in;
            }
            area -= plan.hole[k].area();
        }
        plan.drawnArea += area;
        paints[k] = area;

        if (d.kind != DrawItem::Kind::Picture || !asItem || d.tint.a != 255) continue;
        if (o.wholeBut && upright && d.fill >= 1 && plan.clear) {
            // Over the whole canvas, it leaves only its holes to clear, four device pixels
            // wider for their antialiased edges and the filtering.
            Rect inner{view.l + plan.edge, view.t + plan.edge, view.r - plan.edge,
                       view.b - plan.edge};
            if (hides(e.box, inner)) {
                plan.clear = false;
                for (const Rect& f : o.holes) {
                    Rect h = inBox(f, e.box, d);
                    h = clipped({h.l - 4 * px, h.t - 4 * px, h.r + 4 * px, h.b + 4 * px}, view);
                    if (!h.empty()) plan.clearParts.push_back(h);
                }
            }
        }
        // Turned or mirrored copies go another way through the renderer: only upright ones
        // are copied.
        plan.copy[k] = o.whole && upright && !d.flipX && !d.flipY;
        // A partly filled bar shows a part of its picture: an opaque one hides by that part.
        if ((d.fill < 1 && !o.whole) || !upright || (!o.whole && o.part.empty())) continue;
        Rect part = o.whole ? Rect{0, 0, 1, 1} : o.part;
        if (d.flipX) part = {1 - part.r, part.t, 1 - part.l, part.b};
        if (d.flipY) part = {part.l, 1 - part.b, part.r, 1 - part.t};
        // A side inside the picture is anti-aliased, and filtering spreads it a texel further:
        // four device pixels in, the part is opaque.
        const float w = e.box.r - e.box.l, h = e.box.b - e.box.t, in = 4 * px;
        // The picture's own sides are kept as they are, to the last bit.
        Rect hider{part.l > 0 ? e.box.l + part.l * w + in : e.box.l,
                   part.t > 0 ? e.box.t + part.t * h + in : e.box.t,
                   part.r < 1 ? e.box.l + part.r * w - in : e.box.r,
                   part.b < 1 ? e.box.t + part.b * h - in : e.box.b};
        if (hider.empty()) continue;
        hiders.push_back(hider);
        // The background is painted along the canvas's edges, `edge` wide, before anything:
        // a hider that covers all within that frame leaves nothing else to clear.
        Rect inner{view.l + plan.edge, view.t + plan.edge, view.r - plan.edge, view.b - plan.edge};
        if (hides(hider, inner)) plan.clear = false;
    }
    double cleared = plan.clear ? plan.canvasArea : 2.0 * plan.edge * (view.r + view.b);
    for (const Rect& h : plan.clearParts) cleared += h.area();
    plan.drawnArea += cleared;
    // A panel whose shade an opaque picture over it hides (a show over the whole window that
    // holds the touches) leaves nothing of the scene under it to keep.
    while (plan.panel < n && plan.skip[plan.panel] && list.items[plan.panel].tint.a > 0) {
        std::size_t k = plan.panel + 1;
        while (k < n && !(list.items[k].kind == DrawItem::Kind::Shade && list.items[k].ui)) ++k;
        plan.panel = k;
    }
    for (std::size_t k = 0; k < n && k <= plan.panel; ++k) plan.underPanel += paints[k];
    plan.underPanel += cleared;
    return plan;
}

namespace {

bool within(const std::vector<std::size_t>& some, const std::vector<std::size_t>& all) {
    return std::includes(all.begin(), all.end(), some.begin(), some.end());
}

}  // namespace

bool KeptLayers::placeMovers(const DrawList& list, const DrawPlan& whole, Frame& f) const {
    f.boxes.clear();
    for (std::size_t i : f.movers) {
        const DrawItem& d = list.items[i];
        // Text is placed by the font, known only to the renderer; a shade or the dark covers
        // all: neither is a small picture moving.
        if (d.kind == DrawItem::Kind::Text || d.kind == DrawItem::Kind::Shade ||
            d.kind == DrawItem::Kind::Darkness)
            return false;
        Rect b = extentOf(d, whole.canvas).box;
        // A pressed button or control is drawn a little larger than its item; a few pixels
        // more for the filtering at its sides.
        const float growX = 0.06f * (b.r - b.l) + 3, growY = 0.06f * (b.b - b.t) + 3;
        b = clipped({b.l - growX, b.t - growY, b.r + growX, b.b + growY},
                    {0, 0, whole.canvas.x, whole.canvas.y});
        if (!std::isfinite(b.l + b.t + b.r + b.b)) return false;
        if (!b.empty()) f.boxes.push_back(b);
    }
    apart(f.boxes, 2, 4);
    double copy = whole.canvasArea + whole.drawnArea - whole.underPanel;
    for (const Rect& b : f.boxes) copy += areaWithin(f.layersPlan, b);
    // A copy is not free: the movers are left out only where it saves a good part.
    return copy <= 0.75 * whole.drawnArea;
}

KeptLayers::Frame KeptLayers::next(const DrawList& list, const DrawPlan& whole, const Planner& plan,
                                   bool movers, const std::vector<double>& extra) {
    Frame f;
    const std::size_t n = list.items.size();
    // What is under a panel that paints less than a copy of the window is painted.
    const bool panel = whole.panel < n && whole.underPanel > whole.canvasArea;
    if (whole.panel < n && !panel) movers = false;
    if (!panel && !movers) {
        // Nothing is kept of a scene without a panel unless what moves over it can be drawn
        // apart.
        last_.clear();
        known_ = kept_ = false;
        movers_.clear();
        changed_.clear();
        was_ = Was::None;
        panel_ = false;
        return f;
    }
    f.end = panel ? whole.panel + 1 : n;
    // A panel shown or gone: the layers are others.
    if (panel != panel_) {
        known_ = kept_ = false;
        was_ = Was::None;
        madeAgain_ = 0;
    }
    panel_ = panel;
    const bool sameSetting =
        known_ && extra == extra_ && list.background == background_ && last_.size() == f.end;
    std::vector<std::size_t> changed;
    if (sameSetting)
        for (std::size_t i = 0; i < f.end; ++i)
            if (!(list.items[i] == last_[i])) changed.push_back(i);
    last_.assign(list.items.begin(), list.items.begin() + std::ptrdiff_t(f.end));
    extra_ = extra;
    background_ = list.background;
    known_ = true;

    auto withMovers = [&](std::vector<std::size_t> some) {
        if (!movers) return false;
        f.movers = std::move(some);
        f.layersPlan = f.end == n ? whole : plan(firstItems(list, f.end));
        if (placeMovers(list, whole, f)) return true;
        f.movers.clear();
        f.boxes.clear();
        return false;
    };
    const bool mayMake =
        was_ == Was::None || was_ == Was::Copied || (was_ == Was::Made && madeAgain_ == 0);
    Use use = Use::Paint;
    if (sameSetting && kept_ && within(changed, movers_)) {
        // Only what is left out of the kept picture changed.
        if (movers_.empty() || withMovers(movers_)) use = Use::Copy;
    } else if (sameSetting && !changed.empty() &&
               (mayMake || (was_ == Was::Painted && within(changed, changed_)) ||
                (was_ == Was::Made && movers_.empty())) &&
               withMovers(changed)) {
        // The same few pictures move, or a few began to after the layers were made whole:
        // the rest is kept without them.
        use = Use::Make;
    } else if (panel && (mayMake || (sameSetting && changed.empty()))) {
        // A panel just shown, or a change after the scene stood still: made at once, and
        // once more for the scene's own first steps; a scene that stood a frame.
        use = Use::Make;
    }
    changed_ = sameSetting ? std::move(changed) : std::vector<std::size_t>{};
    if (use == Use::Make) {
        movers_ = f.movers;
        f.kept = withoutMovers(list, f.end, f.movers);
        f.keptPlan = f.movers.empty() && f.end == n ? whole : plan(f.kept);
    }
    madeAgain_ = use == Use::Make && was_ == Was::Made ? 1 : 0;
    if (use == Use::Paint) {
        // Kept still: a frame painted whole does not touch the kept picture, which holds
        // the layers as they stood but for its movers.
        if (!(sameSetting && kept_ && within(changed_, movers_))) kept_ = false;
    } else {
        kept_ = true;
    }
    was_ = use == Use::Paint ? Was::Painted : use == Use::Make ? Was::Made : Was::Copied;
    f.use = use;
    return f;
}

void KeptLayers::spoil() {
    last_.clear();
    known_ = kept_ = false;
    movers_.clear();
    was_ = Was::Painted;
}

DrawList firstItems(const DrawList& list, std::size_t end) {
    DrawList under;
    under.background = list.background;
    auto stop = list.items.begin() + std::ptrdiff_t(std::min(end, list.items.size()));
    under.items.assign(list.items.begin(), stop);
    return under;
}

DrawList withoutMovers(const DrawList& list, std::size_t end,
                       const std::vector<std::size_t>& movers) {
    DrawList kept;
    kept.background = list.background;
    std::size_t m = 0;
    for (std::size_t i = 0; i < std::min(end, list.items.size()); ++i) {
        if (m < movers.size() && movers[m] == i) {
            ++m;
            continue;
        }
        kept.items.push_back(list.items[i]);
    }
    return kept;
}

double areaWithin(const DrawPlan& plan, const CanvasRect& box) {
    double area = box.area();  // the background, filled first
    for (std::size_t i = 0; i < plan.shows.size(); ++i) {
        if (plan.skip[i]) continue;
        if (!plan.parts[i].empty()) {
            for (const Rect& r : plan.parts[i]) area += clipped(r, box).area();
            continue;
        }
        area += double(clipped(plan.shows[i], box).area()) * double(plan.share[i]);
        area -= clipped(plan.hole[i], box).area();
    }
    return area;
}

double paintedArea(const DrawPlan& whole, const KeptLayers::Frame& f) {
    if (f.use == KeptLayers::Use::Paint) return whole.drawnArea;
    // The copy, which fills the canvas, the layers again where the movers are, and what is
    // over the kept layers.
    double copy = whole.canvasArea + whole.drawnArea - whole.underPanel;
    for (const Rect& b : f.boxes) copy += areaWithin(f.layersPlan, b);
    if (f.use == KeptLayers::Use::Copy) return copy;
    // The kept picture has the shade whole, as the panel may move on it.
    return f.keptPlan.drawnArea + copy;
}

}  // namespace sp::front
