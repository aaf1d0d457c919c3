// What a frame shows and in which order: the draw list built from the engine's scene.
#include "media/draw_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/media/front_fixture.h"

namespace sp::test {
namespace {

using front::buildDrawList;
using front::DrawItem;

// Turns a draw list into names, so that a whole order can be compared at once. A shade gets a
// prefix because its panel is also listed under the same object name, and particles share one
// fixed word.
std::vector<std::string> order(const front::DrawList& l) {
    std::vector<std::string> out;
    for (auto& d : l.items)
        out.push_back(d.kind == DrawItem::Kind::Particle ? "particle"
                      : d.kind == DrawItem::Kind::Shade  ? "shade:" + d.object->name
                                                         : d.object->name);
    return out;
}

// Inside this namespace the name hides front::DrawList, so the helper above has to spell out the
// namespace and the tests take their lists with auto.
class DrawList : public FrontTest {};

TEST_F(DrawList, WorldByLayerThenOrderThenSceneOrderAndUiAboveInSceneOrder) {
    // The objects are written out of drawing order, so a list that merely kept scene order would
    // fail. defA and defB tie on layer and order, which leaves only their place in the scene to
    // part them.
    load(R"(
        {"id": "ui1", "ui": true, "position": [100, 100], "image": {"picture": "red"}},
        {"id": "dragged", "sprite": {"picture": "red", "layer": "draggedObjectLayer"}},
        {"id": "front", "sprite": {"picture": "red", "layer": "Foreground"}},
        {"id": "other", "sprite": {"picture": "red", "layer": "Props", "order": -5}},
        {"id": "def2", "sprite": {"picture": "red", "order": 2}},
        {"id": "defA", "sprite": {"picture": "red"}},
        {"id": "defB", "sprite": {"picture": "red"}},
        {"id": "back", "sprite": {"picture": "red", "layer": "Background", "order": 99}},
        {"id": "ui2", "ui": true, "position": [100, 100], "text": {"text": "hi"}},
        {"id": "cam", "camera": {"background": "#102030"}, "position": [0, 0, -10]})");
    auto l = buildDrawList(*engine);
    // The layer outweighs the order: back comes first in spite of its 99, and other comes after
    // def2 in spite of its -5.
    EXPECT_EQ(order(l), (std::vector<std::string>{"back", "defA", "defB", "def2", "other", "front",
                                                  "dragged", "ui1", "ui2"}));
    // The colour is given without alpha and comes out opaque.
    EXPECT_EQ(l.background, (Color{16, 32, 48, 255}));
}

// A shown panel dims all the scene and the UI it holds from touches, also UI that comes
// after it in the scene (the frame's pause button after an instruction card).
TEST_F(DrawList, AShownPanelDimsEverythingItHolds) {
    load(R"(
        {"id": "cam", "camera": {}, "position": [0, 0, -10]},
        {"id": "world", "sprite": {"picture": "red"}},
        {"id": "hud", "ui": true, "image": {"picture": "red"}},
        {"id": "panel", "ui": true, "position": [640, 360], "image": {"picture": "red", "modal": true},
         "children": [{"id": "btn", "ui": true, "image": {"picture": "red"}}]},
        {"id": "pauseBtn", "ui": true, "image": {"picture": "red"}},
        {"id": "hidden", "ui": true, "active": false, "image": {"picture": "red", "modal": true}})");
    auto l = buildDrawList(*engine);
    // pauseBtn follows the panel in the scene but is listed before the shade, so it is dimmed too,
    // while the panel's own child stays above. The hidden panel is modal but inactive and adds no
    // second shade.
    EXPECT_EQ(order(l),
              (std::vector<std::string>{"world", "hud", "pauseBtn", "shade:panel", "panel", "btn"}));
    const DrawItem& shade = l.items[3];
    EXPECT_EQ(shade.centre, Vec2(640, 360));
    EXPECT_EQ(shade.size, engine->screenSize());
    EXPECT_GT(shade.tint.a, 0);
    EXPECT_LT(shade.tint.a, 255);  // the scene still shows through
}

// A darkness draws where its object is (a candle's child follows the candle), at its own
// layer and order, with the light's size in canvas pixels.
TEST_F(DrawList, DarknessFollowsItsObjectBetweenTheSprites) {
    load(R"(
        {"id": "cam", "camera": {}, "position": [0, 0, -10]},
        {"id": "room", "sprite": {"picture": "red"}},
        {"id": "candle", "position": [1, -2], "sprite": {"picture": "red", "layer": "Foreground", "order": 60},
         "children": [{"id": "light", "position": [0, 0.5],
                       "darkness": {"radius": 2, "soft": 0.25, "color": "#010203f0", "layer": "Foreground", "order": 50}}]})");
    // The candle moves after loading, so a place remembered from the load would show. Its child's
    // offset of 0.5 up turns (3, 1) into (3, 1.5).
    obj("candle").setPosition({3, 1, 0});
    auto l = buildDrawList(*engine);
    auto names = order(l);
    // Both are on the Foreground layer, so order decides: 50 for the darkness puts it under the
    // candle's 60.
    EXPECT_EQ(names, (std::vector<std::string>{"room", "light", "candle"}));
    const DrawItem& d = l.items[1];
    EXPECT_EQ(d.kind, DrawItem::Kind::Darkness);
    EXPECT_EQ(d.centre, engine->worldToScreen({3, 1.5f, 0}));
    // The size is the full width: a radius of 2 units makes 4 units across.
    EXPECT_FLOAT_EQ(d.size.x, 4 * engine->pixelsPerUnit());
    EXPECT_EQ(d.tint, (Color{1, 2, 3, 240}));
    // For a darkness, the fill field carries the softness.
    EXPECT_FLOAT_EQ(d.fill, 0.25f);
}

// Each object but the first is left out for a different reason; child is itself active and goes
// only because its parent is off.
TEST_F(DrawList, WhatIsNotThereIsNotDrawn) {
    load(R"(
        {"id": "shown", "sprite": {"picture": "red"}},
        {"id": "off", "active": false, "sprite": {"picture": "red"}},
        {"id": "parentOff", "active": false, "children": [{"id": "child", "sprite": {"picture": "red"}}]},
        {"id": "disabled", "sprite": {"picture": "red", "enabled": false}},
        {"id": "noPicture", "sprite": {}},
        {"id": "gone", "sprite": {"picture": "red"}},
        {"id": "uiOff", "ui": true, "image": {"picture": "red", "enabled": false}},
        {"id": "uiEmptyText", "ui": true, "text": {"text": ""}})");
    // No engine step runs between the destroy and the list, so a destroyed object has to be left
    // out at once.
    engine->destroy(&obj("gone"));
    EXPECT_EQ(order(buildDrawList(*engine)), (std::vector<std::string>{"shown"}));
}

TEST_F(DrawList, PlacementSizeFlipsTurnAndTheCameraMove) {
    load(R"(
        {"id": "cam", "camera": {"halfHeight": 5}, "position": [0, 0, -10]},
        {"id": "s", "position": [2, 1, 0], "rotation": 30, "scale": [-2, 1],
         "sprite": {"picture": "red", "size": [1.5, 1], "tint": "#ff000080"}},
        {"id": "panel", "ui": true, "position": [300, 200], "scale": [0.5, 0.5],
         "image": {"picture": "blue", "size": [200, 100], "fill": 0.25, "fillHorizontal": false},
         "children": [{"id": "label", "position": [0, 40], "text": {"text": "Go", "size": 40, "color": "#00ff00"}},
                      {"id": "icon", "position": [20, 0], "scale": [1, -1], "image": {"picture": "red", "size": [50, 50]}}]})");
    auto l = buildDrawList(*engine);
    ASSERT_EQ(l.items.size(), 4u);
    const DrawItem& s = l.items[0];
    // 720 px for 10 units: 72 px a unit, centre of the screen at the camera.
    EXPECT_FLOAT_EQ(s.centre.x, 640 + 2 * 72);
    // World y grows upwards and screen y downwards, so one unit up is 360 - 72 = 288.
    EXPECT_FLOAT_EQ(s.centre.y, 360 - 1 * 72);
    // The size stays positive under the scale of -2, giving 216; the sign goes into flipX instead.
    EXPECT_FLOAT_EQ(s.size.x, 1.5f * 2 * 72);
    EXPECT_FLOAT_EQ(s.size.y, 72);
    EXPECT_TRUE(s.flipX);
    EXPECT_FALSE(s.flipY);
    EXPECT_FLOAT_EQ(s.angle, -30)
        << "counter-clockwise in the world is clockwise-negative on screen";
    EXPECT_EQ(s.tint.a, 128);

    const DrawItem& panel = l.items[1];
    EXPECT_TRUE(panel.ui);
    // A UI size is in canvas pixels and takes only the scale: 200 * 0.5 = 100, with no 72 in it.
    EXPECT_FLOAT_EQ(panel.size.x, 100);
    EXPECT_FLOAT_EQ(panel.size.y, 50);
    EXPECT_FLOAT_EQ(panel.fill, 0.25f);
    EXPECT_FALSE(panel.horizontalFill);
    const DrawItem& label = l.items[2];
    EXPECT_EQ(label.kind, DrawItem::Kind::Text);
    // The parent's scale shrinks the offset as well: 200 + 40 * 0.5 = 220, and in the UI a
    // positive y goes down.
    EXPECT_FLOAT_EQ(label.centre.y, 220)
        << "children are placed in the parent's scaled canvas pixels";
    // Text shrinks with its parent too, from 40 to 20.
    EXPECT_FLOAT_EQ(label.textSize, 20);
    EXPECT_EQ(label.tint, (Color{0, 255, 0, 255}));
    EXPECT_TRUE(l.items[3].flipY);
    // Only the parent's 0.5 changes the height, 50 to 25; the icon's own -1 shows up as the flip.
    EXPECT_FLOAT_EQ(l.items[3].size.y, 25);

    // A camera shake moves what is drawn, the other way.
    obj("cam").setLocalPosition({0.5f, 0, -10});
    // With the camera at 0.5, the sprite at 2 is 1.5 units right of the centre, so it lands at 748
    // instead of 784.
    EXPECT_FLOAT_EQ(buildDrawList(*engine).items[0].centre.x, 640 + 1.5f * 72);
}

TEST_F(DrawList, ParticlesComeAfterSpritesAndFadeAsTheyAge) {
    load(R"(
        {"id": "top", "sprite": {"picture": "red", "layer": "draggedObjectLayer"}},
        {"id": "fx", "particles": {"burst": 5, "life": 1, "colors": ["#ffffff"]}},
        {"id": "ui", "ui": true, "image": {"picture": "red"}})");
    obj("fx").particles->play();
    auto fresh = buildDrawList(*engine);
    // The whole burst is there straight after play, with no engine step, and it sits above even
    // the dragged layer but below the UI.
    EXPECT_EQ(order(fresh), (std::vector<std::string>{"top", "particle", "particle", "particle",
                                                      "particle", "particle", "ui"}));
    EXPECT_EQ(fresh.items[1].tint.a, 255);
    // Ages are set by hand to nine tenths of each life, so the particles are old but not yet over,
    // and item 1 is the same particle in both lists.
    for (auto& p : obj("fx").particles->live) p.age = p.life * 0.9f;
    auto old = buildDrawList(*engine);
    EXPECT_LT(old.items[1].tint.a, 100);
    EXPECT_LT(old.items[1].size.x, fresh.items[1].size.x);
}

// Values a behaviour may reach at run time, past what a scene file can set: the list holds
// them as numbers, and nothing turns an infinity into an integer on the way.
TEST_F(DrawList, ParticlesTooFastForAFiniteNumberStillDraw) {
    load(R"({"id": "fx", "particles": {"burst": 3, "life": 1}})");
    obj("fx").particles->play();
    const float speeds[] = {3e38f, -3e38f, std::numeric_limits<float>::infinity(), std::nanf("")};
    // The two indexes run against each other, so the three particles get (3e38, NaN), (-3e38,
    // infinity) and (infinity, -3e38).
    for (std::size_t i = 0; i < 3; ++i)
        obj("fx").particles->live[i].vel = {speeds[i], speeds[3 - i]};
    auto l = buildDrawList(*engine);
    // None may be dropped for its speed.
    ASSERT_EQ(l.items.size(), 3u);
    for (auto& d : l.items) {
        // The variant is an integer that must stay within 0 to 2 whatever the velocity holds.
        EXPECT_GE(d.variant, 0);
        EXPECT_LT(d.variant, 3);
    }
}

}  // namespace
}  // namespace sp::test
