#pragma once
// The access layer: between the devices and the engine's input. In the keys and switch
// modes it moves a focus over what can be chosen and makes the presses, drags, axes and
// tilts a finger or a device would, so each activity judges them by its own rules.
//
// What can be chosen is found from the scene: the buttons of a shown panel; else the items
// that can be dragged (choosing one lifts it, then the places items go and "put back" are
// scanned, and choosing a place drags it there); else the things that take a tap and the
// buttons, a half of the screen at a time when there are many. A scene that is steered or
// tilted says how in its "access" block (SceneAccess).
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/object.h"

namespace sp {

class Engine;

enum class AccessMode { Touch, Keys, OneSwitch, TwoSwitch };
std::optional<AccessMode> accessModeNamed(const std::string& name);
const char* accessModeName(AccessMode m);

// A scene's own word on access (its "access" block).
struct SceneAccess {
    struct Action {
        std::string button;                 // an on-screen button held ("Jump", "Fire1")
        std::map<std::string, float> axes;  // on-screen axes held ("Vertical": -1)
        float seconds = 0.2f;               // how long it is held
    };
    // On-screen axes held all along while no action holds them: walking or driving on.
    std::map<std::string, float> walk;
    // With one switch only, also held between presses: what the second switch would do
    // (the runner keeps low while its one switch jumps).
    std::map<std::string, float> rest;
    std::vector<Action> actions;  // switch 1, switch 2 (one switch: the first)
    std::vector<Vec2> leans;      // the tilts (in g) each press moves on to, in turn
    // One object (by name) per lean: with switches the ring goes over them and a press tips
    // the device the way of the one it is on, so the child picks the way (the ball's maze).
    // They are shown only while they are scanned.
    std::vector<std::string> marks;
    bool shake = false;  // each press shakes the device once
    // Objects (by name) offered as places for a lifted item beside the items' own places.
    std::vector<std::string> places;
    // Objects (by name) lifted and carried like items, that a finger moves without a drag
    // of their own.
    std::vector<std::string> items;
    // An object a finger moves from wherever it touches (the pocket): each press drags it
    // to the next of these places in turn, as a finger would, with no scan in between.
    struct Carry {
        std::string item;
        std::vector<std::string> to;
    };
    Carry carry;
    bool steered() const { return !walk.empty() || !actions.empty(); }
    bool tilted() const { return !leans.empty() || shake; }
    bool carried() const { return !carry.item.empty(); }
};

// The keys each input is read from (names as the platform gives them); remappable.
struct AccessKeys {
    std::string switch1 = "space", switch2 = "return";
    std::string next = "right", previous = "left", up = "up", down = "down";
};

class AccessLayer {
public:
    static constexpr float kMinStep = 0.5f, kMaxStep = 5.f, kDefaultStep = 1.5f;
    static constexpr float kLock = 0.5f;  // seconds after an accepted press that count as it

    explicit AccessLayer(Engine& e) : e_(e) {}

    void setMode(AccessMode m);
    AccessMode mode() const { return mode_; }
    bool on() const { return mode_ != AccessMode::Touch; }
    // The scan step in seconds, held within 0.5 to 5.
    void setStep(float seconds);
    float step() const { return step_; }
    // Game speed in the access modes: 0.5, 0.75 or 1 (others are refused: false).
    bool setSpeed(float s);
    float speed() const { return on() ? speed_ : 1.f; }
    // Timers (the timer bars) in the access modes: times as long (2: doubled), or 0: off.
    void setTimerFactor(float f) { timerFactor_ = f; }
    float timerFactor() const { return on() ? timerFactor_ : 1.f; }
    // As set, also while touch leaves them unused (the grown-ups' area shows them).
    float chosenSpeed() const { return speed_; }
    float chosenTimerFactor() const { return timerFactor_; }
    AccessKeys& keys() { return keys_; }

    // The scene being installed: what it says of itself, and a fresh start.
    void sceneChanged(const SceneAccess& sa);
    // A switch going down now (the scenario runner; the keys come through filter).
    void pressSwitch(int n);
    // This frame's input as the engine sees it, from the devices' and the real frame time.
    // The device's own input while the layer is off (no copy), else the layer's; valid
    // until the next call.
    const RawInput& filter(const RawInput& device, float realDt);

    // What the ring is on: an object, or "left", "right" (halves), "back" (put back).
    GameObject* focusObject() const;
    std::string focusName() const;
    struct Ring {
        Vec2 centre, size;  // canvas pixels
    };
    std::optional<Ring> ring() const;
    // A press now would be taken: the lock after the last one is over and no tap or drag
    // of the layer's own is under way.
    bool ready() const { return lock_ <= 0 && (finger_ == Finger::Up || finger_ == Finger::Holding); }
    // An item held up, waiting for its place.
    bool lifted() const { return lifted_.get() != nullptr; }
    const GameObject* liftedItem() const { return lifted_.get(); }

private:
    enum class Kind { Button, Tap, Drag, Place, PutBack, Half, Lean };
    struct Target {
        Kind kind;
        ObjRef obj;
        Vec2 at, size;  // canvas pixels
        int half = 0;   // 0 left, 1 right; for a lean's mark, which lean
    };
    // Grab: down where a carried thing stands, then moving it to its place.
    enum class Finger { Up, Tap, Holding, Grab, Moving, Release };

    std::vector<Target> gather();
    void addButtons(std::vector<Target>& out) const;
    void addPlaces(std::vector<Target>& out) const;
    bool panelShown() const;
    Vec2 screenOf(const GameObject& o) const;
    Vec2 sizeOf(const GameObject& o) const;
    bool onScreen(Vec2 at) const;
    void choose(const Target& t);
    void steerPress(int n);
    void tiltPress();
    void carryPress();
    // The marks of the leans are scanned: with switches, outside a panel.
    bool leansScanned() const;
    void showMarks(bool on);
    void restartScan();
    void scan(float dt, size_t n);
    void makeFinger(RawInput& out, float dt);

    Engine& e_;
    AccessMode mode_ = AccessMode::Touch;
    float step_ = kDefaultStep, speed_ = 1.f, timerFactor_ = 2.f;
    AccessKeys keys_;
    SceneAccess scene_;

    std::vector<Target> targets_;
    size_t index_ = 0;
    float dwell_ = 0;  // seconds on the current target
    int laps_ = 0;     // full rounds of a half without a press
    float lock_ = 0;
    std::vector<int> pending_;  // switches pressed since the last frame
    std::set<std::string> keysBefore_;
    RawInput filtered_;
    int inHalf_ = -1;
    int halves_ = -1;  // the scene is scanned by halves: -1 not known yet
    ObjRef lifted_;
    Vec2 liftedAt_;

    Finger finger_ = Finger::Up;
    Vec2 fingerAt_, moveFrom_;
    ObjRef moveTo_;
    int moveFrame_ = 0;
    int fingerSerial_ = 1000;

    float actionLeft_ = 0;
    int action_ = -1;
    size_t lean_ = 0;
    bool leaning_ = false;
    Vec2 keyLean_;  // keys mode: the way the last arrow tipped it, kept until told otherwise
    float shakeLeft_ = 0;
    int shakeStep_ = 0;
    size_t carryNext_ = 0;  // the place the next press carries to
};

}  // namespace sp
