// The four controllers of the puzzle, picture and word scenes, as one table: each counts its
// placements down to 0, completes once, and brings the win panel after its own delay (the
// first puzzle not before 31 s of playing time).
#include "drag/pictures.h"

#include "frame/level_controller.h"
#include "frame/progress.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

struct Controller {
    std::string cls;
    std::string sparkleField;
    std::string winCall;  // the scheduled method that ends in youWin
    float winDelay;       // after completion; the first puzzle: after the scene start
    bool fromStart;
    int& (*counter)(Behaviour&);
};

template <class T>
int& counterOf(Behaviour& b) {
    return static_cast<T&>(b).counter;
}

const std::vector<Controller> kControllers = {
    {"qdControlmainScript", "sparkles", "callyouwinwithcondtion", 31, true,
     counterOf<qdControlmainScript>},
    {"imazMainConrtolscript", "sparkleParticleSystem", "win", 3, false,
     counterOf<imazMainConrtolscript>},
    {"kadaControlScript", "sparkle", "callYouWin", 2, false, counterOf<kadaControlScript>},
    {"letterControlScript", "sparkles", "CallyouWin", 3, false, counterOf<letterControlScript>},
};

class ControllerScene : public SceneTest {
  protected:
    // The activity frame with the controller on its control object, the sparkle object and
    // the finished picture.
    void loadWithCounter(const Controller& c, int counter) {
        row = &c;
        json fields = {{"counter", counter}, {c.sparkleField, "sparkle"}};
        if (c.cls == "qdControlmainScript") fields["qd"] = "picture";
        if (c.cls == "letterControlScript") fields["controlGameObject"] = "ControlGameObject";
        json scene = {
            {"uses", {"shared/activity-frame.json"}},
            {"overrides",
             {{"ControlGameObject", {{"behaviours", {{{"class", c.cls}, {"fields", fields}}}}}}}},
            {"objects", {{{"id", "sparkle"}}, {{"id", "picture"}}}}};
        loadScene(scene);
    }
    Behaviour& control() { return behaviour("ControlGameObject", row->cls); }
    int& counter() { return row->counter(control()); }
    bool completed() { return mainSceneStarsScript::completedLevels[0]; }
    bool won() { return obj("youWinPanel").activeSelf(); }
    // Runs until the given game time, or until game time stands still.
    void until(float t) {
        for (int guard = 0; guard < 60 * 60 && float(engine->time()) < t - 1e-4f; ++guard)
            frame();
    }

    const Controller* row = nullptr;
};

class PictureControllers : public ControllerScene,
                           public ::testing::WithParamInterface<Controller> {};

TEST_P(PictureControllers, LastPlacementCompletesOnceAndTheWinPanelFollows) {
    const Controller& c = GetParam();
    loadWithCounter(c, 2);
    EXPECT_FALSE(obj("sparkle").activeSelf());
    if (c.fromStart) { EXPECT_FALSE(obj("picture").activeSelf()); }
    counter() -= 1;
    frame();
    EXPECT_EQ(counter(), 1);
    EXPECT_FALSE(completed());
    EXPECT_FALSE(obj("sparkle").activeSelf());

    counter() -= 1;
    frame();
    float completedAt = float(engine->time());
    EXPECT_EQ(counter(), -1);
    EXPECT_TRUE(completed());
    EXPECT_TRUE(obj("sparkle").activeSelf());
    if (c.fromStart) { EXPECT_TRUE(obj("picture").activeSelf()); }
    EXPECT_FALSE(won());

    // Nothing of the ending runs twice: a cleared flag stays cleared.
    mainSceneStarsScript::completedLevels[0] = false;
    float winAt = c.fromStart ? c.winDelay : completedAt + c.winDelay;
    until(winAt - 0.05f);
    EXPECT_FALSE(won());
    EXPECT_EQ(engine->timeScale(), 1);
    until(winAt + 0.05f);
    EXPECT_TRUE(won());
    EXPECT_EQ(engine->timeScale(), 0);
    EXPECT_FALSE(completed());
    EXPECT_FALSE(control().isScheduled(c.winCall));
}

TEST_P(PictureControllers, CounterStartingAtZeroCompletesOnTheFirstFrame) {
    const Controller& c = GetParam();
    loadWithCounter(c, 0);
    EXPECT_TRUE(completed());
    EXPECT_TRUE(obj("sparkle").activeSelf());
    EXPECT_EQ(counter(), -1);
    until(c.winDelay - 0.05f);
    EXPECT_FALSE(won());
    until(c.winDelay + 0.05f);
    EXPECT_TRUE(won());
}

TEST_P(PictureControllers, TwoPlacementsInOneFrameSkipZeroAndEndNothing) {
    loadWithCounter(GetParam(), 1);
    counter() -= 2;
    until(35);
    EXPECT_EQ(counter(), -1);
    EXPECT_FALSE(completed());
    EXPECT_FALSE(obj("sparkle").activeSelf());
    EXPECT_FALSE(won());
}

INSTANTIATE_TEST_SUITE_P(Controllers, PictureControllers, ::testing::ValuesIn(kControllers),
                         [](const auto& info) { return info.param.cls; });

// The word controller reaches the frame through its field, so it may sit anywhere.
TEST_F(ControllerScene, WordControllerOnItsOwnObjectStillMarksAndWins) {
    row = &kControllers[3];
    loadScene({{"uses", {"shared/activity-frame.json"}},
               {"objects",
                {{{"id", "sparkle"}},
                 {{"id", "letters"},
                  {"behaviours",
                   {{{"class", "letterControlScript"},
                     {"fields",
                      {{"counter", 0}, {"controlGameObject", "ControlGameObject"}, {"sparkles", "sparkle"}}}}}}}}}});
    EXPECT_TRUE(completed());
    seconds(3.1f);
    EXPECT_TRUE(won());
}

// The first puzzle's 31 s count playing time; done late, the win panel comes at once.
class FirstPuzzle : public ControllerScene {
  protected:
    void SetUp() override { loadWithCounter(kControllers[0], 1); }
};

TEST_F(FirstPuzzle, DoneAtTenSecondsWaitsForTheMarkWithThePictureShown) {
    until(10);
    counter() -= 1;
    frame();
    EXPECT_TRUE(completed());
    EXPECT_TRUE(obj("picture").activeSelf());
    EXPECT_TRUE(obj("sparkle").activeSelf());
    until(30.95f);
    EXPECT_FALSE(won());
    until(31.05f);
    EXPECT_TRUE(won());
}

TEST_F(FirstPuzzle, DoneAtFortySecondsWinsOnTheSameFrame) {
    until(31.05f);
    EXPECT_FALSE(won());
    EXPECT_FALSE(obj("sparkle").activeSelf());
    EXPECT_FALSE(obj("ControlGameObject").behaviour<qdControlmainScript>().waiting());
    until(40);
    counter() -= 1;
    frame();
    EXPECT_TRUE(won());
    EXPECT_TRUE(obj("picture").activeSelf());
    EXPECT_TRUE(completed());
}

TEST_F(FirstPuzzle, PausedTimeDoesNotCount) {
    until(10);
    counter() -= 1;
    frame();
    auto& level = obj("ControlGameObject").behaviour<MainControlGameScript>();
    level.pauseOrUnpauseScene();
    seconds(30);  // 40 s since the start, but frozen for 30 of them
    EXPECT_FALSE(won());
    level.pauseOrUnpauseScene();
    seconds(20.9f);
    EXPECT_FALSE(won());
    seconds(0.2f);
    EXPECT_TRUE(won());
}

}  // namespace
}  // namespace sp::test
