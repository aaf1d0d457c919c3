/*
 * Keeps scene objects and their Box2D bodies in agreement around each world step. Objects remember
 * the pose, scale and enabled state last agreed with the world, and the syncs compare against
 * those, so only real differences cross over. The order around a step is syncBeforeStep, the
 * world's step, syncAfterStep, then deliverContacts, which reads the events that step published.
 * The change queue and the owner table hold raw pointers, so an object has to go through destroy
 * and dropDestroyed before it is freed.
 */
#include "engine/physics_bridge.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace sp {

// The flags are cleared together with the list, so no object is marked as queued while missing
// from it. The pointers are followed here, so queued objects must still be alive.
void PhysicsBridge::reset() {
    world_ = std::make_unique<PhysicsWorld>();
    bodyOwner_.clear();
    for (GameObject* o : changed_) o->queued_ = false;
    changed_.clear();
}

void PhysicsBridge::dropDestroyed() {
    std::erase_if(changed_, [](GameObject* o) { return o->destroyed; });
}

// Size and radius take the scale's magnitude, while offset and points keep its sign so that a
// mirrored object gets a mirrored collider. With scale (-2, 1), a box of size (1, 1) at offset (1,
// 0) becomes size (2, 1) at offset (-2, 0).
ShapeDef PhysicsBridge::scaledShape(const GameObject& o) const {
    ShapeDef s = o.collider->shape;
    Vec3 sc = o.lossyScale();
    float sx = std::fabs(sc.x), sy = std::fabs(sc.y);
    // A zero scale would give a shape without area, so each axis keeps a tiny minimum. The points
    // below use the raw scale and may collapse; the box that an unusable outline falls back to
    // still has this size.
    if (sx < 1e-4f) sx = 1e-4f;
    if (sy < 1e-4f) sy = 1e-4f;
    s.size = {s.size.x * sx, s.size.y * sy};
    // A circle cannot be stretched, so the larger axis decides: radius 0.5 at scale (2, 3) becomes
    // 1.5.
    s.radius *= std::max(sx, sy);
    s.offset = {s.offset.x * sc.x, s.offset.y * sc.y};
    for (auto& p : s.points) p = {p.x * sc.x, p.y * sc.y};
    // Mirroring one axis reverses the winding of the outline, and reversing the points restores
    // it. Mirroring both axes is a half turn, which keeps the winding.
    if (sc.x * sc.y < 0) std::reverse(s.points.begin(), s.points.end());
    return s;
}

void PhysicsBridge::create(GameObject& o) {
    if (o.isUI || (!o.collider && !o.body)) return;
    BodyDef def = o.body ? o.body->def : BodyDef{};
    if (!o.body) def.type = BodyType::Static;
    Vec3 p = o.position();
    def.position = p.xy();
    def.angleDeg = o.rotation();
    def.enabled = o.activeInHierarchy();
    BodyId id = world_->createBody(def, o.serial);
    if (o.body) {
        o.body->id = id;
        o.body->handle = world_->handle(id);
        // The table is indexed by body id and grows with null entries: id 5 on a table of three
        // makes it six long. Bodies made only for a collider get no owner entry, so syncAfterStep
        // passes over them.
        if (bodyOwner_.size() <= size_t(id)) bodyOwner_.resize(size_t(id) + 1);
        bodyOwner_[size_t(id)] = &o;
    }
    if (o.collider) {
        Vec3 sc = o.lossyScale();
        o.syncedScale = sc.xy();
        o.collider->id = world_->addCollider(id, scaledShape(o), o.serial);
    }
    // The world was just given this pose, so recording it keeps the next sync from teleporting the
    // body to where it already is.
    o.syncedPos = p.xy();
    o.syncedRot = o.rotation();
    o.physicsEnabled = def.enabled;
    // A collider without a body component sits on a static body of its own.
    o.physicsBody = id;
}

// The ids on the object are cleared before the body goes, and a second call finds -1 and leaves
// the world alone. The collider needs no removal of its own because destroyBody takes it along.
void PhysicsBridge::destroy(GameObject& o) {
    BodyId id = o.physicsBody;
    o.physicsBody = -1;
    if (id >= 0 && size_t(id) < bodyOwner_.size()) bodyOwner_[size_t(id)] = nullptr;
    if (o.body) {
        o.body->id = -1;
        o.body->handle = nullptr;
    }
    if (o.collider) o.collider->id = -1;
    if (id >= 0) world_->destroyBody(id);
}

void PhysicsBridge::colliderEnabledChanged(Collider2D& c) {
    // Without a collider in the world there is nothing to tell: create later copies the enabled
    // flag along with the rest of the shape.
    if (c.id >= 0) world_->setColliderEnabled(c.id, c.shape.enabled);
}

void PhysicsBridge::bodyTypeChanged(Body2D& b) {
    if (b.id >= 0) world_->setType(b.id, b.def.type);
}

void PhysicsBridge::syncBeforeStep() {
    // Telling the world changes nothing in the scene, so the list cannot grow meanwhile.
    for (GameObject* op : changed_) {
        GameObject& o = *op;
        // Cleared even for objects skipped below, since the whole list is emptied at the end and a
        // later change must be able to queue them again.
        o.queued_ = false;
        if (o.destroyed) continue;
        BodyId id = o.physicsBody;
        if (id < 0) continue;
        bool on = o.activeInHierarchy();
        if (on != o.physicsEnabled) {
            o.physicsEnabled = on;
            world_->setBodyEnabled(id, on);
        }
        // An inactive object keeps its old synced pose and scale, so a move made meanwhile still
        // shows as a difference when it is next queued while active.
        if (!on) continue;
        // Most objects are roots: their world transform is their local one.
        bool root = o.parent() == nullptr;
        Vec2 p = root ? o.localPosition_.xy() : o.position().xy();
        float r = root ? o.localRotation_ : o.rotation();
        if (p != o.syncedPos || r != o.syncedRot) {
            world_->setTransform(id, p, r);
            o.syncedPos = p;
            o.syncedRot = r;
        }
        Vec2 sc = root ? o.localScale_.xy() : o.lossyScale().xy();
        // The shape is rebuilt only when the scale differs, as replacing it costs far more than
        // comparing two numbers.
        if (sc != o.syncedScale && o.collider && o.collider->id >= 0) {
            o.syncedScale = sc;
            world_->replaceShape(o.collider->id, scaledShape(o));
        }
    }
    changed_.clear();
}

void PhysicsBridge::syncAfterStep() {
    // Only what Box2D may have moved: sleeping and static bodies stay where they were.
    for (BodyId id : world_->movedBodies()) {
        // The id can lie past the end of the table, because bodies without a body component never
        // make it grow.
        GameObject* op = size_t(id) < bodyOwner_.size() ? bodyOwner_[size_t(id)] : nullptr;
        if (!op) continue;
        GameObject& o = *op;
        if (o.destroyed || !o.body || o.body->id != id || !o.physicsEnabled) continue;
        if (o.body->def.type == BodyType::Static) continue;
        const b2Body* b = o.body->handle;  // this body's, read without a lookup
        Vec2 p{b->GetPosition().x, b->GetPosition().y};
        float r = radToDeg(b->GetAngle());
        if (p != o.syncedPos || r != o.syncedRot) {
            // Queued as any move is, in this order: the next sync tells the world of the
            // queued objects in the order they were queued, and Box2D's contacts follow it.
            o.setPosition({p.x, p.y, o.position().z});
            o.setRotation(r);
            // Recorded as known to both sides; otherwise the next sync would take the step's own
            // result for a move by the game and teleport the body.
            o.syncedPos = p;
            o.syncedRot = r;
        }
    }
}

// Whether a behaviour of the object overrides the hook.
static bool listens(const GameObject& o, unsigned hookBit) {
    for (auto& b : o.behaviours)
        if (b->classInfo().hooks & hookBit) return true;
    return false;
}

static unsigned hookBitOf(ContactEvent::Kind k) {
    switch (k) {
        case ContactEvent::TriggerEnter:
            return kTriggerEnteredHook;
        case ContactEvent::TriggerExit:
            return kTriggerExitedHook;
        case ContactEvent::CollisionStart:
            return kCollisionStartedHook;
        default:
            return 0;  // no hook hears it
    }
}

void PhysicsBridge::deliverContacts() {
    if (world_->events().empty()) return;
    // Copy: hooks may destroy bodies, which changes the world's event list.
    std::vector<ContactEvent>& events = events_;
    // Copying into a member lets the buffer keep its capacity from one step to the next.
    events = world_->events();
    for (auto& ev : events) {
        const unsigned bit = hookBitOf(ev.kind);
        if (!bit) continue;
        // An earlier hook of this batch may have destroyed either collider, so the objects are
        // looked up anew for each event and the event is dropped when one is gone.
        GameObject* a = e_.bySerial(world_->colliderUserData(ev.a));
        GameObject* b = e_.bySerial(world_->colliderUserData(ev.b));
        if (!a || !b || (!listens(*a, bit) && !listens(*b, bit))) continue;
        // Both sides are told, a first. They are held as references because a hook on one side may
        // destroy either object before the other's turn.
        auto handles = {std::make_pair(a->ref(), b->ref()), std::make_pair(b->ref(), a->ref())};
        for (auto& [self, other] : handles) {
            GameObject* s = self.get();
            GameObject* t = other.get();
            if (!s || !t || !s->activeInHierarchy()) continue;
            // Counting by index keeps the loop valid when a hook adds a behaviour and the vector
            // reallocates.
            for (size_t i = 0; i < s->behaviours.size(); ++i) {
                Behaviour* bh = s->behaviours[i].get();
                if (!self.get() || !other.get()) break;
                if (!(bh->classInfo().hooks & bit)) continue;
                switch (ev.kind) {
                    case ContactEvent::TriggerEnter:
                        e_.invoke(*bh, "triggerEntered", [&] { bh->triggerEntered(*t); });
                        break;
                    case ContactEvent::TriggerExit:
                        e_.invoke(*bh, "triggerExited", [&] { bh->triggerExited(*t); });
                        break;
                    // The event stores a's velocity minus b's and a normal from a to b, so one of
                    // the two is flipped for each receiver. If a moves at (3, 0) into a resting b,
                    // a is told (-3, 0) and b is told (3, 0), and each gets a normal pointing from
                    // itself to the other.
                    case ContactEvent::CollisionStart: {
                        // How the other comes at this object: its velocity minus ours.
                        Collision c{t, s == a ? ev.relativeVelocity * -1.f : ev.relativeVelocity,
                                    ev.point, s == a ? ev.normal : ev.normal * -1.f};
                        e_.invoke(*bh, "collisionStarted", [&] { bh->collisionStarted(c); });
                        break;
                    }
                    default:
                        break;
                }
                // The rest of the batch is dropped, including the other object's half of this
                // event.
                if (e_.loadPending()) return;
            }
        }
    }
}

}  // namespace sp
