// Painting a frame with the least filling: what is copied, what is skipped as hidden, when
// the canvas needs no clear, and the overdraw the check reads.
#include "media/draw_plan.h"

#include <gtest/gtest.h>

#include <memory>

namespace sp::test {
namespace {

using front::DrawItem;
using front::DrawList;

const Vec2 kCanvas{1280, 720};

DrawItem picture(const char* name, Vec2 centre, Vec2 size) {
    DrawItem d;
    d.picture = name;
    d.centre = centre;
    d.size = size;
    return d;
}

// "sky" and "wall" are opaque all over, "tree" is not.
bool opaque(const std::string& p) { return p == "sky" || p == "wall"; }

front::DrawPlan plan(std::vector<DrawItem> items, float scale = 1) {
    DrawList l;
    l.items = std::move(items);
    return front::planDrawing(l, kCanvas, opaque, scale);
}

TEST(DrawPlan, AnOpaqueSkyOverTheCanvasHidesWhatIsUnderItAndNeedsNoClear) {
    DrawItem tree = picture("tree", {300, 300}, {200, 200});
    DrawItem sky = picture("sky", {640, 360}, {1280, 720});
    auto p = plan({tree, sky, tree});
    EXPECT_FALSE(p.clear);
    EXPECT_EQ(p.skip, (std::vector<char>{1, 0, 0}));
    EXPECT_EQ(p.copy, (std::vector<char>{0, 1, 0}));
    // The sky, the tree over it and the background's frame along the edges.
    double area = 1280.0 * 720 + 200.0 * 200 + 2.0 * 2 * (1280 + 720);
    EXPECT_NEAR(p.overdraw(), area / (1280.0 * 720), 1e-6);

    // A see-through sky hides nothing and the canvas is cleared under it.
    DrawItem clouds = picture("tree", {640, 360}, {1280, 720});
    p = plan({tree, clouds});
    EXPECT_TRUE(p.clear);
    EXPECT_EQ(p.skip, (std::vector<char>{0, 0}));
    EXPECT_NEAR(p.overdraw(), 2 + 200.0 * 200 / (1280.0 * 720), 1e-6);
}

TEST(DrawPlan, OnlyWhatIsSureToBeCoveredToTheLastPixelIsSkipped) {
    const DrawItem wall = picture("wall", {500, 400}, {400, 300});  // 300..700 by 250..550
    struct Case {
        const char* what;
        DrawItem item;
        float scale;
        bool skipped;
    };
    const Case cases[] = {
        {"well inside", picture("tree", {500, 400}, {100, 100}), 1, true},
        {"the same box as the wall", picture("tree", {500, 400}, {400, 300}), 1, true},
        {"sharing the near edge, narrower", picture("tree", {350, 400}, {100, 100}), 1, true},
        {"a pixel short of the far edge, which may round away",
         picture("tree", {649, 400}, {100, 100}), 1, false},
        {"two device pixels short of it", picture("tree", {648, 400}, {100, 100}), 1, true},
        {"two canvas pixels short at half the size: one device pixel",
         picture("tree", {648, 400}, {100, 100}), 0.5f, false},
        {"past the near edge by a fraction", picture("tree", {349.9f, 400}, {100, 100}), 1, false},
        {"turned so its corners poke out",
         [] {
             DrawItem d = picture("tree", {500, 400}, {380, 100});
             d.angle = 45;
             return d;
         }(),
         1, false},
    };
    for (const Case& c : cases) {
        auto p = plan({c.item, wall}, c.scale);
        EXPECT_EQ(p.skip[0] != 0, c.skipped) << c.what;
        EXPECT_TRUE(p.clear) << c.what;
    }
}

TEST(DrawPlan, WhatIsDrawnOtherwiseThanItsItemNeitherHidesNorIsHidden) {
    GameObject button;
    button.button = std::make_unique<UIButton>();
    DrawItem sky = picture("sky", {640, 360}, {1280, 720});
    DrawItem pressable = picture("tree", {640, 360}, {100, 100});
    pressable.ui = true;
    pressable.object = &button;

    // A button grows while pressed: never taken as hidden.
    auto p = plan({pressable, sky});
    EXPECT_EQ(p.skip[0], 0);

    // Translucent, turned or mirrored, an opaque picture is not copied as it is; partly
    // filled, it is copied but covers only its filled part. None hides the canvas.
    DrawItem faint = sky, turned = sky, mirrored = sky, bar = sky;
    faint.tint.a = 200;
    turned.angle = 180;
    mirrored.flipX = true;
    bar.fill = 0.99f;
    const DrawItem kinds[] = {faint, turned, mirrored, bar};
    for (const DrawItem& d : kinds) {
        p = plan({picture("tree", {640, 360}, {50, 50}), d});
        EXPECT_EQ(p.copy[1], d.fill < 1 ? 1 : 0);
        EXPECT_EQ(p.skip[0], 0);
        EXPECT_TRUE(p.clear);
    }
    // A sky wider than the canvas hides what crosses the canvas's edge under it.
    DrawItem wide = picture("sky", {640, 360}, {1440, 720});
    p = plan({picture("tree", {1250, 300}, {200, 100}), wide});
    EXPECT_EQ(p.skip[0], 1);
    EXPECT_FALSE(p.clear);

    // Wholly clear, or wholly off the canvas: nothing to paint.
    DrawItem gone = picture("tree", {640, 360}, {100, 100}), away = gone;
    gone.tint.a = 0;
    away.centre = {2000, 360};
    p = plan({gone, away});
    EXPECT_EQ(p.skip, (std::vector<char>{1, 1}));
    EXPECT_NEAR(p.overdraw(), 1, 1e-9);
}

TEST(DrawPlan, ShadesParticlesAndBarsCountWhatTheyPaint) {
    DrawItem shade;
    shade.kind = DrawItem::Kind::Shade;
    shade.ui = true;
    shade.centre = kCanvas * 0.5f;
    shade.size = kCanvas;
    shade.tint = Color{0, 0, 0, 120};
    DrawItem spark;
    spark.kind = DrawItem::Kind::Particle;
    spark.centre = {100, 100};
    spark.size = {10, 10};
    spark.variant = 0;  // a twinkle, drawn 1.6 times its size
    DrawItem bar = picture("tree", {640, 100}, {400, 40});
    bar.fill = 0.25f;
    auto p = plan({shade, spark, bar});
    double canvas = 1280.0 * 720;
    EXPECT_NEAR(p.overdraw(), (2 * canvas + 16.0 * 16 + 100.0 * 40) / canvas, 1e-6);
}

}  // namespace
}  // namespace sp::test
