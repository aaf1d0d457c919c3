/*
 * Turns the frame's pointer state into hooks on behaviours and button clicks. run() handles press,
 * hold and release in that order, so a tap that starts and ends within one frame still gets both
 * halves. A press tries the UI first and the scene only if no UI object or panel took it. What was
 * pressed is kept between frames as references, which are resolved again before use because hooks
 * may destroy objects. Hooks may also ask for a scene load, so run() checks for one after
 * delivering and returns false to stop the frame.
 */
#include "engine/pointer_router.h"

#include <cmath>
#include <tuple>

#include "engine/engine.h"

namespace sp {

// The stored pointer positions can stay, since the next press overwrites both.
void PointerRouter::reset() {
    pressed_ = nullptr;
    pressedButton_ = nullptr;
    dragging_ = false;
}

namespace {

bool isShownPanel(const GameObject& o) {
    return o.isUI && o.image && o.image->modal && !o.destroyed && o.activeInHierarchy();
}

// A panel counts as inside itself, so its own image can still take a touch while it is up.
bool inside(const GameObject& o, const GameObject& panel) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p == &panel) return true;
    return false;
}

}  // namespace

// Panels are drawn in the scene's order, each dimming what came before it.
const GameObject* PointerRouter::topPanel() const {
    // Looked up afresh on each call, so a panel that a hook has just opened counts at once.
    const GameObject* top = nullptr;
    for (auto& o : e_.objects())
        if (isShownPanel(*o)) top = o.get();
    return top;
}

bool PointerRouter::heldBehindPanel(const GameObject& o) const {
    const GameObject* top = topPanel();
    return top && !inside(o, *top);
}

// Walks the objects in scene order and keeps the last hit, which is the one drawn on top. The hit
// area is an upright box around the position, edges included: size (100, 40) at (200, 100) with
// scale 2 covers x 100 to 300 and y 60 to 140.
PointerRouter::UiHit PointerRouter::uiHit(Vec2 s) const {
    GameObject* best = nullptr;
    const GameObject* panel = topPanel();
    for (auto& o : e_.objects()) {
        if (o->destroyed || !o->isUI || !o->activeInHierarchy()) continue;
        if (panel && !inside(*o, *panel)) continue;
        Vec2 size;
        // A button that is not interactable falls through to the image test, so it can still block
        // what lies under it.
        if (o->button && o->button->interactable)
            size = o->button->size;
        else if (o->image && o->image->enabled && o->image->blocksPointer)
            size = o->image->size;
        else
            continue;
        Vec3 p = o->position();
        Vec3 sc = o->lossyScale();
        float hw = std::fabs(size.x * sc.x) / 2, hh = std::fabs(size.y * sc.y) / 2;
        if (s.x >= p.x - hw && s.x <= p.x + hw && s.y >= p.y - hh && s.y <= p.y + hh) best = o.get();
    }
    // Tells a touch the panel absorbed from one that simply missed the UI; only the latter may go
    // on to the scene.
    return {best, panel && !best};
}

GameObject* PointerRouter::objectAtWorld(Vec2 w) const {
    const PhysicsWorld& world = e_.physics();
    GameObject* best = nullptr;
    std::tuple<int, int, int> bestKey{};
    for (ColliderId c : world.collidersAt(w)) {
        GameObject* o = e_.bySerial(world.colliderUserData(c));
        if (!o || !o->activeInHierarchy() || !o->collider || !o->collider->enabled()) continue;
        // Tuples compare from left to right: layer rank first, then order within the layer, then
        // place in the scene. A key of (1, 0, 7) beats (0, 5, 9). An object without a sprite
        // counts as rank 0, order 0.
        std::tuple<int, int, int> key{o->sprite ? e_.sortingLayerRank(o->sprite->layer) : 0,
                                      o->sprite ? o->sprite->order : 0, o->orderInScene};
        if (!best || key > bestKey) {
            best = o;
            bestKey = key;
        }
    }
    return best;
}

// The behaviour and its method are looked up by name at the moment of the click, so a wrong name
// shows up only here, as a console error. True means the operation was found and invoked, not that
// it succeeded.
bool PointerRouter::clickButton(GameObject& bo) {
    if (bo.destroyed || !bo.activeInHierarchy() || !bo.button || !bo.button->interactable) return false;
    UIButton& btn = *bo.button;
    GameObject* target = btn.target.get();
    if (!target) {
        e_.console().error("button '" + bo.name + "': its target object is gone");
        return false;
    }
    Behaviour* b = target->behaviourByClass(btn.behaviour);
    const MethodInfo* m = b ? b->classInfo().method(btn.operation) : nullptr;
    if (!b || !m) {
        e_.console().error("button '" + bo.name + "': " + btn.behaviour + "." + btn.operation + " is not there");
        return false;
    }
    e_.invoke(*b, btn.operation.c_str(), [&] { m->call(*b, btn.arg); });
    // Inside a hook the load is left to whoever is running that hook.
    if (!e_.inHook_) e_.loadPendingNow();
    return true;
}

bool PointerRouter::run() {
    const Input& input = e_.input_;
    Vec2 s = input.pointerPosition();
    // The delta is measured from lastPointer_, so this must be called before that is updated at
    // the end of the frame.
    auto event = [&] {
        PointerEvent ev{s, e_.screenToWorld(s).xy(), s - lastPointer_};
        return ev;
    };
    // Runs one hook on the object's behaviours, stopping when the object is destroyed, goes
    // inactive or a load is requested. Drag hooks pass enabledOnly; press and release do not
    // filter here.
    auto deliver = [&](GameObject* o, const char* hook, bool enabledOnly, auto fn) {
        ObjRef keep = o->ref();
        for (size_t i = 0; i < o->behaviours.size(); ++i) {
            if (!keep.get() || !o->activeInHierarchy()) break;
            Behaviour& b = *o->behaviours[i];
            if (enabledOnly && !b.enabled) continue;
            e_.invoke(b, hook, [&] { fn(b); });
            if (e_.loadPending()) return;
        }
    };

    // Measured from the press point, not the last frame, so a slow drag adds up. With a threshold
    // of 10, moving from (0, 0) to (6, 8) is exactly enough.
    auto pastThreshold = [&] { return (s - pressStart_).length() >= e_.options().dragThreshold; };
    // The drag begins where the finger came down, then the move that revealed it follows in
    // the same frame: a fast first move keeps the grab offset. False: a scene load came.
    auto beginDrag = [&](GameObject* o) {
        // Set before the hook runs, so the check after it can tell whether something ended the
        // drag meanwhile.
        dragging_ = true;
        PointerEvent began{pressStart_, e_.screenToWorld(pressStart_).xy(), {}};
        e_.input_.holdPointerAt(pressStart_);
        deliver(o, "dragBegan", true, [&](Behaviour& b) { b.dragBegan(began); });
        e_.input_.holdPointerAt(std::nullopt);
        if (e_.loadPendingNow()) return false;
        if (GameObject* still = pressed_.get(); still && dragging_) {
            // The delta covers the whole way from the press point, including small moves of
            // earlier frames that stayed under the threshold.
            PointerEvent ev{s, e_.screenToWorld(s).xy(), s - pressStart_};
            deliver(still, "dragMoved", true, [&](Behaviour& b) { b.dragMoved(ev); });
            if (e_.loadPendingNow()) return false;
        }
        return true;
    };

    if (input.pointerPressedThisFrame()) {
        // Objects switched on or moved since the last step must be touchable now.
        e_.bridge_.syncBeforeStep();
        pressStart_ = s;
        lastPointer_ = s;
        dragging_ = false;
        UiHit ui = uiHit(s);
        if (ui.object) {
            // A UI object without a button still uses up the press: nothing is remembered, and the
            // scene beneath is not touched.
            pressedButton_ = ui.object->button ? ui.object->ref() : ObjRef();
        } else if (ui.swallowed) {
            // A panel is up: the scene behind it takes no touch.
        } else if (GameObject* o = objectAtWorld(e_.screenToWorld(s).xy())) {
            pressed_ = o->ref();
            // A scene object may carry a button: it takes the presses that land on it.
            if (o->button) pressedButton_ = o->ref();
            deliver(o, "pointerPressed", false, [](Behaviour& b) { b.pointerPressed(); });
            if (e_.loadPendingNow()) return false;
        }
    }
    if (input.pointerHeld()) {
        // A drag under way when a panel comes up stands still behind it.
        GameObject* o = pressed_.get();
        // Only the local pointer is dropped, so the drag resumes once the panel closes.
        // lastPointer_ keeps following meanwhile, which leaves the movement made behind the panel
        // out of the next delta.
        if (o && topPanel()) o = nullptr;
        if (o) {
            if (!dragging_ && pastThreshold()) {
                if (!beginDrag(o)) return false;
            } else if (dragging_ && s != lastPointer_) {
                auto ev = event();
                deliver(o, "dragMoved", true, [&](Behaviour& b) { b.dragMoved(ev); });
                if (e_.loadPendingNow()) return false;
            }
        }
    }
    if (input.pointerReleasedThisFrame()) {
        // A flick lifted before any frame saw it move is a drag too: the release point is
        // its last move.
        if (GameObject* o = pressed_.get(); o && !dragging_ && !topPanel() && pastThreshold())
            if (!beginDrag(o)) return false;
        // The gesture is cleared before its last hooks run, so returning early for a scene load
        // leaves no half-finished drag behind.
        ObjRef was = pressed_;
        bool wasDragging = dragging_;
        pressed_ = nullptr;
        dragging_ = false;
        if (GameObject* o = was.get()) {
            deliver(o, "pointerReleased", false, [](Behaviour& b) { b.pointerReleased(); });
            if (e_.loadPendingNow()) return false;
            // pointerReleased may have destroyed the object, so it is checked again before
            // dragEnded.
            if (wasDragging && was.get()) {
                auto ev = event();
                deliver(o, "dragEnded", true, [&](Behaviour& b) { b.dragEnded(ev); });
                if (e_.loadPendingNow()) return false;
            }
        }
        if (GameObject* bo = pressedButton_.get()) {
            pressedButton_ = nullptr;
            // Sliding off the button before letting go cancels the click, because the object under
            // the release must be the one that was pressed.
            GameObject* under = bo->isUI ? uiObjectAt(s) : objectAtWorld(e_.screenToWorld(s).xy());
            if (under == bo) {
                clickButton(*bo);
                if (e_.loadPending() || e_.sceneChangedInFrame_) return false;
            }
        }
        pressedButton_ = nullptr;
    }
    // Updated last, since the deltas above need the previous position. Early returns skip it, and
    // the next press sets it again.
    lastPointer_ = s;
    return true;
}

}  // namespace sp
