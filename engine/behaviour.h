#pragma once
// Behaviours: the game's classes attached to scene objects, their hooks, and the one table
// per class that names its scene-set fields and callable methods.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/object.h"
#include "engine/fields.h"

// Each name is typed once: the string the scene data and scheduled calls use comes from the
// member itself, so a misspelt field or method fails to build.
//   c.field(SP_MEMBER(T, counter)).method(SP_MEMBER(T, hideArrow));   in a describe table
//   scheduleCall(SP_METHOD(hideArrow), 2);                            in a behaviour
#define SP_MEMBER(Class, member) #member, &Class::member
#define SP_METHOD(member) #member, &std::remove_cvref_t<decltype(*this)>::member
//   SP_REGISTER(r, schoolMainScript);                                 in a folder's list
#define SP_REGISTER(registry, Class) (registry).add<Class>(#Class)

namespace sp {

using json = nlohmann::json;

struct PointerEvent {
    Vec2 screen;    // pixels
    Vec2 world;     // world units under the pointer
    Vec2 delta;     // pixels since the last event
};

struct Collision {
    GameObject* other = nullptr;
    // The other's velocity minus this object's as they met: something landing on top of
    // this object comes with a negative y.
    Vec2 relativeVelocity;
    Vec2 point;
    Vec2 normal;
};

struct ClassInfoBase;

class Behaviour {
public:
    virtual ~Behaviour() = default;

    // Hooks. Frame hooks reach enabled behaviours of active objects; trigger, collision
    // and press hooks reach every behaviour of an active object; drag hooks enabled ones.
    virtual void sceneStart() {}
    virtual void frameTick() {}
    virtual void physicsTick() {}
    virtual void lateFrameTick() {}
    virtual void triggerEntered(GameObject& /*other*/) {}
    virtual void triggerExited(GameObject& /*other*/) {}
    virtual void collisionStarted(const Collision& /*c*/) {}
    virtual void pointerPressed() {}
    virtual void pointerReleased() {}
    virtual void dragBegan(const PointerEvent& /*e*/) {}
    virtual void dragMoved(const PointerEvent& /*e*/) {}
    virtual void dragEnded(const PointerEvent& /*e*/) {}
    virtual void appPauseChanged(bool /*paused*/) {}

    bool enabled = true;

private:
    bool started_ = false;  // beside enabled: the frame passes read both

public:
    GameObject& gameObject() const { return *owner_; }
    GameObject* gameObjectPtr() const { return owner_; }
    const ClassInfoBase& classInfo() const { return *info_; }
    const std::string& className() const;
    bool started() const { return started_; }

    // Calls of one of this behaviour's named methods, counted in game time.
    void scheduleCall(const std::string& method, float delay);
    void scheduleRepeating(const std::string& method, float delay, float interval);
    void cancelScheduled(const std::string& method = {});
    bool isScheduled(const std::string& method) const;
    // The same, naming the method through SP_METHOD so the name is checked at build time.
    template <class T, class... A>
    void scheduleCall(const char* method, void (T::*)(A...), float delay) {
        scheduleCall(std::string(method), delay);
    }
    template <class T, class... A>
    void scheduleRepeating(const char* method, void (T::*)(A...), float delay, float interval) {
        scheduleRepeating(std::string(method), delay, interval);
    }
    template <class T, class... A>
    void cancelScheduled(const char* method, void (T::*)(A...)) {
        cancelScheduled(std::string(method));
    }
    template <class T, class... A>
    bool isScheduled(const char* method, void (T::*)(A...)) const {
        return isScheduled(std::string(method));
    }

    // A timed sequence: steps separated by waits of game time.
    struct Step {
        float wait = 0;  // game seconds before the step runs
        std::function<void()> run;
    };
    void runSequence(std::vector<Step> steps);

private:
    friend class Engine;
    friend class SceneInstaller;
    friend struct ClassInfoBase;
    GameObject* owner_ = nullptr;
    const ClassInfoBase* info_ = nullptr;
};

struct FieldInfo {
    std::string name;
    std::string type;  // for messages: "int", "object", "array of objects", ...
    std::function<void(Behaviour&, const json&, LoadContext&)> load;
    std::function<json(const Behaviour&)> dump;
    // Names the handles inside the field so a broken-reference line can say which.
    std::function<void(Behaviour&)> bindNames;
    // Resolves a handle-valued field to the objects it names (scenario places).
    std::function<std::vector<GameObject*>(const Behaviour&)> objects;
    std::function<void(const Behaviour&, Behaviour&, const Remap&)> copy;
    bool isStatic = false;
};

enum class FieldBound { Positive };

struct MethodInfo {
    std::function<void(Behaviour&, std::optional<int>)> call;
    bool takesInt = false;
};

// The per-frame and contact hooks a class overrides; the engine calls no others of these
// on it.
enum HookBits : unsigned {
    kPhysicsTickHook = 1,
    kFrameTickHook = 2,
    kLateFrameTickHook = 4,
    kTriggerEnteredHook = 8,
    kTriggerExitedHook = 16,
    kCollisionStartedHook = 32,
    // Not skipped by the engine: read by the access layer to find what can be tapped or
    // dragged.
    kPointerPressedHook = 64,
    kDragBeganHook = 128,
};

template <class T>
constexpr unsigned overriddenHooks() {
    using Plain = void (Behaviour::*)();
    using OnObject = void (Behaviour::*)(GameObject&);
    using OnCollision = void (Behaviour::*)(const Collision&);
    using OnDrag = void (Behaviour::*)(const PointerEvent&);
    unsigned m = 0;
    if constexpr (!std::is_same_v<decltype(&T::physicsTick), Plain>) m |= kPhysicsTickHook;
    if constexpr (!std::is_same_v<decltype(&T::frameTick), Plain>) m |= kFrameTickHook;
    if constexpr (!std::is_same_v<decltype(&T::lateFrameTick), Plain>) m |= kLateFrameTickHook;
    if constexpr (!std::is_same_v<decltype(&T::triggerEntered), OnObject>) m |= kTriggerEnteredHook;
    if constexpr (!std::is_same_v<decltype(&T::triggerExited), OnObject>) m |= kTriggerExitedHook;
    if constexpr (!std::is_same_v<decltype(&T::collisionStarted), OnCollision>) m |= kCollisionStartedHook;
    if constexpr (!std::is_same_v<decltype(&T::pointerPressed), Plain>) m |= kPointerPressedHook;
    if constexpr (!std::is_same_v<decltype(&T::dragBegan), OnDrag>) m |= kDragBeganHook;
    return m;
}

struct ClassInfoBase {
    std::string name;
    unsigned hooks = ~0u;  // HookBits
    std::function<std::unique_ptr<Behaviour>()> create;
    std::vector<FieldInfo> fields;
    std::map<std::string, MethodInfo> methods;
    const FieldInfo* field(const std::string& n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    const MethodInfo* method(const std::string& n) const {
        auto it = methods.find(n);
        return it == methods.end() ? nullptr : &it->second;
    }
    std::unique_ptr<Behaviour> make() const {
        auto b = create();
        b->info_ = this;
        return b;
    }
};


template <class T>
struct ClassInfo : ClassInfoBase {
    template <class F>
    ClassInfo& field(const char* n, F T::*member) {
        FieldInfo f;
        f.name = n;
        f.type = FieldCodec<F>::typeName();
        f.load = [member, n](Behaviour& b, const json& j, LoadContext& ctx) {
            FieldCodec<F>::load(static_cast<T&>(b).*member, j, ctx, n);
        };
        f.dump = [member](const Behaviour& b) {
            return FieldCodec<F>::dump(static_cast<const T&>(b).*member);
        };
        f.bindNames = [member, n](Behaviour& b) {
            FieldCodec<F>::bind(static_cast<T&>(b).*member, n);
        };
        f.objects = [member](const Behaviour& b) {
            std::vector<GameObject*> out;
            FieldCodec<F>::objects(static_cast<const T&>(b).*member, out);
            return out;
        };
        f.copy = [member](const Behaviour& from, Behaviour& to, const Remap& r) {
            FieldCodec<F>::copy(static_cast<const T&>(from).*member, static_cast<T&>(to).*member, r);
        };
        fields.push_back(std::move(f));
        return *this;
    }
    // A field whose scene value must be above 0 (a time divided by, an interval between
    // spawns, a count of steps). Refused as the scene loads.
    template <class F>
    ClassInfo& field(const char* n, F T::*member, FieldBound bound) {
        static_assert(std::is_arithmetic_v<F>, "only a number can be bounded");
        field(n, member);
        auto load = std::move(fields.back().load);
        fields.back().load = [load, member, n, bound](Behaviour& b, const json& j, LoadContext& ctx) {
            load(b, j, ctx);
            double v = static_cast<T&>(b).*member;
            if (bound == FieldBound::Positive && !(v > 0)) ctx.fail(n, "expected a number above 0, got " + j.dump());
        };
        return *this;
    }
    // A class-wide field: shown by dumps and scenario checks, never set by scene data.
    template <class F>
    ClassInfo& staticField(const char* n, F* member) {
        FieldInfo f;
        f.name = n;
        f.type = FieldCodec<F>::typeName();
        f.isStatic = true;
        f.dump = [member](const Behaviour&) { return FieldCodec<F>::dump(*member); };
        f.objects = [member](const Behaviour&) {
            std::vector<GameObject*> out;
            FieldCodec<F>::objects(*member, out);
            return out;
        };
        fields.push_back(std::move(f));
        return *this;
    }
    ClassInfo& method(const char* n, void (T::*fn)()) {
        methods[n] = MethodInfo{[fn](Behaviour& b, std::optional<int>) { (static_cast<T&>(b).*fn)(); },
                                false};
        return *this;
    }
    ClassInfo& method(const char* n, void (T::*fn)(int)) {
        methods[n] = MethodInfo{
            [fn](Behaviour& b, std::optional<int> a) { (static_cast<T&>(b).*fn)(a.value_or(0)); },
            true};
        return *this;
    }
};

// Every behaviour class by name, and the game's sprite sorting layers. Each subsystem
// folder adds its classes in one list.
class Registry {
public:
    // Sorting layers, bottom to top, as the game names them; drawing and picking share the
    // order, so what is on top is what is touched. The list holds "Default", the layer of a
    // sprite whose scene names none; a layer not on it draws just above "Default".
    void setSortingLayers(std::vector<std::string> bottomToTop) {
        auto n = std::count(bottomToTop.begin(), bottomToTop.end(), std::string("Default"));
        if (n != 1) throw std::logic_error("the sorting layers must name \"Default\" once");
        for (size_t i = 0; i < bottomToTop.size(); ++i)
            if (std::count(bottomToTop.begin(), bottomToTop.end(), bottomToTop[i]) > 1)
                throw std::logic_error("sorting layer " + bottomToTop[i] + " is named twice");
        layers_ = std::move(bottomToTop);
    }
    const std::vector<std::string>& sortingLayers() const { return layers_; }
    // "Default" ranks 0, a layer not on the list 1, listed ones by their place around it.
    int sortingLayerRank(const std::string& layer) const {
        auto at = std::find(layers_.begin(), layers_.end(), layer);
        if (at == layers_.end()) return 1;
        auto def = std::find(layers_.begin(), layers_.end(), std::string("Default"));
        return 2 * int(at - def);
    }

    template <class T>
    void add(const char* name) {
        if (classes_.count(name)) throw std::logic_error(std::string("duplicate behaviour class ") + name);
        auto info = std::make_unique<ClassInfo<T>>();
        info->name = name;
        info->hooks = overriddenHooks<T>();
        info->create = [] { return std::unique_ptr<Behaviour>(new T()); };
        T::describe(*info);
        classes_[name] = std::move(info);
    }
    const ClassInfoBase* find(const std::string& name) const {
        auto it = classes_.find(name);
        return it == classes_.end() ? nullptr : it->second.get();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& [k, v] : classes_) out.push_back(k);
        return out;
    }

private:
    std::map<std::string, std::unique_ptr<ClassInfoBase>> classes_;
    std::vector<std::string> layers_{"Default"};
};

template <class T>
T* GameObject::tryBehaviour() const {
    // Behaviours are looked up by class on every frame: whether a class is a T is found
    // by dynamic_cast once per class (by its type, which outlives any registry).
    static std::vector<std::pair<const std::type_info*, bool>> known;
    for (auto& b : behaviours) {
        Behaviour* p = b.get();
        const std::type_info* type = &typeid(*p);
        auto it = std::find_if(known.begin(), known.end(), [&](const auto& k) { return k.first == type; });
        if (it == known.end()) it = known.insert(known.end(), {type, dynamic_cast<T*>(p) != nullptr});
        if (it->second) return static_cast<T*>(p);
    }
    return nullptr;
}

template <class T>
T& GameObject::behaviour() const {
    if (T* t = tryBehaviour<T>()) return *t;
    throw BrokenRef("", "object '" + name + "' has no behaviour of the class asked for");
}

}  // namespace sp
