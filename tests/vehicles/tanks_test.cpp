// The night scope on its shipped scene: what counts as under the scope, one press that
// catches two tanks, tanks that never count twice, and an ending that needs every tank.
#include "frame/bars.h"
#include "vehicles/tanks.h"
#include "tests/vehicles/vehicle_harness.h"

namespace sp::test {
namespace {

class NightScope : public VehicleTest {
  protected:
    void loadScope(int counter = 10) {
        json s = sceneFile("18-night-scope.json");
        s["overrides"]["ControlGameObject"]["behaviours"][1]["fields"]["counter"] = counter;
        loadScene(s, 18);
        seconds(1);  // past the spoken instruction
        takeSounds();
    }
    tanksSceneControlScript& hunt() { return beh<tanksSceneControlScript>("ControlGameObject"); }
    void aimAt(Vec3 p) { obj("menzar").setPosition(p); }
    void fire() { click("firebutton"); }
    int bursts() {
        int n = 0;
        for (auto& o : engine->objects()) n += o->name == "tankBurst" && !o->destroyed;
        return n;
    }
    float bar() { return beh<linearCounterScript>("counterBar").counter; }
};

TEST_F(NightScope, OnlyATankCloserThanSevenTenthsIsSeen) {
    loadScope();
    Vec3 t = obj("tank3").position();
    struct Case {
        Vec3 offset;
        bool seen;
    };
    // The distance is measured in all three axes and must be below 0.7.
    const Case cases[] = {{{0.7f, 0, 0}, false}, {{0, -0.7f, 0}, false}, {{0, 0, 0.8f}, false},
                          {{0.4f, 0.4f, 0.4f}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y << "," << c.offset.z);
        int before = hunt().counter;
        aimAt(t + c.offset);
        fire();
        EXPECT_EQ(!obj("tank3").activeSelf(), c.seen);
        EXPECT_EQ(hunt().counter, before - (c.seen ? 1 : 0));
        EXPECT_EQ(hunt().noTankIsSeen, !c.seen);
        EXPECT_EQ(hunt().seenTank, -1);
        EXPECT_EQ(takeSounds(), std::vector<std::string>{c.seen ? "boom" : "buzz"});
    }
    EXPECT_EQ(bursts(), 1);
    // The burst stands where the tank stood.
    for (auto& o : engine->objects())
        if (o->name == "tankBurst") { EXPECT_EQ(o->position(), t); }

    // Gone for good: the scope on its place again finds nothing.
    aimAt(t);
    fire();
    EXPECT_EQ(hunt().counter, 9);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"buzz"});
}

TEST_F(NightScope, OnePressOnTwoTanksBurstsBothAndStepsTheBarTwice) {
    loadScope();
    Vec3 t = obj("tank0").position();
    obj("tank1").setPosition(t + Vec3{0.5f, 0, 0});
    aimAt(t + Vec3{0.25f, 0, 0});
    fire();
    EXPECT_FALSE(obj("tank0").activeSelf());
    EXPECT_FALSE(obj("tank1").activeSelf());
    EXPECT_EQ(hunt().counter, 8);
    EXPECT_EQ(bursts(), 2);
    EXPECT_EQ(bar(), 2);
    EXPECT_TRUE(obj("ControlGameObject").behaviourByClass("cameraShakeScript")->isScheduled("StopCameraShaking"));
}

TEST_F(NightScope, ATankUnderAHiddenParentStillCounts) {
    loadScope();
    GameObject& tank = obj("tank4");
    Vec3 at = tank.position();
    tank.setParent(&obj("dayScene"));  // hidden until the day
    ASSERT_FALSE(tank.activeInHierarchy());
    aimAt(at);
    fire();
    EXPECT_FALSE(tank.activeSelf());
    EXPECT_EQ(hunt().counter, 9);
}

TEST_F(NightScope, MoreToFindThanTanksNeverEndsTheNight) {
    loadScope(12);
    for (int i = 0; i < 10; ++i) {
        aimAt(obj("tank" + std::to_string(i)).position());
        fire();
    }
    EXPECT_EQ(hunt().counter, 2);
    EXPECT_EQ(bar(), 10);  // the bar is full and wins on its own
    seconds(2);
    EXPECT_TRUE(obj("menzar").activeSelf());
    EXPECT_FALSE(obj("dayScene").activeSelf());
    EXPECT_TRUE(obj("nighSoundEffect").activeSelf());
}

TEST_F(NightScope, ACounterAtZeroEndsTheNightOnceOnTheFirstFrame) {
    loadScope(0);
    EXPECT_FALSE(obj("menzar").activeSelf());
    EXPECT_FALSE(obj("firebutton").activeSelf());
    EXPECT_FALSE(obj("dayScene").activeSelf());  // 1 s after the start
    seconds(0.6f);
    EXPECT_TRUE(obj("dayScene").activeSelf());
    auto& h = hunt();
    EXPECT_TRUE(h.isScheduled("nasheed"));
    seconds(5);
    EXPECT_TRUE(obj("nasheedWin").activeSelf());
    // The counter stays at 0; nothing of the ending comes back.
    obj("dayScene").setActive(false);
    seconds(3);
    EXPECT_FALSE(obj("dayScene").activeSelf());
    EXPECT_FALSE(h.isScheduled("setActivDayScene"));
}

// Carried anywhere, the scope stays where a finger can take it again: off the fire button's
// corner and on the screen.
TEST_F(NightScope, TheScopeStaysWhereAFingerCanTakeItAgain) {
    loadScope();
    grab("menzar");
    carryTo({7, -3.6f, 0});
    EXPECT_EQ(obj("menzar").position().x, 5.4f);
    EXPECT_NEAR(obj("menzar").position().y, -3.6f, 1e-3);
    carryTo({-12, 8, 0});
    EXPECT_EQ(obj("menzar").position().x, -7.8f);
    EXPECT_EQ(obj("menzar").position().y, 3.4f);
    release();
    grab("menzar");  // still under a finger's reach
    carryTo({0, 0, 0});
    release();
    EXPECT_NEAR(obj("menzar").position().x, 0, 0.2f);
    EXPECT_NEAR(obj("menzar").position().y, 0, 0.2f);
}

}  // namespace
}  // namespace sp::test
