// Hidden soldiers: when and where the soldiers come, and how catches reach the bar.
#include "search/soldiers.h"

#include <set>

#include "frame/bars.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class Soldiers : public SceneTest {
  protected:
    ~Soldiers() override {
        hidingSoldierControlScript::aSoldierIsCaught = false;
        hidingSoldierControlScript::catchesToCount = 0;
    }
    hidingSoldierControlScript& control() {
        return beh<hidingSoldierControlScript>("ControlGameObject");
    }
    int soldiers() { return int(engine->findAllWithTag("soldier").size()); }
    float barCount() { return beh<linearCounterScript>("counterBar").counter; }
};

TEST(SoldierRocks, ARepeatedDrawTakesTheNextRockAndWrapsToTheFirst) {
    struct Case {
        int drawn, last, rocks, rock;
    } cases[] = {{2, 2, 5, 3}, {0, 0, 5, 1}, {1, 3, 5, 1},
                 {4, 4, 5, 0}, {1, 1, 2, 0}, {0, 1, 2, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(hidingSoldierControlScript::rockAfterDraw(c.drawn, c.last, c.rocks), c.rock)
            << c.drawn << " after " << c.last << " of " << c.rocks;
}

TEST_F(Soldiers, FirstAfterHalfASecondThenEveryTwoAndNoneWhilePaused) {
    loadRealScene(22);
    seconds(0.45f);
    EXPECT_EQ(soldiers(), 0);
    seconds(0.06f);
    EXPECT_EQ(soldiers(), 1);
    seconds(1.95f);
    EXPECT_EQ(soldiers(), 1);
    seconds(0.06f);
    EXPECT_EQ(soldiers(), 2);
    // The timer starts again at 2, whatever it had gone below 0.
    EXPECT_GT(control().Timer, 1.95f);

    controller().pauseOrUnpauseScene();
    float timer = control().Timer;
    seconds(5);
    EXPECT_EQ(control().Timer, timer);
    controller().pauseOrUnpauseScene();
    seconds(0.1f);
    EXPECT_LT(control().Timer, timer);
}

// Over a long run under several seeds: never the same rock twice in a row, every rock used,
// each soldier at its rock and drawn at the rock's index.
TEST_F(Soldiers, NeverTheSameRockTwiceInARowOverALongRun) {
    for (std::uint32_t seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE(seed);
        engine->seed(seed);
        loadRealScene(22);
        std::set<int> used;
        int last = -1;
        for (int n = 0; n < 400; ++n) {
            std::set<std::uint64_t> before;
            for (GameObject* s : engine->findAllWithTag("soldier")) before.insert(s->serial);
            // Quarter-second frames: the next soldier comes within nine of them.
            GameObject* fresh = nullptr;
            for (int f = 0; f < 9 && !fresh; ++f) {
                frame(0.25f);
                for (GameObject* s : engine->findAllWithTag("soldier"))
                    if (!before.count(s->serial)) fresh = s;
            }
            ASSERT_NE(fresh, nullptr) << "soldier " << n;
            int rock = control().lastChosenRock;
            ASSERT_NE(rock, last) << "soldier " << n;
            last = rock;
            used.insert(rock);
            GameObject& at = *control().InstantiatePosition[size_t(rock)];
            EXPECT_EQ(fresh->position().x, at.position().x);
            EXPECT_EQ(fresh->position().y, at.position().y);
            EXPECT_EQ(fresh->children().front()->sprite->order, rock);
        }
        EXPECT_EQ(used.size(), control().InstantiatePosition.size());
    }
}

TEST_F(Soldiers, EachCatchIsAStepAndAnUncountedOneCarriesIntoTheNextRun) {
    loadRealScene(22);
    seconds(2.6f);
    auto caught = engine->findAllWithTag("soldier");
    ASSERT_EQ(caught.size(), 2u);
    for (GameObject* s : caught) s->behaviour<cachSoldierScript>().pointerPressed();
    frame();
    EXPECT_EQ(barCount(), 2.f);
    EXPECT_EQ(soldiers(), 0);
    EXPECT_EQ(engine->find("hand") != nullptr, true);

    // Caught as the scene is left: the next run of the scene counts it on its first frame.
    seconds(1.95f);
    beh<cachSoldierScript>("soldier").pointerPressed();
    ASSERT_EQ(engine->loadScene(22), "");
    frame();
    EXPECT_EQ(barCount(), 1.f);
    EXPECT_FALSE(hidingSoldierControlScript::aSoldierIsCaught);
}

TEST_F(Soldiers, FewerThanTwoRocksIsSaid) {
    loadScene(json::parse(R"({"uses": ["shared/activity-frame.json"],
        "overrides": {"ControlGameObject": {"behaviours": [{"class": "hidingSoldierControlScript",
            "fields": {"soldier": "s", "InstantiatePosition": ["r"], "counterBar": "counterBar"}}]}},
        "objects": [{"id": "r", "position": [1, 0]}], "templates": [{"id": "s", "tag": "soldier"}]})"),
              22);
    EXPECT_EQ(takeErrors(),
              std::vector<std::string>{"hidingSoldierControlScript on 'ControlGameObject': "
                                       "InstantiatePosition needs at least two rocks, has 1"});
}

}  // namespace
}  // namespace sp::test
