// The cover scene, the activity pickers, the back key on the home map and the screen
// services, on the game's own cover and home map.
#include "frame/navigation.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class FrameNavigationTest : public SceneTest {};

TEST_F(FrameNavigationTest, CoverStartsOnItsMainButtons) {
    load(0);
    EXPECT_TRUE(shown("startBtn"));
    EXPECT_TRUE(shown("infoBtn"));
    EXPECT_FALSE(shown("infoPanel"));
    EXPECT_FALSE(shown("exitPanel"));
    EXPECT_EQ(engine->orientation(), "landscape-right");
    EXPECT_EQ(engine->sleepTimeout(), -1);
}

TEST_F(FrameNavigationTest, BackKeyOnTheCoverOnlyAsks) {
    load(0);
    key("back");
    key("back");
    EXPECT_TRUE(shown("exitPanel"));
    EXPECT_FALSE(shown("startBtn"));
    EXPECT_FALSE(shown("infoBtn"));
    EXPECT_FALSE(engine->quitRequested());
    click("exitNoBtn");
    EXPECT_FALSE(shown("exitPanel"));
    EXPECT_TRUE(shown("startBtn"));
    EXPECT_TRUE(shown("infoBtn"));

    // Over the info panel: it stays open under the exit panel, and after "no" too.
    click("infoBtn");
    EXPECT_TRUE(shown("infoPanel"));
    EXPECT_FALSE(shown("startBtn"));
    key("back");
    EXPECT_TRUE(shown("exitPanel"));
    EXPECT_TRUE(shown("infoPanel"));
    click("exitNoBtn");
    EXPECT_TRUE(shown("infoPanel"));
    EXPECT_TRUE(shown("startBtn"));
    EXPECT_TRUE(shown("infoBtn"));
    click("infoCloseBtn");
    EXPECT_FALSE(shown("infoPanel"));
    EXPECT_EQ(count(takeSounds(), "click"), 2);  // info and close; the back key is silent
}

// The info and exit panels hold the cover like the activities' panels: the mute and quit
// buttons beside them take no touch, and the panels' own buttons do.
TEST_F(FrameNavigationTest, CoverPanelsHoldTheButtonsBehindThem) {
    load(0);
    auto muted = [&] { return beh<muteScript>("music").muted; };
    tapUi("infoBtn");
    ASSERT_TRUE(shown("infoPanel"));
    tapUi("muteBtn");
    tapUi("quitBtn");
    EXPECT_FALSE(muted());
    EXPECT_FALSE(shown("exitPanel")) << "the quit button took a touch behind the info panel";
    tapUi("infoCloseBtn");
    EXPECT_FALSE(shown("infoPanel"));

    tapUi("quitBtn");
    ASSERT_TRUE(shown("exitPanel"));
    tapUi("muteBtn");
    EXPECT_FALSE(muted());
    tapUi("exitNoBtn");
    EXPECT_FALSE(shown("exitPanel"));

    // Over the info panel the exit panel's own buttons still answer, and the info panel's
    // close button, dimmed under it, does not.
    tapUi("infoBtn");
    key("back");
    tapUi("infoCloseBtn");
    EXPECT_TRUE(shown("infoPanel")) << "the info panel closed from under the exit panel";
    tapUi("exitNoBtn");
    EXPECT_FALSE(shown("exitPanel"));
    EXPECT_TRUE(shown("infoPanel"));
    tapUi("muteBtn");
    EXPECT_FALSE(muted());
    tapUi("infoCloseBtn");
    tapUi("muteBtn");
    EXPECT_TRUE(muted()) << "with no panel up the mute button works";
    takeSounds();
}

// The speaker shows sound off whichever way it went off: its own press (its music only) or
// the player's switch for all sound (the M key); pressed while all sound is off, it brings
// sound back rather than staying silent.
TEST_F(FrameNavigationTest, TheSpeakerFollowsAllSoundOffAsWellAsItsOwnPress) {
    load(1);
    auto icon = [&] { return obj("homeMuteBtn").image->sprite.name; };
    auto& speaker = beh<muteScript>("intromusic");
    frame();
    EXPECT_EQ(icon(), "ui-btn-sound-on");
    engine->setAllSoundOff(true);
    frame();
    EXPECT_EQ(icon(), "ui-btn-sound-off");
    engine->setAllSoundOff(false);
    frame();
    EXPECT_EQ(icon(), "ui-btn-sound-on");

    engine->setAllSoundOff(true);
    frame();
    tapUi("homeMuteBtn");
    EXPECT_FALSE(engine->allSoundOff());
    EXPECT_FALSE(speaker.muted);
    EXPECT_EQ(icon(), "ui-btn-sound-on");

    tapUi("homeMuteBtn");  // its own music off: off it shows, all sound on or off
    EXPECT_TRUE(speaker.muted);
    EXPECT_EQ(icon(), "ui-btn-sound-off");
    engine->setAllSoundOff(true);
    engine->setAllSoundOff(false);
    frame();
    EXPECT_EQ(icon(), "ui-btn-sound-off");
    tapUi("homeMuteBtn");
    EXPECT_FALSE(speaker.muted);
    EXPECT_EQ(icon(), "ui-btn-sound-on");
    takeSounds();
}

TEST_F(FrameNavigationTest, CoverButtonsLeadHomeOrQuit) {
    load(0);
    takeSounds();
    click("quitBtn");
    EXPECT_TRUE(shown("exitPanel"));
    EXPECT_FALSE(shown("startBtn"));
    EXPECT_EQ(takeSounds(), std::vector<std::string>{});
    click("exitNoBtn");

    click("startBtn");
    EXPECT_EQ(takeSounds().front(), "click");
    EXPECT_EQ(engine->activeSceneIndex(), 1);

    load(0);
    click("quitBtn");
    click("exitYesBtn");
    EXPECT_TRUE(engine->quitRequested());
    EXPECT_EQ(takeLog().back(), "exitbye");
}

TEST_F(FrameNavigationTest, HomeMapBackKeyAndBackButtonLeadToTheCover) {
    load(1);
    key("back");
    EXPECT_EQ(engine->activeSceneIndex(), 0);
    load(1);
    click("homeBackBtn");
    EXPECT_EQ(engine->activeSceneIndex(), 0);
    // Both back-key classes ignore the scene's own index.
    for (const char* cls : {"loadSceneScript", "mainBackButtonScript"}) {
        SCOPED_TRACE(cls);
        writeScene(9, std::string(R"({"objects": [{"id": "b", "behaviours": [{"class": ")") + cls +
                          R"("}]}]})");
        load(9);
        key("back");
        EXPECT_EQ(engine->activeSceneIndex(), 0);
    }
}

TEST_F(FrameNavigationTest, EveryPickerOpensItsActivityOrStaysWhenItIsMissing) {
    load(1);
    // Scene 7 exists, the others not yet: each tap asks for its own index.
    writeScene(7, R"({"uses": ["shared/activity-frame.json"]})");
    for (int k = 0; k < kActivityCount; ++k) {
        int index = k + 2;
        SCOPED_TRACE(index);
        char id[16];
        std::snprintf(id, sizeof id, "picker%02d", index);
        takeSounds();
        tap(id);
        EXPECT_EQ(takeSounds(), std::vector<std::string>{"click"});
        if (index == 7) {
            EXPECT_EQ(engine->activeSceneIndex(), 7);
            EXPECT_TRUE(takeErrors().empty());
            load(1);
            continue;
        }
        EXPECT_EQ(engine->activeSceneIndex(), 1);
        auto errors = takeErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("scene " + std::to_string(index) + " "), std::string::npos)
            << errors[0];
    }
    // Still playing after all of that.
    raw.virtualAxes["Horizontal"] = 1;
    frames(10);
    EXPECT_GT(obj("ball").body->velocity().x, 5.f);
}

TEST_F(FrameNavigationTest, MuteButtonTogglesFromWhatTheSceneSays) {
    for (bool startMuted : {true, false}) {
        SCOPED_TRACE(startMuted);
        writeScene(9, std::string(R"({"objects": [
            {"id": "music", "audio": {"clip": "music", "mute": false},
             "behaviours": [{"class": "muteScript", "fields": {"muted": )") +
                          (startMuted ? "true" : "false") + R"(, "btn": "muteBtn",
                 "mutedSprite": "ui-btn-sound-off", "unMutedSprite": "ui-btn-sound-on"}}]},
            {"id": "other", "audio": {}},
            {"id": "muteBtn", "ui": true, "image": {"picture": "ui-btn-pause"},
             "button": {"target": "music", "operation": "muteSound"}}]})");
        load(9);
        click("muteBtn");
        // A true start unmutes on the first press, whatever the source's own state.
        EXPECT_EQ(obj("music").audio->mute, !startMuted);
        EXPECT_EQ(obj("muteBtn").image->sprite.name,
                  startMuted ? "ui-btn-sound-on" : "ui-btn-sound-off");
        EXPECT_EQ(beh<muteScript>("music").muted, !startMuted);
        click("muteBtn");
        EXPECT_EQ(obj("music").audio->mute, startMuted);
        EXPECT_FALSE(obj("other").audio->mute);
    }
}

TEST_F(FrameNavigationTest, OrientationIsPortraitOrLandscapeRight) {
    for (bool portrait : {true, false}) {
        writeScene(9, std::string(R"({"objects": [{"id": "s", "behaviours": [
            {"class": "screenOrintationScript", "fields": {"portraitScreen": )") +
                          (portrait ? "true" : "false") + "}}]}]}");
        engine->setSleepTimeout(0);
        load(9);
        EXPECT_EQ(engine->orientation(), portrait ? "portrait" : "landscape-right");
        EXPECT_EQ(engine->sleepTimeout(), -1);
    }
}

}  // namespace
}  // namespace sp::test
