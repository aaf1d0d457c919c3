// The plane assembly: the plane takes off only after a placement that completes it, and
// only once; its pieces fly off with it; the scene data matches the counter.
#include "drag/plane.h"

#include <fstream>
#include <set>

#include "drag/drag_members.h"
#include "frame/effects.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class PlaneScene : public SceneTest {
  protected:
    // Scene 11 as shipped, with the plane's counter set as given, the instruction card closed.
    void loadWithCounter(int counter) {
        std::ifstream in(kSource + "/scenes/11-plane.json");
        json s = json::parse(in);
        for (auto& o : s["objects"])
            if (o.value("id", "") == "plane") o["behaviours"][0]["fields"]["counter"] = counter;
        loadScene(s, 11);
        beh<panelScript>("instructions").hidePanel();
        frame();
    }
    PlaneScript& plane() { return beh<PlaneScript>("plane"); }
    bool completed() { return mainSceneStarsScript::completedLevels[9]; }
    Vec3 placeOf(const std::string& piece) {
        return obj(piece).behaviour<dragPieceScript>().destination->position();
    }
};

TEST_F(PlaneScene, ACounterStartingAtZeroNeverSendsThePlaneOff) {
    loadWithCounter(0);
    seconds(5);
    EXPECT_FALSE(obj("plane").animator->getBool("movePlane"));
    EXPECT_FALSE(completed());
    EXPECT_TRUE(obj("partsTray").activeSelf());
    EXPECT_FALSE(plane().isScheduled("youWin"));
    // The pieces see the 0 all the same: the animated ones turn.
    EXPECT_TRUE(obj("propeller").animator->getBool("turnOn"));
}

TEST_F(PlaneScene, TheLastPieceSendsThePlaneOffOnceWithItsPieces) {
    loadWithCounter(1);
    Vec3 wingAt = placeOf("wing");
    dropAt("wing", wingAt);
    EXPECT_TRUE(completed());
    EXPECT_TRUE(obj("plane").animator->getBool("movePlane"));
    EXPECT_FALSE(obj("partsTray").activeSelf());
    EXPECT_TRUE(obj("frontWheel").animator->getBool("turnOn"));
    EXPECT_EQ(count(takeSounds(), "plane-takeoff"), 1);

    // Another piece after completion takes the counter to -1: nothing runs again.
    mainSceneStarsScript::completedLevels[9] = false;
    dropAt("tail", placeOf("tail"));
    EXPECT_EQ(plane().counter, -1);
    seconds(1);
    EXPECT_FALSE(completed());
    EXPECT_EQ(count(takeSounds(), "plane-takeoff"), 0);

    // The placed wing flies with the plane; the win panel comes 4 s after the take-off.
    Vec3 planeAt = obj("plane").position();
    EXPECT_GT(planeAt.x, -1.0f);
    EXPECT_NEAR(obj("wing").position().x - planeAt.x, 0.3f, 1e-4f);
    seconds(2.8f);
    EXPECT_FALSE(obj("youWinPanel").activeSelf());
    seconds(0.3f);
    EXPECT_TRUE(obj("youWinPanel").activeSelf());
}

TEST_F(PlaneScene, SceneDataHasAPlaceOnThePlaneForEachPiece) {
    loadWithCounter(6);
    std::vector<GameObject*> pieces;
    for (auto& o : engine->objects())
        if (o->tryBehaviour<dragPieceScript>()) pieces.push_back(o.get());
    ASSERT_EQ(pieces.size(), 6u);
    std::set<GameObject*> places;
    for (GameObject* p : pieces) {
        SCOPED_TRACE(p->name);
        auto& d = p->behaviour<dragPieceScript>();
        places.insert(d.destination.get());
        // Both fly off with the plane.
        EXPECT_EQ(p->parent(), &obj("plane"));
        EXPECT_EQ(d.destination->parent(), &obj("plane"));
        EXPECT_FALSE(d.destination->activeSelf());
        EXPECT_EQ(p->localScale.x, d.xOfInitialScale);
        EXPECT_EQ(p->localScale.y, d.yOfInitialScale);
        EXPECT_EQ(d.plane.get(), &obj("plane"));
        // Placed at (2, 2), the piece covers its place exactly.
        ASSERT_NE(d.destination->sprite, nullptr);
        EXPECT_EQ(d.destination->sprite->size.x, 2 * p->sprite->size.x);
        EXPECT_EQ(d.destination->sprite->sprite.name, p->sprite->sprite.name);
        EXPECT_EQ(d.hasAnimation, p->animator != nullptr);
        for (GameObject* q : pieces)
            EXPECT_GE(dragDistance(p->position(), q->behaviour<dragPieceScript>().destination->position()), 1.f);
    }
    EXPECT_EQ(places.size(), 6u);
}

}  // namespace
}  // namespace sp::test
