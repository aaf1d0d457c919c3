// Progress: colorStar in an activity, the home map's write-back and painting loops, the
// all-done celebration and the ball.
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class FrameProgressTest : public SceneTest {
  protected:
    auto& flags() { return mainSceneStarsScript::completedLevels; }
    mainSceneStarsScript& keeper() { return beh<mainSceneStarsScript>("homeControl"); }
    std::string starSprite(int k) {
        return keeper().accomplishedScenes.at(size_t(k))->sprite->sprite.name;
    }
    void setKeys(int from, int to) {
        for (int k = from; k <= to; ++k) engine->prefs().setInt(std::to_string(k), 0);
    }
    std::vector<std::string> countDown(int from, int to) {
        std::vector<std::string> out;
        for (int v = from; v >= to; --v) out.push_back(std::to_string(v));
        return out;
    }
    // Wins the activity at build index `index` as its own controller would.
    void winActivity(int index) {
        loadActivity(index);
        beh<setStarsAsDoneScript>("ControlGameObject").colorStar();
        controller().youWin();
    }
};

TEST_F(FrameProgressTest, ColorStarMarksOnlyTheCurrentActivity) {
    loadActivity(5);
    EXPECT_EQ(takeLog(), std::vector<std::string>{"5"});
    auto& stars = beh<setStarsAsDoneScript>("ControlGameObject");
    EXPECT_EQ(stars.sceneIndex, 5);
    stars.colorStar();
    stars.colorStar();
    for (int k = 0; k < kActivityCount; ++k) EXPECT_EQ(flags()[size_t(k)], k == 3) << k;
    EXPECT_FALSE(engine->prefs().hasKey("3"));  // stored only by the home map

    // The last activity and scenes that are not activities at all.
    for (int index : {27, 0, 1, 28, -1}) {
        SCOPED_TRACE(index);
        flags().fill(false);
        ASSERT_EQ(engine->loadSceneJson(
                      nlohmann::json::parse(R"({"uses": ["shared/activity-frame.json"]})"),
                      "fixture.json", index),
                  "");
        frames(1);
        beh<setStarsAsDoneScript>("ControlGameObject").colorStar();
        int marked = int(std::count(flags().begin(), flags().end(), true));
        EXPECT_EQ(marked, index == 27 ? 1 : 0);
        if (index == 27) {
            EXPECT_TRUE(flags()[25]);
        }
        EXPECT_EQ(takeErrors().size(), index == 27 ? 0u : 1u);
    }
}

TEST_F(FrameProgressTest, FirstVisitWithAnEmptyStoreLogsNothing) {
    load(1);
    EXPECT_EQ(takeLog(), std::vector<std::string>{});
    EXPECT_EQ(keeper().openActivities(), 26);
    for (int k = 0; k < kActivityCount; ++k) EXPECT_EQ(starSprite(k), "ui-star-white") << k;
    EXPECT_FALSE(shown("winPanel"));
    for (const char* o : {"road", "ball", "intromusic", "buttons"}) EXPECT_TRUE(shown(o)) << o;
}

TEST_F(FrameProgressTest, AWonActivityIsStoredAndPaintedOnTheWayHome) {
    winActivity(5);
    EXPECT_EQ(takeLog(), std::vector<std::string>{"5"});
    click("winHomeBtn");
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"3chaNGlED", "25"}));
    EXPECT_TRUE(engine->prefs().hasKey("3"));
    EXPECT_EQ(engine->prefs().getInt("3", -1), 0);
    EXPECT_EQ(starSprite(3), "ui-star-yellow");
    EXPECT_EQ(starSprite(4), "ui-star-white");
    EXPECT_EQ(engine->timeScale(), 1.f);

    // Winning it again: the key is there, so nothing is rewritten.
    winActivity(5);
    takeLog();
    click("winHomeBtn");
    EXPECT_EQ(takeLog(), std::vector<std::string>{"25"});
    EXPECT_EQ(starSprite(3), "ui-star-yellow");
}

TEST_F(FrameProgressTest, AWinIsRecordedAtOnceAndBroughtBackAfterTheAppDies) {
    const std::string path = scratch("progress.db");
    engine->setPrefs(PrefsStore::open(path));
    winActivity(5);
    // Committed before colorStar returned: another connection sees it on the win panel.
    EXPECT_EQ(PrefsStore::open(path)->recordedCompletions(), std::set<int>{3});
    EXPECT_FALSE(engine->prefs().hasKey("3"));

    // The app dies here; the next run starts with every flag false.
    flags().fill(false);
    engine->setPrefs(PrefsStore::open(path));
    restoreProgress(engine->prefs());
    EXPECT_TRUE(flags()[3]);
    load(1);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"5", "3chaNGlED", "25"}));
    EXPECT_EQ(starSprite(3), "ui-star-yellow");
    EXPECT_EQ(PrefsStore::open(path)->recordedCompletions(), std::set<int>{});  // gone with its key

    // A record whose key already exists (won again) goes too, without a line.
    winActivity(5);
    click("winHomeBtn");
    EXPECT_EQ(count(takeLog(), "3chaNGlED"), 0);
    EXPECT_EQ(engine->prefs().recordedCompletions(), std::set<int>{});

    // The celebration clears records with the keys.
    setKeys(0, 24);
    winActivity(27);
    EXPECT_EQ(engine->prefs().recordedCompletions(), std::set<int>{25});
    click("winHomeBtn");
    EXPECT_TRUE(shown("winPanel"));
    auto after = PrefsStore::open(path);
    EXPECT_TRUE(after->keys().empty());
    EXPECT_EQ(after->recordedCompletions(), std::set<int>{});
}

TEST_F(FrameProgressTest, CompletionsWaitInMemoryAndAreWrittenInAscendingOrder) {
    // Two activities won in a row with the next button, an earlier one stored from before.
    engine->prefs().setInt("20", 0);
    winActivity(9);
    writeScene(10, R"({"uses": ["shared/activity-frame.json"]})");
    click("winNextBtn");
    beh<setStarsAsDoneScript>("ControlGameObject").colorStar();
    // A flag set for an activity below the first one written must still come first.
    flags()[2] = true;
    controller().loadHomeScene();
    takeLog();
    frames(1);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"2chaNGlED", "7chaNGlED", "8chaNGlED", "25",
                                                   "24", "23", "22"}));
    for (int k : {2, 7, 8, 20}) EXPECT_EQ(starSprite(k), "ui-star-yellow") << k;
}

TEST_F(FrameProgressTest, AllDoneCelebratesThirteenSecondsAndStartsAfresh) {
    setKeys(0, 25);
    // Coming home from a won activity: the time scale is still 0 when the home map loads.
    engine->setTimeScale(0);
    load(1);
    EXPECT_EQ(takeLog(), countDown(25, 0));
    EXPECT_TRUE(shown("winPanel"));
    for (const char* o : {"road", "ball", "intromusic", "buttons"}) EXPECT_FALSE(shown(o)) << o;
    EXPECT_TRUE(engine->prefs().keys().empty());
    EXPECT_EQ(keeper().openActivities(), 26);
    for (int k = 0; k < kActivityCount; ++k) EXPECT_EQ(starSprite(k), "ui-star-white") << k;
    EXPECT_EQ(engine->timeScale(), 1.f);

    run(12.9f, 0.1f);
    EXPECT_TRUE(shown("winPanel"));
    EXPECT_FALSE(shown("road"));
    run(0.2f, 0.1f);
    EXPECT_FALSE(shown("winPanel"));
    for (const char* o : {"road", "ball", "intromusic", "buttons"}) EXPECT_TRUE(shown(o)) << o;

    // The next visit: nothing stored, nothing logged, no celebration.
    load(1);
    EXPECT_EQ(takeLog(), std::vector<std::string>{});
    EXPECT_FALSE(shown("winPanel"));
}

TEST_F(FrameProgressTest, TheLastCompletionWrittenInTheSameStartStartsTheCelebration) {
    setKeys(0, 24);
    load(1);
    EXPECT_EQ(takeLog(), countDown(25, 1));  // one still open: no celebration
    EXPECT_FALSE(shown("winPanel"));
    EXPECT_EQ(keeper().openActivities(), 1);

    flags()[25] = true;
    flags()[4] = true;  // already stored: no line for it
    load(1);
    auto log = takeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "25chaNGlED");
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()), countDown(25, 0));
    EXPECT_TRUE(shown("winPanel"));
    EXPECT_EQ(std::count(flags().begin(), flags().end(), true), 0);
    EXPECT_FALSE(engine->prefs().hasKey("25"));
}

TEST_F(FrameProgressTest, LeavingDuringTheCelebrationDropsItsEnd) {
    setKeys(0, 25);
    load(1);
    run(2);
    key("back");
    EXPECT_EQ(engine->activeSceneIndex(), 0);
    run(14);
    EXPECT_EQ(engine->activeSceneIndex(), 0);
    EXPECT_TRUE(engine->prefs().keys().empty());
    load(1);
    EXPECT_FALSE(shown("winPanel"));
}

TEST_F(FrameProgressTest, TooFewStarsIsABrokenHomeMapNotACrash) {
    engine->prefs().setInt("1", 0);
    auto home = nlohmann::json::parse(std::ifstream(kSource + "/scenes/01-home.json"));
    for (auto& o : home["objects"])
        if (o.value("id", "") == "homeControl")
            o["behaviours"][0]["fields"]["accomplishedScenes"] = {"star00"};
    ASSERT_EQ(engine->loadSceneJson(home, "short-home.json", 1), "");
    frames(2);
    auto errors = takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("accomplishedScenes"), std::string::npos) << errors[0];
    EXPECT_EQ(takeLog(), errors);  // the start stopped before writing 25
}

TEST_F(FrameProgressTest, TheJoystickRollsTheBall) {
    load(1);
    frames(30);  // let it settle on the road
    auto& ball = beh<mainScreenBallScript>("ball");
    EXPECT_EQ(ball.moveSpeed, 10.f);
    Vec3 start = obj("ball").position();
    for (float axis : {1.f, -0.5f}) {
        SCOPED_TRACE(axis);
        raw.virtualAxes["Horizontal"] = axis;
        frames(3);
        EXPECT_FLOAT_EQ(ball.dirX, 10 * axis);
        EXPECT_NEAR(obj("ball").body->velocity().x, 10 * axis, 0.5f);
    }
    raw.virtualAxes.clear();
    frames(60);
    EXPECT_NEAR(obj("ball").position().y, start.y, 0.05f);  // stayed on the road
    EXPECT_NE(obj("ball").position().x, start.x);
}

}  // namespace
}  // namespace sp::test
