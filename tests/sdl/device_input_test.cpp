// What the mouse, touches and keys give the game: never a finger off the picture, and the
// arrow keys' spirit level only where the scene steers by the tilt.
#include "app/sdl/device_input.h"

#include <gtest/gtest.h>

#include "game/game.h"

namespace sp::test {
namespace {

using front::DeviceInput;
using front::Viewport;
using front::VirtualPad;

SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event touch(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 7;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A 4:3 window: bars of 120 px above and below the 16:9 picture (1280 x 720 at scale 1).
TEST(DeviceInput, AFingerOrAHeldMouseOffThePictureIsAtItsNearestEdge) {
    const Viewport vp = Viewport::fit(1280, 960, {1280, 720});
    DeviceInput in;
    VirtualPad pad;
    auto finger = [&] {
        RawInput raw = in.frame(pad, {}, 1.f / 60);
        EXPECT_EQ(raw.fingers.size(), 1u);
        return raw.fingers.empty() ? Vec2{-1, -1} : raw.fingers.front().pos;
    };
    struct Case {
        int x, y;  // window pixels
        Vec2 at;   // on the picture
    };
    const Case cases[] = {
        {640, 480, {640, 360}},    // the middle
        {-300, 500, {0, 380}},     // left of the window
        {1700, 40, {1280, 0}},     // right, and in the upper bar
        {100, 2000, {100, 720}},   // far below
        {1279, 839, {1279, 719}},  // on the picture near its corner, as it is
    };
    in.handle(mouse(SDL_MOUSEBUTTONDOWN, 640, 480), vp, 1);
    for (const Case& c : cases) {
        in.handle(mouse(SDL_MOUSEMOTION, c.x, c.y), vp, 1);
        Vec2 p = finger();
        EXPECT_EQ(p.x, c.at.x) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.at.y) << c.x << "," << c.y;
    }
    in.handle(mouse(SDL_MOUSEBUTTONUP, -50, -50), vp, 1);
    in.frame(pad, {}, 1.f / 60);
    EXPECT_TRUE(in.frame(pad, {}, 1.f / 60).fingers.empty());

    // A touch in the bars of the wider screen: the edge of the picture.
    in.handle(touch(SDL_FINGERDOWN, 0.25f, 0.02f), vp, 1);
    EXPECT_EQ(finger().y, 0);
    in.handle(touch(SDL_FINGERMOTION, 0.5f, 0.99f), vp, 1);
    Vec2 p = finger();
    EXPECT_EQ(p.x, 640);
    EXPECT_EQ(p.y, 720);
}

SDL_Event rightButton(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_RIGHT;
    return e;
}

// One mouse steers and jumps at once: the left button on the stick, the right one a second
// finger on the scene's on-screen button; neither reaches the scene as a touch.
TEST(DeviceInput, TheRightButtonPressesTheOnScreenButtonWhileTheLeftSteers) {
    const Viewport vp = Viewport::fit(1280, 720, {1280, 720});
    const std::vector<front::PadControl> controls = {{1, "joystick", {150, 580}, {110, 110}},
                                                     {2, "Jump", {1150, 600}, {85, 85}}};
    DeviceInput in;
    VirtualPad pad;
    in.handle(mouse(SDL_MOUSEBUTTONDOWN, 150, 580), vp, 1);
    in.frame(pad, controls, 1.f / 60);
    in.handle(mouse(SDL_MOUSEMOTION, 260, 580), vp, 1);
    in.handle(rightButton(SDL_MOUSEBUTTONDOWN), vp, 1);
    RawInput raw = in.frame(pad, controls, 1.f / 60);
    EXPECT_EQ(raw.virtualButtonsHeld.count("Jump"), 1u);
    EXPECT_GT(raw.virtualAxes["Horizontal"], 0.9f);
    EXPECT_TRUE(raw.fingers.empty());
    in.handle(rightButton(SDL_MOUSEBUTTONUP), vp, 1);
    raw = in.frame(pad, controls, 1.f / 60);
    EXPECT_EQ(raw.virtualButtonsHeld.count("Jump"), 0u);
    EXPECT_GT(raw.virtualAxes["Horizontal"], 0.9f) << "the stick is still held";

    // A click quicker than a frame still presses it for one frame.
    in.handle(rightButton(SDL_MOUSEBUTTONDOWN), vp, 1);
    in.handle(rightButton(SDL_MOUSEBUTTONUP), vp, 1);
    EXPECT_EQ(in.frame(pad, controls, 1.f / 60).virtualButtonsHeld.count("Jump"), 1u);
    EXPECT_EQ(in.frame(pad, controls, 1.f / 60).virtualButtonsHeld.count("Jump"), 0u);

    // Where the scene shows no button the right button does nothing at all.
    in.handle(mouse(SDL_MOUSEBUTTONUP, 260, 580), vp, 1);
    in.handle(rightButton(SDL_MOUSEBUTTONDOWN), vp, 1);
    raw = in.frame(pad, {controls[0]}, 1.f / 60);
    EXPECT_TRUE(raw.virtualButtonsHeld.empty());
    EXPECT_TRUE(raw.fingers.empty());
}

SDL_Event finger(Uint32 type, SDL_FingerID id, Vec2 canvas) {
    SDL_Event e = touch(type, canvas.x / 1280, canvas.y / 720);
    e.tfinger.fingerId = id;
    return e;
}

// Two quick taps, one finger on the jump button and the next on the stick (or the other way
// round), as a screen sends them: the second press is its own, even when it comes before
// the next frame and the screen's numbers would give it the first finger's place.
TEST(DeviceInput, EachTouchIsItsOwnHoweverQuicklyTheLastWasLifted) {
    const Viewport vp = Viewport::fit(1280, 720, {1280, 720});
    const std::vector<front::PadControl> controls = {{1, "joystick", {150, 580}, {110, 110}},
                                                     {2, "Jump", {1150, 600}, {85, 85}}};
    const Vec2 stickRight{250, 580}, jump{1150, 600}, scene{640, 300};
    struct Case {
        const char* what;
        Vec2 first, second;
        int framesBetween;  // frames between the first's lift and the second's press
    };
    const Case cases[] = {
        {"jump, then the stick at once", jump, stickRight, 0},
        {"jump, then the stick a frame later", jump, stickRight, 1},
        {"the stick, then jump at once", stickRight, jump, 0},
        {"the scene, then the stick at once", scene, stickRight, 0},
        {"the stick, then the scene at once", stickRight, scene, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceInput in;
        VirtualPad pad;
        in.handle(finger(SDL_FINGERDOWN, 40, c.first), vp, 1);
        for (int i = 0; i < 5; ++i) in.frame(pad, controls, 1.f / 60);
        in.handle(finger(SDL_FINGERUP, 40, c.first), vp, 1);
        for (int i = 0; i < c.framesBetween; ++i) in.frame(pad, controls, 1.f / 60);
        in.handle(finger(SDL_FINGERDOWN, 41, c.second), vp, 1);
        RawInput raw = in.frame(pad, controls, 1.f / 60);
        const bool onStick = c.second == stickRight, onJump = c.second == jump;
        EXPECT_NEAR(raw.virtualAxes["Horizontal"], onStick ? 0.9f : 0.f, 0.1f);
        EXPECT_EQ(raw.virtualButtonsHeld.count("Jump"), onJump ? 1u : 0u);
        if (onStick || onJump) {
            EXPECT_TRUE(raw.fingers.empty()) << "a press on a control never reaches the scene";
        } else {
            ASSERT_EQ(raw.fingers.size(), 1u);
            EXPECT_EQ(raw.fingers[0].pos, scene);
        }
    }
}

// A flick: the finger is lifted far from where any frame saw it; the game reads the release
// where it was lifted (a lift on the stick is the stick's, not a release in the scene).
TEST(DeviceInput, AFingerIsReleasedWhereItWasLifted) {
    const Viewport vp = Viewport::fit(1280, 720, {1280, 720});
    const std::vector<front::PadControl> controls = {{1, "joystick", {150, 580}, {110, 110}}};
    DeviceInput in;
    VirtualPad pad;
    in.handle(finger(SDL_FINGERDOWN, 5, {400, 300}), vp, 1);
    EXPECT_EQ(in.frame(pad, controls, 1.f / 60).pointer, (Vec2{400, 300}));
    in.handle(finger(SDL_FINGERUP, 5, {900, 420}), vp, 1);
    RawInput raw = in.frame(pad, controls, 1.f / 60);
    EXPECT_TRUE(raw.fingers.empty());
    EXPECT_EQ(raw.pointer, (Vec2{900, 420}));

    in.handle(finger(SDL_FINGERDOWN, 6, {150, 580}), vp, 1);
    in.frame(pad, controls, 1.f / 60);
    in.handle(finger(SDL_FINGERUP, 6, {260, 580}), vp, 1);
    EXPECT_NE(in.frame(pad, controls, 1.f / 60).pointer, (Vec2{260, 580}));
}

// A fast drag: the finger (or the mouse) goes down and moves on before the next frame. The
// game first sees the press where it came down, so it takes what is there (a stone the
// finger left at once), then the move; a flick lifted unseen is a press and a drag too.
TEST(DeviceInput, AQuickFirstMoveComesAfterThePressWhereItCameDown) {
    const Viewport vp = Viewport::fit(1280, 720, {1280, 720});
    const Vec2 down{400, 300}, on{480, 280}, lift{900, 420};
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        bool lifted;
    };
    const Case cases[] = {
        {"mouse moved", {mouse(SDL_MOUSEBUTTONDOWN, 400, 300), mouse(SDL_MOUSEMOTION, 480, 280)}, false},
        {"finger moved", {finger(SDL_FINGERDOWN, 5, down), finger(SDL_FINGERMOTION, 5, on)}, false},
        {"mouse flicked",
         {mouse(SDL_MOUSEBUTTONDOWN, 400, 300), mouse(SDL_MOUSEMOTION, 900, 420),
          mouse(SDL_MOUSEBUTTONUP, 900, 420)},
         true},
        {"finger flicked", {finger(SDL_FINGERDOWN, 5, down), finger(SDL_FINGERUP, 5, lift)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceInput in;
        VirtualPad pad;
        for (const SDL_Event& e : c.events) in.handle(e, vp, 1);
        RawInput first = in.frame(pad, {}, 1.f / 60);
        ASSERT_EQ(first.fingers.size(), 1u);
        EXPECT_EQ(first.fingers[0].pos, down);
        EXPECT_EQ(first.pointer, down);
        RawInput next = in.frame(pad, {}, 1.f / 60);
        EXPECT_EQ(next.fingers.size(), c.lifted ? 0u : 1u);
        EXPECT_EQ(next.pointer, c.lifted ? lift : on);
    }
}

// A touch-only screen has no mouse to follow: with no finger down the pointer rests where
// the last one lifted. Once a mouse moves, it follows the mouse.
TEST(DeviceInput, WithNoFingerDownThePointerRestsWhereTheLastLifted) {
    const Viewport vp = Viewport::fit(1280, 720, {1280, 720});
    DeviceInput in;
    VirtualPad pad;
    in.handle(finger(SDL_FINGERDOWN, 5, {400, 300}), vp, 1);
    in.frame(pad, {}, 1.f / 60);
    in.handle(finger(SDL_FINGERUP, 5, {900, 420}), vp, 1);
    for (int i = 0; i < 3; ++i) {
        RawInput raw = in.frame(pad, {}, 1.f / 60);
        EXPECT_TRUE(raw.fingers.empty());
        EXPECT_EQ(raw.pointer, (Vec2{900, 420})) << "frame " << i;
    }
    in.handle(mouse(SDL_MOUSEMOTION, 200, 100), vp, 1);
    EXPECT_EQ(in.frame(pad, {}, 1.f / 60).pointer, (Vec2{200, 100}));
}

// The same with the held mouse, which is always finger 0.
TEST(DeviceInput, AClickOnTheStickRightAfterOneOnJumpSteers) {
    const Viewport vp = Viewport::fit(1280, 720, {1280, 720});
    const std::vector<front::PadControl> controls = {{1, "joystick", {150, 580}, {110, 110}},
                                                     {2, "Jump", {1150, 600}, {85, 85}}};
    DeviceInput in;
    VirtualPad pad;
    in.handle(mouse(SDL_MOUSEBUTTONDOWN, 1150, 600), vp, 1);
    EXPECT_EQ(in.frame(pad, controls, 1.f / 60).virtualButtonsHeld.count("Jump"), 1u);
    in.frame(pad, controls, 1.f / 60);
    in.handle(mouse(SDL_MOUSEBUTTONUP, 1150, 600), vp, 1);
    in.handle(mouse(SDL_MOUSEBUTTONDOWN, 40, 580), vp, 1);
    RawInput raw = in.frame(pad, controls, 1.f / 60);
    EXPECT_LT(raw.virtualAxes["Horizontal"], -0.9f);
    EXPECT_TRUE(raw.virtualButtonsHeld.empty());
    EXPECT_TRUE(pad.captured(0));
}

SDL_Event keyDown(SDL_Keycode k, SDL_Scancode sc) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.keysym.scancode = sc;
    return e;
}

TEST(DeviceInput, TheArrowKeysLevelShowsOnlyWhereTheSceneReadsTheTilt) {
    const Viewport vp = Viewport::fit(1280, 720, {1280, 720});
    VirtualPad pad;
    for (bool reads : {false, true}) {
        SCOPED_TRACE(reads);
        DeviceInput in;
        in.setSceneReadsTilt(reads);
        in.handle(keyDown(SDLK_RIGHT, SDL_SCANCODE_RIGHT), vp, 1);
        RawInput raw = in.frame(pad, {}, 1.f / 60);
        if (raw.accelerometer) GTEST_SKIP() << "a real sensor tilts instead of the keys";
        EXPECT_GT(raw.acceleration.x, 0) << "the keys tilt in either case";
        EXPECT_EQ(in.indicatorAlpha(), reads ? 1.f : 0.f);
    }
    // Holding T is asked for by the player: its level shows anywhere.
    DeviceInput in;
    in.handle(keyDown(SDLK_t, SDL_SCANCODE_T), vp, 1);
    in.frame(pad, {}, 1.f / 60);
    EXPECT_EQ(in.indicatorAlpha(), 1.f);
}

// At a desktop the spider scene's picture of the K key shakes as the key does: a click on it
// brings the web down, a click beside it does not, and the scene never sees the click.
TEST(DeviceInput, AClickOnTheShakeKeysPictureShakesAsTheKeyDoes) {
    const Viewport vp = Viewport::fit(1280, 720, {1280, 720});
    EngineOptions o;
    o.scenesDir = std::string(STARPATH_SOURCE_DIR) + "/scenes";
    o.assetsDir = std::string(STARPATH_SOURCE_DIR) + "/assets";
    for (bool onPicture : {false, true}) {
        SCOPED_TRACE(onPicture);
        Engine engine(gameRegistry(), o);
        engine.console().setSink(nullptr);
        ASSERT_EQ(engine.loadScene(26), "");
        DeviceInput in;
        VirtualPad pad;
        const float dt = 1.f / 60;
        auto frame = [&] {
            RawInput raw = in.frame(pad, VirtualPad::controlsOf(engine), dt);
            engine.setInput(raw);
            engine.tick(dt);
            return raw;
        };
        if (frame().accelerometer) GTEST_SKIP() << "a real sensor: the picture is not shown";
        auto controls = VirtualPad::controlsOf(engine);
        ASSERT_EQ(controls.size(), 1u);
        ASSERT_EQ(controls[0].name, "shake");
        Vec2 at = onPicture ? controls[0].centre : controls[0].centre - Vec2{250, 0};
        // A click quicker than a frame.
        in.handle(mouse(SDL_MOUSEBUTTONDOWN, int(at.x), int(at.y)), vp, 1);
        in.handle(mouse(SDL_MOUSEBUTTONUP, int(at.x), int(at.y)), vp, 1);
        RawInput raw = frame();
        EXPECT_EQ(raw.fingers.empty(), onPicture);
        EXPECT_TRUE(raw.virtualButtonsHeld.empty());
        Vec3 a = raw.acceleration;
        EXPECT_EQ(a.x * a.x + a.y * a.y + a.z * a.z >= 5, onPicture);
        EXPECT_EQ(engine.find("web")->animator->getBool("fall"), onPicture);
        // The shake dies down as the key's does once let go.
        for (int i = 0; i < 30; ++i) raw = frame();
        EXPECT_EQ(raw.acceleration, (Vec3{0, 0, -1}));
    }
}

TEST(DeviceInput, TheEngineTellsWhetherTheTiltWasReadSinceTheLastFrame) {
    Input input;
    input.update(RawInput{});
    EXPECT_FALSE(input.accelerationRead());
    input.acceleration();
    EXPECT_TRUE(input.accelerationRead());
    input.update(RawInput{});  // the same input again still starts a new frame
    EXPECT_FALSE(input.accelerationRead());
}

// The browser's sensor comes from outside SDL: the keys stand in until it has a reading,
// then it tilts as a device's own, turned to the screen.
TEST(DeviceInput, AnOuterSensorTiltsOnceItReadsAndTheKeysStandInUntilThen) {
    DeviceInput in;
    VirtualPad pad;
    bool reading = false;
    SDL_DisplayOrientation screen = SDL_ORIENTATION_PORTRAIT;
    // Held upright, the push that holds it up is along the device's own y.
    in.setOuterSensor([&](float ms2[3], SDL_DisplayOrientation& s) {
        ms2[0] = 0, ms2[1] = SDL_STANDARD_GRAVITY, ms2[2] = 0;
        s = screen;
        return reading;
    });
    RawInput raw = in.frame(pad, {}, 1.f / 60);
    if (raw.accelerometer) GTEST_SKIP() << "a real sensor on this machine reads first";
    EXPECT_EQ(raw.acceleration, (Vec3{0, 0, -1})) << "flat, as with no sensor";

    reading = true;
    raw = in.frame(pad, {}, 1.f / 60);
    EXPECT_TRUE(raw.accelerometer);
    EXPECT_NEAR(raw.acceleration.y, -1, 1e-5) << "upright in portrait: down the screen";
    EXPECT_NEAR(raw.acceleration.x, 0, 1e-5);
    screen = SDL_ORIENTATION_LANDSCAPE;
    raw = in.frame(pad, {}, 1.f / 60);
    EXPECT_NEAR(raw.acceleration.x, 1, 1e-5) << "the same hold, the screen turned: sideways";
    EXPECT_NEAR(raw.acceleration.y, 0, 1e-5);

    reading = false;
    EXPECT_FALSE(in.frame(pad, {}, 1.f / 60).accelerometer) << "a sensor gone is no sensor";
}

}  // namespace
}  // namespace sp::test
