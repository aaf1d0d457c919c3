#pragma once
// Scene objects, their components and the handles that refer to them.
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <box2d/b2_body.h>  // velocity() reads the body directly: behaviours ask every step

#include "engine/math.h"
#include "engine/physics.h"

namespace sp {

class Behaviour;
class GameObject;
class Engine;

// Thrown when code reaches through an empty or dead handle. The engine catches it around
// every hook and logs one line; behaviour code never sees it.
struct BrokenRef : std::runtime_error {
    std::string field;
    explicit BrokenRef(std::string f, const std::string& what)
        : std::runtime_error(what), field(std::move(f)) {}
};

struct Color {
    unsigned char r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Color&) const = default;
};

// A handle to a scene object: compares equal to none once the object is destroyed.
class ObjRef {
public:
    ObjRef() = default;
    ObjRef(std::nullptr_t) {}
    explicit ObjRef(const std::shared_ptr<GameObject>& o) : obj_(o) {}
    GameObject* get() const;
    GameObject* operator->() const { return require(); }
    GameObject& operator*() const { return *require(); }
    GameObject* require() const;
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const ObjRef& o) const { return get() == o.get(); }
    bool operator==(const GameObject* o) const { return get() == o; }
    // The scene-set field this handle fills, named in the broken-reference line.
    const char* fieldName = nullptr;
    std::shared_ptr<GameObject> shared() const;

private:
    std::weak_ptr<GameObject> obj_;
};

// A handle to one component of an object (an audio source, a body, a button...).
template <class C>
class CompRef {
public:
    CompRef() = default;
    CompRef(std::nullptr_t) {}
    explicit CompRef(ObjRef o) : obj(std::move(o)) {}
    C* get() const;
    C* operator->() const;
    C& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    GameObject* object() const { return obj.get(); }
    ObjRef obj;
};

// Inside a hook, using an empty scene-set reference is a broken scene: the hook stops.
bool brokenRefsStopHooks();

// Asset references by name: pictures and sound clips described in assets/. A scene-set
// one knows its field, so that using it empty names it in the broken-reference line.
struct Sprite {
    std::string name;
    const char* fieldName = nullptr;
    bool empty() const { return name.empty(); }
    bool operator==(const Sprite& o) const { return name == o.name; }
    Sprite() = default;
    Sprite(const Sprite&) = default;
    // Showing a picture from an empty field (yellowStars left out) is a broken reference.
    Sprite& operator=(const Sprite& o) {
        if (o.empty() && o.fieldName && brokenRefsStopHooks())
            throw BrokenRef(o.fieldName, "no picture set");
        name = o.name;
        fieldName = o.fieldName;
        return *this;
    }
};
struct AudioClip {
    std::string name;
    const char* fieldName = nullptr;
    bool empty() const { return name.empty(); }
    bool operator==(const AudioClip& o) const { return name == o.name; }
};

// ---- components ----

struct SpriteRenderer {
    Sprite sprite;
    std::string layer = "Default";
    int order = 0;
    Vec2 size{1, 1};  // world units at scale 1
    Color tint;
    bool enabled = true;
    bool flipX = false;
};

struct Collider2D {
    ShapeDef shape;  // enabled, trigger, ignoreRaycast live here
    ColliderId id = -1;
    bool enabled() const { return shape.enabled; }
    void setEnabled(bool on);
    bool isTrigger() const { return shape.trigger; }
    GameObject* owner = nullptr;
};

struct Body2D {
    b2Body* handle = nullptr;  // read directly by velocity(); null while it has no body
    BodyId id = -1;
    BodyDef def;
    GameObject* owner = nullptr;
    // Box2D zeroes a body's velocity when it puts it to sleep and wakes it for any new one,
    // so a sleeping body reads zero without touching the rest of its record.
    Vec2 velocity() const {
        if (!handle || !handle->IsAwake()) return {};
        const b2Vec2& v = handle->GetLinearVelocity();
        return {v.x, v.y};
    }
    void setVelocity(Vec2 v);
    void addForce(Vec2 f);
    void addImpulse(Vec2 f);
    void movePosition(Vec2 p);
    void setAngularVelocity(float degPerSec);
    bool isKinematic() const { return def.type == BodyType::Kinematic; }
    void setKinematic(bool on);
    void setType(BodyType t);
    void setGravityScale(float g);
    void setMass(float m);
};

struct AudioSource {
    AudioClip clip;
    bool mute = false;
    bool loop = false;
    float volume = 1;
    bool playOnStart = false;
    int channel = -1;  // the backend's channel, one per source
    bool playing = false;
    int group = 1;  // engine bookkeeping: the SoundGroup of what it plays (effects)
    bool wasActive = false;  // engine bookkeeping: was its object on at the last look
    GameObject* owner = nullptr;
    void play();  // cuts off what this source played
    void playOneShot(const AudioClip& c);
    void stop();
    void setMute(bool m);
};

// A small animation clip: runs while the animator's flags match its condition.
struct AnimClip {
    std::string name;
    std::string flag;    // empty: the default clip
    bool whenValue = true;
    std::vector<Vec2> path;  // offsets from where the clip started, visited in order
    float duration = 1;      // seconds of game time for the whole path / one sprite cycle
    bool loop = false;
    float rotateSpeed = 0;   // degrees per second
    std::vector<Sprite> frames;  // sprites swapped in turn over `duration`
    bool hold = false;       // a stop clip: nothing moves
    bool scales = false;     // the object takes `scale` while this clip runs (a duck, a squash)
    Vec2 scale{1, 1};
};

struct Animator {
    bool enabled = true;
    std::map<std::string, bool> flags;
    std::vector<AnimClip> clips;
    int current = -1;
    float time = 0;
    Vec3 origin;
    GameObject* owner = nullptr;
    void setBool(const std::string& flag, bool v) { flags[flag] = v; }
    bool getBool(const std::string& flag) const {
        auto it = flags.find(flag);
        return it != flags.end() && it->second;
    }
    const AnimClip* currentClip() const {
        return current >= 0 && current < int(clips.size()) ? &clips[current] : nullptr;
    }
};

struct Particle {
    Vec2 pos, vel;
    float age = 0, life = 1, size = 0.2f;
    Color color;
};

struct ParticleEmitter {
    int burst = 20;
    float life = 0.8f;
    float speed = 3;
    float size = 0.2f;
    float gravity = -2;
    std::vector<Color> colors{{255, 220, 60, 255}};
    std::vector<Particle> live;
    bool playOnStart = false;
    GameObject* owner = nullptr;
    void play();
    bool isPlaying() const { return !live.empty(); }
};

struct UIImage {
    Sprite sprite;
    Vec2 size{100, 100};  // canvas pixels
    float fill = 1;
    bool horizontalFill = true;
    Color tint;
    bool enabled = true;
    bool blocksPointer = true;
    // A panel: while shown it takes every touch on the screen (drawn over a dimmed
    // backdrop); only UI inside shown panels can be pressed.
    bool modal = false;
    // "joystick" or a button name ("Jump", "Fire1"): an on-screen control of the virtual
    // input layer, driven by touch or mouse in the front end.
    std::string virtualControl;
    void setFill(float f) { fill = f < 0 ? 0 : (f > 1 ? 1 : f); }
};

struct UIButton {
    ObjRef target;          // the object whose behaviour receives the operation
    std::string behaviour;  // class name
    std::string operation;  // method name
    std::optional<int> arg;
    bool interactable = true;
    Vec2 size{120, 120};
};

struct UIText {
    std::string text;
    float size = 32;
    Color color{40, 40, 40, 255};
    // The catalogue text it shows in the language being played ("" for a fixed text), and
    // the script its text is drawn in ("" is Latin: digits, signs, fixed texts).
    std::string entry;
    std::string script;
};

// Darkness over the whole view but for a soft disc of light centred on its object (a
// candle in a dark room carries it on a child); the front end draws it.
struct Darkness {
    float radius = 2;  // world units
    float soft = 0.5f;  // the outer part of the radius over which the light fades, 0 to 1
    Color color{6, 8, 24, 242};
    std::string layer = "Default";
    int order = 0;
};

struct Camera {
    float halfHeight = 5;
    Color background{135, 206, 235, 255};
};

// ---- the scene object ----

class GameObject : public std::enable_shared_from_this<GameObject> {
    // What the per-step passes read sits together at the front, ahead of the names.
    bool active_ = true;
    bool queued_ = false;  // in its engine's list of objects changed since the last sync
    GameObject* parent_ = nullptr;
    // The engine whose scene holds it: null before it joins and after it leaves, when
    // changes need no telling.
    Engine* engine_ = nullptr;

public:
    bool isTemplate = false;
    bool isUI = false;  // position in canvas pixels (origin top-left, y down)
    bool destroyed = false;
    bool physicsEnabled = true;
    BodyId physicsBody = -1;  // the body carrying its collider, with or without a body component
    std::unique_ptr<Body2D> body;
    std::unique_ptr<Collider2D> collider;

private:
    // The local transform: set through the setters, so the engine hears of every change.
    Vec3 localPosition_;
    float localRotation_ = 0;  // degrees about z
    Vec3 localScale_{1, 1, 1};

public:
    // Engine bookkeeping: the pose and scale its body was last given.
    Vec2 syncedPos;
    float syncedRot = 0;
    Vec2 syncedScale{1, 1};  // the scale its collider's shape was built at

    std::vector<std::unique_ptr<Behaviour>> behaviours;

    std::string name;
    std::string tag = "Untagged";
    std::string sceneId;  // the id in the scene file
    std::uint64_t serial = 0;

    std::unique_ptr<SpriteRenderer> sprite;
    std::unique_ptr<AudioSource> audio;
    std::unique_ptr<Animator> animator;
    std::unique_ptr<ParticleEmitter> particles;
    std::unique_ptr<UIImage> image;
    std::unique_ptr<UIButton> button;
    std::unique_ptr<UIText> text;
    std::unique_ptr<Camera> camera;
    std::unique_ptr<Darkness> darkness;

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    void setParent(GameObject* p, bool keepWorld = true);

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (!o->active_) return false;
        return true;
    }
    void setActive(bool on);

    // Read like fields; changed only through the setters, which tell the engine.
    const Vec3& localPosition{localPosition_};
    const float& localRotation{localRotation_};  // degrees about z
    const Vec3& localScale{localScale_};

    GameObject() = default;
    // The transform fields refer to this object's own storage.
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        changed();
    }
    void setLocalRotation(float deg) {
        localRotation_ = deg;
        changed();
    }
    Vec3 position() const;  // world
    void setPosition(Vec3 world);
    float rotation() const;  // world degrees
    void setRotation(float worldDeg);
    Vec3 lossyScale() const;
    // Setting a 2D scale sets the depth scale to 0, as the game expects.
    void setScale(Vec2 s) { setScale(Vec3{s.x, s.y, 0}); }
    void setScale(Vec3 s) {
        localScale_ = s;
        changed();
    }
    void translate(Vec3 d) { setPosition(position() + d); }

    template <class T>
    T* tryBehaviour() const;
    // The behaviour of class T on this object; a broken scene when it has none.
    template <class T>
    T& behaviour() const;
    Behaviour* behaviourByClass(const std::string& cls) const;

    template <class C>
    C* component() const;

    ObjRef ref() { return ObjRef(shared_from_this()); }
    void setActiveRaw(bool on) { active_ = on; }

    int orderInScene = 0;

private:
    friend class Engine;
    friend class PhysicsBridge;
    friend class SceneInstaller;
    // Tells the engine this object and everything under it moved, turned, scaled or
    // switched, so the next sync looks at them (and only them).
    void changed() {
        if (engine_) queueChanged();
    }
    void queueChanged();
    std::vector<GameObject*> children_;
};

template <>
inline SpriteRenderer* GameObject::component<SpriteRenderer>() const { return sprite.get(); }
template <>
inline Collider2D* GameObject::component<Collider2D>() const { return collider.get(); }
template <>
inline Body2D* GameObject::component<Body2D>() const { return body.get(); }
template <>
inline AudioSource* GameObject::component<AudioSource>() const { return audio.get(); }
template <>
inline Animator* GameObject::component<Animator>() const { return animator.get(); }
template <>
inline ParticleEmitter* GameObject::component<ParticleEmitter>() const { return particles.get(); }
template <>
inline UIImage* GameObject::component<UIImage>() const { return image.get(); }
template <>
inline UIButton* GameObject::component<UIButton>() const { return button.get(); }
template <>
inline UIText* GameObject::component<UIText>() const { return text.get(); }
template <>
inline Camera* GameObject::component<Camera>() const { return camera.get(); }
template <>
inline GameObject* GameObject::component<GameObject>() const {
    return const_cast<GameObject*>(this);
}

template <class C>
const char* componentName();

template <class C>
C* CompRef<C>::get() const {
    GameObject* o = obj.get();
    return o ? o->template component<C>() : nullptr;
}

template <class C>
C* CompRef<C>::operator->() const {
    C* c = get();
    if (!c) {
        std::string f = obj.fieldName ? obj.fieldName : "?";
        throw BrokenRef(f, obj.get() ? "has no " + std::string(componentName<C>())
                                     : "empty or destroyed");
    }
    return c;
}

using AudioSourceRef = CompRef<AudioSource>;
using BodyRef = CompRef<Body2D>;
using ColliderRef = CompRef<Collider2D>;
using SpriteRendererRef = CompRef<SpriteRenderer>;
using AnimatorRef = CompRef<Animator>;
using ParticleRef = CompRef<ParticleEmitter>;
using UIImageRef = CompRef<UIImage>;
using UIButtonRef = CompRef<UIButton>;
using UITextRef = CompRef<UIText>;

}  // namespace sp
