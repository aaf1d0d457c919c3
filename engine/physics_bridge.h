#pragma once
// Between scene objects and the physics world: bodies made and removed with their objects,
// poses handed over before and after each step, contacts delivered as hooks.
#include <memory>
#include <vector>

#include "engine/object.h"
#include "engine/physics.h"

namespace sp {

class Engine;

class PhysicsBridge {
public:
    explicit PhysicsBridge(Engine& e) : e_(e), world_(std::make_unique<PhysicsWorld>()) {}

    PhysicsWorld& world() { return *world_; }
    const PhysicsWorld& world() const { return *world_; }
    // A fresh, empty world for the next scene.
    void reset();

    void create(GameObject& o);
    void destroy(GameObject& o);
    void colliderEnabledChanged(Collider2D& c);
    void bodyTypeChanged(Body2D& b);

    // An object moved, turned, scaled or switched since the last sync (its setters say so).
    void queue(GameObject& o) { changed_.push_back(&o); }
    // Forgets destroyed objects before they are freed.
    void dropDestroyed();
    // Hands the objects queued since the last sync to the world; nothing else is looked at.
    void syncBeforeStep();
    // Moves objects to where the step left their bodies.
    void syncAfterStep();
    // The step's trigger and collision hooks; stops when one asks for a scene load.
    void deliverContacts();

private:
    ShapeDef scaledShape(const GameObject& o) const;

    Engine& e_;
    std::unique_ptr<PhysicsWorld> world_;
    std::vector<GameObject*> bodyOwner_;  // by BodyId: the object whose body component it is
    std::vector<GameObject*> changed_;
    std::vector<ContactEvent> events_;  // the batch being delivered
};

}  // namespace sp
