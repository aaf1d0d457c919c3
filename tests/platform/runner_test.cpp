// The runner's pieces: the controller's start, spawns and speed-ups, a second controller,
// an obstacle's trip off screen, the background's wrap, and the runner's jump and duck.
#include "platform/runner.h"

#include <fstream>

#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class RunnerTest : public SceneTest {
  protected:
    void loadRunner() {
        std::ifstream in(kSource + "/scenes/16-runner.json");
        scene = json::parse(in);
        loadScene(scene, 16);
    }
    controlRunnerScript& control() { return obj("ControlGameObject").behaviour<controlRunnerScript>(); }
    json scene;
};

TEST_F(RunnerTest, FirstObstacleAtTwoSecondsAndFirstSpeedUpAtFive) {
    engine->setTimeScale(3);  // a run before left it fast: the scene starts again at 1
    loadRunner();
    EXPECT_EQ(engine->timeScale(), 1);
    EXPECT_EQ(controlRunnerScript::instance.get(), &obj("ControlGameObject"));
    seconds(1.95f);
    EXPECT_EQ(engine->find("cactus"), nullptr);
    EXPECT_EQ(engine->find("rock"), nullptr);
    EXPECT_EQ(engine->find("bird"), nullptr);
    seconds(0.1f);
    int spawned = 0;
    for (auto& o : engine->objects())
        if (o->tryBehaviour<obstacleScript>()) {
            ++spawned;
            EXPECT_NEAR(o->position().x, 12, 0.5f);  // and moving left since
            EXPECT_EQ(o->position().y, -3);
        }
    EXPECT_EQ(spawned, 1);
    seconds(2.9f);
    EXPECT_EQ(engine->timeScale(), 1);
    seconds(0.1f);
    EXPECT_EQ(engine->timeScale(), 1.25f);
}

TEST_F(RunnerTest, ASecondControllerRemovesItsOwnObject) {
    loadRunner();
    GameObject& second = *instantiate(obj("ControlGameObject"), {0, 0, 0}).get();
    second.name = "second";
    frames(2);
    EXPECT_EQ(engine->find("second"), nullptr);
    EXPECT_EQ(controlRunnerScript::instance.get(), &obj("ControlGameObject"));
    EXPECT_TRUE(obj("ControlGameObject").activeSelf());
}

TEST_F(RunnerTest, ObstacleLeavesPastMinusEighteenAndBackgroundWrapsExactly) {
    loadObjects({{{"id", "o"}, {"name", "o"}, {"position", {10, 0}},
                  {"behaviours", {{{"class", "obstacleScript"}}}}},
                 {{"id", "bg"}, {"name", "bg"}, {"position", {-7.9, 1}},
                  {"behaviours", {{{"class", "moveLeftBackgroundScript"}, {"fields", {{"moveSpeed", -5}}}}}}},
                 {{"id", "drift"}, {"name", "drift"}, {"position", {7.9, 0}},
                  {"behaviours", {{{"class", "moveLeftBackgroundScript"}}}}}});
    // One frame of 0.04 s moves 0.2: from -7.9 past -8, to exactly 8.
    frame(0.04f - 1.0f / 60);
    EXPECT_FLOAT_EQ(obj("bg").position().x, 8);
    EXPECT_FLOAT_EQ(obj("bg").position().y, 1);
    EXPECT_GT(obj("drift").position().x, 7.9f) << "the default speed drifts right, no wrap";
    run(5.55f, 0.05f);
    EXPECT_NE(engine->find("o"), nullptr);
    run(0.1f, 0.05f);
    EXPECT_EQ(engine->find("o"), nullptr) << "gone once below -18, after about 5.6 s";
}

TEST_F(RunnerTest, UpJumpsOnlyFromTheGroundAndDownDucksOnlyThere) {
    loadRunner();
    GameObject& r = obj("runner");
    seconds(0.3f);
    raw.virtualAxes["Vertical"] = 1;
    frames(3);
    EXPECT_GT(r.body->velocity().y, 0);
    raw.virtualAxes["Vertical"] = -1;  // down while in the air: no duck until it lands
    frames(10);
    EXPECT_FALSE(r.animator->getBool("isDown"));
    for (int i = 0; i < 120 && r.body->velocity().y != 0; ++i) frame();
    frames(2);
    EXPECT_TRUE(r.animator->getBool("isDown"));
    EXPECT_EQ(r.localScale.y, 0.5f);
    EXPECT_NEAR(r.position().y, -3, 0.05f) << "ducking keeps the feet on the ground";
    raw.virtualAxes["Vertical"] = 0;
    frames(2);
    EXPECT_FALSE(r.animator->getBool("isDown"));
    EXPECT_EQ(r.localScale.y, 1);
    // The device's own axis does not reach the runner.
    raw.axes["Vertical"] = 1;
    frames(5);
    EXPECT_EQ(r.body->velocity().y, 0);
}

// The stick and the pause button hide nothing of the run: wherever the hills, the ground
// and each kind of obstacle are along their way, none of them, nor the runner standing or
// ducking, is drawn under either.
TEST_F(RunnerTest, NothingOfTheRunPassesUnderTheStickOrThePauseButton) {
    loadRunner();
    auto controls = controlRects(true);
    ASSERT_EQ(controls.size(), 2u);
    std::vector<GameObject*> moving = {&obj("hills0"), &obj("hills1"), &obj("groundStrip0"), &obj("groundStrip1")};
    for (auto& t : engine->templates())
        if (t->tryBehaviour<obstacleScript>()) moving.push_back(instantiate(*t, obj("spawnPoint").position()).get());
    ASSERT_EQ(moving.size(), 7u) << "the hills, the ground and three kinds of obstacle";
    GameObject& runner = obj("runner");
    for (float scaleY : {1.f, 0.5f}) {
        runner.setScale(Vec2{1, scaleY});
        for (float x = -18; x <= 18; x += 0.25f) {
            for (GameObject* m : moving) m->setPosition({x, m->position().y, 0});
            for (auto& o : engine->objects()) {
                if (o->isUI || !o->sprite || !o->sprite->enabled || !o->activeInHierarchy()) continue;
                for (auto& [name, r] : controls)
                    EXPECT_FALSE(r.overlaps(spriteRect(*o))) << o->name << " under " << name << " at x " << x;
            }
        }
    }
}

}  // namespace
}  // namespace sp::test
