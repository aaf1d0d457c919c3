#pragma once
// What the player does, from SDL events to the engine's RawInput: the mouse (held, it is
// finger 0), touches, keys, game controllers, the accelerometer, and on a desktop the tilt
// and shake emulation (hold T and move the mouse; K, or the on-screen control "shake",
// shakes).
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/sdl/renderer.h"
#include "engine/input.h"
#include "media/virtual_pad.h"

namespace sp::front {

// An accelerometer reading in m/s² in SDL's axes, as the game reads it: in g, lying flat
// face up is (0, 0, -1), axes turned to the screen's orientation.
Vec3 accelerationInG(const float ms2[3], SDL_DisplayOrientation screen);

class DeviceInput {
  public:
    static constexpr float kTiltPixelsPerG = 240;  // mouse travel for a full tilt
    static constexpr float kShakeSeconds = 0.4f;
    static constexpr float kKeyTilt = 0.5f;      // g of tilt an arrow key gives
    static constexpr float kKeyTiltRate = 2.5f;  // g a second it eases by
    static constexpr int kRightButtonFinger = 1000;  // beyond any touch's number
    static constexpr const char* kShakeControl = "shake";

    DeviceInput();
    ~DeviceInput();
    // Looking for game controllers takes a millisecond or two, so the window does it once
    // its first frame is shown.
    void openControllers();
    // A motion sensor SDL does not see (the browser's): fills m/s² in SDL's axes and the
    // screen's orientation, or returns false while it has no reading.
    using OuterSensor = std::function<bool(float ms2[3], SDL_DisplayOrientation& screen)>;
    void setOuterSensor(OuterSensor read) { outer_ = std::move(read); }
    DeviceInput(const DeviceInput&) = delete;
    DeviceInput& operator=(const DeviceInput&) = delete;

    void handle(const SDL_Event& e, const Viewport& vp, float devicePerPoint);
    // This frame's input; fingers on the on-screen controls go to the pad instead.
    RawInput frame(VirtualPad& pad, const std::vector<PadControl>& controls, float dt);
    void releaseAll();  // focus went away: nothing stays held

    // For the window.
    bool takeFullscreenToggle() { return take(fullscreen_); }
    bool takeScreenshot() { return take(screenshot_); }
    bool takeMuteToggle() { return take(mute_); }
    // For the overlay.
    float indicatorAlpha() const { return indicator_; }
    // Whether the scene read the tilt in its last frame (the arrow keys' level shows then).
    void setSceneReadsTilt(bool reads) { sceneReadsTilt_ = reads; }
    bool shaking() const { return shake_ > 0; }
    Vec3 acceleration() const { return accel_; }
    bool pointerHeld() const { return engineHeld_; }  // as the engine sees it
    Vec2 pressStart() const { return pressStart_; }
    Vec2 pointer() const { return pointer_; }
    bool mouseInside() const { return mouseInside_ && touches_.empty(); }
    Vec2 mouse() const { return mouse_; }

  private:
    static bool take(bool& f) {
        bool v = f;
        f = false;
        return v;
    }
    void openController(int index);
    Vec3 sensorReading(bool& have);
    bool hasSensor() const;  // a real accelerometer, on the device or a controller

    struct TouchPoint {
        SDL_FingerID sdl;
        int id;
        Vec2 pos;
        Vec2 downAt;  // where it came down: what the first frame that counts it sees
        bool seen;    // a frame has counted it
        bool lifted;  // up before any frame saw it: lifted after the next one
    };
    std::vector<TouchPoint> touches_;
    std::set<int> liftedSinceFrame_;  // numbers not to give again before the next frame
    std::vector<PadFinger> liftedAt_;  // touches seen down and lifted since the last frame
    bool mouseFresh_ = false;         // the left button came down since the last frame
    bool mouseDown_ = false, mouseInside_ = false, engineHeld_ = false;
    bool mouseSeen_ = false, mouseUpPending_ = false;
    bool hasMouse_ = false;  // a real mouse has moved or pressed: a touch-only screen has none
    // The right button: a second finger on the scene's on-screen button, so that one mouse
    // can hold the stick and jump (or fire) at once, as two fingers do.
    bool rightDown_ = false, rightSeen_ = false, rightUpPending_ = false;
    Vec2 mouse_, pointer_, pressStart_;
    Vec2 mouseDownAt_;  // where the left button came down, for the frame that first sees it
    std::set<std::string> keys_, tappedKeys_;
    std::set<SDL_Scancode> tappedScans_;
    std::set<std::string> padKeys_;  // held on a game controller ("back")
    bool fullscreen_ = false, screenshot_ = false, mute_ = false;

    bool tilting_ = false;
    Vec2 tiltAnchor_;
    Vec2 keyTilt_;  // the arrow keys' tilt, where there is no sensor
    bool sceneReadsTilt_ = false;
    float shake_ = 0;
    bool shakeHeld_ = false;
    long shakeStep_ = 0;
    float indicator_ = 0;
    Vec3 accel_{0, 0, -1};

    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
    SDL_Sensor* sensor_ = nullptr;
    OuterSensor outer_;
    bool outerRead_ = false;  // the outer sensor gave a reading in the last frame
    bool sensors_ = false, controllersOn_ = false;
};

}  // namespace sp::front
