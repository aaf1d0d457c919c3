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

// A panel's see-through shade over the whole canvas.
DrawItem shade(Color tint = Color{0, 0, 0, 120}) {
    DrawItem d;
    d.kind = DrawItem::Kind::Shade;
    d.ui = true;
    d.centre = kCanvas * 0.5f;
    d.size = kCanvas;
    d.tint = tint;
    return d;
}

// "sky" and "wall" are opaque all over, "tree" is not; "sea" is below its top tenth;
// "hills" paints only its lower half and a cloud in its top left corner; "frame" is clear in
// its middle; "moonlit" is opaque but for a hole near its top left corner.
front::PictureOpacity opaque(const std::string& p) {
    front::PictureOpacity o;
    if (p == "sky" || p == "wall") o.whole = true, o.part = {0, 0, 1, 1};
    if (p == "frame") o.clear = {0.1f, 0.1f, 0.9f, 0.9f};
    if (p == "moonlit") o.wholeBut = true, o.holes = {{0.1f, 0.1f, 0.2f, 0.2f}};
    if (p == "sea") o.part = {0, 0.1f, 1, 1};
    if (p == "hills") o.painted = {{0, 0.5f, 1, 1}, {0.1f, 0.1f, 0.2f, 0.2f}};
    return o;
}

using front::Raster;

// As the software renderer paints, unless told otherwise: pictures are never cut there.
front::DrawPlan plan(std::vector<DrawItem> items, float scale = 1,
                     Raster raster = Raster::Rounded) {
    DrawList l;
    l.items = std::move(items);
    return front::planDrawing(l, kCanvas, opaque, scale, raster);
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

// A sky over the whole canvas with a hole cut in it needs the background only there.
TEST(DrawPlan, ASkyWithAHoleNeedsTheClearOnlyWhereTheHoleLetsItThrough) {
    DrawItem tree = picture("tree", {300, 300}, {200, 200});
    DrawItem sky = picture("moonlit", {640, 360}, {1280, 720});  // the hole 128..256 by 72..144
    for (Raster r : {Raster::PixelCentres, Raster::Rounded}) {
        auto p = plan({tree, sky}, 1, r);
        EXPECT_FALSE(p.clear);
        // Four device pixels wider, for its antialiased edge and the filtering.
        EXPECT_EQ(p.clearParts, (std::vector<front::CanvasRect>{{124, 68, 260, 148}}));
        EXPECT_EQ(p.skip, (std::vector<char>{0, 0})) << "what is under a holed sky is drawn";
        EXPECT_EQ(p.copy[1], 0) << "its holes are blended";
        double area = 1280.0 * 720 + 200.0 * 200 + 2.0 * 2 * (1280 + 720) + 136.0 * 80;
        EXPECT_NEAR(p.drawnArea, area, 1);
    }
    // Mirrored, the hole is near the top right corner; at twice the scale, half as wide a rim.
    sky.flipX = true;
    EXPECT_EQ(plan({sky}, 2).clearParts, (std::vector<front::CanvasRect>{{1022, 70, 1154, 146}}));
    sky.flipX = false;
    // An opaque wall over it all: nothing of the hole shows; a smaller sky: the whole clear.
    auto p = plan({sky, picture("wall", {640, 360}, {1280, 720})});
    EXPECT_FALSE(p.clear);
    EXPECT_TRUE(p.clearParts.empty());
    p = plan({picture("moonlit", {640, 360}, {1000, 720})});
    EXPECT_TRUE(p.clear);
    EXPECT_TRUE(p.clearParts.empty());
}

TEST(DrawPlan, OnlyWhatIsSureToBeCoveredToTheLastPixelIsSkipped) {
    const DrawItem wall = picture("wall", {500, 400}, {400, 300});  // 300..700 by 250..550
    struct Case {
        const char* what;
        DrawItem item;
        float scale;
        bool rounded, centres;  // skipped where places are rounded down; by pixel centres
    };
    const Case cases[] = {
        {"well inside", picture("tree", {500, 400}, {100, 100}), 1, true, true},
        {"the same box as the wall", picture("tree", {500, 400}, {400, 300}), 1, true, true},
        {"sharing the near edge, narrower", picture("tree", {350, 400}, {100, 100}), 1, true, true},
        {"a pixel short of the far edge, which may round away",
         picture("tree", {649, 400}, {100, 100}), 1, false, true},
        {"two device pixels short of it", picture("tree", {648, 400}, {100, 100}), 1, true, true},
        {"two canvas pixels short at half the size: one device pixel",
         picture("tree", {648, 400}, {100, 100}), 0.5f, false, true},
        {"a hair smaller all round", picture("tree", {500, 400}, {399.99f, 299.99f}), 1, false,
         true},
        {"past the far edge by a hair", picture("tree", {650.01f, 400}, {100, 100}), 1, false,
         false},
        {"past the near edge by a fraction", picture("tree", {349.9f, 400}, {100, 100}), 1, false,
         false},
        {"turned so its corners poke out",
         [] {
             DrawItem d = picture("tree", {500, 400}, {380, 100});
             d.angle = 45;
             return d;
         }(),
         1, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plan({c.item, wall}, c.scale).skip[0] != 0, c.rounded) << c.what;
        EXPECT_EQ(plan({c.item, wall}, c.scale, Raster::PixelCentres).skip[0] != 0, c.centres)
            << c.what << ", by pixel centres";
    }
}

// Where pixels are painted by their centres, a picture is cut to the part that opaque
// pictures over it leave, and a shade leaves out what one covers.
TEST(DrawPlan, APictureIsCutToWhatShowsAndAShadeToWhatIsNotCovered) {
    // The sea, opaque below its top tenth, over the lower half of the canvas; a wave under it
    // reaching above it.
    DrawItem sea = picture("sea", {640, 540}, {1280, 360});    // opaque from y 396
    DrawItem wave = picture("tree", {640, 450}, {1280, 300});  // 300..600
    auto p = plan({wave, sea}, 1, Raster::PixelCentres);
    EXPECT_EQ(p.skip[0], 0);
    // Down to where the sea's opaque part begins, and the few pixels its antialiased top
    // takes.
    EXPECT_EQ(p.only[0], (front::CanvasRect{0, 300, 1280, 400}));
    EXPECT_EQ(p.only[1], front::CanvasRect{}) << "the sea shows whole";
    EXPECT_NEAR(p.drawnArea, 1280.0 * 720 + 1280.0 * 100 + 1280.0 * 360, 1);
    // The software renderer draws the wave whole.
    EXPECT_EQ(plan({wave, sea}).only[0], front::CanvasRect{});
    // A side inside the sea's picture is antialiased: the wave is drawn four device pixels
    // into it.
    DrawItem shortSea = picture("sea", {640, 540}, {1280, 400});  // opaque from y 380
    p = plan({wave, shortSea}, 1, Raster::PixelCentres);
    EXPECT_EQ(p.only[0].b, 384);
    p = plan({wave, shortSea}, 2, Raster::PixelCentres);
    EXPECT_EQ(p.only[0].b, 382) << "four device pixels";
    // Not across the whole wave: nothing is cut.
    DrawItem narrowSea = picture("sea", {600, 540}, {1000, 360});
    EXPECT_EQ(plan({wave, narrowSea}, 1, Raster::PixelCentres).only[0], front::CanvasRect{});

    DrawItem card = picture("wall", {640, 360}, {400, 300});
    for (Raster r : {Raster::PixelCentres, Raster::Rounded}) {
        p = plan({shade(), card}, 1, r);
        EXPECT_EQ(p.hole[0], (front::CanvasRect{440, 210, r == Raster::Rounded ? 838.f : 840.f,
                                                r == Raster::Rounded ? 508.f : 510.f}));
        EXPECT_NEAR(p.overdraw(),
                    (2.0 * 1280 * 720 - p.hole[0].area() + 400.0 * 300) / (1280.0 * 720), 1e-6);
    }
}

// Where pixels are painted by their centres, a picture is clipped to where its layers paint.
TEST(DrawPlan, APictureIsDrawnOnlyWhereItsLayersPaint) {
    DrawItem hills = picture("hills", {640, 360}, {1280, 720});
    auto p = plan({hills}, 1, Raster::PixelCentres);
    // Four pixels wider each, for the antialiased edges and the filtering.
    ASSERT_EQ(p.parts[0].size(), 2u);
    EXPECT_EQ(p.parts[0][0], (front::CanvasRect{0, 356, 1280, 720}));
    EXPECT_EQ(p.parts[0][1], (front::CanvasRect{124, 68, 260, 148}));
    EXPECT_NEAR(p.drawnArea, 1280.0 * 720 + 1280.0 * 364 + 136.0 * 80, 1);
    // Mirrored upside down, the hills hang from the top and the cloud is at the bottom left.
    hills.flipY = true;
    p = plan({hills}, 1, Raster::PixelCentres);
    ASSERT_EQ(p.parts[0].size(), 2u);
    EXPECT_EQ(p.parts[0][0], (front::CanvasRect{0, 0, 1280, 364}));
    EXPECT_EQ(p.parts[0][1], (front::CanvasRect{124, 572, 260, 652}));
    hills.flipY = false;
    // Small, the parts come within two pixels of each other and are joined, so no pixel is
    // painted twice.
    DrawItem small = picture("hills", {100, 100}, {20, 20});
    p = plan({small}, 1, Raster::PixelCentres);
    ASSERT_EQ(p.parts[0].size(), 0u) << "joined, nearly all of it: drawn whole";
    // Scrolled so that only the cloud's corner of it is on the canvas.
    DrawItem away = picture("hills", {1200, 1000}, {1280, 720});  // 560..1840 by 640..1360
    p = plan({away}, 1, Raster::PixelCentres);
    ASSERT_EQ(p.parts[0].size(), 1u);
    EXPECT_EQ(p.parts[0][0], (front::CanvasRect{684, 708, 820, 720}));
    // Drawn by the software renderer: whole.
    EXPECT_TRUE(plan({hills}).parts[0].empty());
}

// Where pixels are painted by their centres, a picture is painted around what it leaves out:
// its own clear middle, or the opaque picture over it that hides the most of it.
TEST(DrawPlan, APictureIsPaintedAroundWhatHidesItsMiddle) {
    using Rects = std::vector<front::CanvasRect>;
    // The bands never overlap, so no pixel is painted twice.
    auto apart = [](const Rects& rs) {
        for (std::size_t i = 0; i < rs.size(); ++i)
            for (std::size_t j = i + 1; j < rs.size(); ++j)
                if (rs[i].l < rs[j].r && rs[j].l < rs[i].r && rs[i].t < rs[j].b &&
                    rs[j].t < rs[i].b)
                    return false;
        return true;
    };
    DrawItem clouds = picture("tree", {640, 360}, {1280, 720});
    DrawItem card = picture("wall", {640, 360}, {400, 300});  // 440..840 by 210..510
    auto p = plan({clouds, card}, 1, Raster::PixelCentres);
    // A device pixel into the card, so the rounded edges stay under it.
    EXPECT_EQ(
        p.parts[0],
        (Rects{{0, 0, 1280, 211}, {0, 509, 1280, 720}, {0, 211, 441, 509}, {839, 211, 1280, 509}}));
    EXPECT_TRUE(p.meet[0]);
    EXPECT_TRUE(apart(p.parts[0]));
    EXPECT_NEAR(p.drawnArea, 1280.0 * 720 * 2 - 398.0 * 298 + 400.0 * 300, 1);
    // At twice the scale, half a canvas pixel.
    EXPECT_EQ(plan({clouds, card}, 2, Raster::PixelCentres).parts[0][0],
              (front::CanvasRect{0, 0, 1280, 210.5f}));

    // Its own clear middle, four device pixels in; its outer edges a device pixel wider.
    DrawItem frame = picture("frame", {640, 360}, {1000, 500});  // 140..1140 by 110..610
    p = plan({frame}, 1, Raster::PixelCentres);
    EXPECT_EQ(p.parts[0], (Rects{{139, 109, 1141, 164},
                                 {139, 556, 1141, 611},
                                 {139, 164, 244, 556},
                                 {1036, 164, 1141, 556}}));
    EXPECT_TRUE(apart(p.parts[0]));
    // Both: the frame around its middle, and around the card in it.
    DrawItem bigCard = picture("wall", {640, 360}, {900, 480});  // 190..1090 by 120..600
    p = plan({frame, bigCard}, 1, Raster::PixelCentres);
    EXPECT_TRUE(apart(p.parts[0]));
    double left = 0;
    for (const front::CanvasRect& r : p.parts[0]) left += r.area();
    EXPECT_NEAR(left, 1002.0 * 502 - 898.0 * 478, 1);

    // A card that hides little of it: drawn whole.
    DrawItem stamp = picture("wall", {640, 360}, {100, 100});
    p = plan({clouds, stamp}, 1, Raster::PixelCentres);
    EXPECT_TRUE(p.parts[0].empty());
    EXPECT_FALSE(p.meet[0]);
    // The software renderer draws them whole.
    p = plan({clouds, card});
    EXPECT_TRUE(p.parts[0].empty());
    EXPECT_TRUE(plan({frame}).parts[0].empty());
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

    // Translucent or turned, an opaque picture neither is copied nor hides; mirrored, it
    // hides but goes through the renderer's turning path, blended; partly filled, it is
    // copied and hides by its filled part, which leaves the canvas to clear.
    struct Case {
        const char* what;
        DrawItem sky;
        bool copied, hides, covers;
    };
    DrawItem faint = sky, turned = sky, mirrored = sky, bar = sky;
    faint.tint.a = 200;
    turned.angle = 180;
    mirrored.flipX = true;
    bar.fill = 0.99f;
    const Case cases[] = {{"translucent", faint, false, false, false},
                          {"turned", turned, false, false, false},
                          {"mirrored", mirrored, false, true, true},
                          {"partly filled", bar, true, true, false}};
    for (const Case& c : cases) {
        p = plan({picture("tree", {640, 360}, {50, 50}), c.sky});
        EXPECT_EQ(p.copy[1] != 0, c.copied) << c.what;
        EXPECT_EQ(p.skip[0] != 0, c.hides) << c.what;
        EXPECT_EQ(p.clear, !c.covers) << c.what;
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
    DrawItem spark;
    spark.kind = DrawItem::Kind::Particle;
    spark.centre = {100, 100};
    spark.size = {10, 10};
    spark.variant = 0;  // a twinkle, drawn 1.6 times its size
    DrawItem bar = picture("tree", {640, 100}, {400, 40});
    bar.fill = 0.25f;
    auto p = plan({shade(), spark, bar});
    double canvas = 1280.0 * 720;
    EXPECT_NEAR(p.overdraw(), (2 * canvas + 16.0 * 16 + 100.0 * 40) / canvas, 1e-6);
}

// A slide on its backdrop: the backdrop is painted only around it. Bands meet, so a pixel at
// a seam may be painted twice: only an opaque picture, copied, is cut so.
TEST(DrawPlan, APictureWithAnOpaqueOneOverItsMiddleIsPaintedAroundIt) {
    const DrawItem slide = picture("wall", {640, 360}, {600, 400});
    auto p = plan({picture("sky", {640, 360}, {1280, 720}), slide}, 1, Raster::PixelCentres);
    ASSERT_EQ(p.parts[0].size(), 4u);
    // The backdrop but for the slide, the slide, and the frame of background at the edges.
    const double canvas = 1280.0 * 720;
    EXPECT_NEAR(p.overdraw(), (canvas - 600.0 * 400 + 600.0 * 400 + 4 * 2000.0) / canvas, 1e-6);
    for (const front::CanvasRect& band : p.parts[0]) {
        EXPECT_GE(band.l, 0);
        EXPECT_LE(band.r, 1280);
        EXPECT_FALSE(band.l > 344 && band.r < 936 && band.t > 164 && band.b < 556)
            << "nothing inside the slide";
    }
    auto seeThrough =
        plan({picture("tree", {640, 360}, {1280, 720}), slide}, 1, Raster::PixelCentres);
    // A see-through one too, in bands that meet on whole pixels, so none is blended twice.
    EXPECT_EQ(seeThrough.parts[0].size(), 4u);
    EXPECT_TRUE(seeThrough.meet[0]);
    EXPECT_FALSE(p.meet[0]) << "copied without blending, a seam may be painted twice";
    EXPECT_TRUE(plan({picture("sky", {640, 360}, {1280, 720}), slide}).parts[0].empty())
        << "the software renderer is never cut";
}

DrawItem panelShade() { return shade(Color{10, 14, 40, 120}); }

front::Planner planner(Raster raster = Raster::PixelCentres) {
    return
        [raster](const DrawList& l) { return front::planDrawing(l, kCanvas, opaque, 1, raster); };
}

DrawList frame(std::vector<DrawItem> items) {
    DrawList l;
    l.items = std::move(items);
    return l;
}

TEST(KeptLayers, TheSceneUnderAPanelIsKeptWhileItStandsStill) {
    using Use = front::KeptLayers::Use;
    const DrawItem sky = picture("sky", {640, 360}, {1280, 720});
    const DrawItem card = picture("wall", {640, 360}, {400, 300});
    auto tree = [](float x) { return picture("tree", {x, 300}, {100, 100}); };
    struct Step {
        const char* what;
        DrawList list;
        std::vector<double> extra;
        Use use;
    };
    DrawList blue = frame({sky, tree(300), panelShade(), card});
    blue.background = Color{0, 0, 255, 255};
    DrawItem cardLower = card;
    cardLower.centre.y += 40;
    const Step steps[] = {
        {"no panel", frame({sky, tree(300)}), {}, Use::Paint},
        {"the panel shows", frame({sky, tree(300), panelShade(), card}), {}, Use::Make},
        {"nothing changed", frame({sky, tree(300), panelShade(), card}), {}, Use::Copy},
        {"only the card moved", frame({sky, tree(300), panelShade(), cardLower}), {}, Use::Copy},
        {"the tree moved once", frame({sky, tree(310), panelShade(), card}), {}, Use::Make},
        {"and again: made once more", frame({sky, tree(320), panelShade(), card}), {}, Use::Make},
        {"and on: it moves", frame({sky, tree(330), panelShade(), card}), {}, Use::Paint},
        {"still moving", frame({sky, tree(340), panelShade(), card}), {}, Use::Paint},
        {"stood still a frame", frame({sky, tree(340), panelShade(), card}), {}, Use::Make},
        {"kept again", frame({sky, tree(340), panelShade(), card}), {}, Use::Copy},
        {"the window changed", frame({sky, tree(340), panelShade(), card}), {2}, Use::Make},
        {"the background changed", blue, {2}, Use::Make},
        {"the panel went", frame({sky, tree(340)}), {2}, Use::Paint},
        {"and came back", frame({sky, tree(340), panelShade(), card}), {2}, Use::Make},
    };
    // As the software renderer paints: nothing is painted over a kept picture but the panel.
    const front::Planner plan = planner(Raster::Rounded);
    front::KeptLayers kept;
    for (const Step& s : steps) {
        auto p = plan(s.list);
        front::KeptLayers::Frame f = kept.next(s.list, p, plan, false, s.extra);
        EXPECT_EQ(f.use, s.use) << s.what;
        EXPECT_TRUE(f.movers.empty()) << s.what;
    }
    // A kept picture that turned out wrong is not copied: painted until the scene stands.
    kept.spoil();
    DrawList l = frame({sky, tree(340), panelShade(), card});
    EXPECT_EQ(kept.next(l, plan(l), plan, false).use, Use::Paint);
    EXPECT_EQ(kept.next(l, plan(l), plan, false).use, Use::Make);
    EXPECT_EQ(kept.next(l, plan(l), plan, false).use, Use::Copy);
}

// A hint bobbing under a panel, a piece dragged over a scene: the rest is kept without it,
// and where it is the layers are painted again over the copy.
TEST(KeptLayers, AFewSmallPicturesMovingArePaintedOverTheKeptOnes) {
    using Use = front::KeptLayers::Use;
    const DrawItem sky = picture("sky", {640, 360}, {1280, 720});
    const DrawItem clouds = picture("tree", {640, 360}, {1280, 720});  // see-through all over
    const DrawItem card = picture("wall", {640, 360}, {400, 300});
    auto tree = [](float x) { return picture("tree", {x, 300}, {100, 100}); };
    auto hint = [](float y) { return picture("tree", {200, y}, {60, 60}); };
    DrawItem words;
    words.kind = DrawItem::Kind::Text;
    words.text = "go";
    words.textSize = 30;
    words.centre = {900, 600};
    auto moved = [](DrawItem d, float dx) {
        d.centre.x += dx;
        return d;
    };
    struct Step {
        const char* what;
        DrawList list;
        std::vector<double> extra;
        Use use;
        std::vector<std::size_t> movers;
    };
    auto under = [&](DrawItem t, DrawItem h, DrawItem c = {}) {
        std::vector<DrawItem> items{sky, t, h, c.picture.empty() ? clouds : c, panelShade(), card};
        return frame(items);
    };
    const Step steps[] = {
        {"the panel shows", under(tree(300), hint(500)), {}, Use::Make, {}},
        {"the hint bobs: kept without it", under(tree(300), hint(505)), {}, Use::Make, {2}},
        {"and on: copied, the hint painted over", under(tree(300), hint(510)), {}, Use::Copy, {2}},
        {"it stops a frame: still copied", under(tree(300), hint(510)), {}, Use::Copy, {2}},
        {"the tree moves too", under(tree(310), hint(515)), {}, Use::Make, {1, 2}},
        {"the tree stood, the hint moves", under(tree(310), hint(520)), {}, Use::Copy, {1, 2}},
        {"what moves covers it all",
         under(tree(310), hint(520), moved(clouds, 4)),
         {},
         Use::Make,
         {}},
        {"the window changed", under(tree(310), hint(520), moved(clouds, 4)), {2}, Use::Make, {}},
        {"stood", under(tree(310), hint(520), moved(clouds, 4)), {2}, Use::Copy, {}},
        {"words in the hint's place",
         frame({sky, tree(310), words, clouds, panelShade(), card}),
         {2},
         Use::Make,
         {}},
        {"words move: placed by the font, never painted over",
         frame({sky, tree(310), moved(words, 4), clouds, panelShade(), card}),
         {2},
         Use::Make,
         {}},
        {"and on",
         frame({sky, tree(310), moved(words, 8), clouds, panelShade(), card}),
         {2},
         Use::Paint,
         {}},
    };
    const front::Planner plan = planner();
    front::KeptLayers kept;
    for (const Step& s : steps) {
        auto p = plan(s.list);
        front::KeptLayers::Frame f = kept.next(s.list, p, plan, true, s.extra);
        EXPECT_EQ(f.use, s.use) << s.what;
        EXPECT_EQ(f.movers, s.movers) << s.what;
        if (f.use == Use::Make) {
            EXPECT_EQ(f.kept.items.size(), 5 - s.movers.size()) << s.what << ": kept without them";
        }
        if (!s.movers.empty()) {
            // Each is painted again where it stands, a little wider for what eases and filters.
            ASSERT_FALSE(f.boxes.empty()) << s.what;
            const DrawItem& m = s.list.items[s.movers.back()];
            const front::CanvasRect& b = f.boxes.back();
            EXPECT_LT(b.l, m.centre.x - m.size.x / 2) << s.what;
            EXPECT_GT(b.r, m.centre.x + m.size.x / 2) << s.what;
            EXPECT_LT(b.b - b.t, m.size.y * 1.5f) << s.what;
        }
    }

    // No panel: the whole scene is kept while a hint moves over it, from when it was seen to
    // move two frames running; not at all where the renderer cannot clip exactly.
    auto open = [&](float y) { return frame({clouds, clouds, clouds, hint(y)}); };
    front::KeptLayers alone, rounded;
    const front::Planner round = planner(Raster::Rounded);
    const Use expected[] = {Use::Paint, Use::Paint, Use::Make, Use::Copy, Use::Copy};
    for (int i = 0; i < 5; ++i) {
        DrawList l = open(500.f + float(i));
        EXPECT_EQ(alone.next(l, plan(l), plan, true).use, expected[i]) << "frame " << i;
        EXPECT_EQ(rounded.next(l, round(l), round, false).use, Use::Paint) << "frame " << i;
    }
    // A scene that is cheap to paint is painted, whatever moves.
    front::KeptLayers cheap;
    for (int i = 0; i < 5; ++i) {
        DrawList l = frame({sky, hint(500.f + float(i))});
        EXPECT_EQ(cheap.next(l, plan(l), plan, true).use, Use::Paint) << "frame " << i;
    }
}

TEST(KeptLayers, AKeptSceneCostsOneCopyThePanelAndWhatMovesOverIt) {
    using Use = front::KeptLayers::Use;
    const double canvas = 1280.0 * 720;
    DrawItem tree = picture("tree", {300, 300}, {200, 200});
    DrawItem card = picture("wall", {640, 360}, {400, 300});
    DrawItem button = picture("tree", {640, 360}, {100, 100});
    button.ui = true;
    // Two see-through layers all over, a tree, the panel's shade, its opaque card and a
    // button on it.
    DrawItem clouds = picture("tree", {640, 360}, {1280, 720});
    DrawList l = frame({clouds, clouds, tree, panelShade(), card, button});
    const front::Planner plan = planner();
    auto whole = plan(l);
    EXPECT_EQ(whole.panel, 3u);
    front::KeptLayers::Frame f;
    f.end = 4;
    f.kept = front::firstItems(l, 4);
    ASSERT_EQ(f.kept.items.size(), 4u);
    f.keptPlan = plan(f.kept);
    const double panel = 400.0 * 300 + 100.0 * 100;
    // The clear, two layers around the card (a pixel into it), the tree, the shade but for
    // the card, the card and the button.
    f.use = Use::Paint;
    EXPECT_NEAR(front::paintedArea(whole, f),
                4 * canvas - 2 * 398.0 * 298 + 200.0 * 200 - whole.hole[3].area() + panel, 1);
    f.use = Use::Copy;
    EXPECT_NEAR(front::paintedArea(whole, f), canvas + panel, 1);
    // The kept picture has the shade whole, as the card may move on it.
    f.use = Use::Make;
    EXPECT_NEAR(front::paintedArea(whole, f), 4 * canvas + 200.0 * 200 + canvas + panel, 1);

    // The tree moving: kept without it; where it is, the background, the two layers, the
    // tree and the shade are painted again.
    front::KeptLayers kept;
    kept.next(l, whole, plan, true);
    l.items[2].centre.x += 5;
    f = kept.next(l, plan(l), plan, true);
    ASSERT_EQ(f.use, Use::Make);
    ASSERT_EQ(f.movers, (std::vector<std::size_t>{2}));
    ASSERT_EQ(f.boxes.size(), 1u);
    const double box = f.boxes[0].area();
    EXPECT_NEAR(box, 230.0 * 230, 1);  // 6 % and 3 pixels wider each side
    EXPECT_NEAR(front::areaWithin(f.layersPlan, f.boxes[0]), 4 * box + 200.0 * 200, 1);
    l.items[2].centre.x += 5;
    f = kept.next(l, plan(l), plan, true);
    ASSERT_EQ(f.use, Use::Copy);
    // A panel whose card covers all: what is under it paints less than a copy would.
    front::KeptLayers covered;
    DrawList over = frame({clouds, panelShade(), picture("wall", {640, 360}, {1280, 720}), button});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(covered.next(over, plan(over), plan, true).use, Use::Paint) << "frame " << i;
    EXPECT_NEAR(front::paintedArea(plan(l), f), canvas + 4 * box + 200.0 * 200 + panel, 1);
    // A panel's shade under an opaque show over the whole window: nothing of the scene under
    // it shows, so it is no panel to keep a scene under; a panel shown over the show is.
    DrawItem show = picture("sky", {640, 360}, {1280, 720});
    show.ui = true;
    l.items = {clouds, tree, panelShade(), show};
    EXPECT_EQ(plan(frame(l.items)).panel, 4u);
    l.items = {clouds, tree, panelShade(), show, panelShade(), card};
    EXPECT_EQ(plan(frame(l.items)).panel, 4u);
}

}  // namespace
}  // namespace sp::test
