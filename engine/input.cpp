#include "engine/input.h"

#include <algorithm>

namespace sp {

namespace {
// Fills out with the names in now but not in before. Most frames hold what the last one
// held (often nothing): then it costs a compare and builds nothing.
void wentDown(const std::set<std::string>& now, const std::set<std::string>& before,
              std::set<std::string>& out) {
    if (!out.empty()) out.clear();
    if (now == before) return;
    for (auto& k : now)
        if (!before.count(k)) out.insert(k);
}
}  // namespace

void Input::update(const RawInput& raw) {
    accelerationRead_ = false;
    // The same as the last two frames (a still scene): every edge and phase stays as it is.
    if (raw_ == prev_ && raw == raw_) return;
    // The frame before keeps its storage for the next copy.
    std::swap(prev_, raw_);
    raw_ = raw;
    wentDown(raw_.keysHeld, prev_.keysHeld, keysDown_);
    wentDown(raw_.buttonsHeld, prev_.buttonsHeld, buttonsDown_);
    wentDown(prev_.buttonsHeld, raw_.buttonsHeld, buttonsUp_);
    wentDown(raw_.virtualButtonsHeld, prev_.virtualButtonsHeld, vButtonsDown_);
    wentDown(prev_.virtualButtonsHeld, raw_.virtualButtonsHeld, vButtonsUp_);
    pointerDown_ = prev_.fingers.empty() && !raw_.fingers.empty();
    pointerUp_ = !prev_.fingers.empty() && raw_.fingers.empty();

    // Touch phases come from comparing fingers with the frame before; a lifted finger is
    // still counted, as Ended, in the frame it left.
    touches_.clear();
    for (auto& f : raw_.fingers) {
        auto was = std::find_if(prev_.fingers.begin(), prev_.fingers.end(),
                                [&](auto& p) { return p.id == f.id; });
        Touch t;
        t.fingerId = f.id;
        t.position = f.pos;
        if (was == prev_.fingers.end()) {
            t.phase = TouchPhase::Began;
        } else {
            t.deltaPosition = f.pos - was->pos;
            t.phase = t.deltaPosition == Vec2{} ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        touches_.push_back(t);
    }
    for (auto& p : prev_.fingers) {
        bool still = std::any_of(raw_.fingers.begin(), raw_.fingers.end(),
                                 [&](auto& f) { return f.id == p.id; });
        if (!still) touches_.push_back(Touch{p.id, p.pos, {}, TouchPhase::Ended});
    }
}

}  // namespace sp
