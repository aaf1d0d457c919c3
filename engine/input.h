#pragma once
// Input as the behaviours see it. A platform (the SDL front end or the scenario runner)
// fills a RawInput each frame; the engine turns it into edges and touch phases.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/math.h"

namespace sp {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;  // screen pixels, origin top-left
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// What the platform knows this frame.
struct RawInput {
    struct Finger {
        int id;
        Vec2 pos;
        bool operator==(const Finger&) const = default;
    };
    std::vector<Finger> fingers;  // every finger (or the held mouse) on the screen
    Vec2 pointer;                 // last pointer position, held or not
    std::set<std::string> keysHeld;             // "back", "escape", "space", ...
    std::map<std::string, float> axes;          // device's own: "Horizontal", "Vertical"
    std::set<std::string> buttonsHeld;          // device's own: "Jump", "Fire1"
    std::map<std::string, float> virtualAxes;   // on-screen joystick
    std::set<std::string> virtualButtonsHeld;   // on-screen buttons
    Vec3 acceleration{0, 0, -1};                // in g, device lying flat
    bool accelerometer = false;                 // the machine has a real sensor
    bool operator==(const RawInput&) const = default;
};

class Input {
public:
    void update(const RawInput& raw);

    Vec2 pointerPosition() const { return heldAt_ ? *heldAt_ : raw_.pointer; }
    // While a drag begins the pointer reads where the finger came down, so the grab offset
    // is the same however far the first move went (nullopt: the real pointer again).
    void holdPointerAt(std::optional<Vec2> at) { heldAt_ = at; }
    bool pointerHeld() const { return !raw_.fingers.empty(); }
    bool pointerPressedThisFrame() const { return pointerDown_; }
    bool pointerReleasedThisFrame() const { return pointerUp_; }

    int touchCount() const { return int(touches_.size()); }
    const Touch& touch(int i) const { return touches_.at(size_t(i)); }

    bool keyDown(const std::string& k) const { return keysDown_.count(k) > 0; }
    bool key(const std::string& k) const { return raw_.keysHeld.count(k) > 0; }
    bool backKeyDown() const { return keyDown("back") || keyDown("escape"); }

    float axis(const std::string& n) const { return get(raw_.axes, n); }
    bool button(const std::string& n) const { return raw_.buttonsHeld.count(n) > 0; }
    bool buttonDown(const std::string& n) const { return buttonsDown_.count(n) > 0; }
    bool buttonUp(const std::string& n) const { return buttonsUp_.count(n) > 0; }

    float virtualAxis(const std::string& n) const { return get(raw_.virtualAxes, n); }
    bool virtualButton(const std::string& n) const { return raw_.virtualButtonsHeld.count(n) > 0; }
    bool virtualButtonDown(const std::string& n) const { return vButtonsDown_.count(n) > 0; }
    bool virtualButtonUp(const std::string& n) const { return vButtonsUp_.count(n) > 0; }

    Vec3 acceleration() const {
        accelerationRead_ = true;
        return raw_.acceleration;
    }
    // Whether anything read the tilt in the frame since the last update: a desktop shows
    // its arrow keys' tilt only to a scene that steers by it.
    bool accelerationRead() const { return accelerationRead_; }
    // False on a desktop without a sensor, where only the emulation (K, T) shakes or tilts.
    bool hasAccelerometer() const { return raw_.accelerometer; }
    const RawInput& raw() const { return raw_; }

private:
    static float get(const std::map<std::string, float>& m, const std::string& n) {
        auto it = m.find(n);
        return it == m.end() ? 0.f : it->second;
    }
    RawInput raw_, prev_;
    std::vector<Touch> touches_;
    std::set<std::string> keysDown_, buttonsDown_, buttonsUp_, vButtonsDown_, vButtonsUp_;
    bool pointerDown_ = false, pointerUp_ = false;
    mutable bool accelerationRead_ = false;
    std::optional<Vec2> heldAt_;
};

}  // namespace sp
