// The level controller through the shared activity frame: start states, pause and resume,
// the app going away, end panels, the back key and the buttons that leave the scene.
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

// Helpers that load the shared frame with the controller set up as a test needs it. The index
// defaults to 5, which is why tests that pass none expect to start from scene 5.
class FrameControllerTest : public SceneTest {
  protected:
    // The shared frame with MainControlGameScript fields changed.
    void loadWith(const std::string& fields, int index = 5, const std::string& more = "") {
        // The text in `more` lands right after the closing brace of the ControlGameObject entry,
        // so it must be empty or begin with a comma, as panelsShown below does.
        loadActivity(
            index,
            R"("ControlGameObject": {"behaviours": [{"class": "MainControlGameScript", "fields": {)" +
                fields + "}}]}" + more);
    }
    // Gives the controller counterBarFrame as its bar, so a test can check when the bar is hidden
    // and when it comes back.
    void loadWithBar(bool mustBePaused, const std::string& more = "") {
        loadWith(
            std::string(
                R"("hasTimerOrCounter": true, "timerOrCounter": "counterBarFrame", "mustBePaused": )") +
                (mustBePaused ? "true" : "false"),
            5, more);
    }
};

TEST_F(FrameControllerTest, StartStateFollowsMustBePaused) {
    // Scene data: every panel shown, the bar hidden, and the pause button as the case says.
    const std::string panelsShown =
        R"(, "youWinPanel": {"active": true}, "youLosePanel": {"active": true}, "pausePanel": {"active": true},
           "exitPanel": {"active": true}, "timesUpPanel": {"active": true})";
    struct Case {
        bool mustBePaused;
        bool pauseBtnInData;
    } cases[] = {{true, true}, {false, true}, {false, false}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mustBePaused " << c.mustBePaused << ", pauseBtn " << c.pauseBtnInData);
        // Set to the opposite of what the start must give: 1 before a frozen start, 0 before a
        // running one. A start that left the scale alone would fail.
        engine->setTimeScale(c.mustBePaused ? 1.f : 0.f);  // whatever the scene before left
        loadWithBar(c.mustBePaused, panelsShown + R"(, "pauseBtn": {"active": )" +
                                        (c.pauseBtnInData ? "true" : "false") + "}");
        for (const char* p : {"youWinPanel", "youLosePanel", "pausePanel", "exitPanel"})
            EXPECT_FALSE(shown(p)) << p;
        EXPECT_TRUE(shown("timesUpPanel"));  // never touched at start
        EXPECT_EQ(shown("readyBtn"), c.mustBePaused);
        // A waiting start hides the pause button even though the data shows it. A running start
        // leaves it as the data has it, so the {false, false} case stays hidden.
        EXPECT_EQ(shown("pauseBtn"), c.mustBePaused ? false : c.pauseBtnInData);
        EXPECT_EQ(shown("counterBarFrame"), !c.mustBePaused);
        EXPECT_EQ(controller().isPaused, c.mustBePaused);
        EXPECT_EQ(engine->timeScale(), c.mustBePaused ? 0.f : 1.f);
        EXPECT_EQ(controller().sceneIndex, 5);
    }
}

TEST_F(FrameControllerTest, PauseButtonThenResumeButtonPlaysPauseSoundOnlyOnPausing) {
    loadWithBar(false);
    // Empties the list first, so the single "pop" below can come only from the pause click.
    takeSounds();
    click("pauseBtn");
    EXPECT_EQ(engine->timeScale(), 0.f);
    EXPECT_TRUE(controller().isPaused);
    EXPECT_TRUE(shown("pausePanel"));
    EXPECT_FALSE(shown("pauseBtn"));
    EXPECT_FALSE(shown("counterBarFrame"));
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"pop"});

    double frozenAt = engine->time();
    // Frames still tick while paused, but at scale 0 they add nothing to the engine's time.
    frames(10);
    EXPECT_EQ(engine->time(), frozenAt);

    click("pauseResumeBtn");
    EXPECT_EQ(engine->timeScale(), 1.f);
    EXPECT_FALSE(controller().isPaused);
    EXPECT_FALSE(shown("pausePanel"));
    EXPECT_TRUE(shown("pauseBtn"));
    EXPECT_TRUE(shown("counterBarFrame"));
    EXPECT_EQ(takeSounds(), std::vector<std::string>{});
}

TEST_F(FrameControllerTest, AppGoingAwayAndBackLeavesTheSceneWaitingForReady) {
    loadWithBar(false);
    // Going away and coming straight back is enough to stop the scene. Nothing resumes by itself:
    // it stays at scale 0 until readyBtn is clicked.
    engine->setAppPaused(true);
    engine->setAppPaused(false);
    frames(1);
    EXPECT_EQ(engine->timeScale(), 0.f);
    EXPECT_TRUE(controller().isPaused);
    EXPECT_TRUE(shown("readyBtn"));
    // Nothing else is hidden.
    EXPECT_TRUE(shown("pauseBtn"));
    EXPECT_TRUE(shown("counterBarFrame"));

    click("readyBtn");
    EXPECT_EQ(engine->timeScale(), 1.f);
    EXPECT_FALSE(shown("readyBtn"));

}

// A scene held on a panel stays held when the app goes away and comes back: no ready button
// comes up over the panel, so the game never runs on under it.
TEST_F(FrameControllerTest, AppGoingAwayOnAPanelLeavesItAsItWas) {
    using Show = std::function<void(MainControlGameScript&)>;
    // Each entry brings its panel up by calling the controller directly, so the pause, win, lose
    // and time-up states go through the same checks.
    const std::pair<const char*, Show> cases[] = {
        {"pausePanel", [](auto& m) { m.pauseOrUnpauseScene(); }},
        {"youWinPanel", [](auto& m) { m.youWin(); }},
        {"youLosePanel", [](auto& m) { m.youLose(); }},
        {"timesUpPanel", [](auto& m) { m.showTimesUpPanel(); }},
    };
    for (const auto& [panel, show] : cases) {
        SCOPED_TRACE(panel);
        loadWithBar(false);
        show(controller());
        frames(1);
        engine->setAppPaused(true);
        engine->setAppPaused(false);
        frames(1);
        // A ready button here would let the player restart time with the panel still up.
        EXPECT_FALSE(shown("readyBtn"));
        EXPECT_TRUE(shown(panel));
        EXPECT_TRUE(controller().isPaused);
        EXPECT_EQ(engine->timeScale(), 0.f);
        takeSounds();
    }
    // From the pause panel the resume button still plays on.
    loadWithBar(false);
    click("pauseBtn");
    engine->setAppPaused(true);
    engine->setAppPaused(false);
    // The trip away must leave the pause state as it was, because this button resumes from that
    // state.
    click("pauseResumeBtn");
    EXPECT_EQ(engine->timeScale(), 1.f);
    EXPECT_FALSE(shown("pausePanel"));
    EXPECT_TRUE(shown("pauseBtn"));
}

TEST_F(FrameControllerTest, EndPanelsFreezeTheSceneAndTheNextToggleResumes) {
    struct Case {
        const char* call;
        const char* panel;
        std::vector<std::string> sounds;
        // Winning and losing hide the bar; running out of time leaves it in view.
        bool barStays;
    } cases[] = {{"youWin", "youWinPanel", {"win"}, false},
                 {"youLose", "youLosePanel", {"slide-down"}, false},
                 {"showTimesUpPanel", "timesUpPanel", {}, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.call);
        loadWithBar(false);
        takeSounds();
        // Called by name through the class's method table so the three cases can share one body.
        // The name in each case must match a method registered there.
        controller().classInfo().method(c.call)->call(controller(), std::nullopt);
        EXPECT_TRUE(shown(c.panel));
        EXPECT_FALSE(shown("pauseBtn"));
        EXPECT_EQ(shown("counterBarFrame"), c.barStays);
        EXPECT_TRUE(controller().isPaused);
        EXPECT_EQ(engine->timeScale(), 0.f);
        EXPECT_EQ(takeSounds(), c.sounds);
        double frozenAt = engine->time();
        frames(5);
        EXPECT_EQ(engine->time(), frozenAt);

        // isPaused is already true: the pause button's operation now resumes, silently.
        controller().pauseOrUnpauseScene();
        EXPECT_EQ(engine->timeScale(), 1.f);
        // The toggle restarts time but does not close an end panel, so the scene now runs with the
        // panel still up.
        EXPECT_TRUE(shown(c.panel));
        EXPECT_EQ(takeSounds(), std::vector<std::string>{});
    }
}

TEST_F(FrameControllerTest, TimeUpAskedEveryFrameKeepsOneState) {
    loadWithBar(false);
    // Five calls, a frame apart, must leave the same state as one: frozen, time-up panel and bar
    // shown, no pause panel and no sound.
    for (int i = 0; i < 5; ++i) {
        controller().showTimesUpPanel();
        frames(1);
    }
    EXPECT_TRUE(shown("timesUpPanel"));
    EXPECT_TRUE(shown("counterBarFrame"));
    EXPECT_FALSE(shown("pausePanel"));
    EXPECT_TRUE(controller().isPaused);
    EXPECT_EQ(engine->timeScale(), 0.f);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{});
}

TEST_F(FrameControllerTest, BackKeyGoesHomeFromActivitiesOnly) {
    // Build indices 0 and 1 never load anything on the back key.
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        // Loaded straight from JSON under the wanted index, so no fixture file is needed for 0 and
        // 1, which belong to the game's own cover and home map.
        ASSERT_EQ(engine->loadSceneJson(
                      nlohmann::json::parse(R"({"uses": ["shared/activity-frame.json"]})"),
                      "fixture.json", index),
                  "");
        frames(1);
        // Kept to tell staying from reloading. At index 1 a jump to the home map would leave the
        // index at 1 too, so only the object's address shows that the scene is the same one.
        GameObject* before = &obj("ControlGameObject");
        key("back");
        frames(1);
        EXPECT_EQ(engine->activeSceneIndex(), index);
        EXPECT_EQ(engine->find("ControlGameObject"), before);
    }
    // From an activity: at once, frozen or not, and the home map's start unfreezes.
    struct Case {
        // 2 and 27 are the two ends of the activity range; the others cover the remaining states
        // in between.
        int index;
        const char* state;
    } cases[] = {{2, "running"}, {5, "paused"}, {27, "won"}, {9, "lost"}, {6, "waiting"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.state);
        loadWith(std::string(R"("mustBePaused": )") +
                     (std::string(c.state) == "waiting" ? "true" : "false"),
                 c.index);
        std::string s = c.state;
        if (s == "paused") click("pauseBtn");
        if (s == "won") controller().youWin();
        if (s == "lost") controller().youLose();
        // 1 for the running case and 0 for the paused, won, lost and waiting ones.
        float scale = engine->timeScale();
        key("back");
        EXPECT_EQ(engine->activeSceneIndex(), 1);
        // Loading does not touch the time scale, so straight after the key the old value still
        // stands. The home map sets it to 1 when it starts, which takes the extra frame below.
        EXPECT_EQ(engine->timeScale(), scale);
        frames(1);
        EXPECT_EQ(engine->timeScale(), 1.f);
    }
}

TEST_F(FrameControllerTest, PanelButtonsLeaveForNextSameOrHomeScene) {
    // Next from scene 5 asks for scene 6, so that scene has to exist before the button is clicked.
    writeScene(6, R"({"uses": ["shared/activity-frame.json"]})");
    loadWith("");
    controller().youWin();
    click("winNextBtn");
    EXPECT_EQ(engine->activeSceneIndex(), 6);
    EXPECT_EQ(takeLog(),
              (std::vector<std::string>{"5", "6"}));  // setStarsAsDoneScript at each start

    // Repeat: the scene starts afresh, every behaviour from its defaults.
    GameObject* old = &obj("ControlGameObject");
    controller().youLose();
    click("loseRepeatBtn");
    EXPECT_EQ(engine->activeSceneIndex(), 6);
    // Repeating keeps the index at 6, so a new address is what proves the reload. The old pointer
    // is compared but never followed, since its object went with the scene before.
    EXPECT_NE(&obj("ControlGameObject"), old);
    EXPECT_FALSE(controller().isPaused);
    EXPECT_FALSE(shown("youLosePanel"));
    EXPECT_EQ(engine->timeScale(), 1.f);
    // The earlier "5" and "6" were already taken, so this one "6" is the repeated start.
    EXPECT_EQ(takeLog(), std::vector<std::string>{"6"});

    click("pauseBtn");
    click("pauseHomeBtn");
    EXPECT_EQ(engine->activeSceneIndex(), 1);
}

TEST_F(FrameControllerTest, NextFromTheLastActivityIsReportedAndStays) {
    loadWith("", 27);
    controller().youWin();
    // Next asks for index 28, which has no scene. The load fails with one error line, and the
    // current scene stays up with its win panel.
    click("winNextBtn");
    EXPECT_EQ(engine->activeSceneIndex(), 27);
    auto errors = takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("scene 28"), std::string::npos) << errors[0];
    EXPECT_TRUE(shown("youWinPanel"));
}

TEST_F(FrameControllerTest, ExitPanelOpensAndClosesWithoutTouchingTheState) {
    loadWith("");
    click("pauseBtn");
    click("pauseQuitBtn");
    EXPECT_TRUE(shown("exitPanel"));
    // The exit panel opens over the pause panel without replacing it, so answering no returns the
    // player to a game that is still paused.
    EXPECT_TRUE(shown("pausePanel"));
    EXPECT_EQ(engine->timeScale(), 0.f);
    click("exitNoBtn");
    EXPECT_FALSE(shown("exitPanel"));
    EXPECT_TRUE(controller().isPaused);
    EXPECT_FALSE(engine->quitRequested());

    click("pauseQuitBtn");
    click("exitYesBtn");
    // The quit button alone requests nothing; the request comes with the yes button.
    EXPECT_TRUE(engine->quitRequested());
}

TEST_F(FrameControllerTest, AnEmptyPanelReferenceStopsTheCallWithOneLine) {
    // The null override empties the controller's reference, while the panel object itself is still
    // in the scene.
    loadWith(R"("youWinPanel": null)");
    // The start stops at the missing panel: one line, and the game goes on.
    auto errors = takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("youWinPanel"), std::string::npos) << errors[0];
    // Going through invoke lets the engine turn the stopped call into an error line, so the test
    // can carry on and read it.
    engine->invoke(controller(), "youWin", [&] { controller().youWin(); });
    errors = takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("youWinPanel"), std::string::npos) << errors[0];
    // Still 1, so youWin stopped at the missing panel before it froze time.
    EXPECT_EQ(engine->timeScale(), 1.f);
    // The game must still be able to tick after both stopped calls.
    frames(2);
}

}  // namespace
}  // namespace sp::test
