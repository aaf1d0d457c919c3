#include "engine/input.h"

#include <algorithm>

namespace sp {

namespace {
std::set<std::string> wentDown(const std::set<std::string>& now, const std::set<std::string>& before) {
    std::set<std::string> out;
    for (auto& k : now)
        if (!before.count(k)) out.insert(k);
    return out;
}
}  // namespace

void Input::update(const RawInput& raw) {
    prev_ = std::move(raw_);
    raw_ = raw;
    keysDown_ = wentDown(raw_.keysHeld, prev_.keysHeld);
    buttonsDown_ = wentDown(raw_.buttonsHeld, prev_.buttonsHeld);
    buttonsUp_ = wentDown(prev_.buttonsHeld, raw_.buttonsHeld);
    vButtonsDown_ = wentDown(raw_.virtualButtonsHeld, prev_.virtualButtonsHeld);
    vButtonsUp_ = wentDown(prev_.virtualButtonsHeld, raw_.virtualButtonsHeld);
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
