// Shake the spider away on its shipped scene: what counts as a firm shake, a shake while
// paused, the held spider, and the K key's picture where there is no accelerometer.
#include "motion/shake.h"
#include "tests/vehicles/vehicle_harness.h"

namespace sp::test {
namespace {

class SpiderScene : public VehicleTest {
  protected:
    void loadSpider() {
        loadScene(sceneFile("26-spider.json"), 26);
        frames(2);
    }
    shakeScript& shake() { return beh<shakeScript>("ControlGameObject"); }
    void reading(Vec3 a) {
        raw.acceleration = a;
        frame();
        raw.acceleration = {0, 0, -1};
    }
};

TEST_F(SpiderScene, OnlyASquaredReadingOfFiveOrMoreIsAShake) {
    struct Case {
        Vec3 a;
        bool shake;
    };
    const Case cases[] = {{{0, 0, -1}, false},   {{1.2f, 1.2f, -1}, false}, {{2.2f, 0, 0}, false},
                          {{2, 1, 0}, true},     {{-2, -1, 0}, true},       {{0, 0, -2.3f}, true},
                          {{3, -2, -1}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << "," << c.a.z);
        loadSpider();
        reading(c.a);
        EXPECT_EQ(shake().accelerationDir, c.a);
        EXPECT_EQ(shake().done, c.shake);
        EXPECT_EQ(obj("web").animator->getBool("fall"), c.shake);
        EXPECT_EQ(shake().isScheduled("spiderAndsting"), c.shake);
    }
}

TEST_F(SpiderScene, TheSpiderHangsStillUntilTheShakeAndThenFalls) {
    loadSpider();
    EXPECT_TRUE(obj("spider").body->isKinematic());
    EXPECT_TRUE(obj("stringOfWeb").body->isKinematic());
    EXPECT_FALSE(obj("voice").activeSelf());
    EXPECT_FALSE(obj("slideShow").activeSelf());
    seconds(2);
    EXPECT_EQ(obj("spider").position().y, -0.9f);
    reading({3, 2, -1});
    seconds(0.2f);
    EXPECT_TRUE(obj("spider").body->isKinematic());
    seconds(0.1f);
    EXPECT_FALSE(obj("spider").body->isKinematic());
    EXPECT_FALSE(obj("stringOfWeb").body->isKinematic());
    EXPECT_TRUE(completed(24));
    seconds(0.5f);
    EXPECT_LT(obj("spider").position().y, -1.5f);
    EXPECT_LT(obj("stringOfWeb").position().y, 1.0f);
}

// Paused, the shake is taken at once but its steps wait for time to run again.
TEST_F(SpiderScene, AShakeWhilePausedWaitsForTimeToRun) {
    loadSpider();
    click("pauseBtn");
    ASSERT_EQ(engine->timeScale(), 0);
    reading({3, 2, -1});
    EXPECT_TRUE(shake().done);
    EXPECT_TRUE(obj("web").animator->getBool("fall"));
    seconds(5);
    EXPECT_TRUE(obj("spider").body->isKinematic());
    EXPECT_FALSE(completed(24));
    click("pauseResumeBtn");
    seconds(0.3f);
    EXPECT_FALSE(obj("spider").body->isKinematic());
    EXPECT_TRUE(completed(24));
    // A second shake during the ending repeats nothing.
    reading({3, 2, -1});
    EXPECT_FALSE(shake().isScheduled("spiderAndsting"));
}

TEST_F(SpiderScene, TheShakeKeyShowsOnlyWithoutAnAccelerometer) {
    loadSpider();
    EXPECT_TRUE(shown("shakeKey"));
    raw.accelerometer = true;
    frames(1);
    EXPECT_FALSE(shown("shakeKey"));
    raw.accelerometer = false;
    frames(1);
    EXPECT_TRUE(shown("shakeKey"));
}

}  // namespace
}  // namespace sp::test
