// Shared effects and prompts on an activity scene built on the shared frame.
#include "frame/effects.h"
#include "frame/grownups.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

// The inside of a JSON array without its brackets, handed to loadActivity as extra scene objects.
// Fields point at other objects by id, so "checkbtn" reaches the checkBtn nested in
// instructionPanel. Renaming an id means changing those fields and the tests that look it up.
const char* kProps = R"(
    {"id": "instructions", "audio": {},
     "behaviours": [{"class": "panelScript", "fields": {
         "panel": "instructionPanel", "checkbtn": "checkBtn", "secondInstruction": "anthem"}}]},
    {"id": "instructionPanel", "ui": true, "position": [640, 360], "image": {"picture": "frame-info-page"},
     "children": [{"id": "checkBtn", "position": [0, 200], "image": {"picture": "ui-btn-yes"},
                   "button": {"target": "instructions", "operation": "hidePanel"}}]},
    {"id": "touchArea", "position": [5, 0], "collider": {"size": [2, 2]},
     "behaviours": [{"class": "detectTouchOnScreenScript", "fields": {"instructionTilt": "tiltHint"}}]},
    {"id": "tiltHint", "position": [0, 3], "sprite": {"picture": "ui-btn-info"}},
    {"id": "hint", "behaviours": [{"class": "hideArrowScript", "fields": {"arrow": "arrow"}}]},
    {"id": "arrow", "active": false, "sprite": {"picture": "ui-btn-next"}},
    {"id": "puff", "sprite": {"picture": "frame-ball", "order": 3}, "audio": {},
     "behaviours": [{"class": "destroyAfterScript", "fields": {"lifeTime": 1, "soundLifeTime": 2}}]},
    {"id": "voice", "audio": {"clip": "music"},
     "behaviours": [{"class": "audioStartAfterScript", "fields": {"time": 1.5}}]})";

class FrameEffectsTest : public SceneTest {
  protected:
    // With mustBePaused true the scene starts frozen and waits for readyBtn, which the instruction
    // test relies on.
    void loadProps(bool mustBePaused = false) {
        loadActivity(
            5,
            std::string(R"("ControlGameObject": {"behaviours": [{"class": "MainControlGameScript",
                         "fields": {"mustBePaused": )") +
                (mustBePaused ? "true" : "false") + "}}]}",
            kProps);
        // Drops the sounds started while loading, so a later takeSounds lists what the test itself
        // caused.
        takeSounds();
    }
    Vec3 cameraAt() { return obj("Main Camera").position(); }
    cameraShakeScript& shake() { return beh<cameraShakeScript>("ControlGameObject"); }
};

TEST_F(FrameEffectsTest, SparklesMoveToEachNewPlaceAndReplayTheirSound) {
    loadProps();
    auto& ps = beh<particleSystemScript>("ControlGameObject");
    ps.playPs({1, 2, 0});
    // A second place is needed: the object must follow to it, and the sound must be listed twice
    // rather than once.
    ps.playPs({-3, 1, 0});
    Vec3 at = obj("sparkles").position();
    EXPECT_EQ(at, Vec3(-3, 1, 0));
    auto& live = obj("sparkles").particles->live;
    ASSERT_FALSE(live.empty());
    // The last live particle is the one checked, so those left from the first burst at (1, 2) do
    // not matter.
    EXPECT_EQ(live.back().pos, Vec2(-3, 1));
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"sparkle", "sparkle"}));

    beh<winScript>("ControlGameObject").win();
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"anthem"});
}

TEST_F(FrameEffectsTest, CameraShakeEndsExactlyWhereItStarted) {
    loadProps();
    // The start is off the origin, so a shake that ended at zero or at the scene's own camera
    // place would fail.
    obj("Main Camera").setPosition({0.3f, -0.2f, -10});
    const Vec3 start = cameraAt();
    shake().ShakeIt();
    run(0.25f, 0.05f);
    Vec3 mid = cameraAt();
    EXPECT_NE(mid.xy(), start.xy());
    // The shake moves the camera in x and y; its depth must hold even halfway through.
    EXPECT_EQ(mid.z, start.z);
    run(0.3f, 0.05f);
    EXPECT_EQ(cameraAt(), start);
    // A camera back in place could still have a call pending that moves it again, so the schedule
    // is checked too.
    EXPECT_FALSE(shake().isScheduled("StartCameraShaking"));

    // Paused mid-shake: it stands still, then goes on and still ends at the start.
    shake().ShakeIt();
    run(0.2f, 0.05f);
    click("pauseBtn");
    // Read after the click, when the pause has taken hold.
    Vec3 held = cameraAt();
    run(1);
    EXPECT_EQ(cameraAt(), held);
    click("pauseResumeBtn");
    // 0.2 s before the pause and 0.4 s after it make 0.6 s of game time, past the 0.55 s by which
    // the first shake was over. The paused second must not count.
    run(0.4f, 0.05f);
    EXPECT_EQ(cameraAt(), start);
}

TEST_F(FrameEffectsTest, InstructionButtonAppearsAfterThreeAndAHalfSecondsOfGameTime) {
    loadProps(true);
    EXPECT_FALSE(shown("checkBtn"));
    run(5);  // frozen until ready
    EXPECT_FALSE(shown("checkBtn"));
    click("readyBtn");
    // The two runs bracket the wait: still hidden 3.4 s after the ready click, shown at 3.6 s.
    run(3.4f, 0.1f);
    EXPECT_FALSE(shown("checkBtn"));
    run(0.2f, 0.1f);
    EXPECT_TRUE(shown("checkBtn"));
    // Clears what the start and the ready click played, so the list below holds just the second
    // instruction, which starts as the panel closes.
    takeSounds();
    click("checkBtn");
    EXPECT_FALSE(shown("instructionPanel"));
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"anthem"});
}

TEST_F(FrameEffectsTest, TouchInstructionHidesTwoSecondsAfterTheFirstTouch) {
    loadProps();
    EXPECT_FALSE(shown("tiltHint"));
    tap("touchArea");
    EXPECT_TRUE(shown("tiltHint"));
    run(1, 0.1f);
    // This touch comes about 1 s after the first. If it restarted the wait, the hint would still
    // be up at the next check.
    tap("touchArea");
    run(1.1f, 0.1f);  // a little over 2 s after the first touch
    EXPECT_FALSE(shown("tiltHint"));
    // The second touch's own wait ends about 3 s after the first touch, and this run goes on to
    // about 3.6 s.
    run(1.5f, 0.1f);  // the second hide comes and changes nothing
    EXPECT_FALSE(shown("tiltHint"));
}

TEST_F(FrameEffectsTest, ArrowHidesAfterTheFirstSuccessForGood) {
    loadProps();
    auto& hint = beh<hideArrowScript>("hint");
    // The scene data has the arrow inactive, so seeing it here shows that it is turned on when the
    // scene starts.
    EXPECT_TRUE(shown("arrow"));
    EXPECT_EQ(hint.hideArrow, 1);
    hint.hideArrow -= 1;
    frames(1);
    EXPECT_FALSE(shown("arrow"));
    // The test took the counter from 1 to 0, and the script took it on to -1 as it hid the arrow.
    EXPECT_EQ(hint.hideArrow, -1);
    hint.hideArrow -= 1;
    frames(3);
    // Three frames leave -2 alone, so the step taken at 0 does not run again below it.
    EXPECT_EQ(hint.hideArrow, -2);
    EXPECT_FALSE(shown("arrow"));
}

TEST_F(FrameEffectsTest, ShortLivedObjectSinksBehindThenGoesAndDelayedSoundStarts) {
    loadProps();
    // The runs add up to 0.9, 1.1, 1.6 and 2.0 s. They fall around lifeTime 1 (drawn behind), the
    // voice's time 1.5 (sound starts) and soundLifeTime 2 (object gone).
    run(0.9f, 0.1f);
    EXPECT_EQ(obj("puff").sprite->order, 3);
    EXPECT_EQ(count(takeSounds(), "music"), 0);
    run(0.2f, 0.1f);
    EXPECT_EQ(obj("puff").sprite->order, -10);
    run(0.5f, 0.1f);
    EXPECT_EQ(count(takeSounds(), "music"), 1);
    run(0.4f, 0.1f);
    EXPECT_EQ(engine->find("puff"), nullptr);
}

// Calm mode: the sparkles' sound without their burst, no camera shake, the effects softer.
TEST_F(FrameEffectsTest, CalmModeKeepsThePictureStillAndTheEffectsSoft) {
    loadProps();
    engine->prefs().setSetting(grownups::kCalm, "on");
    // Storing the setting and setting the group volumes are separate steps, so applyVolumes
    // follows each change of it.
    grownups::applyVolumes(*engine);
    EXPECT_EQ(engine->groupVolume(Engine::SoundGroup::effects), grownups::kCalmEffects);
    EXPECT_EQ(engine->groupVolume(Engine::SoundGroup::voice), 1.f);

    beh<particleSystemScript>("ControlGameObject").playPs({1, 2, 0});
    EXPECT_TRUE(obj("sparkles").particles->live.empty());
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"sparkle"});

    const Vec3 start = cameraAt();
    shake().ShakeIt();
    // The same 0.25 s after which the normal shake is seen to have moved the camera.
    run(0.25f, 0.05f);
    EXPECT_EQ(cameraAt(), start);

    engine->prefs().setSetting(grownups::kCalm, "off");
    grownups::applyVolumes(*engine);
    EXPECT_EQ(engine->groupVolume(Engine::SoundGroup::effects), 1.f);
    // The same shake with calm mode off must move the camera, which proves that the setting held
    // it still above.
    shake().ShakeIt();
    run(0.25f, 0.05f);
    EXPECT_NE(cameraAt().xy(), start.xy());
}

}  // namespace
}  // namespace sp::test
