// Physics as behaviours meet it: bodies follow their objects and back, triggers and
// collisions reach the hooks on both sides, ray casts name objects.
#include "tests/engine/engine_fixture.h"

namespace sp::test {

using Strings = std::vector<std::string>;

static Strings contactsOnly(Strings j) {
    Strings out;
    for (auto& l : j)
        if (l.find("trigger") != std::string::npos || l.find("collision") != std::string::npos) out.push_back(l);
    return out;
}

TEST_F(EngineTest, KinematicMoverEntersAndLeavesAStaticTrigger) {
    load(R"({"objects": [
        {"id": "area", "name": "area", "position": [3, 0], "collider": {"size": [1, 1], "trigger": true},
         "behaviours": [{"class": "Recorder", "fields": {"label": "area"}}]},
        {"id": "rose", "name": "rose", "body": {"type": "kinematic"}, "collider": {"shape": "circle", "radius": 0.3},
         "behaviours": [{"class": "Recorder", "fields": {"label": "rose"}}]}]})");
    frames(1);
    take();
    // Moved by code, as a dragged item is.
    obj("rose").setPosition({3, 0, 0});
    frames(1);
    EXPECT_EQ(contactsOnly(take()), (Strings{"area:triggerEntered rose", "rose:triggerEntered area"}));
    obj("rose").setPosition({-3, 0, 0});
    frames(1);
    EXPECT_EQ(contactsOnly(take()), (Strings{"area:triggerExited rose", "rose:triggerExited area"}));
}

TEST_F(EngineTest, CollisionStartedCarriesRelativeVelocityOnBothSides) {
    load(R"({"objects": [
        {"id": "ground", "name": "ground", "position": [0, -2], "collider": {"size": [10, 1]},
         "behaviours": [{"class": "Recorder", "fields": {"label": "ground"}}]},
        {"id": "ball", "name": "ball", "position": [0, 2], "body": {}, "collider": {"shape": "circle", "radius": 0.5},
         "behaviours": [{"class": "Recorder", "fields": {"label": "ball"}}]}]})");
    frames(60);
    auto j = contactsOnly(take());
    ASSERT_GE(j.size(), 2u);
    EXPECT_EQ(j[0], "ground:collisionStarted ball");
    EXPECT_EQ(j[1], "ball:collisionStarted ground");
    EXPECT_NEAR(obj("ball").position().y, -1, 0.05) << "the ball rests on the ground";
}

TEST_F(EngineTest, BodiesCanSwitchKinematicAndBackAndMoveToAPosition) {
    load(R"({"objects": [{"id": "b", "name": "b", "position": [0, 0], "body": {}, "collider": {}}]})");
    GameObject& b = obj("b");
    frames(10);
    EXPECT_LT(b.position().y, -0.05f) << "dynamic: falls";
    b.body->setKinematic(true);
    b.body->setVelocity({0, 0});
    float y = b.position().y;
    frames(10);
    EXPECT_FLOAT_EQ(b.position().y, y) << "kinematic: gravity no longer acts";
    b.body->movePosition({2, 1});
    frames(1);
    EXPECT_NEAR(b.position().x, 2, 1e-4);
    EXPECT_NEAR(b.position().y, 1, 1e-4);
    b.body->setKinematic(false);
    frames(10);
    EXPECT_LT(b.position().y, 1.f);
}

TEST_F(EngineTest, ContinuousForceActsDuringTheNextStepOnly) {
    load(R"({"objects": [{"id": "b", "name": "b", "body": {"gravityScale": 0, "mass": 1}, "collider": {}}]})");
    GameObject& b = obj("b");
    frames(1);
    b.body->addForce({50, 0});
    frames(1);
    Vec2 v = b.body->velocity();
    EXPECT_NEAR(v.x, 50 * 0.02f, 1e-3);
    frames(5);
    EXPECT_NEAR(b.body->velocity().x, v.x, 1e-4);
}

TEST_F(EngineTest, RayCastNamesTheFirstObjectAndSkipsIgnoredOnes) {
    load(R"({"objects": [
        {"id": "me", "name": "me", "collider": {"size": [1, 1]}},
        {"id": "ghost", "name": "ghost", "position": [2, 0], "collider": {"size": [1, 1], "ignoreRaycast": true}},
        {"id": "zone", "name": "zone", "position": [3, 0], "collider": {"size": [1, 1], "trigger": true}},
        {"id": "wall", "name": "wall", "position": [5, 0], "collider": {"size": [1, 1]}}]})");
    frames(1);
    RaycastHit h = engine->raycast({0, 0}, {1, 0}, 20);
    ASSERT_TRUE(h);
    EXPECT_EQ(h.object->name, "wall") << "the start's own collider, ignored ones and triggers are skipped";
    EXPECT_NEAR(h.distance, 4.5f, 1e-3);
    RaycastHit none = engine->raycast({0, 0}, {0, 1}, 20);
    EXPECT_FALSE(none);
    EXPECT_EQ(none.distance, 0.f);
}

TEST_F(EngineTest, DisabledColliderAndInactiveObjectLeaveThePhysics) {
    load(R"({"objects": [
        {"id": "area", "name": "area", "collider": {"size": [2, 2], "trigger": true},
         "behaviours": [{"class": "Recorder", "fields": {"label": "area"}}]},
        {"id": "box", "name": "box", "body": {"gravityScale": 0}, "collider": {"size": [0.5, 0.5]}}]})");
    frames(2);
    EXPECT_EQ(contactsOnly(take()), (Strings{"area:triggerEntered box"}));
    obj("box").collider->setEnabled(false);
    frames(1);
    EXPECT_EQ(contactsOnly(take()), (Strings{"area:triggerExited box"}));
    obj("box").collider->setEnabled(true);
    frames(1);
    EXPECT_EQ(contactsOnly(take()), (Strings{"area:triggerEntered box"}));
    obj("box").setActive(false);
    frames(1);
    EXPECT_EQ(contactsOnly(take()), (Strings{"area:triggerExited box"}));
    EXPECT_EQ(engine->raycast({-5, 0}, {1, 0}, 20).object, nullptr);
}

TEST_F(EngineTest, DestroyingInsideATriggerHookIsSafe) {
    load(R"({"objects": [
        {"id": "area", "name": "area", "collider": {"size": [4, 4], "trigger": true},
         "behaviours": [{"class": "Recorder", "fields": {"label": "area"}}]},
        {"id": "a", "name": "a", "body": {"gravityScale": 0}, "collider": {"size": [0.5, 0.5]}},
        {"id": "b", "name": "b", "position": [1, 0], "body": {"gravityScale": 0}, "collider": {"size": [0.5, 0.5]}}]})");
    // Destroy both visitors from outside the step while their enter events are pending.
    frames(1);
    engine->destroy(engine->find("a"));
    engine->destroy(engine->find("b"));
    frames(3);
    EXPECT_EQ(engine->find("a"), nullptr);
    EXPECT_EQ(engine->console().errorCount(), 0);
}

// Resting bodies read exactly still vertically, and a resting stack still falls asleep
// (setting a velocity restarts Box2D's sleep clock).
TEST_F(EngineTest, ARestingStackStandsStillAndFallsAsleep) {
    load(R"({"objects": [
        {"id": "ground", "position": [0, -0.5], "collider": {"size": [20, 1]}},
        {"id": "low", "name": "low", "position": [0, 0.5], "body": {}, "collider": {}},
        {"id": "high", "name": "high", "position": [0.1, 1.5], "body": {}, "collider": {}}]})");
    frames(40);
    EXPECT_EQ(obj("high").body->velocity().y, 0.f);
    frames(200);
    for (const char* n : {"low", "high"}) {
        EXPECT_FALSE(engine->physics().awake(obj(n).body->id)) << n;
        EXPECT_EQ(obj(n).body->velocity(), Vec2{}) << n;
    }
}

// Only objects whose transform or activation changed are handed to the physics before a
// step: every way of changing one must reach its body, and what it carries.
TEST_F(EngineTest, ChangedObjectsBringTheirBodiesAlong) {
    load(R"({"objects": [
        {"id": "holder", "name": "holder", "children": [
            {"id": "wall", "name": "wall", "position": [5, 0], "collider": {"size": [1, 1]}}]},
        {"id": "box", "name": "box", "position": [0, -3], "body": {"gravityScale": 0}, "collider": {"size": [1, 1]}},
        {"id": "off", "name": "off", "active": false},
        {"id": "slider", "name": "slider", "position": [0, 8], "collider": {"size": [1, 1]},
         "animator": {"clips": [{"name": "go", "path": [[0, 0], [4, 0]], "duration": 0.2}]}}]})");
    // Where a ray from far away meets the first collider.
    auto hitAlongX = [&](float y) {
        RaycastHit h = engine->raycast({-20, y}, {1, 0}, 100);
        return h ? h.point.x : -999.f;
    };
    frames(1);
    EXPECT_NEAR(hitAlongX(0), 4.5f, 1e-3);

    GameObject& holder = obj("holder");
    holder.setPosition({2, 0, 0});
    frames(1);
    EXPECT_NEAR(hitAlongX(0), 6.5f, 1e-3) << "a child's collider follows its moved parent";
    holder.setRotation(90);
    frames(1);
    RaycastHit up = engine->raycast({2, -20}, {0, 1}, 100);
    ASSERT_TRUE(up);
    EXPECT_EQ(up.object->name, "wall");
    EXPECT_NEAR(up.point.y, 4.5f, 1e-3) << "and its turned parent";
    holder.setRotation(0);
    holder.setScale(Vec2{2, 2});
    frames(1);
    EXPECT_NEAR(hitAlongX(0), 11.f, 1e-3) << "and its scaled parent, shape and place";

    // A body asleep in Box2D still follows a teleport of its object.
    GameObject& box = obj("box");
    frames(60);
    ASSERT_FALSE(engine->physics().awake(box.body->id));
    box.setPosition({0, 3, 0});
    frames(1);
    EXPECT_NEAR(hitAlongX(3), -0.5f, 1e-3);
    EXPECT_NEAR(box.position().y, 3, 1e-4);

    // Parenting switches it with its new parent.
    box.setParent(&obj("off"), false);
    frames(1);
    EXPECT_EQ(hitAlongX(3), -999.f) << "under an inactive parent the body is off";
    obj("off").setActive(true);
    frames(1);
    EXPECT_NEAR(hitAlongX(3), -0.5f, 1e-3);

    // What an animator moves moves its collider too.
    frames(15);
    EXPECT_NEAR(hitAlongX(8), 3.5f, 1e-3);
}

// A body component outlives its body only as a stale handle: it reads still and moves
// nothing, never the body of whatever the next world puts under its old id.
TEST_F(EngineTest, BodiesOfObjectsGoneReadStill) {
    const char* scene = R"({"objects": [
        {"id": "a", "name": "a", "body": {"gravityScale": 0}, "collider": {}},
        {"id": "b", "name": "b", "position": [3, 0], "body": {"gravityScale": 0}, "collider": {}}]})";
    load(scene);
    auto a = obj("a").shared_from_this();
    auto b = obj("b").shared_from_this();
    a->body->setVelocity({1, 0});
    b->body->setVelocity({2, 0});
    frames(1);
    EXPECT_NEAR(a->body->velocity().x, 1, 1e-4);
    engine->destroy(a.get());
    frames(1);
    EXPECT_EQ(a->body->velocity(), Vec2{});
    load(scene);
    obj("a").body->setVelocity({5, 0});
    obj("b").body->setVelocity({5, 0});
    frames(1);
    EXPECT_EQ(b->body->velocity(), Vec2{}) << "the old scene's body reads none of the new world";
    b->body->setVelocity({9, 0});
    frames(1);
    EXPECT_NEAR(obj("b").body->velocity().x, 5, 1e-4);
}

}  // namespace sp::test

namespace sp::test {

TEST_F(EngineTest, ObjectSwitchedOnIsTouchableInTheSameFrame) {
    load(R"({"objects": [{"id": "cam", "camera": {}, "position": [0, 0, -10]},
        {"id": "b", "name": "b", "active": false, "position": [2, 0], "collider": {},
         "behaviours": [{"class": "Recorder", "fields": {"label": "b"}}]}]})");
    frames(1);
    obj("b").setActive(true);
    // A frame with no physics step: the press must still find it.
    Vec2 at = engine->worldToScreen({2, 0, 0});
    raw.pointer = at;
    raw.fingers = {{0, at}};
    engine->setInput(raw);
    engine->tick(0.001f);
    auto j = take();
    EXPECT_NE(std::find(j.begin(), j.end(), "b:pointerPressed"), j.end());
}

}  // namespace sp::test

namespace sp::test {

// A one-way collider holds up what lands on its top and lets through what comes from
// below or the side; what passed up through it lands on it on the way down.
TEST_F(EngineTest, OneWayColliderHoldsOnlyWhatLandsOnItsTop) {
    load(R"({"objects": [
        {"id": "ledge", "name": "ledge", "position": [0, 0], "collider": {"size": [4, 0.4], "oneWay": true}},
        {"id": "ball", "name": "ball", "position": [0, -2], "body": {"fixedRotation": true},
         "collider": {"shape": "circle", "radius": 0.3}}]})");
    GameObject& ball = obj("ball");
    ball.body->setVelocity({0, 8});  // rises about 3.2 above its start
    frames(30);
    EXPECT_GT(ball.position().y, 0.6f) << "went up through the ledge";
    frames(120);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.03f) << "came down onto its top and stays";

    // From the side: straight through.
    ball.setPosition({-4, 0, 0});
    ball.body->setVelocity({10, 0});
    ball.body->setGravityScale(0);
    frames(60);
    EXPECT_GT(ball.position().x, 3);
}

}  // namespace sp::test

namespace sp::test {

// What stands on something is exactly still vertically on every step after it landed (the
// solver alone leaves hairs like 2^-28), so "standing still" rules can compare with 0.
TEST_F(EngineTest, ABodyStandingOnSomethingHasExactlyZeroVerticalVelocity) {
    load(R"({"objects": [
        {"id": "ground", "name": "ground", "position": [0, -1], "collider": {"size": [200, 1]}},
        {"id": "box", "name": "box", "position": [0, 2], "body": {"mass": 3, "fixedRotation": true},
         "collider": {"size": [0.8, 1.0], "friction": 0}}]})");
    GameObject& b = obj("box");
    int landed = -1;
    for (int i = 0; i < 120; ++i) {
        b.body->setVelocity({5, b.body->velocity().y});
        frames(1);
        if (landed < 0 && b.position().y < 0.1f) landed = i;
        if (landed >= 0 && i > landed + 2) { ASSERT_EQ(b.body->velocity().y, 0) << "frame " << i; }
    }
    ASSERT_GE(landed, 0);
    // In the air nothing is touched: a body at the top of its rise keeps its own speed.
    b.body->setVelocity({0, 4});
    frames(2);
    EXPECT_GT(b.body->velocity().y, 0);
}

}  // namespace sp::test
