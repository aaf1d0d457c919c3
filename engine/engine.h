#pragma once
// The engine: one scene at a time, stepped frame by frame.
//
// Frame order (Engine::tick, in engine.cpp; the part doing each step in brackets):
//   1. input for this frame (set by the platform before tick, through the access layer)
//   2. clocks: real time; game time += min(real dt, maxFrame) * timeScale
//   3. sceneStart for behaviours not yet started, on active objects, in scene order
//   4. fixed physics steps of 0.02 s game time: physicsTick, the objects moved, scaled or
//      switched since the last step handed to Box2D, the Box2D step, then the trigger and
//      collision hooks it produced [PhysicsBridge]
//   5. pointer hooks (press, release, drag) and UI button clicks [PointerRouter]
//   6. frameTick
//   7. scheduled calls, timed sequences and delayed destruction that are due [Scheduler]
//   8. animators and particles [Animation]
//   9. lateFrameTick
//  10. removal of destroyed objects [SceneInstaller]
// A scene load asked for inside a hook takes effect right after that hook; the rest of
// that frame is skipped and the new scene starts on the next frame [SceneInstaller].
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/access.h"
#include "engine/animation.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/behaviour.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/physics_bridge.h"
#include "engine/pointer_router.h"
#include "engine/prefs.h"
#include <utility>
#include "engine/scene_installer.h"
#include "engine/scheduler.h"

namespace sp {

struct EngineOptions {
    std::string scenesDir = "scenes";
    std::string assetsDir = "assets";
    std::uint32_t seed = 1;
    float fixedStep = 0.02f;
    float maxFrame = 1.0f / 3.0f;
    Vec2 screen{1280, 720};
    float dragThreshold = 6;  // pixels before a press becomes a drag
};

struct RaycastHit {
    GameObject* object = nullptr;
    float distance = 0;
    Vec2 point;
    Vec2 normal;
    explicit operator bool() const { return object != nullptr; }
};

class Engine {
public:
    Engine(const Registry& registry, EngineOptions opts = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the behaviours are running in (one at a time).
    static Engine& current();
    static bool exists();

    // ---- scenes ----
    // Loads now (outside hooks) or right after the running hook. Returns "" or the one
    // line that says why the scene could not be loaded (the current scene then stays).
    std::string loadScene(int buildIndex);
    std::string loadSceneFile(const std::string& path, int buildIndex);
    std::string loadSceneJson(const nlohmann::json& scene, const std::string& label, int buildIndex);
    int activeSceneIndex() const { return sceneIndex_; }
    const std::string& sceneFile() const { return sceneFile_; }
    std::string scenePath(int buildIndex) const;

    // ---- the frame ----
    void setInput(const RawInput& raw) { rawInput_ = raw; }
    void tick(float realDt);
    void setAppPaused(bool paused);
    // The sceneStart of every behaviour still waiting for it, as the next frame would run
    // them first: for tools that act on the scene between frames (the scenario runner).
    void runPendingStarts();
    bool appPaused() const { return appPaused_; }
    long frameCount() const { return frames_; }

    // ---- clocks ----
    double time() const { return gameTime_; }
    double realTime() const { return realTime_; }
    float deltaTime() const { return gameDt_; }
    float unscaledDeltaTime() const { return realDt_; }
    float fixedDeltaTime() const { return opts_.fixedStep; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }

    // ---- the wall clock ----
    // Seconds since the epoch, for the local date. A fixed start (headless runs, so they
    // repeat) makes it move with the frames' real time; otherwise it is the system's.
    // advanceClock moves it on as if that long had been played; the play time keeper takes
    // the seconds so moved with takeAdvancedClock.
    double wallClock() const;
    void fixWallClock(double start) { wallFixed_ = true, wallStart_ = start - realTime_; }
    void advanceClock(double s) { wallOffset_ += s, clockAdvanced_ += s; }
    double takeAdvancedClock() { return std::exchange(clockAdvanced_, 0.0); }

    // ---- random numbers ----
    void seed(std::uint32_t s) { rng_.seed(s); }
    int randomRange(int a, int b);        // a .. b-1
    float randomRange(float a, float b);  // a .. b, both ends possible

    // ---- objects ----
    const std::vector<std::shared_ptr<GameObject>>& objects() const { return objects_; }
    const std::vector<std::shared_ptr<GameObject>>& templates() const { return templates_; }
    GameObject* find(const std::string& name) const;  // active first, then inactive
    GameObject* findWithTag(const std::string& tag) const;  // active only
    std::vector<GameObject*> findAllWithTag(const std::string& tag) const;
    ObjRef instantiate(const GameObject& original, Vec3 position, float rotationDeg = 0,
                       GameObject* parent = nullptr);
    void destroy(GameObject* obj, float delay = 0);
    void setActive(GameObject& obj, bool on);
    GameObject* mainCamera() const;
    Vec2 worldToScreen(Vec3 world) const;
    Vec3 screenToWorld(Vec2 screen) const;
    // The world point at `depth` in front of the camera: x, y as above, z = camera z + depth.
    Vec3 screenToWorld(Vec2 screen, float depth) const;
    Vec2 screenSize() const { return opts_.screen; }
    void setScreenSize(Vec2 s) { opts_.screen = s; }
    float pixelsPerUnit() const;

    RaycastHit raycast(Vec2 origin, Vec2 direction, float maxDistance = 1e6f) const;

    // ---- UI ----
    // Presses a UI button as a click would; false when it is not there to press.
    bool clickButton(GameObject& buttonObject);
    GameObject* uiObjectAt(Vec2 screen) const;
    // True while a hook, scheduled call or button operation of a behaviour runs.
    bool inHook() const { return inHook_; }
    // While a panel ("modal" image) is shown, touches reach only the UI inside panels.
    bool heldBehindPanel(const GameObject& o) const;

    // ---- services ----
    Console& console() { return console_; }
    Input& input() { return input_; }
    const Input& input() const { return input_; }
    // Keys and switches in place of a finger or a tilted device (touch mode: nothing).
    AccessLayer& access() { return access_; }
    const AccessLayer& access() const { return access_; }
    PrefsStore& prefs() { return *prefs_; }
    void setPrefs(std::unique_ptr<PrefsStore> p);
    AudioBackend& audio() { return *audio_; }
    void setAudio(std::unique_ptr<AudioBackend> a);
    PhysicsWorld& physics() { return bridge_.world(); }
    const PhysicsWorld& physics() const { return bridge_.world(); }
    AssetCatalog& assets() { return assets_; }
    const AssetCatalog& assets() const { return assets_; }
    // "" or why the catalogue of pictures and sounds could not be read.
    const std::string& assetsError() const { return assetsError_; }
    // "" or what makes the game unusable from the start: the catalogue, or a scenes folder
    // with two files for one build index.
    const std::string& startupError() const { return assetsError_.empty() ? scenesError_ : assetsError_; }
    const Registry& registry() const { return registry_; }
    // Where a sprite's sorting layer draws, in the order the registry gives.
    int sortingLayerRank(const std::string& layer) const { return registry_.sortingLayerRank(layer); }
    const EngineOptions& options() const { return opts_; }

    void quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }
    void setOrientation(const std::string& o) { orientation_ = o; }
    const std::string& orientation() const { return orientation_; }
    void setSleepTimeout(int s) { sleepTimeout_ = s; }
    int sleepTimeout() const { return sleepTimeout_; }
    // All sound off: the player's switch (the M key, --mute), which the front end applies to
    // its sound device and the speaker buttons show; it outlives scenes.
    void setAllSoundOff(bool off) { allSoundOff_ = off; }
    bool allSoundOff() const { return allSoundOff_; }
    // The grown-ups' volumes, 0 to 1, by what a sound is: a spoken line, a source's looping
    // music, or any other effect. A change reaches the sources already playing.
    enum class SoundGroup { voice, effects, music };
    void setGroupVolume(SoundGroup g, float v);
    float groupVolume(SoundGroup g) const { return groupVolume_[int(g)]; }
    SoundGroup soundGroup(const AudioSource& src, const AudioClip& clip) const;
    // The volume the mixer was last given for a source (its own times its group's).
    float mixedVolume(const AudioSource& src) const;

    // The clips started on any source, in order: the recent ones, bounded (scenario checks
    // read them and forget what they have seen).
    std::vector<std::string>& soundsStarted() { return soundsStarted_.items(); }
    RecentLines& soundLog() { return soundsStarted_; }

    // ---- used by components and behaviours ----
    void schedule(Behaviour& b, const std::string& method, float delay, float interval, bool repeat);
    void cancel(Behaviour& b, const std::string& method);
    bool scheduled(const Behaviour& b, const std::string& method) const;
    void sequence(Behaviour& b, std::vector<Behaviour::Step> steps);
    void playSource(AudioSource& src, const AudioClip& clip);
    void stopSource(AudioSource& src);
    void muteSource(AudioSource& src);
    void colliderEnabledChanged(Collider2D& c);
    void bodyTypeChanged(Body2D& b);
    // Its transform or activation changed: the next physics sync looks at it.
    void queueChanged(GameObject& o) { bridge_.queue(o); }
    // Some object was switched, reparented, destroyed or added: what depends on whether
    // objects are on (their sounds) is looked at again.
    void activityChanged() { ++activity_; }
    std::mt19937& effectsRng() { return fxRng_; }

    // Runs f as a hook of b: a broken reference stops it with one log line.
    template <class F>
    void invoke(Behaviour& b, const char* hook, F&& f);

private:
    friend class Scheduler;
    friend class PointerRouter;
    friend class SceneInstaller;
    friend class PhysicsBridge;
    friend class Animation;

    // What each pass visits, in scene order, so objects without behaviours or bodies
    // cost nothing in them; rebuilt after objects come or go.
    struct HookEntry {
        GameObject* obj;
        Behaviour* b;  // null: the object's own start (particles)
    };
    // One behaviour in a frame pass, with whether its object is live (not destroyed, active
    // in the tree) as of the activity count `liveAt`: a pass reads the object only after
    // something switched. Sixteen bytes, so a pass over hundreds stays in few cache lines.
    // The low half of the count is enough: a false match needs exactly 2^32 switches
    // between two looks.
    struct TickEntry {
        Behaviour* b;
        std::uint32_t liveAt = ~std::uint32_t(0);
        bool live = false;
    };
    struct HookLists {
        std::vector<TickEntry> physicsTick, frameTick, lateFrameTick;
        std::vector<HookEntry> start;
        std::vector<GameObject*> audio;
        std::vector<GameObject*> animated;  // with an animator or particles
    };

    bool runStarts();
    void syncAudio();
    bool runPhysics();
    template <class Call>
    bool runFrameHook(const char* hook, std::vector<TickEntry> HookLists::*list, Call call);
    void markDestroyed(GameObject& o);
    bool loadPending() const { return installer_.pending(); }
    // The waiting load, if any; true when there was one (the frame then stops).
    bool loadPendingNow() { return installer_.pending() && installer_.loadPendingNow(); }
    void logBroken(Behaviour& b, const char* hook, const std::string& field, const std::string& what);
    GameObject* bySerial(std::uint64_t s) const;
    void refreshRosters();

    const Registry& registry_;
    EngineOptions opts_;
    Console console_;
    Input input_;
    RawInput rawInput_;
    std::unique_ptr<PrefsStore> prefs_;
    // The catalogue outlives the audio backend: a mixer still making clips reads it.
    AssetCatalog assets_;
    std::unique_ptr<AudioBackend> audio_;
    std::string assetsError_;
    std::string scenesError_;

    std::vector<std::shared_ptr<GameObject>> objects_;
    std::vector<std::shared_ptr<GameObject>> templates_;
    std::unordered_map<std::uint64_t, std::weak_ptr<GameObject>> serials_;
    std::uint64_t nextSerial_ = 1;
    int sceneIndex_ = -1;
    std::string sceneFile_;
    bool inHook_ = false;
    bool anyDestroyed_ = false;
    bool sceneChangedInFrame_ = false;
    std::set<std::uint64_t> startedParticles_;

    HookLists hooks_;
    bool rostersDirty_ = true;
    std::uint64_t activity_ = 0, audioSyncedAt_ = ~std::uint64_t(0);

    double gameTime_ = 0, realTime_ = 0, physicsTime_ = 0;
    float gameDt_ = 0, realDt_ = 0, timeScale_ = 1;
    long frames_ = 0;
    std::mt19937 rng_;
    std::mt19937 fxRng_{12345};
    bool appPaused_ = false;
    bool quit_ = false;
    std::string orientation_ = "landscape";
    int sleepTimeout_ = 0;
    bool allSoundOff_ = false;
    float groupVolume_[3] = {1, 1, 1};
    bool wallFixed_ = false;
    double wallStart_ = 0, wallOffset_ = 0, clockAdvanced_ = 0;
    RecentLines soundsStarted_;

    // The parts, each in its own file; declared last, so they are made after and gone
    // before the state they use.
    PhysicsBridge bridge_{*this};
    Scheduler scheduler_{*this};
    PointerRouter router_{*this};
    Animation animation_{*this};
    SceneInstaller installer_{*this};
    AccessLayer access_{*this};

    friend class SceneLoader;
};

// ---- the services as behaviour code reads them ----
inline Engine& engine() { return Engine::current(); }
inline float deltaTime() { return engine().deltaTime(); }
inline double gameTime() { return engine().time(); }
inline float timeScale() { return engine().timeScale(); }
inline void setTimeScale(float s) { engine().setTimeScale(s); }
inline void loadScene(int index) { engine().loadScene(index); }
inline int activeSceneIndex() { return engine().activeSceneIndex(); }
inline void log(const std::string& line) { engine().console().write(line); }
inline Input& input() { return engine().input(); }
inline PrefsStore& prefs() { return engine().prefs(); }
inline int randomRange(int a, int b) { return engine().randomRange(a, b); }
inline float randomRange(float a, float b) { return engine().randomRange(a, b); }
inline ObjRef instantiate(const GameObject& t, Vec3 pos, float rot = 0) {
    return engine().instantiate(t, pos, rot);
}
inline void destroy(GameObject* o, float delay = 0) { engine().destroy(o, delay); }
inline GameObject* findWithTag(const std::string& tag) { return engine().findWithTag(tag); }
inline GameObject* findObject(const std::string& name) { return engine().find(name); }

template <class F>
void Engine::invoke(Behaviour& b, const char* hook, F&& f) {
    bool outer = inHook_;
    inHook_ = true;
    try {
        f();
    } catch (const BrokenRef& e) {
        logBroken(b, hook, e.field, e.what());
    } catch (const std::exception& e) {
        logBroken(b, hook, "", std::string("fault: ") + e.what());
    }
    inHook_ = outer;
}

}  // namespace sp
