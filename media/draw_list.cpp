/*
 * Turns the engine's shown objects into a flat list of items, back to front. One pass sorts each
 * object's parts into four groups: world items with a sort key, particles, UI outside panels, and
 * panels; only the first is sorted, and the groups are then joined in that order with the focus
 * ring last. World positions go through worldToScreen(), while UI positions are taken as canvas
 * pixels already. Items point at the engine's objects rather than copying them, so the list must
 * not be read once those objects are gone.
 */
#include "media/draw_list.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace sp::front {

namespace {

bool shown(const GameObject& o) { return !o.destroyed && o.activeInHierarchy(); }

// A panel's own pictures and everything inside it, as the touch routing counts them.
bool inPanel(const GameObject& o) {
    // The walk starts at the object itself, so the modal picture lands in the same group as its
    // children.
    for (const GameObject* p = &o; p; p = p->parent())
        if (p->image && p->image->modal) return true;
    return false;
}

}  // namespace

DrawList buildDrawList(const Engine& engine) {
    DrawList out;
    // With no main camera the list keeps its default background.
    if (GameObject* cam = engine.mainCamera()) out.background = cam->camera->background;
    const float ppu = engine.pixelsPerUnit();

    struct Keyed {
        std::tuple<int, int, int> key;
        DrawItem item;
    };
    std::vector<Keyed> world;
    std::vector<DrawItem> particles, uiOutside, panels;

    for (auto& sp : engine.objects()) {
        const GameObject& o = *sp;
        if (!shown(o)) continue;
        Vec3 pos = o.position();
        Vec3 sc = o.lossyScale();
        // Screen angles turn clockwise; the engine's rotations turn counter-clockwise.
        float angle = -o.rotation();
        if (o.isUI) {
            // Panels come over all other UI, whatever the scene's order: what they hold
            // from touches is dimmed with the rest, so a child sees what can be pressed.
            std::vector<DrawItem>& ui = inPanel(o) ? panels : uiOutside;
            // The shade goes in before the panel's own picture, so it darkens everything listed
            // earlier but not the panel. It does not depend on a sprite: a modal image without one
            // still dims the view.
            if (o.image && o.image->enabled && o.image->modal) {
                // A panel dims what is behind it: the touches go to it alone.
                DrawItem shade;
                shade.kind = DrawItem::Kind::Shade;
                shade.object = &o;
                shade.ui = true;
                shade.centre = engine.screenSize() * 0.5f;
                shade.size = engine.screenSize();
                shade.tint = Color{10, 14, 40, 120};
                ui.push_back(std::move(shade));
            }
            if (o.image && o.image->enabled && !o.image->sprite.empty()) {
                DrawItem d;
                d.object = &o;
                d.ui = true;
                d.picture = o.image->sprite.name;
                d.centre = pos.xy();
                // Sizes are kept positive and a negative scale becomes a flip: a width of 100 at
                // scale -2 gives 200 with flipX set.
                d.size = {std::fabs(o.image->size.x * sc.x), std::fabs(o.image->size.y * sc.y)};
                d.angle = angle;
                d.flipX = sc.x < 0;
                d.flipY = sc.y < 0;
                d.tint = o.image->tint;
                d.fill = o.image->fill;
                d.horizontalFill = o.image->horizontalFill;
                ui.push_back(std::move(d));
            }
            if (o.text && !o.text->text.empty()) {
                DrawItem d;
                d.kind = DrawItem::Kind::Text;
                d.object = &o;
                d.ui = true;
                d.centre = pos.xy();
                d.angle = angle;
                d.text = o.text->text;
                d.script = o.text->script;
            d.script = o.text->script;
                d.textSize = o.text->size * std::fabs(sc.y);
                d.tint = o.text->color;
                // The text wraps a little inside its own image: 500 pixels wide at scale 1 gives
                // 460. Without an image wrap stays 0 and lines are left as written.
                if (o.image) d.wrap = std::fabs(o.image->size.x * sc.x) * 0.92f;
                ui.push_back(std::move(d));
            }
            // A UI object ends here, so a sprite, darkness or particles on it are not drawn.
            continue;
        }
        if (o.sprite && o.sprite->enabled && !o.sprite->sprite.empty()) {
            DrawItem d;
            d.object = &o;
            d.picture = o.sprite->sprite.name;
            d.centre = engine.worldToScreen(pos);
            d.size = {std::fabs(o.sprite->size.x * sc.x) * ppu,
                      std::fabs(o.sprite->size.y * sc.y) * ppu};
            d.angle = angle;
            // A mirrored scale and the sprite's own flip cancel out: both together show the
            // picture the right way round.
            d.flipX = (sc.x < 0) != o.sprite->flipX;
            d.flipY = sc.y < 0;
            d.tint = o.sprite->tint;
            world.push_back({{engine.sortingLayerRank(o.sprite->layer), o.sprite->order, o.orderInScene},
                             std::move(d)});
        }
        if (o.text && !o.text->text.empty()) {
            DrawItem d;
            d.kind = DrawItem::Kind::Text;
            d.object = &o;
            d.centre = engine.worldToScreen(pos);
            d.angle = angle;
            d.text = o.text->text;
            d.script = o.text->script;
            d.textSize = o.text->size * std::fabs(sc.y);
            d.tint = o.text->color;
            // Text takes the layer and order of a sprite on the same object, and so gets an equal
            // key; without a sprite it sorts at rank 0, order 0.
            int rank = o.sprite ? engine.sortingLayerRank(o.sprite->layer) : 0;
            int order = o.sprite ? o.sprite->order : 0;
            world.push_back({{rank, order, o.orderInScene}, std::move(d)});
        }
        if (o.darkness) {
            DrawItem d;
            d.kind = DrawItem::Kind::Darkness;
            d.object = &o;
            d.centre = engine.worldToScreen(pos);
            // Only the horizontal scale counts, so the light stays a circle: radius 2 at scale 1
            // and 100 pixels per unit gives 400 pixels across.
            float diameter = 2 * o.darkness->radius * std::fabs(sc.x) * ppu;
            d.size = {diameter, diameter};
            d.tint = o.darkness->color;
            d.fill = o.darkness->soft;
            world.push_back(
                {{engine.sortingLayerRank(o.darkness->layer), o.darkness->order, o.orderInScene},
                 std::move(d)});
        }
        if (o.particles) {
            for (const Particle& p : o.particles->live) {
                // This also keeps the division below from meeting a zero life.
                if (p.life <= 0) continue;
                float age = std::clamp(p.age / p.life, 0.f, 1.f);
                DrawItem d;
                d.kind = DrawItem::Kind::Particle;
                d.object = &o;
                d.centre = engine.worldToScreen(Vec3{p.pos.x, p.pos.y, 0});
                // A particle shrinks to 55% of its size over its life while turning once: 50
                // pixels at birth are 38.75 halfway and 27.5 at the end.
                float s = p.size * ppu * (1.f - 0.45f * age);
                d.size = {s, s};
                d.angle = 360.f * age;
                d.tint = p.color;
                // Only gravity changes a particle's speed, and only upright: its sideways
                // speed tells it apart for its whole life.
                // (A speed too large to be finite is one kind more.)
                const float k = std::fabs(p.vel.x) * 997.f;
                // A sideways speed of 1.5 gives 1495.5, whose remainder by 3 is 1.5, so variant 1.
                // The finite test is needed because fmod of infinity is not a number, which cannot
                // be turned into an int.
                d.variant = std::isfinite(k) ? int(std::fmod(k, 3.f)) : 0;
                // Fades late, so a burst reads as a pop rather than a smear.
                d.tint.a = (unsigned char)std::lround(float(p.color.a) * (1.f - age * age * age));
                // The cube in the alpha above is what delays the fade: a colour alpha of 200 is
                // still 175 at half life, and 0 at the end.
                particles.push_back(std::move(d));
            }
        }
    }
    // Keys compare layer rank first, then order, then place in the scene. The sort must be stable:
    // an object's sprite and text share a key, and the text stays on top only because it was
    // pushed second.
    std::stable_sort(world.begin(), world.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    out.items.reserve(world.size() + particles.size() + uiOutside.size() + panels.size());
    for (auto& k : world) out.items.push_back(std::move(k.item));
    for (auto& p : particles) out.items.push_back(std::move(p));
    for (auto& u : uiOutside) out.items.push_back(std::move(u));
    for (auto& u : panels) out.items.push_back(std::move(u));
    // The ring is the one item whose object stays null, so code reading UI items has to test the
    // pointer before using it.
    if (auto ring = engine.access().ring()) {
        DrawItem d;
        d.kind = DrawItem::Kind::Ring;
        d.ui = true;
        d.centre = ring->centre;
        d.size = ring->size;
        d.tint = {255, 214, 0, 255};
        out.items.push_back(std::move(d));
    }
    return out;
}

}  // namespace sp::front
