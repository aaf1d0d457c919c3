#include "app/sdl/device_input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace sp::front {

// Rotates the reading from the device's own axes into those of the screen as it is now held, then
// flips the sign and divides by standard gravity. Lying flat and face up, SDL gives about (0, 0,
// 9.81), which becomes (0, 0, -1). Upright in landscape, the push is along the device's x: (9.81,
// 0, 0) turns into y = 9.81 and comes out as (0, -1, 0).
Vec3 accelerationInG(const float ms2[3], SDL_DisplayOrientation screen) {
    float x = ms2[0], y = ms2[1];
    switch (screen) {
        case SDL_ORIENTATION_LANDSCAPE:
            x = -ms2[1], y = ms2[0];
            break;  // right side up
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
            x = ms2[1], y = -ms2[0];
            break;
        case SDL_ORIENTATION_PORTRAIT_FLIPPED:
            x = -ms2[0], y = -ms2[1];
            break;
        default:
            break;
    }
    // SDL reads the push that holds the device up; the game reads the pull of gravity.
    return {-x / SDL_STANDARD_GRAVITY, -y / SDL_STANDARD_GRAVITY, -ms2[2] / SDL_STANDARD_GRAVITY};
}

// Only the sensor subsystem starts here; controllers wait for openControllers(). The first
// accelerometer that opens is kept, and one that fails to open is passed over for the next.
DeviceInput::DeviceInput() {
    sensors_ = SDL_InitSubSystem(SDL_INIT_SENSOR) == 0;
    if (!sensors_) return;
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            sensor_ = SDL_SensorOpen(i);
            if (sensor_) break;
        }
}

// Calling this again once it has succeeded does nothing, while a failed start leaves
// controllersOn_ false so a later call tries again. The loop picks up controllers that are already
// plugged in.
void DeviceInput::openControllers() {
    if (controllersOn_) return;
    controllersOn_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!controllersOn_) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) openController(i);
}

// Handles are closed before their subsystems shut down, and only subsystems that started here are
// quit, which keeps SDL's per-subsystem counts balanced.
DeviceInput::~DeviceInput() {
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
    if (sensor_) SDL_SensorClose(sensor_);
    if (controllersOn_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (sensors_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

void DeviceInput::openController(int index) {
    if (!SDL_IsGameController(index)) return;
    SDL_GameController* c = SDL_GameControllerOpen(index);
    if (!c) return;
    // The device index shifts as controllers come and go, so the map is keyed by instance id,
    // which stays the same while the controller is connected.
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    // A controller can arrive twice, from the loop in openControllers() and from SDL's own added
    // event. SDL counts opens of the same device, so the extra one is given back here and the
    // first handle stays valid.
    if (controllers_.count(id)) {
        SDL_GameControllerClose(c);
        return;
    }
    if (SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL))
        SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE);
    controllers_[id] = c;
}

// Forgets held touches, buttons and keys without waiting for their release events. A shake already
// running still plays out its remaining time, and controllers stay open.
void DeviceInput::releaseAll() {
    touches_.clear();
    mouseDown_ = false;
    rightDown_ = rightUpPending_ = false;
    keys_.clear();
    tappedKeys_.clear();
    tappedScans_.clear();
    padKeys_.clear();
    tilting_ = false;
    shakeHeld_ = false;
}

void DeviceInput::handle(const SDL_Event& e, const Viewport& vp, float devicePerPoint) {
    // A finger cannot leave the glass, so the game never sees one off the picture: a touch
    // in the bars, or a held mouse outside the window, is at the picture's nearest edge.
    auto onPicture = [&](Vec2 c) {
        return Vec2{std::clamp(c.x, 0.f, vp.logical.x), std::clamp(c.y, 0.f, vp.logical.y)};
    };
    auto fromPoints = [&](float x, float y) {
        return onPicture(vp.toCanvas({x * devicePerPoint, y * devicePerPoint}));
    };
    auto fromTouch = [&](float x, float y) {
        return onPicture(vp.toCanvas({x * float(vp.outW), y * float(vp.outH)}));
    };
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            mouse_ = fromPoints(float(e.motion.x), float(e.motion.y));
            mouseInside_ = hasMouse_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            if (e.button.button == SDL_BUTTON_RIGHT) {
                rightDown_ = true;
                rightSeen_ = false;
                break;
            }
            if (e.button.button != SDL_BUTTON_LEFT) break;
            mouse_ = mouseDownAt_ = fromPoints(float(e.button.x), float(e.button.y));
            hasMouse_ = true;
            mouseDown_ = true;
            mouseSeen_ = false;
            mouseFresh_ = true;
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            if (e.button.button == SDL_BUTTON_RIGHT) {
                if (rightSeen_)
                    rightDown_ = false;
                else
                    rightUpPending_ = true;
                break;
            }
            if (e.button.button != SDL_BUTTON_LEFT) break;
            mouse_ = fromPoints(float(e.button.x), float(e.button.y));
            // A click quicker than a frame still reaches the game as a press and a release.
            if (mouseSeen_)
                mouseDown_ = false;
            else
                mouseUpPending_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) mouseInside_ = false;
            break;
        case SDL_FINGERDOWN: {
            // Touches are numbered from 1 (the mouse is 0), reusing the smallest free number,
            // but not one lifted since the last frame: to the game that would be the same
            // finger moving, not a lift and a new press.
            int id = 1;
            while (std::any_of(touches_.begin(), touches_.end(),
                               [&](const TouchPoint& t) { return t.id == id; }) ||
                   liftedSinceFrame_.count(id))
                ++id;
            Vec2 at = fromTouch(e.tfinger.x, e.tfinger.y);
            touches_.push_back({e.tfinger.fingerId, id, at, at, false, false});
            break;
        }
        case SDL_FINGERMOTION:
            for (auto& t : touches_)
                if (t.sdl == e.tfinger.fingerId) t.pos = fromTouch(e.tfinger.x, e.tfinger.y);
            break;
        case SDL_FINGERUP:
            for (auto& t : touches_)
                if (t.sdl == e.tfinger.fingerId) {
                    t.lifted = true;
                    // Where it lifts is its last move: a flick may end far from any frame.
                    t.pos = fromTouch(e.tfinger.x, e.tfinger.y);
                    if (t.seen) {
                        liftedSinceFrame_.insert(t.id);
                        liftedAt_.push_back({t.id, t.pos});
                    }
                }
            std::erase_if(touches_, [&](const TouchPoint& t) { return t.lifted && t.seen; });
            break;
        case SDL_KEYDOWN: {
            if (e.key.repeat) break;
            SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) keys_.insert("back");
            if (k == SDLK_F11) fullscreen_ = true;
            if (k == SDLK_F12) screenshot_ = true;
            if (k == SDLK_m) mute_ = true;
            if (k == SDLK_t && !tilting_) {
                tilting_ = true;
                tiltAnchor_ = mouse_;
            }
            if (k == SDLK_k) {
                shakeHeld_ = true;
                shake_ = kShakeSeconds;
            }
            std::string name = SDL_GetKeyName(k);
            for (char& c : name) c = char(std::tolower((unsigned char)c));
            if (!name.empty()) keys_.insert(name);
            // A tap quicker than a frame still counts as held for one frame.
            if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) tappedKeys_.insert("back");
            if (!name.empty()) tappedKeys_.insert(name);
            tappedScans_.insert(e.key.keysym.scancode);
            break;
        }
        case SDL_KEYUP: {
            SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) keys_.erase("back");
            if (k == SDLK_t) tilting_ = false;
            if (k == SDLK_k) shakeHeld_ = false;
            std::string name = SDL_GetKeyName(k);
            for (char& c : name) c = char(std::tolower((unsigned char)c));
            keys_.erase(name);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            openController(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = controllers_.find(e.cdevice.which);
            if (it != controllers_.end()) {
                SDL_GameControllerClose(it->second);
                controllers_.erase(it);
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) padKeys_.insert("back");
            break;
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) padKeys_.erase("back");
            break;
        default:
            break;
    }
}

bool DeviceInput::hasSensor() const {
    if (sensor_ || outerRead_) return true;
    for (auto& [id, c] : controllers_)
        if (SDL_GameControllerIsSensorEnabled(c, SDL_SENSOR_ACCEL)) return true;
    return false;
}

Vec3 DeviceInput::sensorReading(bool& have) {
    float d[3] = {0, 0, 0};
    have = false;
    if (sensor_ && SDL_SensorGetData(sensor_, d, 3) == 0) {
        have = true;
        return accelerationInG(d, SDL_GetDisplayOrientation(0));
    }
    SDL_DisplayOrientation screen = SDL_ORIENTATION_PORTRAIT;
    outerRead_ = outer_ && outer_(d, screen);
    if (outerRead_) {
        have = true;
        return accelerationInG(d, screen);
    }
    for (auto& [id, c] : controllers_)
        if (SDL_GameControllerIsSensorEnabled(c, SDL_SENSOR_ACCEL) &&
            SDL_GameControllerGetSensorData(c, SDL_SENSOR_ACCEL, d, 3) == 0) {
            have = true;
            return accelerationInG(d, SDL_ORIENTATION_PORTRAIT);
        }
    return {0, 0, -1};
}

RawInput DeviceInput::frame(VirtualPad& pad, const std::vector<PadControl>& controls, float dt) {
    RawInput raw;
    std::vector<PadFinger> all;
    // A press is its own whatever the finger before it did: quick taps, one finger on the
    // button and the next on the stick, often come within one frame.
    // A new press is seen where it came down, and its first move only in the next frame: a
    // fast finger takes what it touched, not what it had reached when the frame came.
    if (mouseDown_) all.push_back({0, mouseFresh_ ? mouseDownAt_ : mouse_, mouseFresh_});
    for (auto& t : touches_) all.push_back({t.id, t.seen ? t.pos : t.downAt, !t.seen});
    if (rightDown_) {
        // On the first on-screen button the scene shows (none shows more than one).
        auto b = std::find_if(controls.begin(), controls.end(),
                              [](const PadControl& c) { return c.name != "joystick"; });
        if (b != controls.end()) all.push_back({kRightButtonFinger, b->centre});
    }
    // The scene's own fingers lifted since the last frame (not the controls'): the last of
    // them lifted where the pointer now is.
    bool lift = false;
    Vec2 liftedAt;
    for (const PadFinger& f : liftedAt_)
        if (!pad.captured(f.id)) lift = true, liftedAt = f.pos;
    liftedAt_.clear();
    pad.update(controls, all);
    for (auto& f : all)
        if (!pad.captured(f.id) && f.id != kRightButtonFinger) raw.fingers.push_back({f.id, f.pos});
    if (!raw.fingers.empty())
        pointer_ = raw.fingers.front().pos;
    else if (lift)
        pointer_ = liftedAt;
    else if (hasMouse_ && touches_.empty() && !(mouseDown_ && pad.captured(0)))
        pointer_ = mouse_;
    // Else no finger is down and no mouse shows the way: the pointer rests where the last
    // finger lifted, never at a corner the screen was not touched at.
    bool held = !raw.fingers.empty();
    if (held && !engineHeld_) pressStart_ = pointer_;
    engineHeld_ = held;
    mouseSeen_ = mouseDown_;
    if (mouseUpPending_) mouseDown_ = mouseUpPending_ = false;
    rightSeen_ = rightDown_;
    if (rightUpPending_) rightDown_ = rightUpPending_ = false;
    mouseFresh_ = false;
    liftedSinceFrame_.clear();
    for (auto& t : touches_) {
        // A flick lifted before this frame saw it: the next one releases it where it lifted.
        if (t.lifted && !t.seen) liftedAt_.push_back({t.id, t.pos});
        t.seen = true;
        if (t.lifted) liftedSinceFrame_.insert(t.id);
    }
    std::erase_if(touches_, [](const TouchPoint& t) { return t.lifted; });
    raw.pointer = pointer_;

    raw.keysHeld = keys_;
    raw.keysHeld.insert(tappedKeys_.begin(), tappedKeys_.end());
    tappedKeys_.clear();
    for (auto& k : padKeys_) raw.keysHeld.insert(k);

    // The device's own axes and buttons: keyboard first, then any game controller.
    const Uint8* ks = SDL_GetKeyboardState(nullptr);
    auto key = [&](SDL_Scancode sc) { return ks[sc] != 0 || tappedScans_.count(sc) > 0; };
    float h = float(int(key(SDL_SCANCODE_RIGHT) || key(SDL_SCANCODE_D)) -
                    int(key(SDL_SCANCODE_LEFT) || key(SDL_SCANCODE_A)));
    float v = float(int(key(SDL_SCANCODE_UP) || key(SDL_SCANCODE_W)) -
                    int(key(SDL_SCANCODE_DOWN) || key(SDL_SCANCODE_S)));
    const Vec2 arrows{h, v};  // the keyboard's alone: on a desktop they tilt too
    bool jump = key(SDL_SCANCODE_SPACE);
    bool fire = key(SDL_SCANCODE_LCTRL) || key(SDL_SCANCODE_RETURN) || key(SDL_SCANCODE_KP_ENTER);
    tappedScans_.clear();
    for (auto& held : controllers_) {
        SDL_GameController* c = held.second;  // clang 14 (the browser build's) captures no binding
        auto axis = [&](SDL_GameControllerAxis a) {
            float x = float(SDL_GameControllerGetAxis(c, a)) / 32767.f;
            return std::fabs(x) < 0.2f ? 0.f : std::clamp(x, -1.f, 1.f);
        };
        auto btn = [&](SDL_GameControllerButton b) {
            return SDL_GameControllerGetButton(c, b) != 0;
        };
        float ch = axis(SDL_CONTROLLER_AXIS_LEFTX);
        float cv = -axis(SDL_CONTROLLER_AXIS_LEFTY);
        if (btn(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) ch = -1;
        if (btn(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) ch = 1;
        if (btn(SDL_CONTROLLER_BUTTON_DPAD_UP)) cv = 1;
        if (btn(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) cv = -1;
        if (std::fabs(ch) > std::fabs(h)) h = ch;
        if (std::fabs(cv) > std::fabs(v)) v = cv;
        jump = jump || btn(SDL_CONTROLLER_BUTTON_A);
        fire = fire || btn(SDL_CONTROLLER_BUTTON_X) || btn(SDL_CONTROLLER_BUTTON_B) ||
               SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16000;
    }
    raw.axes["Horizontal"] = h;
    raw.axes["Vertical"] = v;
    if (jump) raw.buttonsHeld.insert("Jump");
    if (fire) raw.buttonsHeld.insert("Fire1");

    raw.virtualAxes = pad.axes();
    raw.virtualButtonsHeld = pad.buttons();
    // The shake key's picture held on the screen shakes as the key does; the scene reads it
    // from the accelerometer only, never as a button.
    bool shakePictureHeld = raw.virtualButtonsHeld.erase(kShakeControl) > 0;

    // The accelerometer: the emulation while it is used, else a real sensor, else flat.
    if (shakeHeld_ || shakePictureHeld) shake_ = kShakeSeconds;
    if (shake_ > 0) {
        shake_ -= dt;
        ++shakeStep_;
        bool odd = shakeStep_ % 2;
        accel_ = {odd ? -3.f : 3.f, odd ? 2.f : -2.f, -1.f};
    } else if (tilting_) {
        Vec2 d = (mouse_ - tiltAnchor_) / kTiltPixelsPerG;
        Vec2 t{d.x, -d.y};
        float l = t.length();
        if (l > 1) t = t / l;
        float z2 = std::max(0.f, 1 - t.x * t.x - t.y * t.y);
        accel_ = {t.x, t.y, -std::sqrt(z2)};
    } else {
        bool have = false;
        accel_ = sensorReading(have);
        if (!have) {
            // No sensor: the arrow keys tip the device, easing in and out like a hand would.
            Vec2 want = arrows * kKeyTilt;
            Vec2 d = want - keyTilt_;
            float step = kKeyTiltRate * dt;
            keyTilt_ = d.length() <= step ? want : keyTilt_ + d.normalized() * step;
            float z2 = std::max(0.f, 1 - keyTilt_.x * keyTilt_.x - keyTilt_.y * keyTilt_.y);
            accel_ = {keyTilt_.x, keyTilt_.y, -std::sqrt(z2)};
        }
    }
    raw.acceleration = accel_;
    raw.accelerometer = hasSensor();
    // The arrow keys tilt only in the background: where the scene steers by them instead
    // (the stomping course), a level popping up over the course would only be in the way.
    if (tilting_ || shake_ > 0 || (keyTilt_ != Vec2{} && sceneReadsTilt_))
        indicator_ = 1;
    else
        indicator_ = std::max(0.f, indicator_ - dt * 2.5f);
    return raw;
}

}  // namespace sp::front
