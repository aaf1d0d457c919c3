// The draw-list check: which pictures count as under a control, and when a shake shows the
// clear colour past the scene.
#include "media/draw_check.h"

#include <gtest/gtest.h>

#include <memory>

namespace sp::test {
namespace {

using front::DrawItem;
using front::DrawList;

const Vec2 kCanvas{1280, 720};

class DrawCheck : public ::testing::Test {
  protected:
    // The pause button and the stick, where the frame and a course put them.
    DrawCheck() {
        pause.image = std::make_unique<UIImage>();
        pause.button = std::make_unique<UIButton>();
        pause.button->operation = front::kPauseOperation;
        stick.image = std::make_unique<UIImage>();
        stick.image->virtualControl = "joystick";
        held.sprite = std::make_unique<SpriteRenderer>();
        held.sprite->layer = front::kHeldLayer;
    }
    static DrawItem picture(Vec2 centre, Vec2 size, float angle = 0, const GameObject* o = nullptr) {
        DrawItem d;
        d.picture = "p";
        d.centre = centre;
        d.size = size;
        d.angle = angle;
        d.object = o;
        return d;
    }
    DrawItem ui(const GameObject& o, Vec2 centre, Vec2 size) {
        DrawItem d = picture(centre, size, 0, &o);
        d.ui = true;
        return d;
    }
    // The world's items, then the two controls on top.
    DrawList scene(std::vector<DrawItem> world) {
        DrawList l;
        l.items = std::move(world);
        l.items.push_back(ui(pause, {1200, 80}, {110, 110}));
        l.items.push_back(ui(stick, {150, 580}, {220, 220}));
        return l;
    }
    GameObject pause, stick, held;
};

TEST_F(DrawCheck, ScenePicturesUnderAControlAreFaultsTheGroundAndTheSkyAreNot) {
    struct Case {
        const char* what;
        DrawItem item;
        int faults;
    };
    const Case cases[] = {
        {"a sun under the pause button", picture({1180, 90}, {100, 100}), 1},
        {"a sun just left of it", picture({1080, 80}, {100, 100}), 0},
        {"overlapping by less than a pixel", picture({1095.5f, 80}, {100, 100}), 0},
        {"a plate under the stick", picture({200, 600}, {80, 80}), 1},
        {"a ground edge under the stick", picture({-300, 620}, {1000, 200}), 1},
        {"the ground all round the stick", picture({640, 600}, {1400, 300}), 0},
        {"the sky over the whole view", picture({640, 360}, {1300, 740}), 0},
        {"a turned bar whose corner box alone reaches the button",
         picture({1060, 230}, {300, 20}, 45), 0},
        {"a turned bar across the button", picture({1150, 130}, {300, 20}, 45), 1},
        {"a dragged piece carried over the button", picture({1200, 80}, {80, 80}, 0, &held), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(front::overlapsOfControls(scene({c.item}), kCanvas).size()), c.faults)
            << c.what;

    // Both controls named, the picture first.
    auto both = front::overlapsOfControls(
        scene({picture({640, 360}, {100, 100}), picture({640, 360}, {2000, 80}),
               picture({1200, 80}, {50, 50}), picture({150, 580}, {50, 50})}),
        kCanvas);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].picture, 2u);
    EXPECT_EQ(both[0].control.what, "the pause button");
    EXPECT_EQ(both[1].control.what, "the on-screen stick");
}

TEST_F(DrawCheck, WhatAPanelDimsOrAPictureOverTheViewHidesIsNotLookedAt) {
    DrawItem sun = picture({1180, 90}, {100, 100});
    DrawItem shade;
    shade.kind = DrawItem::Kind::Shade;
    shade.ui = true;
    shade.centre = kCanvas * 0.5f;
    shade.size = kCanvas;
    DrawList dimmed = scene({sun});
    dimmed.items.push_back(shade);
    EXPECT_TRUE(front::overlapsOfControls(dimmed, kCanvas).empty());
    EXPECT_TRUE(front::keepClearOf(dimmed, kCanvas).empty());

    // A slide show over the whole view hides the world; the controls after it are seen.
    GameObject show;
    DrawList covered = scene({sun});
    covered.items.insert(covered.items.begin() + 1, ui(show, {640, 360}, kCanvas));
    EXPECT_TRUE(front::overlapsOfControls(covered, kCanvas).empty());
    EXPECT_EQ(front::keepClearOf(covered, kCanvas).size(), 2u);
}

TEST_F(DrawCheck, AShakeShowsTheClearColourOnlyPastAnEdgeTheSceneCoversAtRest) {
    // The camera 10 px up: the world's pictures drawn 10 px lower than at rest.
    const Vec2 shift{0, -10};
    auto shaken = [&](DrawItem d) {
        d.centre.y -= shift.y;
        return d;
    };
    DrawList exact = scene({shaken(picture({640, 360}, kCanvas))});
    front::ClearShown c = front::clearShownByShake(exact, kCanvas, shift);
    EXPECT_GT(c.cells, 0);
    EXPECT_EQ(c.edgeOf, 0u);
    EXPECT_EQ(c.top, 0);
    EXPECT_EQ(c.bottom, float(front::kCell));
    EXPECT_EQ(c.left, 0);
    EXPECT_EQ(c.right, 1280);

    // Drawn 20 px past every edge, the shake stays inside it.
    DrawList bleed = scene({shaken(picture({640, 360}, kCanvas + Vec2{40, 40}))});
    EXPECT_EQ(front::clearShownByShake(bleed, kCanvas, shift).cells, 0);

    // A sky in the clear colour at the top: more of it past the top edge is more sky.
    DrawList sky = scene({shaken(picture({640, 460}, {1280, 520}))});
    EXPECT_EQ(front::clearShownByShake(sky, kCanvas, shift).cells, 0);

    // See-through pictures cover nothing.
    DrawItem faint = shaken(picture({640, 360}, kCanvas + Vec2{40, 40}));
    faint.tint.a = 120;
    EXPECT_GT(front::clearShownByShake(scene({faint, shaken(picture({640, 360}, kCanvas))}),
                                       kCanvas, shift)
                  .cells,
              0);
}

}  // namespace
}  // namespace sp::test
