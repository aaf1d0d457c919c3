#pragma once
// The drag-and-place item: a picture the child picks up with one finger, carries and lets
// go. Let go near its place it settles there; anywhere else it flies back. Every draggable
// class of the game is a thin member over this one mechanism: a row of DragTraits says how
// it differs, and a few virtual hooks hold its own press and placement actions.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "frame/effects.h"
#include "frame/frame_common.h"

namespace sp {

// What a press or a release tests before it acts.
enum class Live { None, Enabled, EnabledItem };
// How the drop distance is compared with the snap distance.
enum class Snap { None, Double, Single };

struct DragTraits {
    bool scales = false;               // has initialScale / bigScale
    float restX = 1, restY = 1;        // fixed rest scale (members with scale fields override)
    float carriedX = 1, carriedY = 1;  // fixed carried scale
    Live live = Live::None;
    bool guard = false;        // drag begin and end do nothing once enabledItem is false
    bool layerSwitch = false;  // drawn on "draggedObjectLayer" while carried
    Snap snap = Snap::Double;
    double snapDistance = 0.7;
    bool placeMustBeActive = false;
    bool showsPlace = false;  // the place shows while held; hides on a fly-back or a tap
    bool sounds = true;       // own audio source, carrySound at a drag's start
    bool fliesBack = true;    // false: stays wherever it is let go
};

// The drop distance as the items measure it: in single precision throughout.
inline float dragDistance(Vec3 a, Vec3 b) {
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    float s = dx * dx + dy * dy + dz * dz;
    return float(std::sqrt(double(s)));
}

// The snap test's comparison: "d < limit" in double, or against the limit rounded to float.
inline bool withinSnap(float d, Snap how, double limit) {
    switch (how) {
        case Snap::Double:
            return double(d) < limit;
        case Snap::Single:
            return d < float(limit);
        case Snap::None:
            return false;
    }
    return false;
}

template <class Self, DragTraits Traits>
class DragItem : public Behaviour {
    // Read through a copy: clang 14 (the browser build's compiler) reads some members of a
    // class-type template parameter at the wrong offset.
    static constexpr DragTraits T = Traits;

  public:
    // The item of this class being dragged; one per member class.
    static inline ObjRef DraggedInstance;

    ObjRef destination;
    Vec3 _startPosition;
    Vec3 _offsetToMouse;
    Vec3 initialPos;
    Vec3 finalPos;  // kept for the scene data; nothing reads it
    float _zDistanceToCamera = 0;
    bool enabledItem = false;
    bool dragged = false;
    Vec2 initialScale;
    Vec2 bigScale;
    AudioSourceRef audioS;
    AudioClip carrySound;
    AudioClip putSound;
    AudioClip returnSound;
    ObjRef controlGameObject;
    // Items of one class that look the same carry the same name here: each fits any of
    // their places still free, so a child need not tell them apart. Empty: its own place only.
    std::string alike;

    void sceneStart() override {
        _startPosition = gameObject().position();
        enabledItem = true;
        dragged = false;
        if constexpr (T.scales) {
            bigScale = carriedScaleValue();
            initialScale = restScaleValue();
        }
        if constexpr (T.sounds) audioS = ownComponent<AudioSource>(*this, "audioS");
        onStart();
    }

    void pointerPressed() override {
        if constexpr (T.live != Live::None)
            if (isLive()) onPress();
    }

    void pointerReleased() override {
        // A tap that never became a drag shrinks back to rest, and the place shown while
        // it was held goes again.
        if constexpr (T.live != Live::None && (T.scales || T.showsPlace)) {
            if (!isLive() || dragged) return;
            if constexpr (T.scales) gameObject().setScale(initialScale);
            if constexpr (T.showsPlace) showPlaces(false);
        }
    }

    void dragBegan(const PointerEvent&) override {
        if (T.guard && !enabledItem) return;
        if constexpr (T.layerSwitch) ownSprite().layer = "draggedObjectLayer";
        dragged = true;
        initialPos = gameObject().position();
        DraggedInstance = gameObject().ref();
        // The start position's depth, not the current one: the item keeps its plane.
        _zDistanceToCamera = std::fabs(_startPosition.z - cameraPosition().z);
        Vec3 w = pointerWorld();
        _offsetToMouse = initialPos - w;
        if constexpr (T.sounds) playClip(audioS, carrySound);
        onDragBegan();
    }

    void dragMoved(const PointerEvent&) override {
        // A second finger freezes the item until only one is left.
        if (enabledItem && input().touchCount() <= 1)
            gameObject().setPosition(pointerWorld() + _offsetToMouse);
    }

    void dragEnded(const PointerEvent&) override {
        if (T.guard && !enabledItem) return;
        if constexpr (T.layerSwitch) ownSprite().layer = "Default";
        DraggedInstance = nullptr;
        _offsetToMouse = {0, 0, 0};
        bool placed = false;
        if constexpr (T.snap != Snap::None) {
            takeNearestAlikePlace();
            placed = snapTest();
            if (placed)
                onPlaced();
            else
                onFailed();
        }
        // What stays where it is let go must stay where the child can pick it up again: a
        // finger in the bars of a wider screen, or a mouse outside the window, can let go of
        // it past the picture's edge.
        if constexpr (!T.fliesBack)
            if (!placed) keepInView();
        dragged = false;
    }

    // Puts the item back where it started, at once.
    void returnToPlace() requires(T.snap != Snap::None) {
        if constexpr (!T.fliesBack) return;
        gameObject().setPosition(_startPosition);
        if constexpr (T.scales) gameObject().setScale(initialScale);
        if constexpr (T.showsPlace) showPlaces(false);
    }

    // The 3D distance to the place, as the snap test measures it.
    float distanceToPlace() const {
        return dragDistance(gameObject().position(), destination->position());
    }

    // Not yet placed: its place is still free for it or for a look-alike.
    bool placeFree() const { return enabled && enabledItem; }

    // This item and the look-alikes whose places are still free.
    std::vector<Self*> freeAlikes() {
        std::vector<Self*> out{static_cast<Self*>(this)};
        if (alike.empty()) return out;
        for (auto& o : engine().objects()) {
            Self* s = o->template tryBehaviour<Self>();
            if (s && s != this && s->alike == alike && s->placeFree() && !o->isTemplate)
                out.push_back(s);
        }
        return out;
    }

  protected:
    // ---- what a member may change ----
    virtual void onStart() {}
    virtual Vec2 restScaleValue() const { return {T.restX, T.restY}; }
    virtual Vec2 carriedScaleValue() const { return {T.carriedX, T.carriedY}; }
    // Runs only when the live test passes.
    virtual void onPress() { carry(); }
    virtual void onDragBegan() {}
    virtual bool snapTest() {
        float d = distanceToPlace();
        if (!withinSnap(d, T.snap, T.snapDistance)) return false;
        return !T.placeMustBeActive || destination->activeInHierarchy();
    }
    virtual void onPlaced() {}
    virtual void onFailed() {
        if constexpr (T.snap != Snap::None && T.fliesBack) {
            if constexpr (T.scales) gameObject().setScale(initialScale);
            returnToPlace();
        }
    }

    // ---- shared steps the members' actions are made of ----
    bool isLive() const { return T.live == Live::Enabled ? enabled : enabledItem; }
    void carry() {
        if constexpr (T.scales) gameObject().setScale(bigScale);
    }
    void snap() { gameObject().setPosition(destination->position()); }
    // The places this item may go to while it is held, or hidden again: its own, and those
    // still free of its look-alikes (the one it fills stays as the member leaves it).
    void showPlaces(bool shown) {
        for (Self* s : freeAlikes()) s->destination->setActive(shown);
    }
    void sparkleAt(Vec3 p) { controlGameObject->behaviour<particleSystemScript>().playPs(p); }
    void playPut() { playClip(audioS, putSound); }
    void deadByBehaviour() { enabled = false; }
    void disableCollider() { ownComponent<Collider2D>(*this, "collider")->setEnabled(false); }
    void recordStart() { _startPosition = gameObject().position(); }
    SpriteRenderer& ownSprite() {
        return *ownComponent<SpriteRenderer>(*this, "sprite");
    }

  private:
    // Let go nearer to a free place of a look-alike than to its own, the item takes that
    // place and the look-alike takes the item's, so every place still gets one item.
    void takeNearestAlikePlace() {
        if (alike.empty() || !placeFree()) return;
        Self* nearest = nullptr;
        float best = distanceToPlace();
        for (Self* s : freeAlikes()) {
            if (s == this || s->dragged) continue;
            float d = dragDistance(gameObject().position(), s->destination->position());
            if (d < best) best = d, nearest = s;
        }
        if (nearest) std::swap(destination, nearest->destination);
    }
    // How far inside the picture's edges an item let go past them comes to rest.
    static constexpr float kViewInset = 0.8f;
    void keepInView() {
        Vec2 size = engine().screenSize();
        Vec3 a = engine().screenToWorld({0, 0}), b = engine().screenToWorld(size);
        float x0 = std::min(a.x, b.x) + kViewInset, x1 = std::max(a.x, b.x) - kViewInset;
        float y0 = std::min(a.y, b.y) + kViewInset, y1 = std::max(a.y, b.y) - kViewInset;
        Vec3 p = gameObject().position();
        Vec3 q{std::clamp(p.x, x0, std::max(x0, x1)), std::clamp(p.y, y0, std::max(y0, y1)), p.z};
        if (q.x != p.x || q.y != p.y) gameObject().setPosition(q);
    }
    static Vec3 cameraPosition() {
        GameObject* cam = engine().mainCamera();
        if (!cam) throw BrokenRef("", "the scene has no active camera to carry the item under");
        return cam->position();
    }
    Vec3 pointerWorld() const {
        return engine().screenToWorld(input().pointerPosition(), _zDistanceToCamera);
    }
};

// Lists a member's fields for the scene data in its declared order. The shared fields
// live in the base; each group below adds them by their names.
template <class Self>
class DragFields {
  public:
    explicit DragFields(ClassInfo<Self>& c) : c_(c) {}

    template <class F, class B>
    DragFields& own(const char* name, F B::*member) {
        c_.field(name, static_cast<F Self::*>(member));
        return *this;
    }
    template <class F>
    DragFields& classWide(const char* name, F* member) {
        c_.staticField(name, member);
        return *this;
    }
    DragFields& instance() { return classWide(SP_MEMBER(Self, DraggedInstance)); }
    DragFields& destination() { return own(SP_MEMBER(Self, destination)); }
    DragFields& positions() {
        return own(SP_MEMBER(Self, _startPosition))
            .own(SP_MEMBER(Self, _offsetToMouse))
            .own(SP_MEMBER(Self, initialPos))
            .own(SP_MEMBER(Self, finalPos))
            .own(SP_MEMBER(Self, _zDistanceToCamera));
    }
    DragFields& state() {
        return own(SP_MEMBER(Self, enabledItem)).own(SP_MEMBER(Self, dragged));
    }
    DragFields& scales() {
        return own(SP_MEMBER(Self, initialScale)).own(SP_MEMBER(Self, bigScale));
    }
    DragFields& audio() { return own(SP_MEMBER(Self, audioS)); }
    DragFields& carrySound() { return own(SP_MEMBER(Self, carrySound)); }
    DragFields& putSound() { return own(SP_MEMBER(Self, putSound)); }
    DragFields& returnSound() { return own(SP_MEMBER(Self, returnSound)); }
    DragFields& clips() { return carrySound().putSound().returnSound(); }
    DragFields& control() { return own(SP_MEMBER(Self, controlGameObject)); }
    DragFields& alike() { return own(SP_MEMBER(Self, alike)); }
    template <class M>
    DragFields& method(const char* name, M fn) {
        c_.method(name, fn);
        return *this;
    }

  private:
    ClassInfo<Self>& c_;
};

}  // namespace sp
