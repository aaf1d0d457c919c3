// The counter bar, its request flags and the timer bar, on the shared activity frame.
#include "frame/bars.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class FrameBarsTest : public SceneTest {
  protected:
    void loadCounter(float winDelay) {
        loadActivity(5, R"("counterBarFrame": {"active": true},
            "counterBar": {"behaviours": [{"class": "linearCounterScript", "fields": {
                "maxCount": 3, "timeWaitedBeforeYouWinPanelShows": )" +
                            std::to_string(winDelay) + R"(}}]},
            "ControlGameObject": {"behaviours": [{"class": "MainControlGameScript", "fields": {
                "hasTimerOrCounter": true, "timerOrCounter": "counterBarFrame"}}]})");
        takeSounds();
    }
    void loadTimer(float maxTime, bool mustBePaused = false) {
        loadActivity(
            5,
            R"("timerBar": {"behaviours": [{"class": "linearTimerScript", "fields": {"maxTime": )" +
                std::to_string(maxTime) + R"(}}]},
            "ControlGameObject": {"behaviours": [{"class": "MainControlGameScript", "fields": {
                "hasTimerOrCounter": true, "timerOrCounter": "timerBarFrame", "mustBePaused": )" +
                (mustBePaused ? "true" : "false") + "}}]}");
    }
    linearCounterScript& counter() { return beh<linearCounterScript>("counterBar"); }
    linearTimerScript& timer() { return beh<linearTimerScript>("timerBar"); }
    float fill(const std::string& bar) { return obj(bar).image->fill; }
    bool& flag3() { return mainSceneStarsScript::completedLevels[3]; }
};

TEST_F(FrameBarsTest, AFullCounterBarMarksAtOnceAndWinsAfterTheDelay) {
    loadCounter(1.5f);
    EXPECT_EQ(counter().counter, 0.f);
    EXPECT_EQ(fill("counterBar"), 0.f);
    counter().fillCounterBar();
    EXPECT_FLOAT_EQ(fill("counterBar"), 1.f / 3);
    counter().fillCounterBar();
    EXPECT_FLOAT_EQ(fill("counterBar"), 2.f / 3);
    EXPECT_FALSE(flag3());
    counter().fillCounterBar();
    EXPECT_EQ(fill("counterBar"), 1.f);
    EXPECT_TRUE(flag3());

    // Past the top: no second mark and no second win.
    flag3() = false;
    counter().fillCounterBar();
    EXPECT_EQ(counter().counter, 4.f);
    EXPECT_EQ(fill("counterBar"), 1.f);
    EXPECT_FALSE(flag3());

    run(1.4f, 0.1f);
    EXPECT_FALSE(shown("youWinPanel"));
    run(0.2f, 0.1f);
    EXPECT_TRUE(shown("youWinPanel"));
    EXPECT_FALSE(shown("counterBarFrame"));
    EXPECT_EQ(engine->timeScale(), 0.f);
    controller().pressReadyButton();  // let game time run again: nothing more is pending
    run(3);
    EXPECT_EQ(count(takeSounds(), "win"), 1);
}

TEST_F(FrameBarsTest, OnlyTheStepFromOneToEmptyLosesOneSecondLater) {
    loadCounter(0);
    counter().unfillCounterBar();
    EXPECT_EQ(counter().counter, -1.f);
    EXPECT_EQ(fill("counterBar"), 0.f);
    counter().fillCounterBar();
    EXPECT_EQ(counter().counter, 0.f);
    EXPECT_EQ(fill("counterBar"), 0.f);
    run(2);
    EXPECT_FALSE(shown("youLosePanel"));

    counter().fillCounterBar();
    counter().fillCounterBar();
    counter().unfillCounterBar();
    EXPECT_FLOAT_EQ(fill("counterBar"), 1.f / 3);
    counter().unfillCounterBar();
    EXPECT_EQ(fill("counterBar"), 0.f);
    run(0.9f, 0.1f);
    EXPECT_FALSE(shown("youLosePanel"));
    run(0.2f, 0.1f);
    EXPECT_TRUE(shown("youLosePanel"));
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"slide-down"});
}

TEST_F(FrameBarsTest, RequestFlagsCountOncePerFrameFillBeforeUnfill) {
    loadCounter(0);
    auto& edit = beh<editBarScript>("ControlGameObject");
    edit.editbar = true;
    edit.editbar = true;
    edit.editbar = true;
    EXPECT_EQ(counter().counter, 0.f);  // acted on at the next frame, not at once
    frames(1);
    EXPECT_EQ(counter().counter, 1.f);
    EXPECT_FALSE(edit.editbar);

    // At one step, both flags: a fill then an unfill, so the bar never touches empty.
    edit.editbar = true;
    edit.editbarReversely = true;
    frames(1);
    EXPECT_EQ(counter().counter, 1.f);
    EXPECT_FALSE(edit.editbarReversely);
    run(2);
    EXPECT_FALSE(shown("youLosePanel"));

    edit.editbarReversely = true;
    frames(1);
    run(1.2f);
    EXPECT_TRUE(shown("youLosePanel"));
}

// Successes that fall in one frame each step the bar when asked for through the requests;
// the full bar still wins once, and an emptying unfill still loses.
TEST_F(FrameBarsTest, CountedRequestsStepOncePerSuccess) {
    loadCounter(0.5f);
    auto& edit = beh<editBarScript>("ControlGameObject");
    edit.requestFill();
    edit.requestFill();
    EXPECT_TRUE(edit.editbar);
    EXPECT_EQ(counter().counter, 0.f);
    frames(1);
    EXPECT_EQ(counter().counter, 2.f);
    frames(1);
    EXPECT_EQ(counter().counter, 2.f);  // nothing left over for the next frame

    // A counted request and a direct write in one frame: the requests are the count.
    edit.requestFill();
    edit.editbar = true;
    frames(1);
    EXPECT_EQ(counter().counter, 3.f);
    EXPECT_TRUE(flag3());
    run(0.6f);
    EXPECT_TRUE(shown("youWinPanel"));
}

TEST_F(FrameBarsTest, CountedUnfillsComeAfterTheFillsAndLoseFromTheLastStep) {
    loadCounter(0);
    auto& edit = beh<editBarScript>("ControlGameObject");
    edit.requestFill();
    frames(1);
    // One more and two fewer in one frame: 2, then 1, then empty from the last step.
    edit.requestUnfill();
    edit.requestFill();
    edit.requestUnfill();
    frames(1);
    EXPECT_EQ(counter().counter, 0.f);
    EXPECT_FALSE(edit.editbarReversely);
    run(1.1f);
    EXPECT_TRUE(shown("youLosePanel"));
}

TEST_F(FrameBarsTest, TimerRunsInGameTimeAndKeepsAskingForTimeUp) {
    loadTimer(2);
    run(1);
    EXPECT_NEAR(timer().timeLeft, 1, 0.06f);
    EXPECT_NEAR(fill("timerBar"), 0.5f, 0.03f);

    // Paused: hidden and frozen; resumed from the same time left.
    click("pauseBtn");
    float left = timer().timeLeft;
    EXPECT_FALSE(shown("timerBarFrame"));
    run(3);
    EXPECT_EQ(timer().timeLeft, left);
    click("pauseResumeBtn");
    run(left - 0.15f);
    EXPECT_FALSE(shown("timesUpPanel"));
    run(0.3f);
    EXPECT_TRUE(shown("timesUpPanel"));
    EXPECT_EQ(fill("timerBar"), 0.f);
    EXPECT_EQ(engine->timeScale(), 0.f);
    EXPECT_TRUE(shown("timerBarFrame"));

    // The panel is asked for on every frame while the bar is shown.
    obj("timesUpPanel").setActive(false);
    frames(1);
    EXPECT_TRUE(shown("timesUpPanel"));
}

TEST_F(FrameBarsTest, TimerStandsStillWhileTheAppIsAway) {
    // The bar stays shown here, so only the time scale holds it back.
    loadTimer(2);
    run(0.5f);
    engine->setAppPaused(true);
    float left = timer().timeLeft;
    run(3);
    EXPECT_TRUE(shown("timerBarFrame"));
    EXPECT_EQ(timer().timeLeft, left);
    EXPECT_FALSE(shown("timesUpPanel"));
}

TEST_F(FrameBarsTest, NoTimeAtAllIsTimeUpOnTheFirstFrame) {
    for (float maxTime : {0.f, -1.f}) {
        SCOPED_TRACE(maxTime);
        loadTimer(maxTime);
        EXPECT_TRUE(shown("timesUpPanel"));
        EXPECT_EQ(engine->timeScale(), 0.f);
    }
    // A scene that starts frozen keeps its timer hidden until ready, then full.
    loadTimer(2, true);
    run(3);
    EXPECT_FALSE(shown("timerBarFrame"));
    click("readyBtn");
    EXPECT_NEAR(timer().timeLeft, 2, 0.02f);
}

}  // namespace
}  // namespace sp::test
