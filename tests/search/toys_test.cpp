// Toy check: the count of toys, the end once, and each checked toy one step of the bar.
#include "search/toys.h"

#include "frame/bars.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class Toys : public SceneTest {
  protected:
    collectBombsMainScript& control() { return beh<collectBombsMainScript>("ControlGameObject"); }
    float barCount() { return beh<linearCounterScript>("counterBar").counter; }
};

// Only active objects tagged "toys" count; with none, the thanks come on the first frame,
// once, and the second line 1.2 s later.
TEST_F(Toys, NoActiveToyThanksOnTheFirstFrameOnce) {
    loadScene(json::parse(R"({"uses": ["shared/activity-frame.json"],
        "overrides": {"ControlGameObject": {"behaviours": [{"class": "collectBombsMainScript",
            "fields": {"counter": 4, "thankYou": "chime", "weWillDo": "pop", "sparkles": "glow"}}]}},
        "objects": [{"id": "glow", "name": "glow"},
                    {"id": "asleep", "tag": "toys", "active": false},
                    {"id": "notAToy", "tag": "Untagged"}]})"),
              23);
    EXPECT_EQ(control().counter, -1);
    EXPECT_TRUE(obj("glow").activeSelf());
    EXPECT_EQ(count(takeSounds(), "chime"), 1);
    seconds(1.15f);
    EXPECT_EQ(count(takeSounds(), "pop"), 0);
    seconds(0.1f);
    EXPECT_EQ(count(takeSounds(), "pop"), 1);
    seconds(3);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{});
}

TEST_F(Toys, TwoToysLetGoInOneFrameAreTwoOffTheCountAndTwoSteps) {
    loadRealScene(23);
    EXPECT_EQ(control().counter, 6);
    for (const char* t : {"car", "ball"}) {
        obj(t).behaviour<toysCollectScript>().pointerPressed();
        obj(t).behaviour<toysCollectScript>().pointerReleased();
    }
    EXPECT_EQ(control().counter, 4);
    frame();
    EXPECT_EQ(barCount(), 2.f);
}

// Every toy of the scene can be checked, and the bar is full with the last one.
TEST_F(Toys, SceneToysMatchTheBar) {
    loadRealScene(23);
    auto toys = engine->findAllWithTag("toys");
    EXPECT_EQ(float(toys.size()), beh<linearCounterScript>("counterBar").maxCount);
    for (GameObject* t : toys) {
        SCOPED_TRACE(t->name);
        ASSERT_NE(t->tryBehaviour<toysCollectScript>(), nullptr);
        ASSERT_NE(t->collider, nullptr);
        EXPECT_LT(t->localScale.x, 1.f);  // held, it grows
        Vec2 s = engine->worldToScreen(t->position());
        EXPECT_EQ(engine->find(t->name), t);
        EXPECT_TRUE(s.x > 0 && s.x < 1280 && s.y > 100 && s.y < 720);
    }
}

}  // namespace
}  // namespace sp::test
