#pragma once
// The on-screen controls of the virtual input layer. A scene shows them as UI images with
// "virtual": "joystick" (the axes "Horizontal" and "Vertical") or "virtual": NAME (a button,
// for example "Jump" or "Fire1"; "shake" is the desktop's shake key, which shakes the
// emulated accelerometer instead). A finger (or the held mouse) that comes down on one
// belongs to it until lifted and is kept from the engine's pointer, so steering never
// presses the world underneath. No SDL here: the rules are tested headless.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace sp::front {

struct PadControl {
    std::uint64_t serial = 0;
    std::string name;  // "joystick" or a button name
    Vec2 centre;       // canvas pixels
    Vec2 half;         // half the size, canvas pixels
};

struct PadFinger {
    int id = 0;
    Vec2 pos;            // canvas pixels
    bool fresh = false;  // came down since the last update, even if its number is an old one's
};

class VirtualPad {
  public:
    static constexpr float kDeadZone = 0.12f;

    // The controls a scene shows this frame, in scene order (later ones are on top).
    static std::vector<PadControl> controlsOf(const Engine& engine);

    // Once a frame, with every finger down.
    void update(const std::vector<PadControl>& controls, const std::vector<PadFinger>& fingers);

    const std::map<std::string, float>& axes() const { return axes_; }
    const std::set<std::string>& buttons() const { return buttons_; }
    bool captured(int fingerId) const { return owner_.count(fingerId) > 0; }
    // Where a joystick's knob stands, -1..1 each way, screen y down.
    Vec2 knob(std::uint64_t serial) const;
    bool held(std::uint64_t serial) const { return held_.count(serial) > 0; }

  private:
    std::map<int, std::uint64_t> owner_;  // finger -> control it came down on
    std::set<int> free_;                  // fingers that came down elsewhere
    std::map<std::string, float> axes_;
    std::set<std::string> buttons_;
    std::map<std::uint64_t, Vec2> knobs_;
    std::set<std::uint64_t> held_;
};

}  // namespace sp::front
