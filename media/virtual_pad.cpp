/*
 * Turns fingers on the screen into joystick axes and pressed buttons. controlsOf collects the
 * controls the scene shows; update first settles which finger belongs to which control, then
 * rebuilds the axes, buttons, knobs and held controls from nothing. Only owner_ and free_ carry
 * over between updates, so a finger must keep its id while it stays down.
 */
#include "media/virtual_pad.h"

#include <algorithm>
#include <cmath>

namespace sp::front {

namespace {

bool isJoystick(const PadControl& c) { return c.name == "joystick"; }

// Small hands miss: a touch a little outside a control still counts.
bool hits(const PadControl& c, Vec2 p, float slack) {
    Vec2 d = p - c.centre;
    if (isJoystick(c)) {
        // The smaller half keeps the round area inside a stretched picture: halves 80 and 60 with
        // slack 1.15 give a radius of 69.
        float r = std::min(c.half.x, c.half.y) * slack;
        return d.length() <= r;
    }
    return std::fabs(d.x) <= c.half.x * slack && std::fabs(d.y) <= c.half.y * slack;
}

}  // namespace

std::vector<PadControl> VirtualPad::controlsOf(const Engine& engine) {
    std::vector<PadControl> out;
    for (auto& sp : engine.objects()) {
        const GameObject& o = *sp;
        if (o.destroyed || !o.isUI || !o.image || !o.image->enabled ||
            o.image->virtualControl.empty())
            continue;
        if (!o.activeInHierarchy() || engine.heldBehindPanel(o)) continue;
        // A mirrored object has a negative scale; without fabs its half size would be negative and
        // no touch could hit it.
        Vec3 sc = o.lossyScale();
        out.push_back(
            {o.serial,
             o.image->virtualControl,
             o.position().xy(),
             {std::fabs(o.image->size.x * sc.x) / 2, std::fabs(o.image->size.y * sc.y) / 2}});
    }
    return out;
}

void VirtualPad::update(const std::vector<PadControl>& controls,
                        const std::vector<PadFinger>& fingers) {
    // A finger that came down again since the last update is a new one, whatever it held.
    auto gone = [&](int id) {
        return std::none_of(fingers.begin(), fingers.end(),
                            [&](const PadFinger& f) { return f.id == id && !f.fresh; });
    };
    std::erase_if(owner_, [&](auto& kv) { return gone(kv.first); });
    std::erase_if(free_, [&](int id) { return gone(id); });

    for (const PadFinger& f : fingers) {
        // A finger is judged once, where it came down: sliding from elsewhere onto a button does
        // not press it.
        if (owner_.count(f.id) || free_.count(f.id)) continue;
        const PadControl* hit = nullptr;
        // No break on a hit: where controls overlap, the last in the list wins, which is the one
        // on top.
        for (const PadControl& c : controls)
            if (hits(c, f.pos, 1.15f)) hit = &c;
        if (hit)
            owner_[f.id] = hit->serial;
        else
            free_.insert(f.id);
    }

    axes_.clear();
    buttons_.clear();
    knobs_.clear();
    held_.clear();
    for (const PadFinger& f : fingers) {
        auto it = owner_.find(f.id);
        if (it == owner_.end()) continue;
        auto c = std::find_if(controls.begin(), controls.end(),
                              [&](const PadControl& k) { return k.serial == it->second; });
        if (c == controls.end()) continue;  // hidden while held: the finger stays its own
        if (isJoystick(*c)) {
            // At least 1, so a control of zero size does not divide by zero.
            float r = std::max(1.f, std::min(c->half.x, c->half.y));
            Vec2 v = (f.pos - c->centre) / r;
            float l = v.length();
            if (l > 1) v = v / l, l = 1;
            knobs_[c->serial] = v;
            held_.insert(c->serial);
            // Rescaled so that the output starts from 0 at the edge of the dead zone instead of
            // jumping: a length of 0.56 gives 0.44 / 0.88 = 0.5, and full deflection still gives
            // 1. The first case also catches l = 0 before the division.
            Vec2 a = l <= kDeadZone ? Vec2{} : v * ((l - kDeadZone) / (1 - kDeadZone) / l);
            axes_["Horizontal"] = a.x;
            // Screen y grows downwards, so pushing the knob up gives a positive axis.
            axes_["Vertical"] = -a.y;
        } else if (hits(*c, f.pos, 1.5f)) {
            // Sliding well off a button lets it go, as a real button would.
            buttons_.insert(c->name);
            held_.insert(c->serial);
        }
    }
}

Vec2 VirtualPad::knob(std::uint64_t serial) const {
    auto it = knobs_.find(serial);
    return it == knobs_.end() ? Vec2{} : it->second;
}

}  // namespace sp::front
