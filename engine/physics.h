#pragma once
// Physics world over Box2D. Id-based: it knows nothing about scene objects; the engine
// maps ids back to its objects through the userData it passes in.
//
// All changes happen between steps (Box2D aborts on changes made inside its callbacks).
// Events are collected while stepping and while the engine changes the world between
// steps; each step() publishes them as one batch, oldest first.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"

class b2Body;

namespace sp {

enum class BodyType { Static, Kinematic, Dynamic };
enum class ShapeKind { Box, Circle, Polygon };

using BodyId = int;      // -1 = none
using ColliderId = int;  // -1 = none

struct BodyDef {
    BodyType type = BodyType::Dynamic;
    Vec2 position;
    float angleDeg = 0;
    float gravityScale = 1;
    float mass = 0;  // <= 0: from the colliders' density
    bool fixedRotation = false;
    float linearDamping = 0;
    float angularDamping = 0.05f;
    bool bullet = false;
    bool enabled = true;
};

struct ShapeDef {
    ShapeKind kind = ShapeKind::Box;
    Vec2 size{1, 1};      // box: full width and height
    float radius = 0.5f;  // circle
    // Polygon, local, 3..8 convex points; an unusable outline falls back to a box of size.
    std::vector<Vec2> points;
    Vec2 offset;
    float angleDeg = 0;
    bool trigger = false;
    bool enabled = true;
    bool ignoreRaycast = false;
    // Solid only to what comes down onto its top; anything else passes through it.
    bool oneWay = false;
    float density = 1, friction = 0.4f, restitution = 0;
};

struct ContactEvent {
    enum Kind { TriggerEnter, TriggerExit, CollisionStart, CollisionEnd };
    Kind kind = TriggerEnter;
    // Triggers: a is the trigger collider, b the other; when both are triggers there is
    // one event with a < b and the engine delivers it to both. Collisions: a < b.
    ColliderId a = -1, b = -1;
    // CollisionStart only: a's body velocity minus b's, before the solver acts on the
    // contact; point and normal (pointing from a to b) of the first contact.
    Vec2 relativeVelocity;
    Vec2 point;
    Vec2 normal;
};

struct RayHit {
    ColliderId collider = -1;
    float distance = 0;
    Vec2 point;
    Vec2 normal;
    explicit operator bool() const { return collider >= 0; }
};

// Ids are never reused within one world, so a stale id is harmless: methods on it do
// nothing and getters return defaults.
class PhysicsWorld {
  public:
    explicit PhysicsWorld(Vec2 gravity = {0, -9.81f});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    BodyId createBody(const BodyDef&, std::uint64_t userData);
    // Also destroys its colliders; events naming them that are not yet published are dropped.
    void destroyBody(BodyId);
    ColliderId addCollider(BodyId, const ShapeDef&, std::uint64_t userData);
    void removeCollider(ColliderId);
    // Keeps the id, userData and enabled state; pairs that still overlap get no exit/enter.
    void replaceShape(ColliderId, const ShapeDef&);
    void setColliderEnabled(ColliderId, bool);
    bool colliderEnabled(ColliderId) const;
    void setBodyEnabled(BodyId, bool);

    void setType(BodyId, BodyType);
    BodyType type(BodyId) const;
    void setVelocity(BodyId, Vec2);
    Vec2 velocity(BodyId) const;
    void setAngularVelocity(BodyId, float degPerSec);
    void addForce(BodyId, Vec2 force);  // acts during the next step only
    void addImpulse(BodyId, Vec2 impulse);
    // Kinematic/dynamic: moves during the next step and ends it exactly at target; the
    // velocity is restored afterwards. Ignored for static bodies (use setTransform).
    void movePosition(BodyId, Vec2 target);
    // Teleport; wakes the body and whatever it lands on or leaves.
    void setTransform(BodyId, Vec2 pos, float angleDeg);
    Vec2 position(BodyId) const;
    // False for a body Box2D has put to sleep: it has not moved since it fell asleep.
    bool awake(BodyId) const;
    float angleDeg(BodyId) const;
    void setGravityScale(BodyId, float);
    void setMass(BodyId, float);  // <= 0: back to density
    void setFixedRotation(BodyId, bool);

    // The Box2D body behind an id, for reads every step without a lookup; null when the id
    // is stale. It lives until destroyBody or the world goes.
    b2Body* handle(BodyId) const;
    std::uint64_t bodyUserData(BodyId) const;
    std::uint64_t colliderUserData(ColliderId) const;
    BodyId colliderBody(ColliderId) const;  // -1 once destroyed

    void step(float dt);  // replaces events() with the new batch
    // The batch stays as published until the next step, so an id in it may be stale if
    // the engine destroys things while delivering it (colliderBody() then returns -1).
    const std::vector<ContactEvent>& events() const;
    // Bodies the last step may have moved (awake before or after it), by id; sleeping
    // and static ones stayed where they were.
    const std::vector<BodyId>& movedBodies() const;

    // First solid collider along the ray; triggers, ignoreRaycast colliders and the one
    // containing the origin are skipped.
    RayHit raycast(Vec2 origin, Vec2 direction, float maxDistance) const;
    // Enabled colliders of enabled bodies containing the point, triggers included; by id.
    std::vector<ColliderId> collidersAt(Vec2 point) const;
    // Colliders currently touching or overlapping it (those that had an enter/start); by id.
    std::vector<ColliderId> overlapping(ColliderId) const;
    int bodyCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sp
