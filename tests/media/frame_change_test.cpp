// A still frame is not drawn again; anything that would show differently is.
#include "media/frame_change.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/media/front_fixture.h"

namespace sp::test {
namespace {

using front::buildDrawList;
using front::LastFrame;
using front::ScreenExtras;

// The fixture holds the remembered frame and the screen extras beside the engine; a test changes
// one of them, or the scene, and asks unchanged() again.
class FrameChange : public FrontTest {
  protected:
    // Safe to call again within a test: it loads the objects afresh and resets the extras, so
    // nothing a previous case changed is carried over.
    void scene() {
        load(R"(
            {"id": "cam", "camera": {"background": "#102030"}, "position": [0, 0, -10]},
            {"id": "a", "position": [1, 1, 0], "sprite": {"picture": "red"}},
            {"id": "b", "sprite": {"picture": "blue", "tint": "#ffffff80"}},
            {"id": "go", "ui": true, "position": [100, 100], "image": {"picture": "red"}})");
        // The scene text gives "go" just an image, so the button is attached by hand; the button
        // case needs it.
        obj("go").button = std::make_unique<UIButton>();
        extras = {};
        // The joystick and on-screen button cases write to controls[0], so there must be one
        // entry, at rest.
        extras.controls = {{7, false, {0, 0}}};
    }
    // Asking also remembers: the frame compared becomes the one the next call is measured against,
    // which is why a second call straight after a change gives true.
    bool unchanged() { return last.unchanged(buildDrawList(*engine), extras); }
    LastFrame last;
    ScreenExtras extras;
};

TEST_F(FrameChange, AStillSceneIsDrawnOnceUntilForgotten) {
    scene();
    EXPECT_FALSE(unchanged()) << "nothing is on screen yet";
    EXPECT_TRUE(unchanged());
    EXPECT_TRUE(unchanged());
    last.forget();
    EXPECT_FALSE(unchanged()) << "an uncovered window is drawn whatever it holds";
    EXPECT_TRUE(unchanged());
}

TEST_F(FrameChange, WhatChangesThePictureIsDrawnAndThenKept) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The changes run later, after scene() has loaded the objects they look up. Steps are small on
    // purpose: the tint's alpha goes from 0x80, which is 128, to 127.
    const Case cases[] = {
        {"a sprite moves a little",
         [this] {
             obj("a").setPosition({1.01f, 1, 0});
         }},
        {"a tint fades", [this] { obj("b").sprite->tint.a = 127; }},
        {"a picture is swapped", [this] { obj("a").sprite->sprite.name = "blue"; }},
        {"a button can no longer be pressed", [this] { obj("go").button->interactable = false; }},
        {"an object goes away", [this] { engine->destroy(&obj("b")); }},
        {"an object is hidden", [this] { engine->setActive(obj("a"), false); }},
        {"the camera's colour",
         [this] {
             obj("cam").camera->background = Color{0, 0, 0, 255};
         }},
        {"the mouse comes over a button", [this] { extras.hoverButton = 9; }},
        {"a button is pressed", [this] { extras.pressedButton = 9; }},
        {"the tilt indicator fades", [this] { extras.tiltAlpha = 0.5f; }},
        {"the device is tipped", [this] { extras.acceleration.x = 0.2f; }},
        {"a joystick's knob moves",
         [this] {
             extras.controls[0].knob = {0.3f, 0};
         }},
        {"an on-screen button is held", [this] { extras.controls[0].held = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the first answer would depend on the frame the previous case left behind.
        last.forget();
        scene();
        ASSERT_FALSE(unchanged());
        ASSERT_TRUE(unchanged());
        c.change();
        EXPECT_FALSE(unchanged());
        EXPECT_TRUE(unchanged()) << "the changed frame is the one now on screen";
    }
}

}  // namespace
}  // namespace sp::test
