// The school activity's controller and its scene data: the two phases, each ending once,
// and a scene whose pieces match its counters.
#include "drag/school.h"

#include <fstream>
#include <set>

#include "drag/drag_members.h"
#include "frame/progress.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class SchoolScene : public SceneTest {
  protected:
    static json sceneData() {
        std::ifstream in(std::string(STARPATH_SOURCE_DIR) + "/scenes/02-school.json");
        return json::parse(in);
    }
    // Scene 2 as shipped, with the controller's two counters set as given.
    void loadWithCounters(int counter, int counterOfNewParts) {
        json s = sceneData();
        json& f = s["overrides"]["ControlGameObject"]["behaviours"][0]["fields"];
        f["counter"] = counter;
        f["counterOfNewParts"] = counterOfNewParts;
        loadScene(s);
    }
    schoolMainScript& control() { return obj("ControlGameObject").behaviour<schoolMainScript>(); }
    bool completed() { return mainSceneStarsScript::completedLevels[0]; }
};

TEST_F(SchoolScene, NoNewPartsAskedCompletesOnTheFirstFrameAndOnlyOnce) {
    loadWithCounters(7, 0);
    EXPECT_TRUE(obj("newSchool").activeSelf());
    EXPECT_FALSE(obj("yellowpanel").activeSelf());
    EXPECT_TRUE(obj("sparkleParticleSystem").activeSelf());
    EXPECT_TRUE(completed());
    EXPECT_FALSE(obj("truck").animator->getBool("move"));  // the other phase is untouched

    // The counter stays 0; nothing of the ending runs again.
    mainSceneStarsScript::completedLevels[0] = false;
    seconds(3.9f);
    EXPECT_FALSE(completed());
    EXPECT_FALSE(obj("youWinPanel").activeSelf());
    seconds(0.2f);
    EXPECT_TRUE(obj("youWinPanel").activeSelf());
    EXPECT_EQ(engine->timeScale(), 0);
    EXPECT_FALSE(control().isScheduled("callYouWin"));
    EXPECT_FALSE(completed());
}

TEST_F(SchoolScene, NoRubbleSendsTheTruckOnTheFirstFrame) {
    loadWithCounters(0, 8);
    EXPECT_TRUE(obj("truck").animator->getBool("move"));
    EXPECT_EQ(control().counter, -1);
    EXPECT_TRUE(obj("wheel1").animator->getBool("stop"));
    seconds(2.05f);
    EXPECT_FALSE(obj("wheel1").animator->getBool("stop"));
    EXPECT_FALSE(obj("wheel2").animator->getBool("stop"));
    EXPECT_FALSE(obj("panelOfNewParts").activeSelf());
    seconds(2);
    EXPECT_TRUE(obj("panelOfNewParts").activeSelf());
    EXPECT_FALSE(completed());
}

TEST_F(SchoolScene, ArrowGoesTwoSecondsAfterTheStartWhateverHappens) {
    loadWithCounters(0, 0);
    seconds(1.95f);
    EXPECT_TRUE(obj("arrow").activeSelf());
    seconds(0.1f);
    EXPECT_FALSE(obj("arrow").activeSelf());
}

TEST_F(SchoolScene, CountersPastZeroEndNothing) {
    loadWithCounters(1, 1);
    // Two pieces placed in one frame skip 0: neither ending fires.
    control().counter = -1;
    control().counterOfNewParts = -1;
    seconds(0.5f);
    EXPECT_FALSE(obj("truck").animator->getBool("move"));
    EXPECT_FALSE(control().isScheduled("moveWheels"));
    EXPECT_FALSE(obj("newSchool").activeSelf());
    EXPECT_FALSE(completed());
}

// The scene holds exactly as many pieces as the counters ask for, each piece must really
// be carried to its place, and no place can catch another part.
TEST_F(SchoolScene, SceneDataMatchesItsCountersAndPlaces) {
    loadWithCounters(7, 8);
    std::vector<GameObject*> rubble, parts;
    for (auto& o : engine->objects()) {
        if (o->tryBehaviour<schoolDragScript>()) rubble.push_back(o.get());
        if (o->tryBehaviour<newPartsSchoolDragScript>()) parts.push_back(o.get());
    }
    ASSERT_EQ(rubble.size(), 7u);
    ASSERT_EQ(parts.size(), 8u);
    for (GameObject* r : rubble) {
        auto& d = r->behaviour<schoolDragScript>();
        EXPECT_GE(dragDistance(r->position(), d.destination->position()), 3.f) << r->name;
        EXPECT_EQ(r->parent(), &obj("truck")) << r->name << " must leave with the truck";
        EXPECT_EQ(r->sprite->layer, "Default") << r->name;
    }
    std::set<GameObject*> places;
    for (GameObject* p : parts) {
        auto& d = p->behaviour<newPartsSchoolDragScript>();
        places.insert(d.destination.get());
        EXPECT_FALSE(d.destination->activeSelf()) << p->name;
        EXPECT_EQ(p->localScale.x, d.xOfInitialScale) << p->name;
        EXPECT_EQ(p->sprite->layer, "Default") << p->name;
        for (GameObject* q : parts) {
            if (q == p) continue;
            Vec3 other = q->behaviour<newPartsSchoolDragScript>().destination->position();
            EXPECT_GE(dragDistance(other, d.destination->position()), 0.7f)
                << p->name << ", " << q->name;
        }
    }
    EXPECT_EQ(places.size(), 8u);
}

}  // namespace
}  // namespace sp::test
