/*
 * Runs one game scene at a time and steps it frame by frame. tick() is the heart: it updates input
 * and clocks, then calls the starts, physics, pointer, frame and scheduler steps in a fixed order,
 * and a step that returns false ends that chain. Those passes walk the raw-pointer lists in
 * hooks_, which refreshRosters() rebuilds from objects_ once rostersDirty_ is set. The counter
 * activity_ tells the passes and the audio sync when an object's live state has to be read again.
 * Destruction only flags objects; their removal waits for points where no pass is walking them.
 * Scene, physics, pointer and timer calls are handed on to the member parts.
 */
#include "engine/engine.h"

#include <chrono>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/random.h"

namespace sp {

// Not owning. The constructor points it at the newest engine, and the destructor clears it only if
// it still points at the engine being destroyed.
static Engine* gCurrent = nullptr;

Engine& Engine::current() {
    if (!gCurrent) throw std::logic_error("no engine is running");
    return *gCurrent;
}
bool Engine::exists() { return gCurrent != nullptr; }

// A failed asset or scene folder check does not throw: the text is kept for startupError() and
// written to the console, so the caller has to ask for it. gCurrent is set before either check
// runs.
Engine::Engine(const Registry& registry, EngineOptions opts)
    : registry_(registry),
      opts_(std::move(opts)),
      prefs_(std::make_unique<PrefsStore>()),
      audio_(std::make_unique<NullAudio>()),
      rng_(opts_.seed) {
    gCurrent = this;
    assetsError_ = assets_.load(opts_.assetsDir);
    if (!assetsError_.empty()) console_.error(assetsError_);
    scenesError_ = installer_.checkFolder();
    if (!scenesError_.empty()) console_.error(scenesError_);
}

// The scene is cleared while gCurrent still points here, so code that runs during the teardown can
// still reach Engine::current().
Engine::~Engine() {
    installer_.clearScene();
    if (gCurrent == this) gCurrent = nullptr;
}

void Engine::setPrefs(std::unique_ptr<PrefsStore> p) { prefs_ = std::move(p); }
void Engine::setAudio(std::unique_ptr<AudioBackend> a) {
    // Sources keep channels of the old backend: reopen them.
    audio_ = std::move(a);
    for (auto& o : objects_)
        if (o->audio) o->audio->channel = audio_->openChannel();
}

const std::string& Behaviour::className() const { return info_->name; }

// ---- random numbers ----

int Engine::randomRange(int a, int b) {
    // An empty or reversed range gives a back without drawing, so the generator's sequence does
    // not move on.
    if (b <= a) return a;
    // The width is taken in 64 bits because b - a can overflow an int. For a = 3 and b = 7 the
    // width is 4, the draw is 0 to 3 and the result 3 to 6.
    return a + int(drawBelow(rng_, std::uint32_t(std::int64_t(b) - a)));
}

float Engine::randomRange(float a, float b) {
    // Reversed ends are swapped here, while the int overload returns a for them.
    if (b < a) std::swap(a, b);
    // Both ends must be reachable: draw on a grid of 2^24 + 1 points.
    double f = double(drawBelow(rng_, (1u << 24) + 1)) / double(1u << 24);
    // The draw runs from 0 to 2^24 inclusive, so f reaches exactly 0 and exactly 1. A draw of 2^23
    // gives f = 0.5, which for the range 2 to 4 returns 3.
    return float(a + (double(b) - a) * f);
}

// ---- scenes, the parts' services ----

std::string Engine::loadScene(int buildIndex) { return installer_.loadScene(buildIndex); }
std::string Engine::loadSceneFile(const std::string& path, int buildIndex) {
    return installer_.loadSceneFile(path, buildIndex);
}
std::string Engine::loadSceneJson(const nlohmann::json& scene, const std::string& label, int buildIndex) {
    return installer_.loadSceneJson(scene, label, buildIndex);
}
std::string Engine::scenePath(int buildIndex) const { return installer_.scenePath(buildIndex); }
ObjRef Engine::instantiate(const GameObject& original, Vec3 position, float rotationDeg, GameObject* parent) {
    return installer_.instantiate(original, position, rotationDeg, parent);
}

void Engine::colliderEnabledChanged(Collider2D& c) { bridge_.colliderEnabledChanged(c); }
void Engine::bodyTypeChanged(Body2D& b) { bridge_.bodyTypeChanged(b); }
bool Engine::clickButton(GameObject& buttonObject) { return router_.clickButton(buttonObject); }
GameObject* Engine::uiObjectAt(Vec2 screen) const { return router_.uiObjectAt(screen); }
bool Engine::heldBehindPanel(const GameObject& o) const { return router_.heldBehindPanel(o); }

void Engine::schedule(Behaviour& b, const std::string& method, float delay, float interval, bool repeat) {
    scheduler_.schedule(b, method, delay, interval, repeat);
}
void Engine::cancel(Behaviour& b, const std::string& method) { scheduler_.cancel(b, method); }
bool Engine::scheduled(const Behaviour& b, const std::string& method) const {
    return scheduler_.scheduled(b, method);
}
void Engine::sequence(Behaviour& b, std::vector<Behaviour::Step> steps) {
    scheduler_.sequence(b, std::move(steps));
}

// Gives null for an unknown serial, an expired object and one flagged destroyed but not yet
// removed. The pointer does not own the object, so it must not be kept past the object's removal.
GameObject* Engine::bySerial(std::uint64_t s) const {
    auto it = serials_.find(s);
    if (it == serials_.end()) return nullptr;
    auto p = it->second.lock();
    return p && !p->destroyed ? p.get() : nullptr;
}

RaycastHit Engine::raycast(Vec2 origin, Vec2 direction, float maxDistance) const {
    const PhysicsWorld& world = physics();
    RayHit h = world.raycast(origin, direction, maxDistance);
    RaycastHit out;
    if (!h) return out;
    out.object = bySerial(world.colliderUserData(h.collider));
    // A hit whose object is gone or flagged destroyed counts as no hit at all; the ray is not
    // continued to whatever lies behind it.
    if (!out.object) return RaycastHit{};
    out.distance = h.distance;
    out.point = h.point;
    out.normal = h.normal;
    return out;
}

// ---- objects ----

GameObject* Engine::find(const std::string& name) const {
    // Remembers the first inactive match as a fallback, while the search goes on for an active
    // one. Templates are not searched.
    GameObject* inactive = nullptr;
    for (auto& o : objects_) {
        if (o->destroyed || o->name != name) continue;
        if (o->activeInHierarchy()) return o.get();
        if (!inactive) inactive = o.get();
    }
    return inactive;
}

GameObject* Engine::findWithTag(const std::string& tag) const {
    for (auto& o : objects_)
        if (!o->destroyed && o->tag == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> Engine::findAllWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed && o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

void Engine::setActive(GameObject& o, bool on) { o.setActive(on); }

// Flags the object and its whole subtree but frees nothing, so a hook may destroy its own object
// and still return normally. Moving the activity count makes a running pass look at its entries
// again, so the flagged objects get no further calls from it. The early return also stops the walk
// at branches already flagged.
void Engine::markDestroyed(GameObject& o) {
    if (o.destroyed) return;
    o.destroyed = true;
    anyDestroyed_ = true;
    activityChanged();
    for (GameObject* c : o.children()) markDestroyed(*c);
}

void Engine::destroy(GameObject* obj, float delay) {
    // Null, already destroyed objects and templates are ignored. A zero or negative delay flags
    // the object at once.
    if (!obj || obj->destroyed || obj->isTemplate) return;
    if (delay > 0) {
        scheduler_.destroyLater(*obj, delay);
        return;
    }
    markDestroyed(*obj);
}

GameObject* Engine::mainCamera() const {
    for (auto& o : objects_)
        if (!o->destroyed && o->camera && o->activeInHierarchy()) return o.get();
    return nullptr;
}

float Engine::pixelsPerUnit() const {
    GameObject* cam = mainCamera();
    // Without an active camera a half height of 5 is used. A screen 720 high then shows 10 units,
    // which gives 72 pixels per unit.
    float hh = cam ? cam->camera->halfHeight : 5.f;
    return opts_.screen.y / (2 * hh);
}

Vec2 Engine::worldToScreen(Vec3 w) const {
    GameObject* cam = mainCamera();
    Vec3 c = cam ? cam->position() : Vec3{0, 0, -10};
    float ppu = pixelsPerUnit();
    // Screen y grows downwards, hence the minus. On a 1280 x 720 screen with the camera at x = 0,
    // y = 0 and 72 pixels per unit, world (1, 2) lands on (640 + 72, 360 - 144) = (712, 216).
    return {opts_.screen.x / 2 + (w.x - c.x) * ppu, opts_.screen.y / 2 - (w.y - c.y) * ppu};
}

Vec3 Engine::screenToWorld(Vec2 s) const {
    GameObject* cam = mainCamera();
    Vec3 c = cam ? cam->position() : Vec3{0, 0, -10};
    float ppu = pixelsPerUnit();
    // The inverse of worldToScreen on the z = 0 plane: (712, 216) in the same setup gives (1, 2,
    // 0).
    return {c.x + (s.x - opts_.screen.x / 2) / ppu, c.y - (s.y - opts_.screen.y / 2) / ppu, 0};
}

Vec3 Engine::screenToWorld(Vec2 s, float depth) const {
    GameObject* cam = mainCamera();
    Vec3 w = screenToWorld(s);
    // With no camera the z base is -10, matching the fallback position above, so a depth of 10
    // gives z = 0.
    return {w.x, w.y, (cam ? cam->position().z : -10.f) + depth};
}

// ---- audio ----

void Engine::playSource(AudioSource& src, const AudioClip& clip) {
    if (clip.empty()) {
        // A behaviour playing nothing met an empty reference; a source that comes on with
        // no start clip just stays silent.
        if (inHook_) throw BrokenRef(clip.fieldName ? clip.fieldName : "clip", "no sound clip set");
        return;
    }
    // Channels are opened on first play; a negative number means the source has none yet.
    if (src.channel < 0) src.channel = audio_->openChannel();
    soundsStarted_.push(clip.name);
    src.playing = true;
    // Has to be stored before the play call below, because mixedVolume() reads src.group.
    src.group = int(soundGroup(src, clip));
    // The clip is compared by address: only the source's own clip object loops, and any other clip
    // passed in plays once even on a looping source.
    audio_->play(src.channel, clip.name, src.loop && &clip == &src.clip, src.mute,
                 mixedVolume(src));
}

Engine::SoundGroup Engine::soundGroup(const AudioSource& src, const AudioClip& clip) const {
    // The catalogue's speech kind is tested first, so a looping spoken clip still counts as voice
    // and not as music.
    if (const nlohmann::json* d = assets_.sound(clip.name);
        d && d->is_object() && d->value("kind", "") == "speech")
        return SoundGroup::voice;
    return src.loop && &clip == &src.clip ? SoundGroup::music : SoundGroup::effects;
}

float Engine::mixedVolume(const AudioSource& src) const {
    // A group outside 0 to 2 uses the effects volume at index 1. A source at 0.5 in a group at 0.4
    // is mixed at 0.2.
    return src.volume * groupVolume_[src.group < 0 || src.group > 2 ? 1 : src.group];
}

void Engine::setGroupVolume(SoundGroup g, float v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    if (groupVolume_[int(g)] == v) return;
    groupVolume_[int(g)] = v;
    // Matches on the group stored at a source's last play, so it reaches sources that already hold
    // a channel; the others pick up the new volume when they play.
    for (const auto& o : objects_)
        if (o->audio && o->audio->channel >= 0 && o->audio->group == int(g))
            audio_->setVolume(o->audio->channel, mixedVolume(*o->audio));
}

double Engine::wallClock() const {
    // fixWallClock() stores the start minus the real time so far. Fixing to 1000 at real time 30
    // stores 970, and five seconds later this reads 970 + 35 = 1005, plus the offset.
    if (wallFixed_) return wallStart_ + realTime_ + wallOffset_;
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count() + wallOffset_;
}

void Engine::stopSource(AudioSource& src) {
    src.playing = false;
    if (src.channel >= 0) audio_->stop(src.channel);
}

void Engine::muteSource(AudioSource& src) {
    // Without a channel nothing is sent; playSource() passes src.mute along when the source first
    // plays.
    if (src.channel >= 0) audio_->setMute(src.channel, src.mute);
}

// ---- broken references ----

void Engine::logBroken(Behaviour& b, const char* hook, const std::string& field, const std::string& what) {
    std::ostringstream s;
    s << "broken reference: scene " << sceneIndex_ << ", object '"
      << (b.gameObjectPtr() ? b.gameObject().name : "?") << "', behaviour " << b.className()
      << ", hook " << hook;
    if (!field.empty()) s << ", field '" << field << "'";
    s << ": " << what;
    console_.error(s.str());
}

// ---- the frame ----

// A source plays its start clip each time its object comes on, and falls silent when it
// goes off: a hidden music object is not heard.
void Engine::syncAudio() {
    // Comes before the comparison because a rebuild moves activity_, which makes sure that newly
    // added sources are looked at.
    refreshRosters();
    if (audioSyncedAt_ == activity_) return;  // nothing was switched since the last look
    // Recorded before the loop, so a switch made while sources start or stop leads to another look
    // next time.
    audioSyncedAt_ = activity_;
    for (GameObject* op : hooks_.audio) {
        GameObject& o = *op;
        if (!o.audio || o.destroyed) continue;
        bool on = o.activeInHierarchy();
        // wasActive holds the state last acted on, so a source starts or stops on a change and not
        // on every look.
        if (on == o.audio->wasActive) continue;
        o.audio->wasActive = on;
        if (on && o.audio->playOnStart)
            o.audio->play();
        else if (!on && o.audio->playing)
            o.audio->stop();
    }
}

// The lists hold raw pointers into objects_, so rostersDirty_ must be set whenever objects come or
// go, before the next pass. The fresh tick entries start with liveAt at all ones, which makes the
// next pass read each object's state.
void Engine::refreshRosters() {
    if (!rostersDirty_) return;
    rostersDirty_ = false;
    activityChanged();  // objects came or went
    hooks_.physicsTick.clear();
    hooks_.frameTick.clear();
    hooks_.lateFrameTick.clear();
    hooks_.start.clear();
    hooks_.audio.clear();
    hooks_.animated.clear();
    for (auto& sp : objects_) {
        GameObject* o = sp.get();
        if (o->particles && o->particles->playOnStart && !startedParticles_.count(o->serial))
            hooks_.start.push_back({o, nullptr});
        for (auto& b : o->behaviours) {
            // The class's hook bits decide which lists a behaviour joins, so a pass never visits
            // one without its bit.
            unsigned h = b->classInfo().hooks;
            if (h & kPhysicsTickHook) hooks_.physicsTick.push_back({b.get()});
            if (h & kFrameTickHook) hooks_.frameTick.push_back({b.get()});
            if (h & kLateFrameTickHook) hooks_.lateFrameTick.push_back({b.get()});
            if (!b->started_) hooks_.start.push_back({o, b.get()});
        }
        if (o->audio) hooks_.audio.push_back(o);
        if (o->animator || o->particles) hooks_.animated.push_back(o);
    }
}

// Returns false when a waiting scene load was taken, which stops the frame. Entries that are
// inactive, destroyed or disabled stay in the list and are tried again on a later call.
bool Engine::runStarts() {
    syncAudio();
    refreshRosters();
    bool done = true;
    for (size_t k = 0, n = hooks_.start.size(); k < n; ++k) {
        GameObject* op = hooks_.start[k].obj;
        Behaviour* bp = hooks_.start[k].b;
        GameObject& o = *op;
        if (o.destroyed || !o.activeInHierarchy()) {
            done = false;
            continue;
        }
        if (!bp) {
            if (o.particles && o.particles->playOnStart && !startedParticles_.count(o.serial)) {
                startedParticles_.insert(o.serial);
                o.particles->play();
            }
            continue;
        }
        Behaviour& b = *bp;
        if (b.started_) continue;
        if (!b.enabled) {
            done = false;
            continue;
        }
        // Set before the call, so a sceneStart that throws is logged once and not run again.
        b.started_ = true;
        invoke(b, "sceneStart", [&] { b.sceneStart(); });
        // After a load the entries being walked belong to the scene that was left, so the loop
        // must not go on.
        if (loadPendingNow()) return false;
    }
    // Started entries never need this pass again; the rest wait for activation.
    if (!rostersDirty_) {
        // done is true only if no entry had to wait. When the rosters are dirty this trimming is
        // skipped, since the rebuild leaves out started entries anyway.
        if (done)
            hooks_.start.clear();
        else
            std::erase_if(hooks_.start, [&](const HookEntry& e) {
                return e.b ? e.b->started_ : startedParticles_.count(e.obj->serial) > 0;
            });
    }
    return true;
}

bool Engine::runPhysics() {
    // Game time is saved up and spent in whole steps. With a step of 0.02, a frame of 0.05 runs
    // two steps and carries 0.01; the next 0.05 makes 0.06 and runs three.
    physicsTime_ += gameDt_;
    // Float error must not drop a step: 0.02 * 50 frames of 0.02 should be 50 steps.
    const double eps = 1e-6;
    while (physicsTime_ + eps >= opts_.fixedStep) {
        // The tolerance above can leave this slightly below zero; the debt carries into the next
        // frame, so no time is gained.
        physicsTime_ -= opts_.fixedStep;
        if (!runFrameHook("physicsTick", &HookLists::physicsTick, [](Behaviour& b) { b.physicsTick(); }))
            return false;
        bridge_.syncBeforeStep();
        bridge_.world().step(opts_.fixedStep);
        bridge_.syncAfterStep();
        bridge_.deliverContacts();
        // Contact hooks may ask for a load too. It is taken before another step can run on the old
        // scene.
        if (loadPendingNow()) return false;
        // Clearing after each step keeps objects destroyed in one step out of the next when a
        // frame runs several.
        installer_.removeDestroyed();
    }
    return true;
}

// The hot loop of the frame: one pass over the behaviours that override the hook, as
// invoke() would run each, with the hook state set once around the pass.
template <class Call>
bool Engine::runFrameHook(const char* hook, std::vector<TickEntry> HookLists::*roster, Call call) {
    refreshRosters();
    // The reference and its entries stay valid through the pass because the lists are rebuilt only
    // in refreshRosters(). A hook must therefore not call tick() or runPendingStarts().
    std::vector<TickEntry>& list = hooks_.*roster;
    if (loadPendingNow()) return false;
    const bool outer = inHook_;
    inHook_ = true;
    // Objects made during the pass join the roster's end: they wait for the next pass.
    // An entry looks at its object, and at a waiting load, only when the activity count
    // moved since it last did: switching, destroying and asking for a load all move it.
    for (size_t k = 0, n = list.size(); k < n; ++k) {
        TickEntry& entry = list[k];
        const auto now = std::uint32_t(activity_);
        if (entry.liveAt != now) {
            // Only leaves the loop; the load itself waits until inHook_ has been restored below.
            if (loadPending()) break;
            const GameObject& o = entry.b->gameObject();
            entry.live = !o.destroyed && o.activeInHierarchy();
            entry.liveAt = now;
        }
        if (!entry.live) continue;
        Behaviour& b = *entry.b;
        // These two flags are read on every pass, since entry.live covers only the object and not
        // the behaviour.
        if (!b.enabled || !b.started_) continue;
        // The try sits inside the loop, so a behaviour that throws is logged and the ones after it
        // still run.
        try {
            call(b);
        } catch (const BrokenRef& e) {
            logBroken(b, hook, e.field, e.what());
        } catch (const std::exception& e) {
            logBroken(b, hook, "", std::string("fault: ") + e.what());
        }
    }
    inHook_ = outer;
    if (loadPending()) {
        loadPendingNow();
        return false;
    }
    return true;
}

void Engine::tick(float realDt) {
    sceneChangedInFrame_ = false;
    if (realDt < 0) realDt = 0;
    frames_++;
    input_.update(access_.filter(rawInput_, realDt));
    realDt_ = realDt;
    realTime_ += realDt;
    // The access modes may slow the whole game; behaviours still read their own time scale.
    gameDt_ = std::min(realDt, opts_.maxFrame) * timeScale_ * access_.speed();
    gameTime_ += gameDt_;

    // The && chain fixes the order and skips the remaining steps after the first false; animation
    // and lateFrameTick are then left out too.
    bool ok = runStarts() && runPhysics() && router_.run() &&
              runFrameHook("frameTick", &HookLists::frameTick, [](Behaviour& b) { b.frameTick(); }) &&
              scheduler_.runDue();
    if (ok) {
        animation_.run(gameDt_);
        ok = runFrameHook("lateFrameTick", &HookLists::lateFrameTick, [](Behaviour& b) { b.lateFrameTick(); });
    }
    installer_.removeDestroyed();
    // This second look, after the one in runStarts(), lets objects switched during the frame start
    // or fall silent now and not a frame later.
    syncAudio();
    if (prefs_) {
        // A locked or full store is saved to once it is free again (the clock is read only then).
        if (prefs_->waiting()) prefs_->retry();
        std::string e = prefs_->takeNewError();
        if (!e.empty()) console_.error(e);
        std::string n = prefs_->takeNewNotice();
        if (!n.empty()) console_.write(n);
    }
}

void Engine::runPendingStarts() {
    // A sceneStart that loads another scene leaves that one to start: a few rounds at most.
    for (int round = 0; round < 4 && !runStarts(); ++round) {
    }
    installer_.removeDestroyed();
}

void Engine::setAppPaused(bool paused) {
    appPaused_ = paused;
    // Walks by index with the count taken once: a hook may add objects and make the vector grow,
    // and those new objects are not told of this change. Removal waits until after the loop,
    // because it would shift the indices.
    for (size_t k = 0, n = objects_.size(); k < n; ++k) {
        GameObject& o = *objects_[k];
        if (o.destroyed || o.behaviours.empty() || !o.activeInHierarchy()) continue;
        for (size_t i = 0; i < o.behaviours.size(); ++i) {
            Behaviour& b = *o.behaviours[i];
            if (!b.enabled) continue;
            invoke(b, "appPauseChanged", [&] { b.appPauseChanged(paused); });
            if (loadPendingNow()) return;
        }
    }
    installer_.removeDestroyed();
}

}  // namespace sp
