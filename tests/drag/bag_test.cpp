// The bag activity's controller and its scene data: the ending runs once, whatever is in
// the scene, and the shipped scene can be won the way the child sees it.
#include "drag/bag.h"

#include <fstream>

#include "drag/drag_members.h"
#include "frame/bars.h"
#include "frame/level_controller.h"
#include "frame/progress.h"
#include "frame/slide_show.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class BagScene : public SceneTest {
  protected:

    static json sceneData() {
        std::ifstream in(std::string(STARPATH_SOURCE_DIR) + "/scenes/03-bag.json");
        return json::parse(in);
    }
    // Scene 3 as shipped, with the objects of the given tag switched off at the start.
    void loadWithout(const std::string& tag) {
        json s = sceneData();
        for (auto& o : s["objects"])
            if (o.value("tag", "") == tag) o["active"] = false;
        loadScene(s, 3);
    }
    bagMainControlScript& control() {
        return obj("ControlGameObject").behaviour<bagMainControlScript>();
    }
};

TEST_F(BagScene, NothingToPackEndsOnTheFirstFrameAndOnlyOnce) {
    loadWithout("object");
    EXPECT_EQ(control().counter, -1);
    EXPECT_TRUE(control().listOftobject.empty());
    EXPECT_EQ(control().listOfNotobject.size(), 4u);
    EXPECT_TRUE(obj("bagSparkles").activeSelf());
    for (const char* wrong : {"cat", "plant", "pan", "bicycle"})
        EXPECT_EQ(engine->find(wrong), nullptr) << wrong;
    auto sounds = takeSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "anthem"), 1);
    EXPECT_FALSE(obj("slideShow").activeSelf());
    seconds(1.05f);
    EXPECT_TRUE(obj("slideShow").activeSelf());
    EXPECT_FALSE(obj("counterBarFrame").activeSelf());
    // The bar was never filled, so this scene does not win by itself.
    seconds(12);
    EXPECT_FALSE(obj("youWinPanel").activeSelf());
    EXPECT_FALSE(mainSceneStarsScript::completedLevels[1]);
    sounds = takeSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "anthem"), 0);
}

TEST_F(BagScene, AWrongThingUnderTheFingerVanishesAtTheEnding) {
    loadScene(sceneData(), 3);
    obj("instructionPanel").setActive(false);
    grab("cat");
    carryTo({1, 1, 0});
    ASSERT_EQ(bagSceneScript::DraggedInstance, &obj("cat"));
    control().counter = 0;  // the last right thing went in with another finger
    frame();
    EXPECT_EQ(engine->find("cat"), nullptr);
    EXPECT_EQ(bagSceneScript::DraggedInstance, nullptr);
    carryTo({2, 1, 0});
    release();
    frames(2);
    EXPECT_EQ(takeErrors(), std::vector<std::string>{}) << "the lifted finger finds nothing";
}

TEST_F(BagScene, InactiveThingsAreNeitherCountedNorRemoved) {
    json s = sceneData();
    // The things written "like" these two would take the flag too: they stay active.
    for (auto& o : s["objects"]) {
        if (o["id"] == "books" || o["id"] == "cat")
            o["active"] = false;
        else if (o.contains("like") && !o.contains("active"))
            o["active"] = true;
    }
    loadScene(s, 3);
    EXPECT_EQ(control().counter, 4);
    EXPECT_EQ(control().listOfNotobject.size(), 3u);
    control().counter = 0;
    frame();
    EXPECT_NE(engine->find("cat"), nullptr);
    EXPECT_EQ(engine->find("pan"), nullptr);
}

// What the child relies on: every right thing counts one step of a bar that is full with
// the last one, every thing starts away from the bag, the right ones can drop in, and
// the pictures are all seen before the win panel covers them.
TEST_F(BagScene, SceneDataMatchesItsBarAndItsSlideShow) {
    loadScene(sceneData(), 3);
    auto& bar = obj("counterBar").behaviour<linearCounterScript>();
    EXPECT_EQ(bar.maxCount, float(control().listOftobject.size()));
    EXPECT_EQ(obj("counterBarSteps").image->sprite.name,
              "ui-bar-steps-" + std::to_string(control().listOftobject.size()));
    EXPECT_EQ(obj("ControlGameObject").behaviour<MainControlGameScript>().timerOrCounter.get(),
              &obj("counterBarFrame"));
    for (auto& o : engine->objects()) {
        auto* b = o->tryBehaviour<bagSceneScript>();
        if (!b) continue;
        SCOPED_TRACE(o->name);
        EXPECT_TRUE(o->tag == "object" || o->tag == "notobject");
        EXPECT_GE(b->distanceToPlace(), 1.5f + 0.65f) << "starts clear of the bag";
        EXPECT_LT(std::fabs(o->position().x) + 0.8f, 5.f * 16 / 9);
        EXPECT_LT(o->position().y + 0.8f, 4.f) << "below the bar";
        EXPECT_GT(o->position().y - 0.8f, -5.f);
        if (o->tag == "object") {
            ASSERT_NE(o->animator, nullptr);
            bool hasPut = false;
            for (auto& c : o->animator->clips) hasPut |= c.flag == "put";
            EXPECT_TRUE(hasPut);
        }
    }
    auto& show = obj("slideShow").behaviour<slideShowScript>();
    EXPECT_GE(bar.timeWaitedBeforeYouWinPanelShows, 1 + show.slideTime * float(show.slides.size()));
}

}  // namespace
}  // namespace sp::test
