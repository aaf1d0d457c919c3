// The stomping course as shipped: the key and the cage (the jail), with objects other than
// the hero going in, out and in again, and the timer running out around the opening.
#include <fstream>

#include "frame/bars.h"
#include "frame/progress.h"
#include "platform/goals.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class StompingCourse : public SceneTest {
  protected:
    void SetUp() override {
        std::ifstream in(kSource + "/scenes/13-stomping-course.json");
        scene = json::parse(in);
        loadScene(scene, 13);
    }
    // Something that is not the hero (a copy of a crate), put at `at`.
    GameObject& drop(const std::string& name, Vec3 at) {
        GameObject& o = *instantiate(obj("crate0"), at).get();
        o.name = name;
        return o;
    }
    openJailScript& jail() { return obj("jail").behaviour<openJailScript>(); }
    bool completed() { return mainSceneStarsScript::completedLevels[11]; }
    json scene;
};

TEST_F(StompingCourse, TheCageIgnoresEntriesUntilTheKeyIsTakenByAnyone) {
    GameObject& rock = drop("rock", obj("jail").position() + Vec3{0, 1, 0});
    seconds(1);
    EXPECT_NE(engine->find("rock"), nullptr) << "locked: it stays where it is";
    EXPECT_FALSE(completed());
    // Anything takes the key, not only the hero.
    drop("pebble", obj("key").position());
    frames(2);
    EXPECT_FALSE(obj("key").activeSelf());
    EXPECT_TRUE(jail().keyIsTaken);
    // Out of the cage and in again: now it opens.
    rock.setPosition({3, 2, 0});
    frames(30);
    rock.setPosition(obj("jail").position());
    frames(2);
    EXPECT_EQ(engine->find("rock"), nullptr);
    EXPECT_TRUE(completed());
    EXPECT_EQ(obj("jail").sprite->sprite.name, "platform-cage-open");
}

// A second entry into the open cage is taken too and starts the song again a second later;
// the win panel still comes 21 s after the first opening.
TEST_F(StompingCourse, EveryEntryIntoTheOpenCageRepeatsTheOpening) {
    jail().keyIsTaken = true;
    drop("a", obj("jail").position());
    frames(2);
    seconds(0.5f);
    takeSounds();
    drop("b", obj("jail").position());
    frames(2);
    EXPECT_EQ(engine->find("b"), nullptr);
    EXPECT_EQ(count(takeSounds(), "chime"), 1);
    seconds(0.6f);
    EXPECT_TRUE(obj("slideShow").activeSelf());
    EXPECT_FALSE(obj("timerBarFrame").activeSelf());
    seconds(0.5f);
    EXPECT_EQ(count(takeSounds(), "anthem"), 2);
    seconds(21 - 0.5f - 0.6f - 0.5f - 0.1f);
    EXPECT_FALSE(obj("youWinPanel").activeSelf());
    seconds(0.2f);
    EXPECT_TRUE(obj("youWinPanel").activeSelf());
}

// The star is marked when the cage opens; time running out in the next second freezes the
// scene before the slide show, and the mark stays.
TEST_F(StompingCourse, TimeUpRightAfterTheOpeningKeepsTheMarkAndNoShow) {
    obj("timerBar").behaviour<linearTimerScript>().timeLeft = 0.5f;
    jail().keyIsTaken = true;
    drop("a", obj("jail").position());
    frames(2);
    EXPECT_TRUE(completed());
    seconds(1.5f);
    EXPECT_TRUE(obj("timesUpPanel").activeSelf());
    EXPECT_FALSE(obj("slideShow").activeSelf());
    EXPECT_TRUE(completed());
}

}  // namespace
}  // namespace sp::test
