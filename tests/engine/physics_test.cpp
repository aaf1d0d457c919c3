/*
 * Drives the physics world through its public calls and compares motion, overlaps, queries and
 * contact events with values worked out by hand. A test builds its own world, fills it with add
 * and the shape helpers, then advances it in fixed steps. The run helper reads the events after
 * every step and reduces them to a kind and two collider ids, so a whole history can be checked
 * with one equality. Creation order matters: ids grow as things are made, and the order of a pair
 * in an event depends on them unless one side is a trigger and the other is solid.
 */
#include "engine/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>
#include <vector>

namespace sp {
namespace {

// Sixty steps make one simulated second, so a body moving at 6 units per second covers 3 units in
// 30 steps.
constexpr float kDt = 1.0f / 60.0f;
using Kind = ContactEvent::Kind;
using Ev = std::tuple<Kind, ColliderId, ColliderId>;

// Both ids are kept because motion calls take the body, while events, overlaps and queries speak
// of colliders.
struct Made {
    BodyId body;
    ColliderId collider;
};

// The type and position arguments overwrite those in bd, so a caller's BodyDef matters only for
// its other fields, such as mass, angle or gravity scale.
Made add(PhysicsWorld& w, BodyType type, Vec2 pos, ShapeDef shape, BodyDef bd = {}) {
    bd.type = type;
    bd.position = pos;
    // Starting at 1000 keeps the user data away from 0, the value read back for a destroyed body.
    const BodyId b = w.createBody(bd, 1000 + std::uint64_t(w.bodyCount()));
    return {b, w.addCollider(b, shape, 7)};
}

// The size is the full width and height, not half of it: a box of {20, 1} centred at y = -0.5 has
// its top at y = 0. The kind is left at its default.
ShapeDef box(Vec2 size = {1, 1}, bool trigger = false) {
    ShapeDef s;
    s.size = size;
    s.trigger = trigger;
    return s;
}

ShapeDef circle(float r) {
    ShapeDef s;
    s.kind = ShapeKind::Circle;
    s.radius = r;
    return s;
}

// Leaves out point, normal and relative velocity, which are rounded floats and would spoil an
// exact comparison. Tests that need them read the events directly.
std::vector<Ev> brief(const std::vector<ContactEvent>& events) {
    std::vector<Ev> out;
    for (const ContactEvent& e : events) out.emplace_back(e.kind, e.a, e.b);
    return out;
}

// Steps n times and gathers every batch.
std::vector<Ev> run(PhysicsWorld& w, int steps) {
    // The batches are joined in step order, so the result shows what came before what but not in
    // which step. An empty result means that no step reported anything.
    std::vector<Ev> all;
    for (int i = 0; i < steps; ++i) {
        w.step(kDt);
        for (const Ev& e : brief(w.events())) all.push_back(e);
    }
    return all;
}

TEST(PhysicsBody, DynamicBodyFallsUnderGravity) {
    PhysicsWorld w;
    const Made ball = add(w, BodyType::Dynamic, {0, 100}, circle(0.5f));
    run(w, 60);
    // Semi-implicit Euler: v_n = g n dt, drop = g dt^2 n(n+1)/2.
    EXPECT_NEAR(w.velocity(ball.body).y, -9.81f, 1e-3f);
    // With n = 60 the sum is 1830 steps squared, so the drop is 9.81 * 1830 / 3600, about 4.987,
    // and the ball ends near 95.013. The textbook 4.905 would miss by far more than the tolerance.
    EXPECT_NEAR(w.position(ball.body).y, 100 - 9.81f * kDt * kDt * 60 * 61 / 2, 2e-3f);
    EXPECT_NEAR(w.position(ball.body).x, 0, 1e-6f);
}

// A world whose bodies have all gone to sleep is not stepped until something touches
// it: every way of touching it must still wake what it concerns.
TEST(PhysicsBody, ASleepingWorldWakesForEveryChange) {
    using Stir = std::function<void(PhysicsWorld&, const Made& ground, const Made& crate)>;
    // Some entries touch the crate itself and others take away or change what it rests on, so
    // waking must also reach a neighbour. The shrunk ground has its top at -0.4, which leaves the
    // crate 0.4 up in the air. The dropped box starts 0.1 above the crate and falls less than
    // 0.003 in one step, so the crate has to stir before it is struck.
    const std::vector<std::pair<const char*, Stir>> stirs = {
        {"velocity", [](PhysicsWorld& w, const Made&, const Made& c) { w.setVelocity(c.body, {3, 0}); }},
        {"impulse", [](PhysicsWorld& w, const Made&, const Made& c) { w.addImpulse(c.body, {0, 5}); }},
        {"force", [](PhysicsWorld& w, const Made&, const Made& c) { w.addForce(c.body, {0, 400}); }},
        {"spin", [](PhysicsWorld& w, const Made&, const Made& c) { w.setAngularVelocity(c.body, 90); }},
        {"move", [](PhysicsWorld& w, const Made&, const Made& c) { w.movePosition(c.body, {1, 0.5f}); }},
        {"ground placed away", [](PhysicsWorld& w, const Made& g, const Made&) { w.setTransform(g.body, {0, -5}, 0); }},
        {"ground destroyed", [](PhysicsWorld& w, const Made& g, const Made&) { w.destroyBody(g.body); }},
        {"ground switched off", [](PhysicsWorld& w, const Made& g, const Made&) { w.setBodyEnabled(g.body, false); }},
        {"ground's collider off", [](PhysicsWorld& w, const Made& g, const Made&) { w.setColliderEnabled(g.collider, false); }},
        {"ground's collider gone", [](PhysicsWorld& w, const Made& g, const Made&) { w.removeCollider(g.collider); }},
        {"ground shrunk", [](PhysicsWorld& w, const Made& g, const Made&) { w.replaceShape(g.collider, box({20, 0.2f})); }},
        {"something dropped on it",
         [](PhysicsWorld& w, const Made&, const Made&) { add(w, BodyType::Dynamic, {0.3f, 1.6f}, box()); }},
    };
    for (const auto& [what, stir] : stirs) {
        SCOPED_TRACE(what);
        // A fresh world per entry, since a stirred one is no longer the settled scene the next
        // entry needs.
        PhysicsWorld w;
        const Made ground = add(w, BodyType::Static, {0, -0.5f}, box({20, 1}));
        const Made crate = add(w, BodyType::Dynamic, {0, 0.5f}, box());
        run(w, 240);
        // Without this the rest would prove nothing: a crate that never slept would move after the
        // change anyway. Four seconds are allowed for it to settle.
        ASSERT_FALSE(w.awake(crate.body));
        const Vec2 rest = w.position(crate.body);
        const float restAngle = w.angleDeg(crate.body);
        run(w, 30);
        // Exact equality is meant here, because even a tiny drift would show that the body was
        // still being simulated.
        EXPECT_EQ(w.position(crate.body), rest) << "asleep, it stays exactly where it was";
        stir(w, ground, crate);
        // One step only, so a change that wakes the crate late fails as well.
        run(w, 1);
        const Vec2 now = w.position(crate.body);
        // Either value may change: a spin, for one, may show in the angle before it shows in the
        // position.
        EXPECT_TRUE(now != rest || w.angleDeg(crate.body) != restAngle) << now.x << "," << now.y;
    }
}

TEST(PhysicsBody, KinematicVelocityMovesAndAnglesAreDegrees) {
    PhysicsWorld w;
    BodyDef bd;
    bd.angleDeg = 30;
    const Made k = add(w, BodyType::Kinematic, {0, 5}, box(), bd);
    EXPECT_NEAR(w.angleDeg(k.body), 30, 1e-4f);
    // Half a second follows: 2 units per second give x = 1, and 90 degrees per second take the
    // angle from 30 to 75. Radians slipping through anywhere would miss these by a wide margin.
    w.setVelocity(k.body, {2, 0});
    w.setAngularVelocity(k.body, 90);
    run(w, 30);
    EXPECT_NEAR(w.position(k.body).x, 1, 1e-4f);
    EXPECT_NEAR(w.position(k.body).y, 5, 1e-6f);  // no gravity on kinematic bodies
    EXPECT_NEAR(w.angleDeg(k.body), 75, 1e-3f);
}

// Gravity is switched off so that the velocity comes from the force and the impulses alone.
TEST(PhysicsBody, ForceActsOneStepAndMassIsExact) {
    PhysicsWorld w({0, 0});
    BodyDef bd;
    bd.mass = 2;  // the 1x1 box alone would weigh 1
    const Made b = add(w, BodyType::Dynamic, {0, 0}, box(), bd);
    w.addForce(b.body, {12, 0});
    w.step(kDt);
    // 12 / 2 / 60 gives 0.1. The second step must leave it there, which shows that the force was
    // cleared after the first one.
    EXPECT_NEAR(w.velocity(b.body).x, 12.0f / 2 * kDt, 1e-5f);
    w.step(kDt);
    EXPECT_NEAR(w.velocity(b.body).x, 12.0f / 2 * kDt, 1e-5f);
    w.setMass(b.body, 4);
    w.addImpulse(b.body, {4, 0});
    // An impulse acts at once, without a step: 4 / 4 adds 1 to the 0.1 already there, and changing
    // the mass has left that 0.1 alone.
    EXPECT_NEAR(w.velocity(b.body).x, 0.1f + 1, 1e-5f);
    // Adding a collider recomputes mass from density in Box2D; the explicit mass must hold.
    w.addCollider(b.body, box({3, 3}), 0);
    // If the mass were taken from density again, the 3x3 box would bring it to about 10 and this
    // impulse would add 0.4 instead of 1.
    w.addImpulse(b.body, {4, 0});
    EXPECT_NEAR(w.velocity(b.body).x, 0.1f + 2, 1e-5f);
}

TEST(PhysicsBody, MovePositionReachesTargetInOneStep) {
    // The far target exceeds Box2D's per-step travel cap.
    for (BodyType type : {BodyType::Kinematic, BodyType::Dynamic}) {
        // Reaching {50, 20} in a sixtieth of a second needs a speed above 3000 units per second.
        for (Vec2 target : {Vec2{3, -1}, Vec2{50, 20}}) {
            SCOPED_TRACE(testing::Message() << int(type) << " to " << target.x);
            PhysicsWorld w;
            const Made b = add(w, type, {0, 0}, box());
            w.movePosition(b.body, target);
            w.step(kDt);
            EXPECT_NEAR(w.position(b.body).x, target.x, 1e-4f);
            EXPECT_NEAR(w.position(b.body).y, target.y, 1e-4f);
            // The speed used for the move must not remain. For the dynamic body this also means
            // that the step of the move leaves no gravity in its velocity.
            EXPECT_EQ(w.velocity(b.body), (Vec2{0, 0}));  // restored
            // A second step shows that the move is spent and the body does not travel on. The
            // dynamic body is left out because it would start to fall.
            if (type == BodyType::Kinematic) {
                w.step(kDt);
                EXPECT_EQ(w.position(b.body), target);
            }
        }
    }
}

TEST(PhysicsBody, SetTypeAtRunTime) {
    PhysicsWorld w;
    const Made b = add(w, BodyType::Kinematic, {0, 10}, box());
    run(w, 10);
    EXPECT_EQ(w.position(b.body).y, 10);
    w.setType(b.body, BodyType::Dynamic);
    EXPECT_EQ(w.type(b.body), BodyType::Dynamic);
    // In 30 steps the body drops 9.81 * 465 / 3600, about 1.27, which puts it near 8.73.
    run(w, 30);
    EXPECT_LT(w.position(b.body).y, 9);
    // Made static in mid-fall, so both the stop and the cleared velocity are put to the test.
    w.setType(b.body, BodyType::Static);
    const Vec2 frozen = w.position(b.body);
    run(w, 10);
    EXPECT_EQ(w.position(b.body), frozen);
    EXPECT_EQ(w.velocity(b.body), (Vec2{0, 0}));
}

TEST(PhysicsTrigger, MoverCrossingOtherEntersAndExitsOnce) {
    // The events flag says whether the pair is reported at all. The last row is false because two
    // solid colliders with no dynamic body between them make neither a trigger pair nor a
    // collision.
    struct Case {
        const char* name;
        BodyType mover;
        bool moverTrigger;
        BodyType other;
        bool otherTrigger;
        bool events;
    };
    // Box2D pairs nothing without a dynamic body; those rows exercise our own pass.
    const Case cases[] = {
        {"dynamic into static trigger", BodyType::Dynamic, false, BodyType::Static, true, true},
        {"dynamic into kinematic trigger", BodyType::Dynamic, false, BodyType::Kinematic, true,
         true},
        {"kinematic into static trigger", BodyType::Kinematic, false, BodyType::Static, true, true},
        {"kinematic into kinematic trigger", BodyType::Kinematic, false, BodyType::Kinematic, true,
         true},
        {"kinematic trigger over static", BodyType::Kinematic, true, BodyType::Static, false, true},
        {"kinematic solid over static solid", BodyType::Kinematic, false, BodyType::Static, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w({0, 0});
        const Made other = add(w, c.other, {0, 0}, box({1, 1}, c.otherTrigger));
        // The mover starts at x = -3 and gains 3 units per 30 steps, so it is at 0 halfway and at
        // 3 in the end. The unit boxes overlap while its x lies between about -1 and 1, which
        // gives one entry and one exit.
        const Made mover = add(w, c.mover, {-3, 0}, box({1, 1}, c.moverTrigger));
        w.setVelocity(mover.body, {6, 0});
        // The trigger comes first in an event whatever the ids. In the row with the moving trigger
        // it was created second and has the higher id, yet it is still expected first.
        const ColliderId trig = c.otherTrigger ? other.collider : mover.collider;
        const ColliderId solid = c.otherTrigger ? mover.collider : other.collider;
        std::vector<Ev> seen = run(w, 30);  // mover now sits on the other
        EXPECT_EQ(w.overlapping(other.collider).size(), c.events ? 1u : 0u);
        const std::vector<Ev> rest = run(w, 30);
        seen.insert(seen.end(), rest.begin(), rest.end());
        if (c.events)
            EXPECT_EQ(seen, (std::vector<Ev>{{Kind::TriggerEnter, trig, solid},
                                             {Kind::TriggerExit, trig, solid}}));
        else
            EXPECT_TRUE(seen.empty());
    }
}

// With a trigger on both sides neither can claim the first place, so the lower id takes it. Both
// creation orders are tried, as otherwise the mover could come first by chance.
TEST(PhysicsTrigger, TwoTriggersGiveOneEventOrderedById) {
    for (BodyType mover : {BodyType::Dynamic, BodyType::Kinematic}) {
        for (bool moverFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << int(mover) << " first " << moverFirst);
            PhysicsWorld w({0, 0});
            Made m{}, s{};
            if (!moverFirst) s = add(w, BodyType::Static, {3, 0}, box({1, 1}, true));
            m = add(w, mover, {0, 0}, box({1, 1}, true));
            if (moverFirst) s = add(w, BodyType::Static, {3, 0}, box({1, 1}, true));
            w.setVelocity(m.body, {6, 0});
            const ColliderId lo = std::min(m.collider, s.collider);
            const ColliderId hi = std::max(m.collider, s.collider);
            // After 30 steps the mover stands right on the other one at x = 3, so no exit is due.
            // The pair must show up once and not once from each side.
            EXPECT_EQ(run(w, 30), (std::vector<Ev>{{Kind::TriggerEnter, lo, hi}}));
        }
    }
}

TEST(PhysicsTrigger, DraggedKinematicEntersStaticTrigger) {
    PhysicsWorld w;
    const Made zone = add(w, BodyType::Static, {5, 0}, box({2, 2}, true));
    const Made held = add(w, BodyType::Kinematic, {0, 0}, box());
    // The zone covers x from 4 to 6. The body gets there in a single step, and that same step must
    // already report the entry.
    w.movePosition(held.body, {5, 0});
    w.step(kDt);
    EXPECT_EQ(brief(w.events()),
              (std::vector<Ev>{{Kind::TriggerEnter, zone.collider, held.collider}}));
    // A teleport has no motion in between, so the exit has to come from comparing overlaps before
    // and after.
    w.setTransform(held.body, {10, 0}, 0);
    w.step(kDt);
    EXPECT_EQ(brief(w.events()),
              (std::vector<Ev>{{Kind::TriggerExit, zone.collider, held.collider}}));
}

TEST(PhysicsTrigger, TeleportedStaticTriggerFindsSleepingAndStaticBodies) {
    PhysicsWorld w;
    add(w, BodyType::Static, {0, -0.5f}, box({20, 1}));
    const Made crate = add(w, BodyType::Dynamic, {0, 0.5f}, box());
    // Parked far from everything else, so the later exit and entry cannot involve a third body.
    const Made post = add(w, BodyType::Static, {30, 0}, box());
    // The height of 1.5 is chosen for the move to y = 1.25: the zone then spans 0.5 to 2, which
    // covers the upper half of the crate and stays clear of the ground's top at 0.
    const Made zone = add(w, BodyType::Static, {-50, 0}, box({2, 1.5f}, true));
    run(w, 180);  // the crate has settled and gone to sleep
    // Over the crate, clear of the ground.
    w.setTransform(zone.body, {0, 1.25f}, 0);
    EXPECT_EQ(run(w, 3), (std::vector<Ev>{{Kind::TriggerEnter, zone.collider, crate.collider}}));
    w.setTransform(zone.body, {30, 0}, 0);
    // One move ends one overlap and begins another, and the exit is expected ahead of the entry.
    // The post shows that a static trigger finds a static collider too.
    EXPECT_EQ(run(w, 3), (std::vector<Ev>{{Kind::TriggerExit, zone.collider, crate.collider},
                                          {Kind::TriggerEnter, zone.collider, post.collider}}));
}

// An overlap is a lasting state of two collider ids. Changing the shape or the body type beneath
// it must not look like leaving and coming back.
TEST(PhysicsTrigger, ReplaceShapeAndSetTypeKeepOverlapState) {
    for (BodyType mover : {BodyType::Dynamic, BodyType::Kinematic}) {
        SCOPED_TRACE(int(mover));
        PhysicsWorld w({0, 0});
        const Made zone = add(w, BodyType::Static, {0, 0}, box({2, 2}, true));
        const Made m = add(w, mover, {0, 0}, box({0.5f, 0.5f}));
        const std::vector<Ev> enter{{Kind::TriggerEnter, zone.collider, m.collider}};
        const std::vector<Ev> exit{{Kind::TriggerExit, zone.collider, m.collider}};
        EXPECT_EQ(run(w, 1), enter);

        w.replaceShape(zone.collider, box({3, 3}, true));  // rescaled, still overlapping
        // Three steps instead of one, so an exit and entry that came a step late would be caught
        // too.
        EXPECT_TRUE(run(w, 3).empty());
        // A dynamic pair is found by Box2D and a kinematic one by the world's own pass, so this
        // hands a live overlap from one to the other. The next change hands it back.
        w.setType(m.body, mover == BodyType::Dynamic ? BodyType::Kinematic : BodyType::Dynamic);
        EXPECT_TRUE(run(w, 3).empty());
        w.setType(m.body, mover);
        EXPECT_TRUE(run(w, 3).empty());
        EXPECT_EQ(w.overlapping(zone.collider), (std::vector<ColliderId>{m.collider}));

        ShapeDef away = box({1, 1}, true);
        // The zone's body stays where it is and only its shape moves away, to x from 9.5 to 10.5,
        // while the mover remains at 0.
        away.offset = {10, 0};
        w.replaceShape(zone.collider, away);
        EXPECT_EQ(run(w, 3), exit);
        w.replaceShape(zone.collider, box({2, 2}, true));
        EXPECT_EQ(run(w, 3), enter);

        // Released and thrown out in the same frame: Box2D never sees the pair again.
        w.setType(m.body, mover == BodyType::Dynamic ? BodyType::Kinematic : BodyType::Dynamic);
        w.setTransform(m.body, {10, 0}, 0);
        EXPECT_EQ(run(w, 3), exit);
    }
}

TEST(PhysicsCollision, FallingBallStartsWithRelativeVelocity) {
    // Either creation order: a is always the lower id, whichever fixture Box2D calls A.
    for (bool groundFirst : {true, false}) {
        SCOPED_TRACE(groundFirst ? "ground first" : "ball first");
        PhysicsWorld w;
        Made ground{}, ball{};
        if (!groundFirst) ball = add(w, BodyType::Dynamic, {0, 5.5f}, circle(0.5f));
        ground = add(w, BodyType::Static, {0, 0}, box({20, 1}));  // top at y = 0.5
        if (groundFirst) ball = add(w, BodyType::Dynamic, {0, 5.5f}, circle(0.5f));
        // With the ground as a, the normal points up to the ball and a minus b is positive for a
        // falling ball. With the ball as a, both signs flip, and this factor folds the two cases
        // into one set of checks.
        const float up = groundFirst ? 1 : -1;  // a-to-b direction
        int starts = 0;
        for (int i = 0; i < 120; ++i) {
            // Must be read before the step, since resolving the impact changes the velocity inside
            // it.
            const Vec2 before = w.velocity(ball.body);
            w.step(kDt);
            for (const ContactEvent& e : w.events()) {
                ASSERT_EQ(e.kind, ContactEvent::CollisionStart);
                ++starts;
                EXPECT_EQ(e.a, std::min(ground.collider, ball.collider));
                EXPECT_EQ(e.b, std::max(ground.collider, ball.collider));
                // a minus b, as fast as the ball came down (give or take a step of gravity).
                EXPECT_NEAR(e.relativeVelocity.y, -before.y * up, 9.81f * kDt * 1.5f);
                // The ball's underside falls from 5 to 0.5. A drop of 4.5 gives the square root of
                // 2 * 9.81 * 4.5, about 9.4, so 9 is a floor that a velocity taken after the
                // impact could not reach.
                EXPECT_GT(e.relativeVelocity.y * up, 9);
                EXPECT_NEAR(e.relativeVelocity.x, 0, 1e-4f);
                EXPECT_NEAR(e.normal.y, up, 1e-4f);
                EXPECT_NEAR(e.point.y, 0.5f, 0.1f);
                EXPECT_NEAR(e.point.x, 0, 1e-3f);
            }
        }
        // The ball lands after about one second and lies there for the second one. Resting contact
        // must neither repeat the start nor report an end.
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(w.overlapping(ground.collider), (std::vector<ColliderId>{ball.collider}));
        // The ground's top at 0.5 plus the radius of 0.5 puts the centre at 1.
        EXPECT_NEAR(w.position(ball.body).y, 1, 0.02f);

        // Kinematic against static is a pair nobody reports, so the collision is over.
        w.setType(ball.body, BodyType::Kinematic);
        const ColliderId lo = std::min(ground.collider, ball.collider);
        const ColliderId hi = std::max(ground.collider, ball.collider);
        EXPECT_EQ(run(w, 1), (std::vector<Ev>{{Kind::CollisionEnd, lo, hi}}));
        EXPECT_TRUE(w.overlapping(ground.collider).empty());
    }
}

// Obstacles that a ray must pass stand in front of the ones it must hit, so wrongly counting any
// of them gives a shorter distance or another id.
TEST(PhysicsRaycast, FirstSolidColliderAlongTheRay) {
    PhysicsWorld w;
    add(w, BodyType::Static, {2, 0}, box({1, 1}, true));  // trigger: skipped
    ShapeDef ignored = box();
    ignored.ignoreRaycast = true;
    add(w, BodyType::Static, {3, 0}, ignored);
    const Made a = add(w, BodyType::Static, {5, 0}, box());
    const Made b = add(w, BodyType::Static, {10, 0}, box());
    const Made off = add(w, BodyType::Static, {7, 0}, box());
    w.setColliderEnabled(off.collider, false);
    add(w, BodyType::Static, {0, 10}, circle(1));
    const Made top = add(w, BodyType::Static, {0, 15}, box());
    // Infinity is a legal reach, but multiplying it by a zero component of the direction would
    // give NaN, so it has a row of its own.
    const float inf = std::numeric_limits<float>::infinity();

    struct Case {
        const char* name;
        Vec2 origin, dir;
        float maxDistance;
        ColliderId hit;
        float distance;
    };
    // The distance is in world units from the origin to the near face: the box at 5 starts at 4.5,
    // also for the direction {3, 0}. A shape that holds the origin is passed over, so from x = 5
    // the next hit is the box at 10, whose face at 9.5 is again 4.5 away. A miss gives collider -1
    // and distance 0.
    const Case cases[] = {
        {"past trigger and ignored", {0, 0}, {1, 0}, 100, a.collider, 4.5f},
        {"unnormalised direction", {0, 0}, {3, 0}, 100, a.collider, 4.5f},
        {"infinite reach", {0, 0}, {1, 0}, inf, a.collider, 4.5f},
        {"too short", {0, 0}, {1, 0}, 4, -1, 0},
        {"nothing that way", {0, 0}, {-1, 0}, 100, -1, 0},
        {"zero direction", {0, 0}, {0, 0}, 100, -1, 0},
        {"from inside a box, past a disabled one", {5, 0}, {1, 0}, 100, b.collider, 4.5f},
        {"from inside a circle", {0, 10}, {0, 1}, 100, top.collider, 4.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RayHit h = w.raycast(c.origin, c.dir, c.maxDistance);
        EXPECT_EQ(h.collider, c.hit);
        // The hit converts to bool, and id 0 must count as a hit, hence the comparison with >= 0.
        EXPECT_EQ(bool(h), c.hit >= 0);
        EXPECT_NEAR(h.distance, c.distance, 1e-4f);
    }
    const RayHit h = w.raycast({0, 0}, {1, 0}, 100);
    EXPECT_NEAR(h.point.x, 4.5f, 1e-4f);
    // The normal points back against the ray, out of the face that was struck.
    EXPECT_NEAR(h.normal.x, -1, 1e-4f);
}

TEST(PhysicsCollider, DisabledColliderIsQuietAndLeavesTriggers) {
    for (BodyType mover : {BodyType::Dynamic, BodyType::Kinematic}) {
        for (bool viaBody : {false, true}) {
            SCOPED_TRACE(testing::Message() << int(mover) << (viaBody ? " body" : " collider"));
            PhysicsWorld w({0, 0});
            const Made zone = add(w, BodyType::Static, {0, 0}, box({2, 2}, true));
            const Made m = add(w, mover, {0, 0}, box({0.5f, 0.5f}));
            // Both ways of switching off go through the same checks, since they must look alike
            // from outside, apart from the collider's own flag.
            const auto enable = [&](bool on) {
                if (viaBody)
                    w.setBodyEnabled(m.body, on);
                else
                    w.setColliderEnabled(m.collider, on);
            };
            EXPECT_EQ(run(w, 1),
                      (std::vector<Ev>{{Kind::TriggerEnter, zone.collider, m.collider}}));
            enable(false);
            // Switching off the body leaves the collider's flag as it was, so this still reads
            // true when the body was the one disabled.
            EXPECT_EQ(w.colliderEnabled(m.collider), viaBody);
            EXPECT_EQ(run(w, 1), (std::vector<Ev>{{Kind::TriggerExit, zone.collider, m.collider}}));
            // Ten steps at speed 1 would cover only 0.17, well inside the zone. The silence
            // therefore comes from being disabled and not from having left.
            w.setVelocity(m.body, {1, 0});  // moving about while disabled stays quiet
            EXPECT_TRUE(run(w, 10).empty());
            EXPECT_EQ(w.collidersAt({0, 0}), (std::vector<ColliderId>{zone.collider}));
            EXPECT_TRUE(w.overlapping(zone.collider).empty());
            enable(true);
            // Still within the zone, so enabling again must count as a new entry.
            EXPECT_EQ(run(w, 3),
                      (std::vector<Ev>{{Kind::TriggerEnter, zone.collider, m.collider}}));
        }
    }
}

// Sets up a collision and two trigger overlaps, then destroys a body from each. Neither ends nor
// exits may follow, because their ids would name things that no longer exist.
TEST(PhysicsLifetime, DestroyBodyMidContactDropsItsEvents) {
    PhysicsWorld w({0, -9.81f});
    const Made ground = add(w, BodyType::Static, {0, -0.5f}, box({20, 1}));
    const Made ball = add(w, BodyType::Dynamic, {0, 0.6f}, circle(0.5f));
    const Made zone = add(w, BodyType::Static, {15, 5}, box({4, 4}, true));
    BodyDef floating;
    // Keeps the crate hanging in the zone; under gravity it would fall out and add an exit of its
    // own.
    floating.gravityScale = 0;
    const Made crate = add(w, BodyType::Dynamic, {15, 5}, box(), floating);
    // The cart spans y from 6 to 7, inside the zone's upper edge at 7 and half a unit above the
    // crate, so these two never touch.
    const Made cart = add(w, BodyType::Kinematic, {15, 6.5f}, box());
    // Both entries belong to the start, as those bodies are created inside the zone. The ball
    // first has to fall 0.1 to the ground, so its collision comes last.
    EXPECT_EQ(run(w, 30),
              (std::vector<Ev>{{Kind::TriggerEnter, zone.collider, crate.collider},
                               {Kind::TriggerEnter, zone.collider, cart.collider},
                               {Kind::CollisionStart, ground.collider, ball.collider}}));
    ASSERT_EQ(w.overlapping(zone.collider).size(), 2u);

    w.setColliderEnabled(cart.collider, false);  // queues an exit naming the cart...
    w.destroyBody(cart.body);                    // ...which must not come out
    w.destroyBody(ball.body);
    w.destroyBody(crate.body);
    EXPECT_TRUE(run(w, 5).empty());
    EXPECT_TRUE(w.overlapping(ground.collider).empty());
    EXPECT_TRUE(w.overlapping(zone.collider).empty());
    // The ground and the zone are what remains.
    EXPECT_EQ(w.bodyCount(), 2);

    // Stale ids are inert and never handed out again.
    w.setVelocity(ball.body, {1, 1});
    w.setTransform(ball.body, {1, 1}, 0);
    w.removeCollider(ball.collider);
    w.replaceShape(ball.collider, box());
    w.destroyBody(ball.body);
    EXPECT_EQ(w.position(ball.body), (Vec2{0, 0}));
    EXPECT_EQ(w.colliderBody(ball.collider), -1);
    EXPECT_EQ(w.bodyUserData(ball.body), 0u);
    EXPECT_EQ(w.addCollider(ball.body, box(), 0), -1);
    EXPECT_TRUE(w.overlapping(ball.collider).empty());
    const Made fresh = add(w, BodyType::Dynamic, {0, 3}, box());
    // The cart was the last body made before the destruction, so an id above its own cannot be a
    // reused one.
    EXPECT_GT(fresh.body, cart.body);
    EXPECT_GT(fresh.collider, cart.collider);
    EXPECT_EQ(w.bodyCount(), 3);
}

TEST(PhysicsQuery, CollidersAtFindsContainingShapes) {
    PhysicsWorld w;
    const Made a = add(w, BodyType::Static, {0, 0}, box({2, 2}));
    ShapeDef sensor = circle(1);
    sensor.trigger = true;
    const Made ring = add(w, BodyType::Static, {1, 0}, sensor);
    // This collider and the disabled body further down both cover the origin area, where the first
    // cases look, so counting either would add an extra id there.
    ShapeDef hidden = box({2, 2});
    hidden.enabled = false;
    w.addCollider(a.body, hidden, 0);
    BodyDef asleep;
    asleep.enabled = false;
    add(w, BodyType::Static, {0, 0}, box({2, 2}), asleep);
    ShapeDef upright = box({4, 0.5f});
    // Turned by 90 degrees, the 4 by 0.5 box covers x from 9.75 to 10.25 and y from -2 to 2. The
    // point {10, 1.5} is inside only if the angle is applied, and {11.5, 0} only if it is ignored.
    // The next body gets the same turn through its BodyDef.
    upright.angleDeg = 90;
    const Made turnedShape = add(w, BodyType::Static, {10, 0}, upright);
    BodyDef turned;
    turned.angleDeg = 90;
    const Made turnedBody = add(w, BodyType::Static, {20, 0}, box({4, 0.5f}), turned);
    ShapeDef tri;
    tri.kind = ShapeKind::Polygon;
    // The long side runs along x + y = 2 from the body. The offset {0.5, 0.5} is inside, while
    // {1.5, 1.5} is within the bounding box but beyond that side, so a test against the box alone
    // would fail.
    tri.points = {{0, 0}, {2, 0}, {0, 2}};
    const Made poly = add(w, BodyType::Static, {30, 0}, tri);

    struct Case {
        Vec2 at;
        std::vector<ColliderId> expect;
    };
    const Case cases[] = {
        {{-0.5f, 0}, {a.collider}},
        {{0.5f, 0}, {a.collider, ring.collider}},
        {{1.5f, 0}, {ring.collider}},
        {{10, 1.5f}, {turnedShape.collider}},
        {{11.5f, 0}, {}},
        {{20, 1.5f}, {turnedBody.collider}},
        {{30.5f, 0.5f}, {poly.collider}},
        {{31.5f, 1.5f}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        // The order counts too: where shapes overlap, as at {0.5, 0}, the collider made first is
        // expected first.
        EXPECT_EQ(w.collidersAt(c.at), c.expect);
    }
}

TEST(PhysicsShape, UnusableOutlinesFallBackInsteadOfAborting) {
    // Box2D asserts on these; a bad asset must not take the game down.
    ShapeDef twoPoints, collinear, nine, dupes, zeroBox, negRadius, concave;
    for (ShapeDef* s : {&twoPoints, &collinear, &nine, &dupes, &concave})
        s->kind = ShapeKind::Polygon;
    twoPoints.points = {{0, 0}, {1, 0}};
    collinear.points = {{-1, 0}, {0, 0}, {1, 0}};
    // One point more than the eight that Box2D's polygons hold by default, spread around the unit
    // circle.
    for (int i = 0; i < 9; ++i) nine.points.push_back({std::cos(i * 0.7f), std::sin(i * 0.7f)});
    // The points lie so close together that Box2D merges them, which leaves fewer than the three a
    // polygon needs.
    dupes.points = {{0, 0}, {0, 0}, {0.0001f, 0}};
    zeroBox.size = {0, 0};
    negRadius = circle(-0.5f);
    // The corner at {0, 0} cuts a notch into the right side, and Box2D polygons must be convex.
    concave.points = {{-1, -1}, {1, -1}, {0, 0}, {1, 1}, {-1, 1}};
    for (const ShapeDef& s : {twoPoints, collinear, nine, dupes, zeroBox, negRadius, concave}) {
        PhysicsWorld w;
        const Made m = add(w, BodyType::Dynamic, {0, 0}, s);
        w.step(kDt);
        // A shape without area can lead to a division by zero in the mass, which would turn the
        // position into NaN on the first step.
        EXPECT_TRUE(std::isfinite(w.position(m.body).y));
        // Whatever shape stands in, it must still be a real collider that covers the position of
        // its body.
        EXPECT_EQ(w.collidersAt(w.position(m.body)), (std::vector<ColliderId>{m.collider}));
    }
}

}  // namespace
}  // namespace sp
