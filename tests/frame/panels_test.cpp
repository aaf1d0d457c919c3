// The frame's panels and the home map's celebration hold the scene behind them: while one
// is shown no press or drag reaches the scene or the other buttons, and its own buttons work.
#include <functional>

#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class FramePanelsTest : public SceneTest {
  protected:
    // The frame with a picker (a press loads the home map) and a candle (dragged freely).
    void loadScene5() {
        loadActivity(5, "",
                     R"({"id": "picker", "position": [-3, 0], "collider": {"size": [1.5, 1.5]},
                         "audio": {},
                         "behaviours": [{"class": "choozingPuzzlePieceScript",
                                         "fields": {"SceneNumber": 1, "click": "pop"}}]},
                        {"id": "candle", "position": [3, 0], "collider": {"size": [1.5, 1.5]},
                         "behaviours": [{"class": "candleScript"}]})");
    }
    // Nothing behind the panel reacts: no press, no drag, not the pause button.
    void expectSceneHeld() {
        bool paused = controller().isPaused;
        tap("picker");
        EXPECT_EQ(engine->activeSceneIndex(), 5) << "the picker took a press";
        dropAt("candle", {3, -2, 0});
        EXPECT_EQ(obj("candle").position(), Vec3(3, 0, 0)) << "the candle was dragged";
        tapUi("pauseBtn");
        EXPECT_EQ(controller().isPaused, paused) << "the pause button took a press";
    }
};

// A child taps home, repeat and resume on the pause panel; quitting (which asks first) sits
// apart in a corner, smaller, never beside them.
TEST_F(FramePanelsTest, ThePausePanelsQuitButtonStandsApartFromTheOthers) {
    loadScene5();
    controller().pauseOrUnpauseScene();
    frames(1);
    GameObject& quit = obj("pauseQuitBtn");
    auto half = [](GameObject& b) { return b.button->size * 0.5f; };
    int others = 0;
    for (GameObject* b : obj("pausePanel").children()) {
        if (!b->button || b == &quit) continue;
        SCOPED_TRACE(b->name);
        ++others;
        Vec2 gap = (b->position() - quit.position()).xy();
        gap = {std::fabs(gap.x) - half(*b).x - half(quit).x, std::fabs(gap.y) - half(*b).y - half(quit).y};
        EXPECT_GE(std::max(gap.x, gap.y), 100.f) << "a finger's width or two between them";
        EXPECT_LT(quit.button->size.x, b->button->size.x);
    }
    EXPECT_EQ(others, 3);
    tapUi("pauseQuitBtn");
    EXPECT_TRUE(shown("exitPanel")) << "it still asks";
    takeSounds();
}

TEST_F(FramePanelsTest, EachPanelHoldsTheSceneAndItsOwnButtonsWork) {
    using Step = std::function<void(MainControlGameScript&)>;
    struct Case {
        const char* panel;
        Step show;
        const char* button;
        std::function<bool()> worked;
    };
    auto c = [this] { return &controller(); };
    const Case cases[] = {
        {"pausePanel", [](auto& m) { m.pauseOrUnpauseScene(); }, "pauseResumeBtn",
         [&] { return !c()->isPaused && !shown("pausePanel"); }},
        {"exitPanel", [](auto& m) { m.RequestToExitGame(); }, "exitNoBtn",
         [&] { return !shown("exitPanel"); }},
        {"readyBtn", [](auto& m) { m.appPauseChanged(true); }, "readyBtn",
         [&] { return engine->timeScale() == 1 && !shown("readyBtn"); }},
        {"timesUpPanel", [](auto& m) { m.showTimesUpPanel(); }, "timeUpHomeBtn",
         [&] { return engine->activeSceneIndex() == 1; }},
        {"youLosePanel", [](auto& m) { m.youLose(); }, "loseRepeatBtn",
         [&] { return !shown("youLosePanel") && engine->timeScale() == 1; }},
        {"youWinPanel", [](auto& m) { m.youWin(); }, "winHomeBtn",
         [&] { return engine->activeSceneIndex() == 1; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.panel);
        loadScene5();
        k.show(controller());
        frames(1);
        ASSERT_TRUE(shown(k.panel));
        expectSceneHeld();
        tapUi(k.button);
        frames(1);  // a scene asked for starts in the frame after
        EXPECT_TRUE(k.worked());
        takeSounds();
    }

    // Without a panel the same touches reach the scene.
    loadScene5();
    dropAt("candle", {3, -2, 0});
    EXPECT_NEAR(obj("candle").position().y, -2, 1e-4);
    tap("picker");
    EXPECT_EQ(engine->activeSceneIndex(), 1);
}

TEST_F(FramePanelsTest, TheCelebrationHoldsTheHomeMap) {
    writeScene(2, R"({"uses": ["shared/activity-frame.json"]})");
    for (int k = 0; k < kActivityCount; ++k) engine->prefs().setInt(std::to_string(k), 0);
    load(1);
    ASSERT_TRUE(shown("winPanel"));
    takeLog();
    tap("picker02");
    EXPECT_EQ(engine->activeSceneIndex(), 1);
    run(13.1f);
    EXPECT_FALSE(shown("winPanel"));
    tap("picker02");
    EXPECT_EQ(engine->activeSceneIndex(), 2);
}

TEST_F(FramePanelsTest, ADragUnderWayStandsStillOnceAPanelIsUp) {
    loadScene5();
    grab("candle");
    moveTo({3, 1, 0});
    controller().pauseOrUnpauseScene();
    moveTo({0, -3, 0});
    EXPECT_NEAR(obj("candle").position().y, 1, 1e-4);
    release();
    EXPECT_NEAR(obj("candle").position().y, 1, 1e-4);
}

}  // namespace
}  // namespace sp::test
