#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/scene_loader.h"

namespace sp {

namespace fs = std::filesystem;

static Engine* gCurrent = nullptr;

// Frame times are floats: a call due "at 0.1 s" must not slip a frame by a rounding error.
constexpr double kTimeEps = 1e-5;

Engine& Engine::current() {
    if (!gCurrent) throw std::logic_error("no engine is running");
    return *gCurrent;
}
bool Engine::exists() { return gCurrent != nullptr; }

Engine::Engine(const Registry& registry, EngineOptions opts)
    : registry_(registry),
      opts_(std::move(opts)),
      prefs_(std::make_unique<PrefsStore>()),
      audio_(std::make_unique<NullAudio>()),
      physics_(std::make_unique<PhysicsWorld>()),
      rng_(opts_.seed) {
    gCurrent = this;
    assetsError_ = assets_.load(opts_.assetsDir);
    if (!assetsError_.empty()) console_.error(assetsError_);
}

Engine::~Engine() {
    clearScene();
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
    if (b <= a) return a;
    std::uniform_int_distribution<int> d(a, b - 1);
    return d(rng_);
}

float Engine::randomRange(float a, float b) {
    if (b < a) std::swap(a, b);
    // Both ends must be reachable: draw on a grid of 2^24 + 1 points.
    std::uniform_int_distribution<std::uint32_t> d(0, 1u << 24);
    double f = double(d(rng_)) / double(1u << 24);
    return float(a + (double(b) - a) * f);
}

// ---- scenes ----

std::string Engine::scenePath(int buildIndex) const {
    if (buildIndex < 0) return "";
    std::error_code ec;
    std::string prefix = (buildIndex < 10 ? "0" : "") + std::to_string(buildIndex) + "-";
    for (auto& e : fs::directory_iterator(opts_.scenesDir, ec)) {
        std::string n = e.path().filename().string();
        if (n.rfind(prefix, 0) == 0 && e.path().extension() == ".json") return e.path().string();
    }
    return "";
}

std::string Engine::loadScene(int buildIndex) {
    if (inHook_) {
        pendingLoad_ = buildIndex;
        pendingCustom_ = nullptr;  // the latest request wins
        return "";
    }
    std::string path = scenePath(buildIndex);
    if (path.empty()) {
        std::string line = "scene " + std::to_string(buildIndex) + " does not exist in " +
                           opts_.scenesDir + "; staying on scene " + std::to_string(sceneIndex_);
        console_.error(line);
        return line;
    }
    return loadSceneFile(path, buildIndex);
}

// Loading replaces every object, the running behaviour's own among them: asked for inside
// a hook, it waits until that hook has returned.
bool Engine::deferLoad(std::function<void()> load, int buildIndex) {
    if (!inHook_) return false;
    pendingCustom_ = std::move(load);
    pendingLoad_ = std::max(0, buildIndex);
    return true;
}

// Deeper than any scene needs, and deep enough to exhaust the stack while copied or freed.
static bool tooDeep(const nlohmann::json& root, int limit) {
    std::vector<std::pair<const nlohmann::json*, int>> todo{{&root, 1}};
    while (!todo.empty()) {
        auto [j, d] = todo.back();
        todo.pop_back();
        if (d > limit) return true;
        if (j->is_structured())
            for (auto& child : *j) todo.push_back({&child, d + 1});
    }
    return false;
}

std::string Engine::loadSceneFile(const std::string& path, int buildIndex) {
    if (deferLoad([this, path, buildIndex] { loadSceneFile(path, buildIndex); }, buildIndex)) return "";
    std::ifstream in(path);
    if (!in) {
        std::string line = path + ": cannot be read";
        console_.error(line);
        return line;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Deep nesting would exhaust the stack while the parsed value is freed; no scene needs it.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char ch : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (ch == '\\') escaped = true;
            else if (ch == '"') inString = false;
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (ch == ']' || ch == '}') {
            --depth;
        }
    }
    if (deepest > 64) {
        std::string line = path + ": nested more than 64 levels deep";
        console_.error(line);
        return line;
    }
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        std::string msg = e.what();
        auto at = msg.find("parse error");
        std::string line = oneLine(path + ": not valid JSON: " + (at == std::string::npos ? msg : msg.substr(at)));
        console_.error(line);
        return line;
    }
    return loadSceneJson(j, path, buildIndex);
}

std::string Engine::loadSceneJson(const nlohmann::json& scene, const std::string& label, int buildIndex) {
    if (deferLoad([this, scene, label, buildIndex] { loadSceneJson(scene, label, buildIndex); }, buildIndex))
        return "";
    if (tooDeep(scene, 64)) {
        std::string line = oneLine(label + ": nested more than 64 levels deep");
        console_.error(line);
        return line;
    }
    SceneLoader loader(*this, label);
    LoadedScene loaded;
    try {
        loaded = loader.load(scene);
    } catch (const SceneError& e) {
        console_.error(e.what());
        return e.what();
    } catch (const std::exception& e) {
        // Anything the checks above missed is still one line, never a crash.
        std::string line = oneLine(label + ": malformed scene data (" + e.what() + ")");
        console_.error(line);
        return line;
    }
    install(std::move(loaded.objects), std::move(loaded.templates), buildIndex, label);
    return "";
}

void Engine::clearScene() {
    for (auto& o : objects_) {
        o->destroyed = true;
        if (o->audio && o->audio->channel >= 0) {
            audio_->stop(o->audio->channel);
            audio_->closeChannel(o->audio->channel);
        }
    }
    scheduled_.clear();
    sequences_.clear();
    delayedDestroy_.clear();
    serials_.clear();
    pressed_ = nullptr;
    pressedButton_ = nullptr;
    dragging_ = false;
    // Behaviours may hold handles into other objects; drop them all together.
    auto old = std::move(objects_);
    auto oldT = std::move(templates_);
    objects_.clear();
    templates_.clear();
    for (auto& o : old) o->behaviours.clear();
    for (auto& o : oldT) o->behaviours.clear();
    physics_ = std::make_unique<PhysicsWorld>();
    bodyOwner_.clear();
    rostersDirty_ = true;
    physicsTime_ = 0;
    startedParticles_.clear();
}

void Engine::install(std::vector<std::shared_ptr<GameObject>> objs,
                     std::vector<std::shared_ptr<GameObject>> tmpls, int index,
                     const std::string& file) {
    clearScene();
    sceneChangedInFrame_ = true;
    sceneIndex_ = index;
    sceneFile_ = file;
    templates_ = std::move(tmpls);
    for (auto& t : templates_) {
        t->isTemplate = true;
        t->destroyed = false;
    }
    for (auto& o : objs) addObject(o);
    int order = 0;
    for (auto& o : objects_) o->orderInScene = order++;
}

void Engine::addObject(const std::shared_ptr<GameObject>& o) {
    o->serial = nextSerial_++;
    o->isTemplate = false;
    serials_[o->serial] = o;
    objects_.push_back(o);
    rostersDirty_ = true;
    if (o->audio) {
        o->audio->owner = o.get();
        o->audio->channel = audio_->openChannel();
    }
    if (o->animator) {
        o->animator->owner = o.get();
        o->animator->origin = o->localPosition;
    }
    if (o->particles) o->particles->owner = o.get();
    if (o->collider) o->collider->owner = o.get();
    if (o->body) o->body->owner = o.get();
    for (auto& b : o->behaviours) b->owner_ = o.get();
    createPhysics(*o);
}

// ---- physics glue ----

ShapeDef Engine::scaledShape(const GameObject& o) const {
    ShapeDef s = o.collider->shape;
    Vec3 sc = o.lossyScale();
    float sx = std::fabs(sc.x), sy = std::fabs(sc.y);
    if (sx < 1e-4f) sx = 1e-4f;
    if (sy < 1e-4f) sy = 1e-4f;
    s.size = {s.size.x * sx, s.size.y * sy};
    s.radius *= std::max(sx, sy);
    s.offset = {s.offset.x * sc.x, s.offset.y * sc.y};
    for (auto& p : s.points) p = {p.x * sc.x, p.y * sc.y};
    if (sc.x * sc.y < 0) std::reverse(s.points.begin(), s.points.end());
    return s;
}

void Engine::createPhysics(GameObject& o) {
    if (o.isUI || (!o.collider && !o.body)) return;
    BodyDef def = o.body ? o.body->def : BodyDef{};
    if (!o.body) def.type = BodyType::Static;
    Vec3 p = o.position();
    def.position = p.xy();
    def.angleDeg = o.rotation();
    def.enabled = o.activeInHierarchy();
    BodyId id = physics_->createBody(def, o.serial);
    if (o.body) {
        o.body->id = id;
        if (bodyOwner_.size() <= size_t(id)) bodyOwner_.resize(size_t(id) + 1);
        bodyOwner_[size_t(id)] = &o;
    }
    if (o.collider) {
        Vec3 sc = o.lossyScale();
        o.syncedScale = sc.xy();
        o.collider->id = physics_->addCollider(id, scaledShape(o), o.serial);
    }
    o.syncedPos = p.xy();
    o.syncedRot = o.rotation();
    o.physicsEnabled = def.enabled;
    // A collider without a body component sits on a static body of its own.
    o.physicsBody = id;
}

void Engine::destroyPhysics(GameObject& o) {
    BodyId id = o.physicsBody;
    o.physicsBody = -1;
    if (id >= 0 && size_t(id) < bodyOwner_.size()) bodyOwner_[size_t(id)] = nullptr;
    if (o.body) o.body->id = -1;
    if (o.collider) o.collider->id = -1;
    if (id >= 0) physics_->destroyBody(id);
}

void Engine::colliderEnabledChanged(Collider2D& c) {
    if (c.id >= 0) physics_->setColliderEnabled(c.id, c.shape.enabled);
}

void Engine::bodyTypeChanged(Body2D& b) {
    if (b.id >= 0) physics_->setType(b.id, b.def.type);
}

void Engine::syncBeforeStep() {
    refreshRosters();
    for (GameObject* op : physicsRoster_) {
        GameObject& o = *op;
        if (o.destroyed) continue;
        BodyId id = o.physicsBody;
        if (id < 0) continue;
        bool on = o.activeInHierarchy();
        if (on != o.physicsEnabled) {
            o.physicsEnabled = on;
            physics_->setBodyEnabled(id, on);
        }
        if (!on) continue;
        // Most objects are roots: their world transform is their local one.
        bool root = o.parent() == nullptr;
        Vec2 p = root ? o.localPosition.xy() : o.position().xy();
        float r = root ? o.localRotation : o.rotation();
        if (p != o.syncedPos || r != o.syncedRot) {
            physics_->setTransform(id, p, r);
            o.syncedPos = p;
            o.syncedRot = r;
        }
        Vec2 sc = root ? o.localScale.xy() : o.lossyScale().xy();
        if (sc != o.syncedScale && o.collider && o.collider->id >= 0) {
            o.syncedScale = sc;
            physics_->replaceShape(o.collider->id, scaledShape(o));
        }
    }
}

void Engine::syncAfterStep() {
    // Only what Box2D may have moved: sleeping and static bodies stay where they were.
    for (BodyId id : physics_->movedBodies()) {
        GameObject* op = size_t(id) < bodyOwner_.size() ? bodyOwner_[size_t(id)] : nullptr;
        if (!op) continue;
        GameObject& o = *op;
        if (o.destroyed || !o.body || o.body->id != id || !o.physicsEnabled) continue;
        if (o.body->def.type == BodyType::Static) continue;
        Vec2 p = physics_->position(o.body->id);
        float r = physics_->angleDeg(o.body->id);
        if (p != o.syncedPos || r != o.syncedRot) {
            o.setPosition({p.x, p.y, o.position().z});
            o.setRotation(r);
            o.syncedPos = p;
            o.syncedRot = r;
        }
    }
}

GameObject* Engine::bySerial(std::uint64_t s) const {
    auto it = serials_.find(s);
    if (it == serials_.end()) return nullptr;
    auto p = it->second.lock();
    return p && !p->destroyed ? p.get() : nullptr;
}

void Engine::deliverContacts() {
    // Copy: hooks may destroy bodies, which changes the world's event list.
    auto events = physics_->events();
    for (auto& ev : events) {
        GameObject* a = bySerial(physics_->colliderUserData(ev.a));
        GameObject* b = bySerial(physics_->colliderUserData(ev.b));
        if (!a || !b) continue;
        auto handles = {std::make_pair(a->ref(), b->ref()), std::make_pair(b->ref(), a->ref())};
        for (auto& [self, other] : handles) {
            GameObject* s = self.get();
            GameObject* t = other.get();
            if (!s || !t || !s->activeInHierarchy()) continue;
            for (size_t i = 0; i < s->behaviours.size(); ++i) {
                Behaviour* bh = s->behaviours[i].get();
                if (!self.get() || !other.get()) break;
                switch (ev.kind) {
                    case ContactEvent::TriggerEnter:
                        invoke(*bh, "triggerEntered", [&] { bh->triggerEntered(*t); });
                        break;
                    case ContactEvent::TriggerExit:
                        invoke(*bh, "triggerExited", [&] { bh->triggerExited(*t); });
                        break;
                    case ContactEvent::CollisionStart: {
                        Collision c{t, s == a ? ev.relativeVelocity : ev.relativeVelocity * -1.f,
                                    ev.point, s == a ? ev.normal : ev.normal * -1.f};
                        invoke(*bh, "collisionStarted", [&] { bh->collisionStarted(c); });
                        break;
                    }
                    default:
                        break;
                }
                if (pendingLoad_ >= 0) return;
            }
        }
    }
}

RaycastHit Engine::raycast(Vec2 origin, Vec2 direction, float maxDistance) const {
    RayHit h = physics_->raycast(origin, direction, maxDistance);
    RaycastHit out;
    if (!h) return out;
    out.object = bySerial(physics_->colliderUserData(h.collider));
    if (!out.object) return RaycastHit{};
    out.distance = h.distance;
    out.point = h.point;
    out.normal = h.normal;
    return out;
}

// ---- objects ----

GameObject* Engine::find(const std::string& name) const {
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

void Engine::setActive(GameObject& o, bool on) { o.active_ = on; }

static std::shared_ptr<GameObject> cloneTree(const GameObject& src,
                                             std::vector<std::shared_ptr<GameObject>>& all,
                                             std::unordered_map<const GameObject*, GameObject*>& map) {
    auto c = std::make_shared<GameObject>();
    c->name = src.name;
    c->tag = src.tag;
    c->sceneId = src.sceneId;
    c->isUI = src.isUI;
    c->localPosition = src.localPosition;
    c->localRotation = src.localRotation;
    c->localScale = src.localScale;
    c->setActiveRaw(src.activeSelf());
    if (src.sprite) c->sprite = std::make_unique<SpriteRenderer>(*src.sprite);
    if (src.collider) c->collider = std::make_unique<Collider2D>(*src.collider);
    if (src.body) c->body = std::make_unique<Body2D>(*src.body);
    if (src.audio) c->audio = std::make_unique<AudioSource>(*src.audio);
    if (src.animator) c->animator = std::make_unique<Animator>(*src.animator);
    if (src.particles) {
        c->particles = std::make_unique<ParticleEmitter>(*src.particles);
        c->particles->live.clear();
    }
    if (src.image) c->image = std::make_unique<UIImage>(*src.image);
    if (src.button) c->button = std::make_unique<UIButton>(*src.button);
    if (src.text) c->text = std::make_unique<UIText>(*src.text);
    if (src.camera) c->camera = std::make_unique<Camera>(*src.camera);
    if (c->audio) {
        c->audio->wasActive = false;
        c->audio->playing = false;
    }
    if (c->collider) c->collider->id = -1;
    if (c->body) c->body->id = -1;
    if (c->animator) c->animator->current = -1;
    map[&src] = c.get();
    all.push_back(c);
    for (GameObject* ch : src.children()) {
        auto cc = cloneTree(*ch, all, map);
        cc->setParent(c.get(), false);
    }
    return c;
}

ObjRef Engine::instantiate(const GameObject& original, Vec3 position, float rotationDeg,
                           GameObject* parent) {
    std::vector<std::shared_ptr<GameObject>> all;
    std::unordered_map<const GameObject*, GameObject*> map;
    auto root = cloneTree(original, all, map);
    if (parent) root->setParent(parent, false);
    root->setPosition(position);
    root->setRotation(rotationDeg);
    // Behaviours are copied with their scene-set fields; handles into the original's own
    // tree are redirected to the copies, as cloning a template does.
    Remap remap = [&](const ObjRef& r) {
        auto it = map.find(r.get());
        return it == map.end() ? r : it->second->ref();
    };
    for (auto& [src, dst] : map) {
        for (auto& b : src->behaviours) {
            auto nb = b->classInfo().make();
            nb->enabled = b->enabled;
            for (auto& f : b->classInfo().fields) {
                if (f.bindNames) f.bindNames(*nb);  // a clone's broken references name their field too
                if (f.copy) f.copy(*b, *nb, remap);
            }
            dst->behaviours.push_back(std::move(nb));
        }
        if (src->button && dst->button) dst->button->target = remap(src->button->target);
    }
    for (auto& o : all) {
        addObject(o);
        o->orderInScene = int(objects_.size());
    }
    return root->ref();
}

void Engine::markDestroyed(GameObject& o) {
    if (o.destroyed) return;
    o.destroyed = true;
    anyDestroyed_ = true;
    for (GameObject* c : o.children()) markDestroyed(*c);
}

void Engine::destroy(GameObject* obj, float delay) {
    if (!obj || obj->destroyed || obj->isTemplate) return;
    if (delay > 0) {
        delayedDestroy_.push_back({obj->weak_from_this(), gameTime_ + delay});
        return;
    }
    markDestroyed(*obj);
}

void Engine::removeDestroyed() {
    if (!anyDestroyed_) return;
    anyDestroyed_ = false;
    std::vector<std::shared_ptr<GameObject>> keep;
    std::vector<std::shared_ptr<GameObject>> gone;
    for (auto& o : objects_) (o->destroyed ? gone : keep).push_back(o);
    objects_ = std::move(keep);
    rostersDirty_ = true;
    for (auto& o : gone) {
        destroyPhysics(*o);
        if (o->audio && o->audio->channel >= 0) {
            audio_->stop(o->audio->channel);
            audio_->closeChannel(o->audio->channel);
        }
        serials_.erase(o->serial);
        if (o->parent() && !o->parent()->destroyed) o->setParent(nullptr, false);
    }
    for (auto& o : gone) o->behaviours.clear();
    std::erase_if(scheduled_, [](auto& s) { return s.obj.expired() || s.obj.lock()->destroyed; });
    std::erase_if(sequences_, [](auto& s) { return s.obj.expired() || s.obj.lock()->destroyed; });
}

GameObject* Engine::mainCamera() const {
    for (auto& o : objects_)
        if (!o->destroyed && o->camera && o->activeInHierarchy()) return o.get();
    return nullptr;
}

float Engine::pixelsPerUnit() const {
    GameObject* cam = mainCamera();
    float hh = cam ? cam->camera->halfHeight : 5.f;
    return opts_.screen.y / (2 * hh);
}

Vec2 Engine::worldToScreen(Vec3 w) const {
    GameObject* cam = mainCamera();
    Vec3 c = cam ? cam->position() : Vec3{0, 0, -10};
    float ppu = pixelsPerUnit();
    return {opts_.screen.x / 2 + (w.x - c.x) * ppu, opts_.screen.y / 2 - (w.y - c.y) * ppu};
}

Vec3 Engine::screenToWorld(Vec2 s) const {
    GameObject* cam = mainCamera();
    Vec3 c = cam ? cam->position() : Vec3{0, 0, -10};
    float ppu = pixelsPerUnit();
    return {c.x + (s.x - opts_.screen.x / 2) / ppu, c.y - (s.y - opts_.screen.y / 2) / ppu, 0};
}

Vec3 Engine::screenToWorld(Vec2 s, float depth) const {
    GameObject* cam = mainCamera();
    Vec3 w = screenToWorld(s);
    return {w.x, w.y, (cam ? cam->position().z : -10.f) + depth};
}

// ---- scheduling ----

void Behaviour::scheduleCall(const std::string& m, float delay) {
    Engine::current().schedule(*this, m, delay, 0, false);
}
void Behaviour::scheduleRepeating(const std::string& m, float delay, float interval) {
    Engine::current().schedule(*this, m, delay, interval, true);
}
void Behaviour::cancelScheduled(const std::string& m) { Engine::current().cancel(*this, m); }
bool Behaviour::isScheduled(const std::string& m) const { return Engine::current().scheduled(*this, m); }
void Behaviour::runSequence(std::vector<Step> steps) { Engine::current().sequence(*this, std::move(steps)); }

void Engine::schedule(Behaviour& b, const std::string& method, float delay, float interval, bool repeat) {
    if (!b.classInfo().method(method)) {
        console_.error("scheduled call '" + method + "' is not a method of " + b.className());
        return;
    }
    scheduled_.push_back({b.gameObject().weak_from_this(), &b, method, gameTime_ + std::max(0.f, delay),
                          std::max(0.f, interval), repeat, scheduleOrder_++});
}

void Engine::cancel(Behaviour& b, const std::string& method) {
    std::erase_if(scheduled_, [&](auto& s) { return s.behaviour == &b && (method.empty() || s.method == method); });
}

bool Engine::scheduled(const Behaviour& b, const std::string& method) const {
    return std::any_of(scheduled_.begin(), scheduled_.end(),
                       [&](auto& s) { return s.behaviour == &b && s.method == method; });
}

void Engine::sequence(Behaviour& b, std::vector<Behaviour::Step> steps) {
    if (steps.empty()) return;
    Sequence s{b.gameObject().weak_from_this(), &b, std::move(steps), 0, 0};
    s.due = gameTime_ + s.steps[0].wait;
    sequences_.push_back(std::move(s));
}

// ---- audio ----

void Engine::playSource(AudioSource& src, const AudioClip& clip) {
    if (clip.empty()) return;
    if (src.channel < 0) src.channel = audio_->openChannel();
    soundsStarted_.push_back(clip.name);
    src.playing = true;
    audio_->play(src.channel, clip.name, src.loop && &clip == &src.clip, src.mute, src.volume);
}

void Engine::stopSource(AudioSource& src) {
    src.playing = false;
    if (src.channel >= 0) audio_->stop(src.channel);
}

void Engine::muteSource(AudioSource& src) {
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

bool Engine::loadPendingNow() {
    if (pendingLoad_ < 0) return false;
    int idx = pendingLoad_;
    pendingLoad_ = -1;
    auto custom = std::move(pendingCustom_);
    pendingCustom_ = nullptr;
    bool outer = inHook_;
    inHook_ = false;
    if (custom)
        custom();
    else
        loadScene(idx);
    inHook_ = outer;
    return true;
}

// A source plays its start clip each time its object comes on, and falls silent when it
// goes off: a hidden music object is not heard.
void Engine::syncAudio() {
    refreshRosters();
    for (GameObject* op : audioRoster_) {
        GameObject& o = *op;
        if (!o.audio || o.destroyed) continue;
        bool on = o.activeInHierarchy();
        if (on == o.audio->wasActive) continue;
        o.audio->wasActive = on;
        if (on && o.audio->playOnStart)
            o.audio->play();
        else if (!on && o.audio->playing)
            o.audio->stop();
    }
}

void Engine::refreshRosters() {
    if (!rostersDirty_) return;
    rostersDirty_ = false;
    for (auto& r : hookRosters_) r.clear();
    startRoster_.clear();
    physicsRoster_.clear();
    audioRoster_.clear();
    for (auto& sp : objects_) {
        GameObject* o = sp.get();
        if (o->particles && o->particles->playOnStart && !startedParticles_.count(o->serial))
            startRoster_.push_back({o, nullptr});
        for (auto& b : o->behaviours) {
            for (int h = 0; h < 3; ++h)
                if (b->classInfo().hooks & (1u << h)) hookRosters_[h].push_back({o, b.get()});
            if (!b->started_) startRoster_.push_back({o, b.get()});
        }
        if (o->physicsBody >= 0) physicsRoster_.push_back(o);
        if (o->audio) audioRoster_.push_back(o);
    }
}

bool Engine::runStarts() {
    syncAudio();
    refreshRosters();
    bool done = true;
    for (size_t k = 0, n = startRoster_.size(); k < n; ++k) {
        auto [op, bp] = startRoster_[k];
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
        b.started_ = true;
        invoke(b, "sceneStart", [&] { b.sceneStart(); });
        if (loadPendingNow()) return false;
    }
    // Started entries never need this pass again; the rest wait for activation.
    if (!rostersDirty_) {
        if (done)
            startRoster_.clear();
        else
            std::erase_if(startRoster_, [&](const HookEntry& e) {
                return e.b ? e.b->started_ : startedParticles_.count(e.obj->serial) > 0;
            });
    }
    return true;
}

bool Engine::runPhysics() {
    physicsTime_ += gameDt_;
    // Float error must not drop a step: 0.02 * 50 frames of 0.02 should be 50 steps.
    const double eps = 1e-6;
    while (physicsTime_ + eps >= opts_.fixedStep) {
        physicsTime_ -= opts_.fixedStep;
        if (!runFrameHook("physicsTick", &Behaviour::physicsTick, 0)) return false;
        syncBeforeStep();
        physics_->step(opts_.fixedStep);
        syncAfterStep();
        deliverContacts();
        if (loadPendingNow()) return false;
        removeDestroyed();
    }
    return true;
}

GameObject* Engine::uiObjectAt(Vec2 s) const {
    GameObject* best = nullptr;
    for (auto& o : objects_) {
        if (o->destroyed || !o->isUI || !o->activeInHierarchy()) continue;
        Vec2 size;
        if (o->button && o->button->interactable)
            size = o->button->size;
        else if (o->image && o->image->enabled && o->image->blocksPointer)
            size = o->image->size;
        else
            continue;
        Vec3 p = o->position();
        Vec3 sc = o->lossyScale();
        float hw = std::fabs(size.x * sc.x) / 2, hh = std::fabs(size.y * sc.y) / 2;
        if (s.x >= p.x - hw && s.x <= p.x + hw && s.y >= p.y - hh && s.y <= p.y + hh) best = o.get();
    }
    return best;
}

int sortingLayerRank(const std::string& layer) {
    if (layer == "draggedObjectLayer") return 10;
    if (layer == "Default") return 0;
    if (layer == "Background") return -10;
    if (layer == "Foreground") return 5;
    return 1;
}

GameObject* Engine::objectAtWorld(Vec2 w) const {
    GameObject* best = nullptr;
    std::tuple<int, int, int> bestKey{};
    for (ColliderId c : physics_->collidersAt(w)) {
        GameObject* o = bySerial(physics_->colliderUserData(c));
        if (!o || !o->activeInHierarchy() || !o->collider || !o->collider->enabled()) continue;
        std::tuple<int, int, int> key{o->sprite ? sortingLayerRank(o->sprite->layer) : 0,
                                      o->sprite ? o->sprite->order : 0, o->orderInScene};
        if (!best || key > bestKey) {
            best = o;
            bestKey = key;
        }
    }
    return best;
}

bool Engine::clickButton(GameObject& bo) {
    if (bo.destroyed || !bo.activeInHierarchy() || !bo.button || !bo.button->interactable) return false;
    UIButton& btn = *bo.button;
    GameObject* target = btn.target.get();
    if (!target) {
        console_.error("button '" + bo.name + "': its target object is gone");
        return false;
    }
    Behaviour* b = target->behaviourByClass(btn.behaviour);
    const MethodInfo* m = b ? b->classInfo().method(btn.operation) : nullptr;
    if (!b || !m) {
        console_.error("button '" + bo.name + "': " + btn.behaviour + "." + btn.operation + " is not there");
        return false;
    }
    invoke(*b, btn.operation.c_str(), [&] { m->call(*b, btn.arg); });
    if (!inHook_) loadPendingNow();
    return true;
}

bool Engine::runPointer() {
    Vec2 s = input_.pointerPosition();
    auto event = [&] {
        PointerEvent e{s, screenToWorld(s).xy(), s - lastPointer_};
        return e;
    };
    auto deliver = [&](GameObject* o, const char* hook, bool enabledOnly, auto fn) {
        ObjRef keep = o->ref();
        for (size_t i = 0; i < o->behaviours.size(); ++i) {
            if (!keep.get() || !o->activeInHierarchy()) break;
            Behaviour& b = *o->behaviours[i];
            if (enabledOnly && !b.enabled) continue;
            invoke(b, hook, [&] { fn(b); });
            if (pendingLoad_ >= 0) return;
        }
    };

    if (input_.pointerPressedThisFrame()) {
        // Objects switched on or moved since the last step must be touchable now.
        syncBeforeStep();
        pressStart_ = s;
        lastPointer_ = s;
        dragging_ = false;
        GameObject* ui = uiObjectAt(s);
        if (ui) {
            pressedButton_ = ui->button ? ui->ref() : ObjRef();
        } else if (GameObject* o = objectAtWorld(screenToWorld(s).xy())) {
            pressed_ = o->ref();
            deliver(o, "pointerPressed", false, [](Behaviour& b) { b.pointerPressed(); });
            if (loadPendingNow()) return false;
        }
    }
    if (input_.pointerHeld()) {
        if (GameObject* o = pressed_.get()) {
            if (!dragging_ && (s - pressStart_).length() >= opts_.dragThreshold) {
                dragging_ = true;
                // The drag begins where the finger came down, then the move that revealed
                // it follows in the same frame: a fast first move keeps the grab offset.
                PointerEvent began{pressStart_, screenToWorld(pressStart_).xy(), {}};
                input_.holdPointerAt(pressStart_);
                deliver(o, "dragBegan", true, [&](Behaviour& b) { b.dragBegan(began); });
                input_.holdPointerAt(std::nullopt);
                if (loadPendingNow()) return false;
                if (GameObject* still = pressed_.get(); still && dragging_) {
                    PointerEvent e{s, screenToWorld(s).xy(), s - pressStart_};
                    deliver(still, "dragMoved", true, [&](Behaviour& b) { b.dragMoved(e); });
                    if (loadPendingNow()) return false;
                }
            } else if (dragging_ && s != lastPointer_) {
                auto e = event();
                deliver(o, "dragMoved", true, [&](Behaviour& b) { b.dragMoved(e); });
                if (loadPendingNow()) return false;
            }
        }
    }
    if (input_.pointerReleasedThisFrame()) {
        ObjRef was = pressed_;
        bool wasDragging = dragging_;
        pressed_ = nullptr;
        dragging_ = false;
        if (GameObject* o = was.get()) {
            deliver(o, "pointerReleased", false, [](Behaviour& b) { b.pointerReleased(); });
            if (loadPendingNow()) return false;
            if (wasDragging && was.get()) {
                auto e = event();
                deliver(o, "dragEnded", true, [&](Behaviour& b) { b.dragEnded(e); });
                if (loadPendingNow()) return false;
            }
        }
        if (GameObject* bo = pressedButton_.get()) {
            pressedButton_ = nullptr;
            if (uiObjectAt(s) == bo) {
                clickButton(*bo);
                if (pendingLoad_ >= 0 || sceneChangedInFrame_) return false;
            }
        }
        pressedButton_ = nullptr;
    }
    lastPointer_ = s;
    return true;
}

bool Engine::runFrameHook(const char* hook, void (Behaviour::*fn)(), int roster) {
    refreshRosters();
    const std::vector<HookEntry>& list = hookRosters_[roster];
    // Objects made during the pass join the roster's end: they wait for the next pass.
    for (size_t k = 0, n = list.size(); k < n; ++k) {
        auto [o, bp] = list[k];
        Behaviour& b = *bp;
        if (!b.enabled || !b.started_ || o->destroyed || !o->activeInHierarchy()) continue;
        invoke(b, hook, [&] { (b.*fn)(); });
        if (loadPendingNow()) return false;
    }
    return true;
}

bool Engine::runDue() {
    // Calls due by now run in due order, a repeating one as often as it fell due (a rate
    // faster than the frame catches up); calls scheduled meanwhile wait for a later frame.
    const std::uint64_t firstNew = scheduleOrder_;
    for (;;) {
        auto best = scheduled_.end();
        for (auto it = scheduled_.begin(); it != scheduled_.end(); ++it) {
            if (it->due > gameTime_ + kTimeEps || it->order >= firstNew) continue;
            if (best == scheduled_.end() || it->due < best->due ||
                (it->due == best->due && it->order < best->order))
                best = it;
        }
        if (best == scheduled_.end()) break;
        Scheduled s = *best;
        auto obj = s.obj.lock();
        if (!obj || obj->destroyed) {
            scheduled_.erase(best);
            continue;
        }
        if (s.repeat && s.interval > 0) {
            best->due += s.interval;
        } else {
            scheduled_.erase(best);
        }
        const MethodInfo* m = s.behaviour->classInfo().method(s.method);
        invoke(*s.behaviour, s.method.c_str(), [&] { m->call(*s.behaviour, std::nullopt); });
        if (loadPendingNow()) return false;
    }
    for (size_t i = 0; i < sequences_.size(); ++i) {
        while (i < sequences_.size() && sequences_[i].due <= gameTime_ + kTimeEps) {
            auto obj = sequences_[i].obj.lock();
            if (!obj || obj->destroyed) {
                sequences_.erase(sequences_.begin() + long(i));
                continue;
            }
            auto step = sequences_[i].steps[sequences_[i].next].run;
            Behaviour* b = sequences_[i].behaviour;
            sequences_[i].next++;
            bool done = sequences_[i].next >= sequences_[i].steps.size();
            if (!done) sequences_[i].due += sequences_[i].steps[sequences_[i].next].wait;
            if (done) sequences_.erase(sequences_.begin() + long(i));
            if (step) invoke(*b, "sequence", step);
            if (loadPendingNow()) return false;
            if (done) break;
        }
    }
    for (size_t i = 0; i < delayedDestroy_.size();) {
        if (delayedDestroy_[i].due <= gameTime_ + kTimeEps) {
            if (auto o = delayedDestroy_[i].obj.lock()) markDestroyed(*o);
            delayedDestroy_.erase(delayedDestroy_.begin() + long(i));
        } else {
            ++i;
        }
    }
    return true;
}

static Vec2 pathAt(const std::vector<Vec2>& path, float f) {
    if (path.empty()) return {};
    if (path.size() == 1 || f <= 0) return path.front();
    if (f >= 1) return path.back();
    float seg = f * float(path.size() - 1);
    size_t i = size_t(seg);
    float t = seg - float(i);
    return path[i] + (path[i + 1] - path[i]) * t;
}

void Engine::runAnimation() {
    for (auto& sp : objects_) {
        GameObject& o = *sp;
        if (o.destroyed || (!o.particles && !o.animator) || !o.activeInHierarchy()) continue;
        if (o.particles) {
            auto& live = o.particles->live;
            for (auto& p : live) {
                p.vel.y += o.particles->gravity * gameDt_;
                p.pos += p.vel * gameDt_;
                p.age += gameDt_;
            }
            std::erase_if(live, [](const Particle& p) { return p.age >= p.life; });
        }
        if (!o.animator || !o.animator->enabled) continue;
        Animator& a = *o.animator;
        int want = -1;
        for (size_t i = 0; i < a.clips.size(); ++i) {
            const AnimClip& c = a.clips[i];
            if (!c.flag.empty() && a.getBool(c.flag) == c.whenValue) {
                want = int(i);
                break;
            }
        }
        if (want < 0)
            for (size_t i = 0; i < a.clips.size(); ++i)
                if (a.clips[i].flag.empty()) {
                    want = int(i);
                    break;
                }
        if (want != a.current) {
            a.current = want;
            a.time = 0;
            a.origin = o.localPosition;
        }
        const AnimClip* c = a.currentClip();
        if (!c || c->hold) continue;
        a.time += gameDt_;
        float dur = c->duration > 0 ? c->duration : 1;
        float f = a.time / dur;
        if (c->loop) f = f - std::floor(f);
        if (!c->path.empty()) {
            Vec2 off = pathAt(c->path, std::min(f, 1.f));
            o.localPosition = {a.origin.x + off.x, a.origin.y + off.y, o.localPosition.z};
        }
        if (c->rotateSpeed != 0) o.localRotation += c->rotateSpeed * gameDt_;
        if (!c->frames.empty() && o.sprite) {
            size_t n = c->frames.size();
            size_t k = size_t(std::floor(a.time / dur * float(n)));
            k = c->loop ? k % n : std::min(k, n - 1);
            o.sprite->sprite = c->frames[k];
        }
    }
}

void Engine::tick(float realDt) {
    sceneChangedInFrame_ = false;
    if (realDt < 0) realDt = 0;
    frames_++;
    input_.update(rawInput_);
    realDt_ = realDt;
    realTime_ += realDt;
    gameDt_ = std::min(realDt, opts_.maxFrame) * timeScale_;
    gameTime_ += gameDt_;

    bool ok = runStarts() && runPhysics() && runPointer() &&
              runFrameHook("frameTick", &Behaviour::frameTick, 1) && runDue();
    if (ok) {
        runAnimation();
        ok = runFrameHook("lateFrameTick", &Behaviour::lateFrameTick, 2);
    }
    removeDestroyed();
    syncAudio();
    if (prefs_) {
        std::string e = prefs_->takeNewError();
        if (!e.empty()) console_.error(e);
    }
}

void Engine::setAppPaused(bool paused) {
    appPaused_ = paused;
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
    removeDestroyed();
}

}  // namespace sp
