// The two launchers: which input each answers, their cool-downs, the push and the turn a
// torpedo gets, and the launcher kept within its limits.
#include "vehicles/launchers.h"
#include "tests/vehicles/vehicle_harness.h"

namespace sp::test {
namespace {

class Launchers : public VehicleTest {
  protected:
    // A launcher with its torpedo template; `cls` and its fields name the launcher.
    void loadLauncher(const std::string& cls, json fields, float spawnTurn = 0) {
        json launcher = {{"id", "launcher"},
                         {"name", "launcher"},
                         {"position", {0, -3, 0}},
                         {"body", {{"type", "dynamic"}, {"gravityScale", 0}, {"fixedRotation", true}}},
                         {"collider", {{"size", {1, 1}}}},
                         {"behaviours", {{{"class", cls}, {"fields", fields}}}},
                         {"children", {{{"id", "spawn"}, {"position", {0, 1, 0}}, {"rotation", spawnTurn}}}}};
        json torpedo = {{"id", "torpedo"},
                        {"name", "torpedo"},
                        {"tag", "Torpedo"},
                        {"body", {{"type", "dynamic"}, {"gravityScale", 0}, {"mass", 2}}},
                        {"collider", {{"size", {0.3, 0.6}}, {"trigger", true}}}};
        json cam = {{"id", "cam"}, {"position", {0, 0, -10}}, {"camera", json::object()}};
        loadScene(json{{"objects", {cam, launcher}}, {"templates", {torpedo}}});
    }
    void virtualFire() {
        raw.virtualButtonsHeld.insert("Fire1");
        frame();
        raw.virtualButtonsHeld.erase("Fire1");
    }
    void deviceFire() {
        raw.buttonsHeld.insert("Fire1");
        frame();
        raw.buttonsHeld.erase("Fire1");
    }
    int torpedoes() { return countTagged("Torpedo"); }
    GameObject& launcher() { return obj("launcher"); }
};

TEST_F(Launchers, VirtualLauncherFiresOnceEveryThreeSecondsPushingStraightUp) {
    loadLauncher("torpedoPumpScript",
                 {{"torpedo", "torpedo"}, {"torpedoPos", "spawn"}, {"moveSpeed", 4}, {"torpedoSpeed", 300}}, 30);
    auto& pump = launcher().behaviour<torpedoPumpScript>();
    EXPECT_TRUE(pump.AllowedLaunch);
    virtualFire();
    ASSERT_EQ(torpedoes(), 1);
    GameObject& t = *engine->findWithTag("Torpedo");
    EXPECT_EQ(t.position(), Vec3(0, -2, 0));
    EXPECT_EQ(t.rotation(), 30);  // placed as the spawn point is turned...
    frames(2);
    // ...but pushed up the world's axis, once, over one step: 300 * 0.02 / 2.
    EXPECT_NEAR(t.body->velocity().x, 0, 1e-4);
    EXPECT_NEAR(t.body->velocity().y, 3, 1e-3);
    EXPECT_FALSE(pump.AllowedLaunch);

    // A press while cooling neither fires nor lengthens the wait; the device's own button
    // is not this launcher's.
    seconds(1);
    virtualFire();
    deviceFire();
    EXPECT_EQ(torpedoes(), 1);
    seconds(1.85f);  // 2.92 s after the launch
    EXPECT_FALSE(pump.AllowedLaunch);
    seconds(0.15f);
    EXPECT_TRUE(pump.AllowedLaunch);
    virtualFire();
    EXPECT_EQ(torpedoes(), 2);

    // While time stands still the cool-down waits.
    engine->setTimeScale(0);
    seconds(5);
    virtualFire();
    EXPECT_EQ(torpedoes(), 2);
    EXPECT_FALSE(pump.AllowedLaunch);
    engine->setTimeScale(1);
    seconds(3.1f);
    EXPECT_TRUE(pump.AllowedLaunch);
}

TEST_F(Launchers, VirtualLauncherSteersByTheOnScreenStickOnly) {
    loadLauncher("torpedoPumpScript", {{"torpedo", "torpedo"}, {"torpedoPos", "spawn"}, {"moveSpeed", 4}});
    raw.axes["Horizontal"] = 1;
    seconds(0.5f);
    EXPECT_NEAR(launcher().position().x, 0, 1e-4);
    raw.axes.clear();
    raw.virtualAxes["Horizontal"] = -0.5f;
    seconds(1);
    EXPECT_NEAR(launcher().position().x, -2, 0.1f);
    EXPECT_EQ(launcher().behaviour<torpedoPumpScript>().directionX, -0.5f);

    // With no speed in the scene it stays put, and still fires.
    loadLauncher("torpedoPumpScript", {{"torpedo", "torpedo"}, {"torpedoPos", "spawn"}});
    raw.virtualAxes["Horizontal"] = 1;
    seconds(0.5f);
    EXPECT_EQ(launcher().position().x, 0);
    virtualFire();
    EXPECT_EQ(torpedoes(), 1);
}

TEST_F(Launchers, DeviceLauncherFiresAtOnceThenEveryTwoSecondsWithoutAPush) {
    // Fired on the very first frame of the scene.
    raw.buttonsHeld.insert("Fire1");
    loadLauncher("pumpScript", {{"torpedo", "torpedo"}});
    raw.buttonsHeld.clear();
    ASSERT_EQ(torpedoes(), 1);
    GameObject& t = *engine->findWithTag("Torpedo");
    EXPECT_EQ(t.position(), launcher().position());
    frames(3);
    EXPECT_EQ(t.body->velocity(), Vec2(0, 0));  // it must travel by itself

    virtualFire();
    EXPECT_EQ(torpedoes(), 1);  // the on-screen button is not this launcher's
    seconds(1.5f);
    deviceFire();
    EXPECT_EQ(torpedoes(), 1);
    seconds(0.6f);
    deviceFire();
    EXPECT_EQ(torpedoes(), 2);
    auto& pump = launcher().behaviour<pumpScript>();
    EXPECT_NEAR(pump.nextFire, engine->time() + 2, 0.02);
}

TEST_F(Launchers, DeviceLauncherSteersByTheDeviceAxisWithinSeven) {
    loadLauncher("pumpScript", {{"torpedo", "torpedo"}});
    auto& pump = launcher().behaviour<pumpScript>();
    EXPECT_EQ(pump.moveSpeed, 5);
    raw.virtualAxes["Horizontal"] = 1;
    seconds(0.5f);
    EXPECT_NEAR(launcher().position().x, 0, 1e-4);
    raw.virtualAxes.clear();
    raw.axes["Horizontal"] = 1;
    seconds(1);
    EXPECT_NEAR(launcher().position().x, 5, 0.15f);

    // Pushed past the limit, it is put back at 7 with its height kept.
    raw.axes.clear();
    launcher().setPosition({9, -2.5f, 0});
    frame();
    EXPECT_EQ(launcher().position().x, 7);
    EXPECT_EQ(launcher().position().y, -2.5f);
    raw.axes["Horizontal"] = 1;
    seconds(1);
    EXPECT_EQ(launcher().position().x, 7);
    raw.axes["Horizontal"] = -1;
    launcher().setPosition({-8, -3, 0});
    frame();
    EXPECT_EQ(launcher().position().x, -7);
}

}  // namespace
}  // namespace sp::test
