/*
 * Turns switch and key presses into the touches, axes and tilts the engine reads, one frame at a
 * time in filter. In a scanned scene filter rebuilds the targets with gather, keeps index_ on the
 * same one, and passes a selected target to choose, which only sets the state of an imaginary
 * finger; makeFinger then plays that state out over the following frames. Steered, tilted and
 * carried scenes turn a press straight into an action, a lean or a drag. Presses that come during
 * the lock or while the finger is busy are dropped. sceneChanged has to run for each new scene,
 * because targets, lifted item and timers belong to the current one.
 */
#include "engine/access.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace sp {

namespace {

constexpr int kFingerId = 1000;      // apart from any real finger's
constexpr int kMoveFrames = 14;      // a drag to its place, like an unhurried finger
constexpr float kShakeSeconds = 0.35f;
constexpr float kKeyLean = 0.5f;     // an arrow key's tilt, in g
constexpr int kHalvesFrom = 6;       // this many things to tap: a half of the screen first

}  // namespace

// The spellings must match those in accessModeName, so that a mode's name reads back as the same
// mode. Case matters, and other text gives nullopt.
std::optional<AccessMode> accessModeNamed(const std::string& n) {
    if (n == "touch") return AccessMode::Touch;
    if (n == "keys") return AccessMode::Keys;
    if (n == "one-switch") return AccessMode::OneSwitch;
    if (n == "two-switch") return AccessMode::TwoSwitch;
    return std::nullopt;
}

const char* accessModeName(AccessMode m) {
    switch (m) {
        case AccessMode::Keys: return "keys";
        case AccessMode::OneSwitch: return "one-switch";
        case AccessMode::TwoSwitch: return "two-switch";
        case AccessMode::Touch: break;
    }
    return "touch";
}

void AccessLayer::setMode(AccessMode m) {
    // Setting the current mode again leaves the scan and any lifted item alone. A real change
    // resets them by passing scene_ back to sceneChanged.
    if (m == mode_) return;
    mode_ = m;
    sceneChanged(scene_);
    showMarks(leansScanned());
}

void AccessLayer::setStep(float s) { step_ = std::clamp(s, kMinStep, kMaxStep); }

bool AccessLayer::setSpeed(float s) {
    // Exact comparison works because 0.5, 0.75 and 1 have exact float values. A refused value
    // leaves the old speed in place.
    if (s != 0.5f && s != 0.75f && s != 1.f) return false;
    speed_ = s;
    return true;
}

// Drops any touch, lift, action or lean in progress. Mode, step and speed stay, and so does
// keysBefore_, so a key held down across the change does not count as a new press.
void AccessLayer::sceneChanged(const SceneAccess& sa) {
    scene_ = sa;
    targets_.clear();
    pending_.clear();
    lifted_ = nullptr;
    inHalf_ = -1;
    halves_ = -1;
    finger_ = Finger::Up;
    action_ = -1;
    actionLeft_ = 0;
    leaning_ = false;
    lean_ = 0;
    keyLean_ = {};
    shakeLeft_ = 0;
    lock_ = 0;
    carryNext_ = 0;
    restartScan();
    showMarks(leansScanned());
}

bool AccessLayer::leansScanned() const {
    return !scene_.marks.empty() && (mode_ == AccessMode::OneSwitch || mode_ == AccessMode::TwoSwitch);
}

// The marks say which way a press tips; without switches they would only be in the way.
void AccessLayer::showMarks(bool on) {
    for (auto& name : scene_.marks)
        if (GameObject* o = e_.find(name)) o->setActive(on);
}

void AccessLayer::restartScan() {
    index_ = 0;
    dwell_ = 0;
    laps_ = 0;
}

// Waits in pending_ for the next filter call; a scene or mode change before then discards it.
void AccessLayer::pressSwitch(int n) { pending_.push_back(n); }

bool AccessLayer::panelShown() const {
    for (auto& o : e_.objects())
        if (o->isUI && o->image && o->image->modal && !o->destroyed && o->activeInHierarchy()) return true;
    return false;
}

// Where a finger would touch it: the middle of its collider, which may stand off its
// position (a soldier's head above the rock).
Vec2 AccessLayer::screenOf(const GameObject& o) const {
    if (o.isUI) return o.position().xy();
    Vec3 p = o.position();
    if (o.collider) {
        Vec3 sc = o.lossyScale();
        // The offset is scaled, then turned with the object. An offset of (1, 0) at scale 2 and
        // rotation 90 becomes (0, 2).
        Vec2 off{o.collider->shape.offset.x * sc.x, o.collider->shape.offset.y * sc.y};
        float a = degToRad(o.rotation());
        p = p + Vec3{off.x * std::cos(a) - off.y * std::sin(a), off.x * std::sin(a) + off.y * std::cos(a), 0};
    }
    return e_.worldToScreen(p);
}

// Sizes are in pixels: a world sprite's size is multiplied by pixelsPerUnit. The absolute value
// covers mirrored objects with a negative scale, and world objects get at least 24 a side so the
// ring stays visible: 10 by 40 becomes 24 by 40.
Vec2 AccessLayer::sizeOf(const GameObject& o) const {
    Vec3 sc = o.lossyScale();
    Vec2 size{80, 80};
    if (o.isUI) {
        if (o.button) size = o.button->size;
        else if (o.image) size = o.image->size;
        return {std::fabs(size.x * sc.x), std::fabs(size.y * sc.y)};
    }
    if (o.sprite) size = o.sprite->size * e_.pixelsPerUnit();
    return {std::max(24.f, std::fabs(size.x * sc.x)), std::max(24.f, std::fabs(size.y * sc.y))};
}

// Looks at the middle point only, so a thing partly over the edge still counts; the edges
// themselves are inside.
bool AccessLayer::onScreen(Vec2 at) const {
    Vec2 s = e_.screenSize();
    return at.x >= 0 && at.y >= 0 && at.x <= s.x && at.y <= s.y;
}

void AccessLayer::addButtons(std::vector<Target>& out) const {
    for (auto& o : e_.objects()) {
        if (o->destroyed || !o->isUI || !o->button || !o->button->interactable || !o->activeInHierarchy())
            continue;
        // Buttons that stand for a virtual control are not scanned; steered scenes hold such
        // controls through walk, rest and actions.
        if (o->image && !o->image->virtualControl.empty()) continue;
        if (e_.heldBehindPanel(*o)) continue;  // a shown panel takes every touch
        Vec2 at = screenOf(*o);
        if (onScreen(at)) out.push_back({Kind::Button, o->ref(), at, sizeOf(*o)});
    }
}

// The places a lifted item may go: every item's own place that is showing, the scene's
// extra places, and putting it back.
void AccessLayer::addPlaces(std::vector<Target>& out) const {
    std::vector<GameObject*> seen;
    auto add = [&](GameObject* p) {
        if (!p || p->destroyed || !p->activeInHierarchy() || p == lifted_.get()) return;
        // Several items may share one destination; it is offered once, or the scan would stop on
        // it repeatedly.
        if (std::find(seen.begin(), seen.end(), p) != seen.end()) return;
        Vec2 at = screenOf(*p);
        if (!onScreen(at)) return;
        seen.push_back(p);
        out.push_back({Kind::Place, p->ref(), at, sizeOf(*p)});
    };
    for (auto& o : e_.objects()) {
        if (o->destroyed) continue;
        for (auto& b : o->behaviours) {
            if (!(b->classInfo().hooks & kDragBeganHook)) continue;
            // Looked up by field name in the class information, so any draggable behaviour takes
            // part without being known here. Renaming that field in a class removes its places
            // from the scan.
            if (const FieldInfo* f = b->classInfo().field("destination"); f && f->objects)
                for (GameObject* p : f->objects(*b)) add(p);
        }
    }
    for (auto& name : scene_.places) add(e_.find(name));
    GameObject* item = lifted_.get();
    // Added without an on-screen check, so the list is never empty while something is lifted. If
    // the item is gone, the spot where it was picked up stands in.
    out.push_back({Kind::PutBack, lifted_, item ? screenOf(*item) : liftedAt_, item ? sizeOf(*item) : Vec2{80, 80}});
}

std::vector<AccessLayer::Target> AccessLayer::gather() {
    std::vector<Target> out;
    // The order of the early returns is the priority: a panel hides everything else, then the
    // marks of a tilted board, then the places for a lifted item.
    if (panelShown()) {
        addButtons(out);
        return out;
    }
    if (leansScanned()) {
        for (size_t i = 0; i < scene_.marks.size(); ++i) {
            GameObject* o = e_.find(scene_.marks[i]);
            if (o && !o->destroyed && o->activeInHierarchy())
                out.push_back({Kind::Lean, o->ref(), screenOf(*o), sizeOf(*o), int(i)});
        }
        return out;
    }
    if (lifted_.get()) {
        addPlaces(out);
        return out;
    }
    std::vector<Target> drags, taps;
    for (auto& o : e_.objects()) {
        if (o->destroyed || o->isUI || !o->collider || !o->collider->enabled() || !o->activeInHierarchy()) continue;
        bool drag = false, tap = false;
        for (auto& b : o->behaviours) {
            unsigned h = b->classInfo().hooks;
            if ((h & kDragBeganHook) && b->enabled) drag = true;
            if (h & kPointerPressedHook) tap = true;
        }
        if (!drag && !tap) continue;
        Vec2 at = screenOf(*o);
        if (!onScreen(at)) continue;
        // A thing with both hooks becomes a Drag, so choosing it lifts it rather than taps it.
        Target t{drag ? Kind::Drag : Kind::Tap, o->ref(), at, sizeOf(*o)};
        t.half = at.x < e_.screenSize().x / 2 ? 0 : 1;
        (drag ? drags : taps).push_back(t);
    }
    for (auto& name : scene_.items) {
        GameObject* o = e_.find(name);
        if (!o || o->destroyed || !o->activeInHierarchy()) continue;
        Vec2 at = screenOf(*o);
        if (onScreen(at)) drags.push_back({Kind::Drag, o->ref(), at, sizeOf(*o)});
    }
    out = drags;
    out.insert(out.end(), taps.begin(), taps.end());
    std::vector<Target> buttons;
    addButtons(buttons);
    for (auto& b : buttons) b.half = b.at.x < e_.screenSize().x / 2 ? 0 : 1;
    out.insert(out.end(), buttons.begin(), buttons.end());
    // Many things to tap and nothing to carry: a half of the screen, then what is in it.
    // Decided once a scene, so the way to a thing stays the same as things are found.
    if (halves_ < 0) halves_ = drags.empty() && out.size() >= size_t(kHalvesFrom) ? 1 : 0;
    // Six taps, or four taps and two buttons, turn halves on; five things, or a single draggable
    // one, leave the scan flat.
    if (halves_ == 1) {
        bool left = false, right = false;
        for (auto& t : out) (t.half ? right : left) = true;
        // Inside a half only its own things remain. Once the last of them is gone the scan falls
        // back to the halves.
        if (inHalf_ >= 0) {
            std::erase_if(out, [&](const Target& t) { return t.half != inHalf_; });
            if (!out.empty()) return out;
            inHalf_ = -1;
        }
        // With things on one side only, the extra step is skipped and they are listed directly.
        if (left && right) {
            // On an 800 by 600 screen the left half is centred at (200, 300) and sized 384 by 584;
            // ring adds 16 each way, giving exactly 400 by 600.
            Vec2 s = e_.screenSize();
            return {{Kind::Half, {}, {s.x / 4, s.y / 2}, {s.x / 2 - 16, s.y - 16}, 0},
                    {Kind::Half, {}, {3 * s.x / 4, s.y / 2}, {s.x / 2 - 16, s.y - 16}, 1}};
        }
    }
    inHalf_ = -1;
    return out;
}

// Sets state only. The touch itself comes from makeFinger at the end of the same filter call.
void AccessLayer::choose(const Target& t) {
    switch (t.kind) {
        case Kind::Half:
            inHalf_ = t.half;
            break;
        case Kind::Button:
        case Kind::Tap:
            // Leaves the half, so the next scan begins with the choice of halves again.
            inHalf_ = -1;
            fingerAt_ = t.at;
            finger_ = Finger::Tap;
            break;
        case Kind::Drag:
            lifted_ = t.obj;
            liftedAt_ = t.at;
            fingerAt_ = t.at;
            finger_ = Finger::Holding;
            break;
        case Kind::Place:
            // The drag starts where the finger is holding the item. The target is kept as an
            // object, so a place that moves is followed.
            moveFrom_ = fingerAt_;
            moveTo_ = t.obj;
            moveFrame_ = 0;
            finger_ = Finger::Moving;
            break;
        case Kind::PutBack:
            // The finger has not moved since the lift, so the item is let go where it was picked
            // up.
            finger_ = Finger::Release;
            lifted_ = nullptr;
            break;
        case Kind::Lean:
            // For a lean, half carries the index of the mark, so marks and leans must be listed in
            // the same order.
            lean_ = size_t(t.half);
            leaning_ = true;
            break;
    }
    restartScan();
}

void AccessLayer::steerPress(int n) {
    if (scene_.actions.empty()) return;
    // The mode check matters: in keys mode a select also arrives as 2, and without the check it
    // would run the second action. A new press replaces a running action and restarts its time.
    action_ = mode_ == AccessMode::TwoSwitch && n == 2 && scene_.actions.size() > 1 ? 1 : 0;
    actionLeft_ = scene_.actions[size_t(action_)].seconds;
}

void AccessLayer::tiltPress() {
    if (scene_.shake) {
        shakeLeft_ = kShakeSeconds;
        return;
    }
    if (scene_.leans.empty()) return;
    // The first press takes lean 0, later ones move on: with three leans the order is 0, 1, 2, 0.
    lean_ = leaning_ ? (lean_ + 1) % scene_.leans.size() : 0;
    leaning_ = true;
}

void AccessLayer::carryPress() {
    GameObject* item = e_.find(scene_.carry.item);
    if (!item || item->destroyed || !item->activeInHierarchy() || scene_.carry.to.empty()) return;
    GameObject* to = e_.find(scene_.carry.to[carryNext_ % scene_.carry.to.size()]);
    // Counted before the place is checked, so a missing place costs one press and the next press
    // goes on to the following place.
    ++carryNext_;
    if (!to) return;
    // From where the thing stands to where the place stands, so it ends on the place.
    fingerAt_ = moveFrom_ = e_.worldToScreen(item->position());
    moveTo_ = to->ref();
    moveFrame_ = 0;
    // Grab puts the finger down at the start for one frame before it moves, so the press lands
    // where the item stands.
    finger_ = Finger::Grab;
}

void AccessLayer::scan(float dt, size_t n) {
    if (n == 0) return;
    dwell_ += dt;
    // The first target gets double time, since the scan has just started there: at a step of 1.5
    // it holds 3 seconds, the others 1.5.
    float need = index_ == 0 ? 2 * step_ : step_;
    if (dwell_ < need) return;
    // Time beyond the step is discarded, so one long frame moves the focus by one target at most.
    dwell_ = 0;
    index_ = (index_ + 1) % n;
    // A half scanned twice round without a choice: back to the halves.
    if (index_ == 0 && inHalf_ >= 0 && ++laps_ >= 2) {
        inHalf_ = -1;
        restartScan();
    }
}

// One state is played per frame. In Up nothing is written, so real fingers copied from the device
// pass through; down replaces them with the layer's own finger.
void AccessLayer::makeFinger(RawInput& out, float /*dt*/) {
    auto down = [&](Vec2 at) {
        out.fingers = {{kFingerId, at}};
        out.pointer = at;
    };
    switch (finger_) {
        case Finger::Up:
            return;
        case Finger::Tap:
            down(fingerAt_);
            // A tap is down for one frame and lifted in the next, which gives the engine a
            // separate press and release.
            finger_ = Finger::Release;
            return;
        case Finger::Holding:
            // The item went (or a panel came up over it): let go.
            if (!lifted_.get() || !lifted_.get()->activeInHierarchy() || panelShown()) {
                lifted_ = nullptr;
                out.fingers.clear();
                out.pointer = fingerAt_;
                finger_ = Finger::Up;
                restartScan();
                return;
            }
            down(fingerAt_);
            return;
        case Finger::Grab:
            down(fingerAt_);
            finger_ = Finger::Moving;
            return;
        case Finger::Moving: {
            GameObject* to = moveTo_.get();
            Vec2 target = to ? screenOf(*to) : fingerAt_;
            ++moveFrame_;
            float k = float(moveFrame_) / float(kMoveFrames);
            // Eases in and out by a cosine: at frame 7 of 14 the finger is half way, so a move
            // from x 100 to 300 is at 200. The last frame uses exactly 1, so rounding cannot leave
            // it short of the place.
            float eased = moveFrame_ >= kMoveFrames ? 1.f : 0.5f - 0.5f * std::cos(k * kPi);
            fingerAt_ = moveFrom_ + (target - moveFrom_) * eased;
            down(fingerAt_);
            if (moveFrame_ >= kMoveFrames) {
                // The finger stays down on the place in this frame and lifts in the next. Clearing
                // lifted_ lets gather list the items again.
                finger_ = Finger::Release;
                lifted_ = nullptr;
            }
            return;
        }
        case Finger::Release:
            out.fingers.clear();
            // The pointer stays at the last touched point, so the release happens there.
            out.pointer = fingerAt_;
            finger_ = Finger::Up;
            return;
    }
}

const RawInput& AccessLayer::filter(const RawInput& device, float dt) {
    if (!on()) {
        // Kept up to date while the layer is off, so a key already held when it is turned on is
        // not taken as a press.
        keysBefore_ = device.keysHeld;
        return device;
    }
    RawInput& out = filtered_;  // kept, so a frame copies into storage it already has
    out = device;
    // Reads the device's keys rather than out, because the layer's keys are erased from out
    // further down.
    auto went = [&](const std::string& k) { return device.keysHeld.count(k) && !keysBefore_.count(k); };
    auto held = [&](const std::string& k) { return device.keysHeld.count(k) > 0; };
    // Presses: 1 and 2 are the switches (in keys mode: select); -1 back, +3 on.
    if (mode_ == AccessMode::Keys) {
        if (went(keys_.switch1) || went(keys_.switch2)) pending_.push_back(2);
    } else {
        if (went(keys_.switch1)) pending_.push_back(1);
        if (went(keys_.switch2)) pending_.push_back(2);
    }
    bool steered = scene_.steered(), tilted = scene_.tilted(), carried = scene_.carried();
    bool panel = panelShown();
    // Scanned: a panel's buttons, the items and things to tap, or the ways a board tips.
    bool scanned = panel || (!steered && !tilted && !carried) || leansScanned();
    // In a steered or tilted scene the arrows steer or tip instead of moving the focus, unless a
    // panel is up.
    if (mode_ == AccessMode::Keys && (panel || (!steered && !tilted && !carried))) {
        if (went(keys_.next) || went(keys_.down)) pending_.push_back(3);
        if (went(keys_.previous) || went(keys_.up)) pending_.push_back(-1);
    }
    // The switches' keys are the layer's: Space and Enter neither jump nor fire of themselves.
    for (auto* k : {&keys_.switch1, &keys_.switch2, &keys_.next, &keys_.previous, &keys_.up, &keys_.down})
        out.keysHeld.erase(*k);
    out.axes.clear();
    out.buttonsHeld.clear();
    lock_ = std::max(0.f, lock_ - dt);

    std::vector<int> presses;
    // Takes the whole queue; presses that are not accepted are lost rather than saved for a later
    // frame.
    presses.swap(pending_);
    // Holding is not busy: a lifted item waits for the press that picks its place.
    bool busy = finger_ == Finger::Tap || finger_ == Finger::Grab || finger_ == Finger::Moving ||
                finger_ == Finger::Release;
    // Accepting starts the lock, so at most one press is taken per frame. With a lock of 0.5
    // seconds, a press 0.3 after an accepted one is ignored and one 0.6 after it counts.
    auto accept = [&] {
        if (lock_ > 0 || busy) return false;
        lock_ = kLock;
        return true;
    };

    if (scanned) {
        // A panel ends the lean and the running action, so neither resumes when it closes.
        if (panel) {
            leaning_ = false;
            action_ = -1;
        }
        // Keep the focus on the same thing while things come and go around it.
        ObjRef was = index_ < targets_.size() ? targets_[index_].obj : ObjRef();
        Kind wasKind = index_ < targets_.size() ? targets_[index_].kind : Kind::Half;
        targets_ = gather();
        if (index_ < targets_.size() && (targets_[index_].obj != was || targets_[index_].kind != wasKind)) {
            auto it = std::find_if(targets_.begin(), targets_.end(),
                                   [&](const Target& t) { return t.obj == was && t.kind == wasKind; });
            // If the focus is on entry 2 and entry 0 disappears, the same thing is found at 1 and
            // index_ follows. A half has no object, so it is not searched for. If the focused
            // thing itself is gone, the focus takes whatever now has its index.
            if (it != targets_.end() && was.get())
                index_ = size_t(it - targets_.begin());
        }
        if (index_ >= targets_.size()) restartScan();
        for (int p : presses) {
            if (targets_.empty() || !accept()) continue;
            size_t n = targets_.size();
            bool select = mode_ == AccessMode::OneSwitch || p == 2;
            if (select) {
                Target t = targets_[std::min(index_, n - 1)];
                choose(t);
                busy = finger_ != Finger::Up && finger_ != Finger::Holding;
                // What the choice opens (a half, the places) is scanned from now.
                targets_ = gather();
            } else {
                // Adding n first keeps the unsigned index from wrapping below zero: from 0 of 4,
                // back gives 3.
                index_ = p == -1 ? (index_ + n - 1) % n : (index_ + 1) % n;
                dwell_ = 0;
            }
        }
        // Only one-switch mode advances by time; in the others the focus moves by presses.
        if (mode_ == AccessMode::OneSwitch) scan(dt, targets_.size());
    } else {
        // With no targets, ring and focusName report nothing in focus.
        targets_.clear();
        // Keys mode: an arrow tips the device its way and it stays so (no key need be held);
        // down ducks where a second action does.
        if (mode_ == AccessMode::Keys) {
            Vec2 k{float(int(went(keys_.next)) - int(went(keys_.previous))),
                   float(int(went(keys_.up)) - int(went(keys_.down)))};
            // Normalizing gives diagonals the same tilt: up and right together give about 0.35
            // each way, not 0.5. With no new arrow the last lean stays.
            if (tilted && k != Vec2{}) keyLean_ = k.normalized() * kKeyLean;
            // accept comes last because it starts the lock; earlier in the chain, a down key with
            // no second action would block the next press.
            if (steered && went(keys_.down) && scene_.actions.size() > 1 && accept()) {
                action_ = 1;
                actionLeft_ = scene_.actions[1].seconds;
            }
        }
        for (int p : presses) {
            if (!accept()) continue;
            if (carried) carryPress();
            if (steered) steerPress(p);
            if (tilted && mode_ == AccessMode::Keys && !scene_.shake)
                keyLean_ = {};  // Space levels it
            else if (tilted)
                tiltPress();
        }
    }

    if (steered && !panel) {
        // Later writes win over earlier ones: walk, then rest, then the arrows, then the action. A
        // walk of Horizontal 1 becomes -1 while the previous key is held.
        for (auto& [k, v] : scene_.walk) out.virtualAxes[k] = v;
        if (mode_ == AccessMode::OneSwitch)
            for (auto& [k, v] : scene_.rest) out.virtualAxes[k] = v;
        if (mode_ == AccessMode::Keys) {
            float h = float(int(held(keys_.next)) - int(held(keys_.previous)));
            float v = float(int(held(keys_.up)) - int(held(keys_.down)));
            if (h != 0) out.virtualAxes["Horizontal"] = h;
            if (v != 0) out.virtualAxes["Vertical"] = v;
        }
        if (action_ >= 0) {
            const SceneAccess::Action& a = scene_.actions[size_t(action_)];
            for (auto& [k, v] : a.axes) out.virtualAxes[k] = v;
            if (!a.button.empty()) out.virtualButtonsHeld.insert(a.button);
            // Time is taken off after the action is applied, so even a very short one is held for
            // one frame.
            actionLeft_ -= dt;
            if (actionLeft_ <= 0) action_ = -1;
        }
    }
    if (tilted && !panel) {
        Vec2 lean;
        if (leaning_ && !scene_.leans.empty()) lean = scene_.leans[lean_ % scene_.leans.size()];
        if (mode_ == AccessMode::Keys) lean = keyLean_;
        // Keeps gravity at length 1: a lean of 0.5 gives z of about -0.87, and no lean gives -1.
        // The lower bound of 0 protects the root when a lean is longer than 1.
        float z2 = std::max(0.f, 1 - lean.x * lean.x - lean.y * lean.y);
        out.acceleration = {lean.x, lean.y, -std::sqrt(z2)};
        if (shakeLeft_ > 0) {
            shakeLeft_ -= dt;
            // The direction flips every frame, so the reading swings sharply from side to side and
            // replaces any lean until the time is up.
            bool odd = ++shakeStep_ % 2;
            out.acceleration = {odd ? -3.f : 3.f, odd ? 2.f : -2.f, -1.f};
        }
    }
    // Must come after the last use of went; updated earlier, no key would look newly pressed.
    keysBefore_ = device.keysHeld;
    // Runs last so that a choice made in this frame already touches the screen in it.
    makeFinger(out, dt);
    return out;
}

GameObject* AccessLayer::focusObject() const {
    if (index_ >= targets_.size()) return nullptr;
    return targets_[index_].kind == Kind::Half ? nullptr : targets_[index_].obj.get();
}

std::string AccessLayer::focusName() const {
    // The index may point past the end, since the list is emptied in scenes that are not scanned.
    if (!on() || index_ >= targets_.size()) return "none";
    const Target& t = targets_[index_];
    if (t.kind == Kind::Half) return t.half ? "right" : "left";
    if (t.kind == Kind::PutBack) return "back";
    GameObject* o = t.obj.get();
    return o ? o->name : "none";
}

std::optional<AccessLayer::Ring> AccessLayer::ring() const {
    if (!on() || index_ >= targets_.size()) return std::nullopt;
    const Target& t = targets_[index_];
    Vec2 at = t.at, size = t.size;
    if (t.kind != Kind::Half) {
        if (GameObject* o = t.obj.get()) {
            // Measured again, because the object may have moved since gather; the stored values
            // serve when it is gone.
            at = screenOf(*o);
            size = sizeOf(*o);
        }
    }
    return Ring{at, size + Vec2{16, 16}};
}

}  // namespace sp
