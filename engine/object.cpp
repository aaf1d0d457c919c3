/*
 * Works out the world transforms of scene objects and passes changes to objects and components on
 * to the engine. World values are not stored: each read walks up the parents, and each world
 * setter is turned back into a local one. Those setters end in changed(), which queues the object
 * and what it carries for the engine's next sync. Component methods reach the physics or audio
 * through the current engine and do nothing there while no body or engine exists.
 */
#include "engine/object.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/random.h"

namespace sp {

// CompRef puts these names in its error when the object lives but lacks the component, as in "has
// no collider". A component type used through CompRef's arrow needs its own specialization here,
// or the program does not link.
template <>
const char* componentName<SpriteRenderer>() { return "sprite"; }
template <>
const char* componentName<Collider2D>() { return "collider"; }
template <>
const char* componentName<Body2D>() { return "body"; }
template <>
const char* componentName<AudioSource>() { return "audio source"; }
template <>
const char* componentName<Animator>() { return "animator"; }
template <>
const char* componentName<ParticleEmitter>() { return "particle emitter"; }
template <>
const char* componentName<UIImage>() { return "UI image"; }
template <>
const char* componentName<UIButton>() { return "UI button"; }
template <>
const char* componentName<UIText>() { return "UI text"; }
template <>
const char* componentName<Camera>() { return "camera"; }
template <>
const char* componentName<GameObject>() { return "object"; }

// An object marked destroyed reads as none even while something still owns its memory. The lock
// ends on return, so the raw pointer lasts only as long as another owner; shared() holds on to the
// object.
GameObject* ObjRef::get() const {
    auto p = obj_.lock();
    if (!p || p->destroyed) return nullptr;
    return p.get();
}

std::shared_ptr<GameObject> ObjRef::shared() const {
    auto p = obj_.lock();
    return p && !p->destroyed ? p : nullptr;
}

bool brokenRefsStopHooks() { return Engine::exists() && Engine::current().inHook(); }

GameObject* ObjRef::require() const {
    GameObject* o = get();
    if (!o) throw BrokenRef(fieldName ? fieldName : "?", "empty or destroyed");
    return o;
}

// ---- transform ----

static Vec2 rotate(Vec2 v, float deg) {
    // Positive angles turn x towards y: (1, 0) by 90 degrees gives (0, 1).
    float r = degToRad(deg), c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The offset is scaled, then rotated, then added to the parent's position. Under a parent at (10,
// 0) turned 90 degrees with scale 2, local (1, 0) becomes (2, 0), then (0, 2), then world (10, 2).
// Depth is only added, never scaled.
Vec3 GameObject::position() const {
    if (!parent_) return localPosition_;
    Vec3 ps = parent_->lossyScale();
    Vec2 scaled{localPosition_.x * ps.x, localPosition_.y * ps.y};
    Vec2 r = rotate(scaled, parent_->rotation());
    Vec3 pp = parent_->position();
    return {pp.x + r.x, pp.y + r.y, pp.z + localPosition_.z};
}

void GameObject::setPosition(Vec3 world) {
    if (!parent_) {
        setLocalPosition(world);
        return;
    }
    // Undoes position() in reverse order: subtract, rotate back, divide by the scale. World (10,
    // 2) under that same parent gives (0, 2), then (2, 0), then local (1, 0).
    Vec3 pp = parent_->position();
    Vec2 d = rotate(Vec2{world.x - pp.x, world.y - pp.y}, -parent_->rotation());
    Vec3 ps = parent_->lossyScale();
    // An axis the parent scales to 0 has no inverse, so its local offset becomes 0 instead of
    // infinite.
    setLocalPosition({ps.x != 0 ? d.x / ps.x : 0, ps.y != 0 ? d.y / ps.y : 0, world.z - pp.z});
}

float GameObject::rotation() const {
    return parent_ ? parent_->rotation() + localRotation_ : localRotation_;
}

void GameObject::setRotation(float worldDeg) {
    setLocalRotation(parent_ ? worldDeg - parent_->rotation() : worldDeg);
}

Vec3 GameObject::lossyScale() const {
    if (!parent_) return localScale_;
    Vec3 p = parent_->lossyScale();
    return {p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z};
}

void GameObject::setParent(GameObject* p, bool keepWorld) {
    // Read before the link changes, since afterwards both would be answered through the new
    // parent.
    Vec3 world = position();
    float rot = rotation();
    if (parent_) {
        auto& c = parent_->children_;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
    parent_ = p;
    if (p) p->children_.push_back(this);
    if (keepWorld) {
        // Only position and rotation are kept. The local scale stays as it was, so the world scale
        // follows the new parent.
        setPosition(world);
        setRotation(rot);
    }
    if (engine_) engine_->activityChanged();
    changed();  // a new parent moves, scales or switches what it carries
}

void GameObject::setActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    if (engine_) engine_->activityChanged();
    changed();
}

void GameObject::queueChanged() {
    // The flag keeps an object in the engine's list once, however often it changes between syncs.
    // The walk below goes on even when it is already set, because it says nothing about the
    // children.
    if (!queued_) {
        queued_ = true;
        engine_->queueChanged(*this);
    }
    for (GameObject* c : children_)
        if (c->engine_) c->queueChanged();
}

Behaviour* GameObject::behaviourByClass(const std::string& cls) const {
    for (auto& b : behaviours)
        if (b->className() == cls) return b.get();
    return nullptr;
}

// ---- components that reach the engine ----

void Collider2D::setEnabled(bool on) {
    if (shape.enabled == on) return;
    shape.enabled = on;
    if (Engine::exists()) Engine::current().colliderEnabledChanged(*this);
}

// The id is -1 while there is no physics body; the call is then dropped, not remembered for later.
void Body2D::setVelocity(Vec2 v) {
    if (id >= 0) Engine::current().physics().setVelocity(id, v);
}
void Body2D::addForce(Vec2 f) {
    if (id >= 0) Engine::current().physics().addForce(id, f);
}
void Body2D::addImpulse(Vec2 f) {
    if (id >= 0) Engine::current().physics().addImpulse(id, f);
}
// Carried out by the next physics step, which travels there at distance over step time and then
// restores the earlier velocity.
void Body2D::movePosition(Vec2 p) {
    if (id >= 0) Engine::current().physics().movePosition(id, p);
}
void Body2D::setAngularVelocity(float d) {
    if (id >= 0) Engine::current().physics().setAngularVelocity(id, d);
}
void Body2D::setKinematic(bool on) { setType(on ? BodyType::Kinematic : BodyType::Dynamic); }
void Body2D::setType(BodyType t) {
    def.type = t;
    if (Engine::exists()) Engine::current().bodyTypeChanged(*this);
}
// Unlike a velocity or force, this is also kept in def, so the value is not lost while there is no
// body.
void Body2D::setGravityScale(float g) {
    def.gravityScale = g;
    if (id >= 0) Engine::current().physics().setGravityScale(id, g);
}
void Body2D::setMass(float m) {
    def.mass = m;
    if (id >= 0) Engine::current().physics().setMass(id, m);
}

void AudioSource::play() {
    if (Engine::exists()) Engine::current().playSource(*this, clip);
}
void AudioSource::playOneShot(const AudioClip& c) {
    if (Engine::exists()) Engine::current().playSource(*this, c);
}
void AudioSource::stop() {
    if (Engine::exists()) Engine::current().stopSource(*this);
}
void AudioSource::setMute(bool m) {
    mute = m;
    if (Engine::exists()) Engine::current().muteSource(*this);
}

void ParticleEmitter::play() {
    if (!owner || !Engine::exists()) return;
    auto& rng = Engine::current().effectsRng();
    auto angle = [](std::mt19937& g) { return drawFloat(g, 0, 2 * kPi); };
    auto speedF = [](std::mt19937& g) { return drawFloat(g, 0.4f, 1.0f); };
    auto lifeF = [](std::mt19937& g) { return drawFloat(g, 0.6f, 1.0f); };
    Vec3 p = owner->position();
    for (int i = 0; i < burst; ++i) {
        Particle q;
        // Angle, speed and life are drawn in this order from the engine's effects generator;
        // reordering them changes the burst a given generator state produces.
        float a = angle(rng);
        q.pos = p.xy();
        q.vel = Vec2{std::cos(a), std::sin(a)} * (speed * speedF(rng));
        q.life = life * lifeF(rng);
        q.size = size;
        // Colours are dealt in turn, so three colours go 0, 1, 2, 0. An empty list gives white and
        // avoids a remainder by zero.
        q.color = colors.empty() ? Color{} : colors[size_t(i) % colors.size()];
        // Added to what is still live, so playing again mid-burst adds particles without replacing
        // any.
        live.push_back(q);
    }
}

}  // namespace sp
