// The road charge on its shipped scene: the open blast window, which vehicles are damaged
// on a loss, the win that looks at the white car only, and the zone's notes.
#include "drag/drag_members.h"
#include "vehicles/road_charge.h"
#include "tests/vehicles/vehicle_harness.h"

namespace sp::test {
namespace {

const char* kTrucks[] = {"mCar1", "mCar2", "mCar3", "mCar4", "mCar5"};

// Each test starts from loadArmed, places vehicles with at, presses the handle, then reads the
// outcome from sprite names, animator flags, sounds and panels.
class RoadCharge : public VehicleTest {
  protected:
    // The scene with the rock already placed and the column held still far off the road,
    // so each test puts the vehicles where it wants them.
    void loadArmed(int rangeOfBomb = 2) {
        // The range is written into the parsed scene before loading, so the handle has the tested
        // value from its first frame.
        json s = sceneFile("19-road-charge.json");
        for (auto& o : s["objects"])
            if (o["id"] == "TNTHandle") o["behaviours"][0]["fields"]["rangeOfBomb"] = rangeOfBomb;
        loadScene(s, 19);
        // Calling showhandle directly stands in for dragging the rock into place.
        beh<dragRockTntScript>("rock").showhandle();
        frames(1);
        // With its animator off, the column cannot carry the vehicles away from where a test puts
        // them. At -30 all six lie outside every window used here, so a vehicle takes part only
        // once a test moves it.
        obj("paretOfCars").animator->enabled = false;
        for (const char* v : {"whiteCar", "mCar1", "mCar2", "mCar3", "mCar4", "mCar5"}) at(v, -30);
        frames(1);
        takeSounds();
    }
    void at(const std::string& vehicle, float x) { obj(vehicle).setPosition({x, -0.95f, 0}); }
    void press() { tap(obj("TNTHandle").position()); }
    std::string picture(const std::string& o) { return obj(o).sprite->sprite.name; }
    // The flag stays readable although loadArmed disables this animator, so it shows that the stop
    // was ordered, not that anything halted.
    bool stopped() { return obj("paretOfCars").animator->getBool("stop"); }
};

TEST_F(RoadCharge, TheWindowIsOpenAtBothEnds) {
    struct Case {
        int range;
        float x;
        bool won;
    };
    // A car is inside only when its distance from 0 is strictly less than the range: with range 2,
    // 1.99 wins and 2 loses. Range 0 admits nothing, not even a car at exactly 0.
    const Case cases[] = {{2, 2.f, false}, {2, -2.f, false}, {2, 1.99f, true}, {2, -1.99f, true},
                          {2, 0.f, true},  {0, 0.f, false},  {1, 0.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.range << ", car at " << c.x);
        loadArmed(c.range);
        at("whiteCar", c.x);
        press();
        EXPECT_EQ(picture("whiteCar"), c.won ? "road-car-damaged" : "road-car");
        EXPECT_EQ(completed(17), c.won);
        EXPECT_EQ(stopped(), c.won);  // a loss with nobody in the window leaves them driving
        seconds(1.6f);
        EXPECT_EQ(shown("youLosePanel"), !c.won);
        takeSounds();
        // The completed levels are static and outlive a scene load; without this reset, the range
        // 0 loss would still see the level completed by the wins before it.
        mainSceneStarsScript::completedLevels.fill(false);
    }
}

TEST_F(RoadCharge, AWinLooksAtTheWhiteCarOnly) {
    loadArmed();
    at("whiteCar", 0.5f);
    // Well inside the window of 2, yet its picture must stay whole because the white car decides a
    // win.
    at("mCar2", -1);
    press();
    EXPECT_EQ(picture("whiteCar"), "road-car-damaged");
    EXPECT_EQ(picture("mCar2"), "road-truck");
    EXPECT_TRUE(stopped());
    for (auto& w : beh<pressTntHandleScript>("TNTHandle").wheels) EXPECT_TRUE(w->animator->getBool("stop"));
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"road-anthem", "boom"}));
    EXPECT_FALSE(shown("rock"));
    EXPECT_FALSE(shown("rockShadow"));
    EXPECT_FALSE(obj("TNTHandle").collider->enabled());
    // The two waits bracket the win panel between 5.9 and 6.1 seconds after the press.
    seconds(5.9f);
    EXPECT_TRUE(shown("roadBlast"));  // a win leaves the blast where it is
    EXPECT_FALSE(shown("youWinPanel"));
    seconds(0.2f);
    EXPECT_TRUE(shown("youWinPanel"));
}

TEST_F(RoadCharge, ALossDamagesEveryTruckInTheWindow) {
    loadArmed();
    at("mCar1", -1.5f);
    at("mCar3", 0);
    at("mCar5", 1.9f);
    // Just beyond the range of 2, as the white car at 4 is, which makes this press a loss; mCar4
    // stays parked at -30.
    at("mCar2", 2.5f);
    at("whiteCar", 4);
    press();
    for (const char* t : kTrucks) {
        bool inside = std::string(t) == "mCar1" || std::string(t) == "mCar3" || std::string(t) == "mCar5";
        EXPECT_EQ(picture(t), inside ? "road-truck-damaged" : "road-truck") << t;
    }
    EXPECT_EQ(picture("whiteCar"), "road-car");
    EXPECT_TRUE(stopped());
    EXPECT_TRUE(obj("whiteCarWheelBack").animator->getBool("stop"));
    EXPECT_EQ(count(takeSounds(), "road-rumble"), 1);
    // On a loss the blast is still shown at 0.95 s and can no longer be found by name at 1.05 s.
    seconds(0.95f);
    EXPECT_TRUE(shown("roadBlast"));
    seconds(0.1f);
    EXPECT_EQ(engine->find("roadBlast"), nullptr);
    EXPECT_FALSE(completed(17));
}

TEST_F(RoadCharge, TheHandleGoesOffOnceAndSpringsBack) {
    loadArmed();
    press();
    auto& handle = obj("TNTHandle");
    EXPECT_TRUE(handle.animator->getBool("press"));
    EXPECT_EQ(handle.sprite->sprite.name, "road-plunger-down");
    seconds(0.15f);
    EXPECT_TRUE(handle.animator->getBool("press"));
    seconds(0.1f);
    EXPECT_FALSE(handle.animator->getBool("press"));
    // Drops the first press's sounds, so the empty list below proves the second press silent.
    takeSounds();
    press();
    EXPECT_EQ(takeSounds(), std::vector<std::string>{});
    EXPECT_FALSE(handle.animator->getBool("press"));
}

// An arrival replaces inZoneObject and a departure clears it, whichever vehicle leaves. Here mCar1
// leaves while the white car is still inside, so a null there does not mean an empty zone;
// CarIsInTntZone follows the white car alone, and only its crossings are logged.
TEST_F(RoadCharge, TheZoneNotesTheWhiteCarAndLastComer) {
    loadArmed();
    EXPECT_FALSE(enterTntAreaScript::CarIsInTntZone);
    takeLog();
    at("mCar1", 0);
    frames(2);
    EXPECT_EQ(enterTntAreaScript::inZoneObject.get(), &obj("mCar1"));
    EXPECT_EQ(takeLog(), std::vector<std::string>{});
    at("whiteCar", 0.5f);
    frames(2);
    EXPECT_TRUE(enterTntAreaScript::CarIsInTntZone);
    EXPECT_EQ(enterTntAreaScript::inZoneObject.get(), &obj("whiteCar"));
    EXPECT_EQ(takeLog(), std::vector<std::string>{"CarIsInTntZone"});
    at("mCar1", 30);
    frames(2);
    EXPECT_TRUE(enterTntAreaScript::CarIsInTntZone);  // another one leaving changes only that
    EXPECT_EQ(enterTntAreaScript::inZoneObject.get(), nullptr);
    at("whiteCar", 30);
    frames(2);
    EXPECT_FALSE(enterTntAreaScript::CarIsInTntZone);
    EXPECT_EQ(takeLog(), std::vector<std::string>{"CarIsoutTntZone"});
}

}  // namespace
}  // namespace sp::test
