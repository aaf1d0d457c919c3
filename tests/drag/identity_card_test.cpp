// The identity card's controller: each request is acted on once, the card counts as done
// only when the stamp comes down, and the shipped scene's places follow the card's order.
#include "drag/identity_card.h"

#include <fstream>

#include "drag/drag_members.h"
#include "frame/progress.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class CardScene : public SceneTest {
  protected:
    void loadCard() {
        std::ifstream in(kSource + "/scenes/04-card.json");
        loadScene(json::parse(in), 4);
        obj("instructionPanel").setActive(false);
        takeSounds();
    }
    haweyaControlScript& control() {
        return obj("ControlGameObject").behaviour<haweyaControlScript>();
    }
    bool done() { return mainSceneStarsScript::completedLevels[2]; }
};

TEST_F(CardScene, AllThreeRequestsInOneFrameRunEachOnceAndRaisedAgainDoNothing) {
    loadCard();
    control().showCedarBoxBool = control().showStarBoxBool = control().showStampBoxBool = true;
    frame();
    EXPECT_TRUE(obj("cedarBox").activeSelf());
    EXPECT_TRUE(obj("starBox").activeSelf());
    EXPECT_TRUE(control().isScheduled("showStamp"));
    seconds(2.6f);
    EXPECT_TRUE(obj("youWinPanel").activeSelf());
    EXPECT_EQ(count(takeSounds(), "card-stamp"), 1);

    // The flags stay raised; nothing runs a second time, also once time goes on again.
    obj("cedarBox").setActive(false);
    obj("youWinPanel").setActive(false);
    mainSceneStarsScript::completedLevels[2] = false;
    engine->setTimeScale(1);
    seconds(3);
    EXPECT_FALSE(obj("cedarBox").activeSelf());
    EXPECT_FALSE(obj("youWinPanel").activeSelf());
    EXPECT_FALSE(done());
    EXPECT_EQ(count(takeSounds(), "card-stamp"), 0);
}

TEST_F(CardScene, LeavingWithinASecondOfTheStarLeavesTheCardOpen) {
    loadCard();
    control().showStampBoxBool = true;
    seconds(0.9f);
    EXPECT_FALSE(done());
    ASSERT_EQ(engine->loadScene(1), "");
    frames(3);
    EXPECT_FALSE(done());
}

TEST_F(CardScene, TheArrowComesAtFourSecondsAlsoAfterTheCedarWasTouched) {
    loadCard();
    tap("cedar");
    EXPECT_FALSE(obj("cedarArrow").activeSelf());
    EXPECT_FALSE(obj("cardArrow").activeSelf());
    seconds(3.8f);
    EXPECT_FALSE(obj("cardArrow").activeSelf());
    seconds(0.3f);
    EXPECT_TRUE(obj("cardArrow").activeSelf());
}

// Once the cedar is on the card the hand goes, and a cedar placed within the first four
// seconds never brings it.
TEST_F(CardScene, TheArrowGoesOnceTheCedarIsPlaced) {
    loadCard();
    seconds(4.2f);
    ASSERT_TRUE(obj("cardArrow").activeSelf());
    control().showStarBoxBool = true;
    frame();
    EXPECT_FALSE(obj("cardArrow").activeSelf());

    loadCard();
    control().showStarBoxBool = true;
    seconds(4.2f);
    EXPECT_FALSE(obj("cardArrow").activeSelf());
}

// The order the child meets: the cedar's place is inside the box a touch opens, the star's
// place is the one the cedar's placement shows, and no item starts near its place.
TEST_F(CardScene, SceneDataPutsThePlacesInTheCardsOrder) {
    loadCard();
    auto& cedar = obj("cedar").behaviour<cedarOfHaweyaDragScript>();
    auto& star = obj("star").behaviour<bStarOfHaweyaDragScript>();
    EXPECT_EQ(cedar.destination->parent(), control().cedarBox.get());
    EXPECT_EQ(star.destination.get(), cedar.bStarPlace.get());
    EXPECT_FALSE(star.destination->activeSelf());
    EXPECT_GE(cedar.distanceToPlace(), 0.7f + 1);
    EXPECT_GE(star.distanceToPlace(), 0.7f + 1);
    EXPECT_LT(dragDistance(star.destination->position(), control().starBox->position()), 0.1f);
    EXPECT_NE(cedar.arrow.get(), control().arrow.get()) << "the card's arrow is its own";
    EXPECT_TRUE(obj("ControlGameObject").tryBehaviour<cameraShakeScript>());
}

}  // namespace
}  // namespace sp::test
