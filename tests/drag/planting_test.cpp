// The garden's controllers and scene data: the forest's steps are independent calls, the
// beds' flag outlives the scene, and a carried rose can never be in two beds at once.
#include "drag/planting.h"

#include <fstream>

#include "drag/drag_members.h"
#include "frame/bars.h"
#include "frame/progress.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class GardenScene : public SceneTest {
  protected:
    GardenScene() { correctPlaceToPlantScript::plant = false; }
    ~GardenScene() override { correctPlaceToPlantScript::plant = false; }

    static json sceneData() {
        std::ifstream in(kSource + "/scenes/05-garden.json");
        return json::parse(in);
    }
    void loadGarden(int treeCounter = 4) {
        json s = sceneData();
        for (auto& b : s["overrides"]["ControlGameObject"]["behaviours"])
            if (b["class"] == "mainForestScript") b["fields"]["treeCounter"] = treeCounter;
        loadScene(s, 5);
        obj("instructionPanel").setActive(false);
    }
    bool shownNow(const char* name) { return obj(name).activeSelf(); }
};

// Trees all in before the forest has finished burning: the new forest comes at 2 s and the
// blurred one still at 5.5 s, so both end up shown.
TEST_F(GardenScene, QuickPlantingShowsTheNewForestBeforeTheBlurredOne) {
    loadGarden(0);
    EXPECT_TRUE(mainSceneStarsScript::completedLevels[3]);
    EXPECT_TRUE(shownNow("sparkleParticleSystem"));
    seconds(2.05f);
    EXPECT_TRUE(shownNow("newForest"));
    EXPECT_FALSE(shownNow("burnedBluredForest"));
    seconds(3.5f);
    EXPECT_TRUE(shownNow("newForest"));
    EXPECT_TRUE(shownNow("burnedBluredForest"));
    EXPECT_FALSE(shownNow("burnedForest"));
    EXPECT_FALSE(shownNow("youWinPanel"));
    seconds(0.5f);
    EXPECT_TRUE(shownNow("youWinPanel"));
}

TEST_F(GardenScene, TheBedsFlagKeepsItsValueAcrossScenes) {
    loadGarden();
    grab("rose0");
    takeLog();
    carryTo(obj("roseBed1").position());
    frames(2);
    EXPECT_EQ(takeLog(), std::vector<std::string>{"enter"});
    EXPECT_TRUE(correctPlaceToPlantScript::plant);
    ASSERT_EQ(engine->loadScene(1), "");
    frames(2);
    release();
    loadGarden();
    EXPECT_TRUE(correctPlaceToPlantScript::plant) << "nothing resets it";
    // So the first rose let go, anywhere, is planted there.
    dropAt("rose2", {1.5f, -2.2f, 0});
    EXPECT_FALSE(field("rose2", "roseScript", "enabledItem").get<bool>());
    EXPECT_NEAR(obj("rose2").position().x, 1.5f, 0.01f);
    frame();
    EXPECT_EQ(obj("counterBar").behaviour<linearCounterScript>().counter, 1);
}

TEST_F(GardenScene, ExtraRosesAfterAFullBarNeitherWinAgainNorLose) {
    loadGarden();
    auto& planting = obj("ControlGameObject").behaviour<ControlPlantingScript>();
    for (int i = 0; i < 5; ++i) {
        planting.aflowerIsPlanted = true;
        frame();
    }
    EXPECT_EQ(obj("counterBar").behaviour<linearCounterScript>().counter, 5);
    EXPECT_FALSE(planting.aflowerIsPlanted);
    seconds(3.1f);
    EXPECT_TRUE(shownNow("youWinPanel"));
    EXPECT_FALSE(shownNow("youLosePanel"));
}

// What the child relies on: as many trees as the forest waits for and roses as the bar has
// steps, everything starting clear of its place, and beds far enough apart that a rose
// carried from one to the other leaves the first before it enters the second (the last
// event decides).
TEST_F(GardenScene, SceneDataMatchesItsCountersAndKeepsTheBedsApart) {
    loadGarden();
    std::vector<GameObject*> trees, roses, beds;
    for (auto& o : engine->objects()) {
        if (o->tryBehaviour<plantingTreeScript>()) trees.push_back(o.get());
        if (o->tryBehaviour<roseScript>()) roses.push_back(o.get());
        if (o->tryBehaviour<correctPlaceToPlantScript>()) beds.push_back(o.get());
    }
    EXPECT_EQ(int(trees.size()), obj("ControlGameObject").behaviour<mainForestScript>().treeCounter);
    EXPECT_EQ(float(roses.size()), obj("counterBar").behaviour<linearCounterScript>().maxCount);
    ASSERT_GE(beds.size(), 2u);
    for (GameObject* t : trees)
        EXPECT_GE(t->behaviour<plantingTreeScript>().distanceToPlace(), 2.f) << t->name;
    auto box = [](GameObject* o, float s) {
        Vec2 h = o->collider->shape.size * 0.5f * s;
        Vec2 c = o->position().xy();
        return std::pair{c - h, c + h};
    };
    float carried = roses[0]->behaviour<roseScript>().bigScale.y;
    Vec2 rose = roses[0]->collider->shape.size * carried;
    for (GameObject* r : roses)
        for (GameObject* b : beds) {
            auto [rl, rh] = box(r, r->localScale.x);
            auto [bl, bh] = box(b, 1);
            bool apart = rh.x < bl.x || rl.x > bh.x || rh.y < bl.y || rl.y > bh.y;
            EXPECT_TRUE(apart) << r->name << " starts in " << b->name;
        }
    for (size_t i = 0; i < beds.size(); ++i)
        for (size_t j = i + 1; j < beds.size(); ++j) {
            auto [al, ah] = box(beds[i], 1);
            auto [bl, bh] = box(beds[j], 1);
            float gapX = std::max(bl.x - ah.x, al.x - bh.x);
            float gapY = std::max(bl.y - ah.y, al.y - bh.y);
            EXPECT_TRUE(gapX > rose.x || gapY > rose.y) << beds[i]->name << ", " << beds[j]->name;
        }
}

}  // namespace
}  // namespace sp::test
