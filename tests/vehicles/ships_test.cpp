// The ship activity on its shipped scene: ships that face and sail their way in their
// lane's drawing order, the torpedo hit and the 91-step sinking, the spawner's rhythm, the
// ending 25 s before the win panel, and the waves.
#include <cmath>
#include <set>

#include "frame/bars.h"
#include "vehicles/ships.h"
#include "tests/vehicles/vehicle_harness.h"

namespace sp::test {
namespace {

class ShipScene : public VehicleTest {
  protected:
    // Scene 17 as shipped; without its spawner unless asked, so tests place the ships.
    void loadShips(bool spawner = false, int counter = 10) {
        json s = sceneFile("17-ships.json");
        if (!spawner) objectIn(s, "boatSpawner").erase("behaviours");
        s["overrides"]["ControlGameObject"]["behaviours"][2]["fields"]["counter"] = counter;
        loadScene(s, 17);
    }
    GameObject& ship(Vec3 at) { return clone("boat", at); }
    newShipControlScript& sc(GameObject& o) { return o.behaviour<newShipControlScript>(); }
    shipSceneControlScript& control() { return obj("ControlGameObject").behaviour<shipSceneControlScript>(); }
    float barCount() { return obj("counterBar").behaviour<linearCounterScript>().counter; }
    // A torpedo at rest right on the ship: the next physics step reports the touch.
    GameObject& torpedoOn(GameObject& s) { return clone("torpedo", s.position()); }
    std::vector<GameObject*> named(const std::string& n) {
        std::vector<GameObject*> out;
        for (auto& o : engine->objects())
            if (o->name == n && !o->destroyed) out.push_back(o.get());
        return out;
    }
};

TEST_F(ShipScene, ShipsFaceTheirWayAndTakeTheirLanesOrder) {
    struct Case {
        Vec3 at;
        float templateScaleX;
        bool facingRight;
        float scaleX;
        int order;
    };
    // x = 0 counts as the right half; a height off the lanes keeps the template's order.
    const Case cases[] = {{{0, 2.6f, 0}, 1, true, 1, 29},      {{-12, 2.2f, 0}, 1, false, -1, 33},
                          {{12, 0.2f, 0}, 1, true, 1, 53},     {{-0.01f, -1.3f, 0}, 1, false, -1, 68},
                          {{5, 1.0f, 0}, 1, true, 1, 20},      {{5, 0.2f, 0}, -1, true, 1, 53},
                          {{-5, 0.2f, 0}, -1, false, -1, 53}, {{3, 2.60001f, 0}, 1, true, 1, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        loadShips();
        GameObject& s = ship(c.at);
        s.setScale(Vec3{c.templateScaleX, s.localScale.y, s.localScale.z});
        frames(3);
        EXPECT_EQ(sc(s).facingRight, c.facingRight);
        EXPECT_EQ(s.localScale.x, c.scaleX);
        EXPECT_EQ(s.localScale.z, 1);  // the whole scale is applied, depth included
        EXPECT_EQ(s.sprite->order, c.order);
        float v = s.body->velocity().x;
        EXPECT_GE(sc(s).moveSpeed, 1);
        EXPECT_LE(sc(s).moveSpeed, 3);
        EXPECT_FLOAT_EQ(v, c.facingRight ? -sc(s).moveSpeed : sc(s).moveSpeed);
        EXPECT_FLOAT_EQ(s.body->velocity().y, 0);
        EXPECT_FLOAT_EQ(s.position().y, c.at.y);  // no gravity on the sea
        EXPECT_EQ(sc(s).controlGameObject.get(), &obj("ControlGameObject"));
        EXPECT_EQ(sc(s).controlGameObjectOfPanels.get(), &obj("controlGameObject of panels"));
    }
}

TEST_F(ShipScene, ShipsLeaveOnlyBeyondThirteen) {
    loadShips();
    GameObject& right = ship({12, 0.2f, 0});
    GameObject& left = ship({-12, 0.2f, 0});
    frames(2);
    // Held still at the bounds: exactly 13 stays, a hair beyond goes.
    for (GameObject* s : {&right, &left}) sc(*s).moveAllowed = false;
    right.setPosition({13, 0.2f, 0});
    left.setPosition({-13, 0.2f, 0});
    frames(5);
    ASSERT_TRUE(right.ref());
    ASSERT_TRUE(left.ref());
    ObjRef r = right.ref(), l = left.ref();
    right.setPosition({13.01f, 0.2f, 0});
    left.setPosition({-13.01f, 0.2f, 0});
    frame();
    EXPECT_FALSE(r);
    EXPECT_FALSE(l);
}

TEST_F(ShipScene, ATorpedoSinksTheShipInNinetyOneStepsAndCountsItOnce) {
    loadShips();
    GameObject& s = ship({2, 0.2f, 0});
    ObjRef keep = s.ref();
    frames(3);
    ObjRef torpedo = torpedoOn(s).ref();
    Vec3 t = torpedo->position();
    takeSounds();
    int guard = 0;
    while (sc(s).moveAllowed && ++guard < 10) frame();
    ASSERT_FALSE(sc(s).moveAllowed);

    // The hit: burst a unit above the torpedo, torpedo gone, ship stopped and switched
    // off for further hits, one ship fewer to sink, the camera shaking.
    float y0 = s.position().y + 0.05f;  // step 0 has already run
    auto bursts = named("shipBurst");
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(bursts[0]->position().x, t.x, 1e-4);
    EXPECT_NEAR(bursts[0]->position().y, t.y + 1, 1e-4);
    EXPECT_FALSE(torpedo);
    EXPECT_FALSE(s.collider->enabled());
    EXPECT_FALSE(s.animator->enabled);
    EXPECT_EQ(control().counter, 9);
    EXPECT_TRUE(obj("ControlGameObject").behaviourByClass("cameraShakeScript")->isScheduled("StopCameraShaking"));
    EXPECT_EQ(s.rotation(), 0);
    EXPECT_EQ(barCount(), 1);  // the bar stepped in the same frame's tick

    // A second torpedo onto the sinking ship passes untouched.
    ObjRef second = torpedoOn(s).ref();
    for (int i = 1; i <= 90; ++i) {
        frame();
        ASSERT_TRUE(keep) << "gone early, at step " << i;
        EXPECT_EQ(s.rotation(), float(i));
        EXPECT_NEAR(s.position().y, y0 - 0.05f * float(i + 1), 1e-3);
        EXPECT_EQ(s.body->velocity(), Vec2(0, 0));
    }
    EXPECT_NEAR(s.position().y, y0 - 4.55f, 1e-3);
    EXPECT_TRUE(second);
    EXPECT_EQ(control().counter, 9);
    EXPECT_EQ(barCount(), 1);
    frame();
    EXPECT_FALSE(keep);  // after the wait that follows step 90
}

// Hits that arrive in one physics step: two ships both count on the scene counter and on
// the bar; two torpedoes on one ship count it once.
TEST_F(ShipScene, HitsOfOneStepCountEachShipOnce) {
    struct Case {
        const char* what;
        int ships, torpedoesEach, counter, bar;
    };
    for (const Case& c :
         {Case{"two ships", 2, 1, 8, 2}, Case{"two torpedoes, one ship", 1, 2, 9, 1}}) {
        SCOPED_TRACE(c.what);
        loadShips();
        std::vector<GameObject*> ships;
        for (int i = 0; i < c.ships; ++i)
            ships.push_back(&ship({-3.f + 6.f * float(i), 0.2f + 2.f * float(i), 0}));
        frames(3);
        for (GameObject* s : ships)
            for (int k = 0; k < c.torpedoesEach; ++k) torpedoOn(*s);
        frames(2);
        for (GameObject* s : ships) EXPECT_FALSE(sc(*s).moveAllowed);
        EXPECT_EQ(control().counter, c.counter);
        EXPECT_EQ(barCount(), c.bar);
        EXPECT_EQ(named("shipBurst").size(), size_t(c.ships));
    }
}

TEST_F(ShipScene, ShipsSailThroughEachOtherAndUntaggedThings) {
    loadShips();
    GameObject& a = ship({1, 0.2f, 0});
    GameObject& b = ship({-1, 0.2f, 0});
    GameObject& torpedoLike = clone("torpedo", {1, 0.2f, 0});
    torpedoLike.tag = "Untagged";
    frames(30);
    EXPECT_TRUE(sc(a).moveAllowed);
    EXPECT_TRUE(sc(b).moveAllowed);
    EXPECT_TRUE(a.collider->enabled());
    EXPECT_EQ(control().counter, 10);
}

TEST_F(ShipScene, SpawnerSendsAShipAtOnceThenEveryFourSeconds) {
    loadShips(true);
    EXPECT_EQ(countTagged("enemy"), 1);
    seconds(3.9f);
    EXPECT_EQ(countTagged("enemy"), 1);
    seconds(0.2f);
    EXPECT_EQ(countTagged("enemy"), 2);
    seconds(3.9f);
    EXPECT_EQ(countTagged("enemy"), 3);
    for (GameObject* s : engine->findAllWithTag("enemy")) {
        float y = s->position().y;
        bool lane = false;
        for (float l : newShipControlScript::kLaneY) lane = lane || y == l;
        EXPECT_TRUE(lane) << y;
    }

    // Over many spawns every point comes up, each at its place in the table.
    auto& sp = obj("boatSpawner").behaviour<boatSpawnerScript>();
    std::set<int> points;
    for (int i = 0; i < 200; ++i) {
        sp.SpawnBoat();
        int k = sp.randomSpawnPoint;
        points.insert(k);
        EXPECT_EQ(sp.spawnPosition.x, k % 2 ? 12.f : -12.f);
        EXPECT_EQ(sp.spawnPosition.y, newShipControlScript::kLaneY[k / 2]);
    }
    EXPECT_EQ(points, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(ShipScene, TheTenthShipEndsTheActivityOnceAndTheWinPanelFollowsIn25Seconds) {
    loadShips(false, 3);
    EXPECT_EQ(control().counter, 10);  // whatever the scene says
    EXPECT_FALSE(obj("slideShow").activeSelf());
    seconds(1);  // past the spoken instruction
    control().counter = 0;
    takeSounds();
    frame();
    EXPECT_EQ(control().counter, -1);
    EXPECT_TRUE(obj("slideShow").activeSelf());
    EXPECT_FALSE(obj("counterBarFrame").activeSelf());
    EXPECT_FALSE(obj("shipControls").activeSelf());
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"ships-anthem"});

    // An eleventh ship during the ending changes nothing.
    seconds(10);
    control().counter -= 1;
    seconds(14.8f);
    EXPECT_FALSE(obj("youWinPanel").activeSelf());
    // Only the slide show's music, once the tune has ended.
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"music"});
    seconds(0.3f);
    EXPECT_TRUE(obj("youWinPanel").activeSelf());
    EXPECT_EQ(engine->timeScale(), 0);
}

TEST_F(ShipScene, WavesSwayAboutTheMiddleEachAtItsOwnPace) {
    auto wave = [](const char* id, float direction) {
        return json{{"id", id}, {"name", id}, {"position", {4, -1.5, 0}},
                    {"behaviours", {{{"class", "waveScript"}, {"fields", {{"direction", direction}}}}}}};
    };
    loadObjects({wave("plus", 1), wave("minus", -1), wave("still", 0), wave("other", 1)});
    auto& p = obj("plus").behaviour<waveScript>();
    auto& m = obj("minus").behaviour<waveScript>();
    // Each draws its own pace and size; given the same draws, -1 mirrors +1.
    EXPECT_NE(p.frequency, obj("other").behaviour<waveScript>().frequency);
    for (auto* w : {&p, &m}) {
        EXPECT_GE(w->frequency, 1.9f);
        EXPECT_LE(w->frequency, 2.1f);
        EXPECT_GE(w->magnitude, 0.07f);
        EXPECT_LE(w->magnitude, 0.1f);
    }
    m.frequency = p.frequency;
    m.magnitude = p.magnitude;
    float widest = 0;
    for (int i = 0; i < 90; ++i) {
        frame();
        float x = obj("plus").position().x;
        EXPECT_FLOAT_EQ(x, float(std::sin(engine->time() * p.frequency)) * p.magnitude);
        EXPECT_FLOAT_EQ(obj("minus").position().x, -x);
        EXPECT_EQ(obj("still").position().x, 0);
        EXPECT_EQ(obj("plus").position().y, -1.5f);
        widest = std::max(widest, std::fabs(x));
    }
    EXPECT_GT(widest, 0.05f);  // it does sway, about x = 0 rather than where it was put
}

// The stick, the fire button and the pause button hide nothing of the sea: no ship in any
// lane, no wave, and no ship sunk at the far end of the launcher's reach passes under them.
TEST_F(ShipScene, NothingOfTheSeaPassesUnderTheControlsOrThePauseButton) {
    loadShips();
    auto controls = controlRects(true);
    ASSERT_EQ(controls.size(), 3u);
    GameObject& cam = *engine->mainCamera();
    const Vec3 rest = cam.position();
    auto clear = [&](const std::string& when) {
        // Where things are drawn with the camera at rest: a hit's shake moves all the sea.
        Vec3 shaken = cam.position();
        cam.setPosition(rest);
        for (auto& o : engine->objects()) {
            if (o->isUI || !o->sprite || !o->sprite->enabled || !o->activeInHierarchy()) continue;
            for (auto& [name, r] : controls)
                EXPECT_FALSE(r.overlaps(spriteRect(*o))) << o->name << " under " << name << ", " << when;
        }
        cam.setPosition(shaken);
    };
    for (float lane : {2.6f, 2.2f, 0.2f, -1.3f})
        for (float x = -12; x <= 12; x += 0.5f) {
            GameObject& s = ship({x, lane, 0});
            frame();
            clear("a ship at " + std::to_string(x) + ", " + std::to_string(lane));
            destroy(&s);
        }
    for (float way : {-1.f, 1.f}) {
        raw.virtualAxes["Horizontal"] = way;  // to the wall
        seconds(2);
        raw.virtualAxes.clear();
        frame();
        // The farthest ship a torpedo from there can meet: collider edges touching.
        float reach = obj("launcher").position().x + way * (1.2f + 0.25f);
        for (float lane : {0.2f, -1.3f}) {  // the lanes that sink past the controls' top
            GameObject& s = ship({reach, lane, 0});
            ObjRef keep = s.ref();
            frame();
            torpedoOn(s);
            for (int i = 0; i < 95 && keep; ++i) {
                frame();
                clear("a ship sinking from " + std::to_string(reach) + ", " + std::to_string(lane));
            }
        }
    }
}

}  // namespace
}  // namespace sp::test
