#pragma once
// Tells whether a frame would show what the window already shows, so a still scene is
// neither drawn nor presented again. No SDL here: the decision is tested headless.
#include <cstdint>
#include <vector>

#include "media/draw_list.h"

namespace sp::front {

// What the front end draws over the list, as far as it changes the picture.
struct ScreenExtras {
    struct Control {
        std::uint64_t serial = 0;
        bool held = false;
        Vec2 knob;
        bool operator==(const Control&) const = default;
    };
    std::uint64_t pressedButton = 0, hoverButton = 0;
    float tiltAlpha = 0;
    Vec3 acceleration{0, 0, -1};
    bool shaking = false;
    std::vector<Control> controls;  // the on-screen controls, in scene order
    bool operator==(const ScreenExtras&) const = default;
};

class LastFrame {
  public:
    // True when the list and extras show what the kept frame showed; otherwise they are kept
    // as the frame now on screen. The list's objects must be alive for this call only.
    bool unchanged(const DrawList& list, const ScreenExtras& extras);
    // The next frame is drawn whatever it holds (the window was uncovered, resized...).
    void forget() { known_ = false; }

  private:
    // An item as it looks, without the object pointer, which may dangle by the next frame;
    // the renderer also reads whether the object is a button and can be pressed.
    struct Look {
        DrawItem item;
        std::uint64_t serial = 0;
        bool button = false, interactable = false;
    };
    static Look lookOf(const DrawItem& d);
    static bool same(const DrawItem& live, const Look& kept);

    bool known_ = false;
    Color background_;
    std::vector<Look> looks_;
    ScreenExtras extras_;
};

}  // namespace sp::front
