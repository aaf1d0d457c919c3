// The tilting ball and the home it rolls to: tilt as an acceleration on every physics step,
// nothing at time scale 0, and a home that takes whatever comes in.
#include "motion/ball.h"

#include <fstream>

#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class BallTest : public SceneTest {
  protected:
    void loadBall() {
        loadObjects({{{"id", "ball"},
                      {"name", "ball"},
                      {"collider", {{"shape", "circle"}, {"radius", 0.4}}},
                      {"body", {{"gravityScale", 0}}},
                      {"behaviours", {{{"class", "ballControlScript"}}}}}});
    }
    Vec2 velocity() { return obj("ball").body->velocity(); }
};

TEST_F(BallTest, EveryPhysicsStepAddsTheTiltAndNothingStopsIt) {
    loadBall();
    EXPECT_EQ(ballControlScript::ball.get(), &obj("ball"));
    raw.acceleration = {0, 0, -1};  // lying flat: the ball coasts
    frames(30);
    EXPECT_EQ(velocity(), (Vec2{0, 0}));
    raw.acceleration = {0.5f, 0, -0.8f};
    frames(1);
    const float before = velocity().x;
    // Two frames of 0.02 s: two steps, 0.25 each.
    frames(2, 0.02f);
    EXPECT_NEAR(velocity().x - before, 0.5f, 1e-4f);
    frames(60, 0.02f);
    EXPECT_NEAR(velocity().x - before, 0.25f * 62, 1e-3f) << "the speed keeps growing";
}

TEST_F(BallTest, AtTimeScaleZeroTheBallStaysWhateverTheTilt) {
    loadBall();
    engine->setTimeScale(0);
    raw.acceleration = {1, 1, 0};
    frames(30);
    EXPECT_EQ(velocity(), (Vec2{0, 0}));
    EXPECT_EQ(obj("ball").position().xy(), (Vec2{0, 0}));
    EXPECT_EQ(obj("ball").behaviour<ballControlScript>().dirX, 0.5f) << "it still reads the tilt";
}

// The home takes any object, marks the star at once and wins a second later; a second
// object within that second schedules another win, which the first one's freeze stops.
TEST_F(BallTest, TheHomeTakesAnythingAndWinsASecondLater) {
    std::ifstream in(kSource + "/scenes/14-ball-home.json");
    loadScene(json::parse(in), 14);
    GameObject& home = obj("home");
    instantiate(obj("hedge0"), home.position());  // a piece of hedge, not the ball
    frames(2);
    EXPECT_TRUE(mainSceneStarsScript::completedLevels[12]);
    EXPECT_TRUE(obj("homeSparkles").activeSelf());
    EXPECT_EQ(engine->find("ball")->name, "ball");
    seconds(0.5f);
    obj("ball").setPosition(home.position());
    frames(2);
    EXPECT_EQ(engine->find("ball"), nullptr);
    seconds(0.4f);  // 1 s after the first entry
    EXPECT_FALSE(obj("youWinPanel").activeSelf());
    seconds(0.1f);
    EXPECT_TRUE(obj("youWinPanel").activeSelf());
    EXPECT_EQ(engine->timeScale(), 0);
}

}  // namespace
}  // namespace sp::test
