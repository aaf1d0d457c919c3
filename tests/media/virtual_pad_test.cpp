// The on-screen controls: which fingers they take and what they report.
#include "media/virtual_pad.h"

#include <gtest/gtest.h>

#include "tests/media/front_fixture.h"

namespace sp::test {
namespace {

using front::PadControl;
using front::PadFinger;
using front::VirtualPad;

const PadControl kStick{1, "joystick", {200, 500}, {100, 100}};
const PadControl kJump{2, "Jump", {1100, 550}, {60, 60}};

float axis(const VirtualPad& p, const char* n) {
    auto it = p.axes().find(n);
    return it == p.axes().end() ? 0.f : it->second;
}

TEST(VirtualPad, JoystickReportsTheFingerOffsetWithADeadZoneAndALimit) {
    struct Case {
        Vec2 at;
        float h, v;
    };
    const Case cases[] = {
        {{200, 500}, 0, 0},
        {{205, 497}, 0, 0},  // inside the dead zone
        {{300, 500}, 1, 0},  // at the rim
        {{200, 400}, 0, 1},  // up is positive
        {{500, 500}, 1, 0},  // far past the rim, still 1
        {{150, 550}, -0.472f, -0.472f},
    };
    for (auto& c : cases) {
        VirtualPad pad;
        pad.update({kStick}, {{0, {200, 500}}});  // comes down on the stick...
        pad.update({kStick}, {{0, c.at}});        // ...and moves
        EXPECT_NEAR(axis(pad, "Horizontal"), c.h, 0.01f) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(axis(pad, "Vertical"), c.v, 0.01f) << c.at.x << "," << c.at.y;
        EXPECT_TRUE(pad.captured(0));
        EXPECT_LE(pad.knob(1).length(), 1.0001f);
    }
}

TEST(VirtualPad, FingersBelongToWhereTheyCameDown) {
    VirtualPad pad;
    // A finger that comes down beside the controls stays the game's, even sliding onto them.
    pad.update({kStick, kJump}, {{3, {640, 360}}});
    pad.update({kStick, kJump}, {{3, {1100, 550}}});
    EXPECT_FALSE(pad.captured(3));
    EXPECT_TRUE(pad.buttons().empty());

    // Two at once: steer and jump.
    pad.update({kStick, kJump}, {{3, {1100, 550}}, {1, {260, 500}}, {2, {1110, 560}}});
    EXPECT_TRUE(pad.captured(1));
    EXPECT_TRUE(pad.captured(2));
    EXPECT_GT(axis(pad, "Horizontal"), 0.4f);
    EXPECT_EQ(pad.buttons(), (std::set<std::string>{"Jump"}));
    EXPECT_TRUE(pad.held(2));

    // Sliding far off the button lets it go; coming back presses it again.
    pad.update({kStick, kJump}, {{2, {800, 200}}});
    EXPECT_TRUE(pad.buttons().empty());
    EXPECT_TRUE(pad.captured(2));
    EXPECT_EQ(axis(pad, "Horizontal"), 0.f) << "the stick's finger was lifted";
    pad.update({kStick, kJump}, {{2, {1120, 560}}});
    EXPECT_EQ(pad.buttons().count("Jump"), 1u);

    // Hidden while held: it reports nothing, and the finger is not handed to the game.
    pad.update({kStick}, {{2, {1120, 560}}});
    EXPECT_TRUE(pad.buttons().empty());
    EXPECT_TRUE(pad.captured(2));
    pad.update({kStick}, {});
    EXPECT_FALSE(pad.captured(2));
}

TEST(VirtualPad, SmallHandsGetSomeSlack) {
    VirtualPad pad;
    pad.update({kJump}, {{0, {1100 + 60 * 1.1f, 550}}});
    EXPECT_TRUE(pad.captured(0));
    VirtualPad far;
    far.update({kJump}, {{0, {1100 + 60 * 1.3f, 550}}});
    EXPECT_FALSE(far.captured(0));
}

class PadScene : public FrontTest {};

TEST_F(PadScene, ControlsComeFromUiImagesMarkedVirtual) {
    load(R"(
        {"id": "pad", "ui": true, "position": [0, 0], "scale": [2, 2], "children": [
            {"id": "stick", "position": [100, 300], "image": {"picture": "red", "size": [80, 80], "virtual": "joystick"}},
            {"id": "fire", "position": [600, 300], "image": {"picture": "red", "size": [60, 40], "virtual": "Fire1"}}]},
        {"id": "hiddenJump", "ui": true, "active": false, "image": {"picture": "red", "virtual": "Jump"}},
        {"id": "plain", "ui": true, "image": {"picture": "red"}})");
    auto controls = VirtualPad::controlsOf(*engine);
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0].name, "joystick");
    EXPECT_EQ(controls[0].centre, (Vec2{200, 600}));
    EXPECT_EQ(controls[0].half, (Vec2{80, 80}));
    EXPECT_EQ(controls[1].name, "Fire1");
    EXPECT_EQ(controls[1].half, (Vec2{60, 40}));
    // Hiding the object that holds them hides them all, as a scene does while its hero dies.
    obj("pad").setActive(false);
    EXPECT_TRUE(VirtualPad::controlsOf(*engine).empty());
}

TEST_F(PadScene, AShownPanelTakesTheControlsAway) {
    load(R"(
        {"id": "stick", "ui": true, "position": [100, 600], "image": {"picture": "red", "virtual": "joystick"}},
        {"id": "panel", "ui": true, "active": false, "image": {"picture": "red", "modal": true}})");
    EXPECT_EQ(VirtualPad::controlsOf(*engine).size(), 1u);
    obj("panel").setActive(true);
    EXPECT_TRUE(VirtualPad::controlsOf(*engine).empty());
}

TEST_F(PadScene, AnEmptyVirtualNameIsABrokenScene) {
    std::string e = engine->loadSceneJson(
        nlohmann::json::parse(
            R"({"objects": [{"id": "x", "ui": true, "image": {"picture": "red", "virtual": ""}}]})"),
        "test.json", 2);
    EXPECT_NE(e.find("image.virtual"), std::string::npos) << e;
}

}  // namespace
}  // namespace sp::test
