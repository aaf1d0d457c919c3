/*
 * Puts scenes into the running engine and takes them out again. A load goes from build index to
 * path to JSON to a LoadedScene, and install() clears the old world only once that has worked, so
 * a load that fails earlier leaves the current scene standing. While the engine's inHook_ is set,
 * a request is parked in pendingLoad_ and pendingCustom_ until loadPendingNow() runs it. Scene
 * objects and clones both enter through addObject(), and removeDestroyed() takes single objects
 * out again. The load calls return "" when the load worked or was put off, otherwise the line they
 * also sent to the console.
 */
#include "engine/scene_installer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/scene_loader.h"

namespace sp {

namespace fs = std::filesystem;

// The folder's scene files for one build index ("NN-name.json"), in name order.
static std::vector<std::string> sceneFiles(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code passed in, a folder that cannot be opened gives an empty loop instead of
    // an exception.
    for (auto& en : fs::directory_iterator(dir, ec)) {
        std::string n = en.path().filename().string();
        // rfind from position 0 is a starts-with test: "01-" takes 01-cave.json but not
        // 101-cave.json.
        if (n.rfind(prefix, 0) == 0 && en.path().extension() == ".json") out.push_back(en.path().string());
    }
    // A folder lists its files in no fixed order; sorting makes a clash name the same two files
    // each time.
    std::sort(out.begin(), out.end());
    return out;
}

// The number has at least two digits and ends in a dash: 3 gives "03-", 12 gives "12-". The dash
// keeps 12 from matching the files of 120. Callers pass no negative index.
static std::string indexPrefix(int buildIndex) {
    // Appended, not "literal" + string: GCC 12 sees a false overlap there (-Wrestrict).
    std::string s = buildIndex < 10 ? "0" : "";
    s += std::to_string(buildIndex);
    return s + "-";
}

// Needs at least two files; further ones are not named.
static std::string clashLine(const std::string& dir, int buildIndex, const std::vector<std::string>& files) {
    return oneLine(dir + ": build index " + std::to_string(buildIndex) + " has two scene files, " +
                   fs::path(files[0]).filename().string() + " and " + fs::path(files[1]).filename().string());
}

// Why there is no scene file for buildIndex: a folder with none at all (a wrong --scenes)
// is said as such.
static std::string missingLine(const std::string& dir, int buildIndex) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return oneLine(dir + ": not a folder of scene files");
    bool any = false;
    for (auto& en : fs::directory_iterator(dir, ec)) {
        // The length test comes before the reads of n[0] to n[2]. The casts matter because isdigit
        // is undefined for negative values, which bytes of a non-ASCII name can be where char is
        // signed.
        const std::string n = en.path().filename().string();
        any = any || (n.size() > 3 && std::isdigit(static_cast<unsigned char>(n[0])) &&
                      std::isdigit(static_cast<unsigned char>(n[1])) && n[2] == '-' &&
                      en.path().extension() == ".json");
    }
    if (!any) return oneLine(dir + ": no scene files here (they are named like 00-cover.json)");
    return oneLine("scene " + std::to_string(buildIndex) + " does not exist in " + dir);
}

// A negative index, a missing scene and a clash all give "", so a caller cannot tell them apart;
// loadScene() works out the reason for itself.
std::string SceneInstaller::scenePath(int buildIndex) const {
    if (buildIndex < 0) return "";
    auto files = sceneFiles(e_.options().scenesDir, indexPrefix(buildIndex));
    return files.size() == 1 ? files[0] : "";
}

std::string SceneInstaller::checkFolder() const {
    const std::string& dir = e_.options().scenesDir;
    std::error_code ec;
    std::vector<int> seen;
    for (auto& en : fs::directory_iterator(dir, ec)) {
        std::string n = en.path().filename().string();
        size_t digits = n.find_first_not_of("0123456789");
        // At most four digits go on, so the stoi below cannot overflow.
        if (digits == 0 || digits == std::string::npos || digits > 4 || n[digits] != '-') continue;
        int index = std::stoi(n.substr(0, digits));
        // Keeps just the spelling that sceneFiles() would find: 007-x.json reads as 7, whose
        // prefix is "07-", and is passed over. Two equal entries in seen therefore mean two files
        // for clashLine() to name.
        if (n.substr(0, digits + 1) != indexPrefix(index) || en.path().extension() != ".json") continue;
        seen.push_back(index);
    }
    std::sort(seen.begin(), seen.end());
    // Sorted, equal indexes stand side by side, and the lowest clash is the one reported.
    for (size_t i = 1; i < seen.size(); ++i)
        if (seen[i] == seen[i - 1]) return clashLine(dir, seen[i], sceneFiles(dir, indexPrefix(seen[i])));
    return "";
}

std::string SceneInstaller::loadScene(int buildIndex) {
    // Nothing is looked up yet, so "" means accepted here, not loaded. A missing file shows up on
    // the console when the load runs.
    if (e_.inHook_) {
        pendingLoad_ = buildIndex;
        pendingCustom_ = nullptr;  // the latest request wins
        e_.activityChanged();      // the running pass stops at its next entry
        return "";
    }
    auto files = buildIndex < 0 ? std::vector<std::string>{} : sceneFiles(e_.options().scenesDir, indexPrefix(buildIndex));
    if (files.size() > 1) {
        // Whichever the folder lists first would win: refuse rather than guess.
        std::string line = clashLine(e_.options().scenesDir, buildIndex, files) + "; staying on scene " +
                           std::to_string(e_.activeSceneIndex());
        e_.console().error(line);
        return line;
    }
    std::string path = files.empty() ? "" : files[0];
    if (path.empty()) {
        std::string line = missingLine(e_.options().scenesDir, buildIndex);
        // Before a first scene there is nothing to stay on, so the clause is left out.
        if (e_.activeSceneIndex() >= 0)
            line += "; staying on scene " + std::to_string(e_.activeSceneIndex());
        e_.console().error(line);
        return line;
    }
    return loadSceneFile(path, buildIndex);
}

// Loading replaces every object, the running behaviour's own among them: asked for inside
// a hook, it waits until that hook has returned.
bool SceneInstaller::deferLoad(std::function<void()> load, int buildIndex) {
    if (!e_.inHook_) return false;
    pendingCustom_ = std::move(load);
    // pending() takes any value of 0 or more as a waiting load, so a file loaded with index -1
    // must still store 0. The real index travels inside the stored function.
    pendingLoad_ = std::max(0, buildIndex);
    e_.activityChanged();  // the running pass stops at its next entry
    return true;
}

bool SceneInstaller::loadPendingNow() {
    if (pendingLoad_ < 0) return false;
    // Both fields are emptied before the load runs, so a request stored during it is not wiped
    // afterwards. The moved-from function is set to null because a move leaves its content
    // unspecified.
    int idx = pendingLoad_;
    pendingLoad_ = -1;
    auto custom = std::move(pendingCustom_);
    pendingCustom_ = nullptr;
    bool outer = e_.inHook_;
    // Lowered for the length of the load; otherwise loadScene() or deferLoad() would see a running
    // hook and park the same request again.
    e_.inHook_ = false;
    if (custom)
        custom();
    else
        loadScene(idx);
    e_.inHook_ = outer;
    return true;
}

// Deeper than any scene needs, and deep enough to exhaust the stack while copied or freed.
static bool tooDeep(const nlohmann::json& root, int limit) {
    // A list of its own instead of recursion, so that the check cannot exhaust the stack it
    // guards. The root is level 1 and plain values count as well: with a limit of 2, [1] passes
    // and [[1]] does not.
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

std::string SceneInstaller::loadSceneFile(const std::string& path, int buildIndex) {
    // Path and index are captured by value, and the file is read when the load runs, not when it
    // is asked for.
    if (deferLoad([this, path, buildIndex] { loadSceneFile(path, buildIndex); }, buildIndex)) return "";
    nlohmann::json j;
    std::string why = readJsonFile(path, j);
    if (!why.empty()) {
        std::string line = oneLine(path + ": " + why);
        e_.console().error(line);
        return line;
    }
    return loadSceneJson(j, path, buildIndex);
}

std::string SceneInstaller::loadSceneJson(const nlohmann::json& scene, const std::string& label, int buildIndex) {
    // The whole document is copied into the stored function, since the caller's JSON may be gone
    // by the time the hook returns.
    if (deferLoad([this, scene, label, buildIndex] { loadSceneJson(scene, label, buildIndex); }, buildIndex))
        return "";
    Console& console = e_.console();
    // Checked before the loader starts, because its merging and reading go down the document by
    // recursion.
    if (tooDeep(scene, 64)) {
        std::string line = oneLine(label + ": nested more than 64 levels deep");
        console.error(line);
        return line;
    }
    SceneLoader loader(e_, label);
    LoadedScene loaded;
    try {
        loaded = loader.load(scene);
    } catch (const SceneError& ex) {
        console.error(ex.what());
        return ex.what();
    } catch (const std::exception& ex) {
        // Anything the checks above missed is still one line, never a crash.
        std::string line = oneLine(label + ": malformed scene data (" + ex.what() + ")");
        console.error(line);
        return line;
    }
    // Just the objects and templates are moved out, so loaded.access is still whole for the call
    // after it.
    install(std::move(loaded.objects), std::move(loaded.templates), buildIndex, label);
    e_.access().sceneChanged(loaded.access);
    return "";
}

void SceneInstaller::clearScene() {
    AudioBackend& audio = e_.audio();
    for (auto& o : e_.objects_) {
        // A shared_ptr held elsewhere can keep an object alive past this call, so it is marked
        // destroyed and cut off from the engine first.
        o->destroyed = true;
        o->engine_ = nullptr;
        // Their ids would name bodies of the next scene's world.
        if (o->body) {
            o->body->id = -1;
            o->body->handle = nullptr;
        }
        if (o->collider) o->collider->id = -1;
        o->physicsBody = -1;
        if (o->audio && o->audio->channel >= 0) {
            audio.stop(o->audio->channel);
            audio.closeChannel(o->audio->channel);
        }
    }
    e_.scheduler_.clear();
    e_.serials_.clear();
    e_.router_.reset();
    // Behaviours may hold handles into other objects; drop them all together.
    auto old = std::move(e_.objects_);
    // Both lists leave the engine before any behaviour is destroyed, so code run by a destructor
    // finds no half-cleared list there.
    auto oldT = std::move(e_.templates_);
    e_.objects_.clear();
    e_.templates_.clear();
    for (auto& o : old) o->behaviours.clear();
    for (auto& o : oldT) o->behaviours.clear();
    e_.bridge_.reset();
    // Set wherever objects_ changes: here, in addObject() and in removeDestroyed().
    e_.rostersDirty_ = true;
    e_.physicsTime_ = 0;
    e_.startedParticles_.clear();
}

void SceneInstaller::install(std::vector<std::shared_ptr<GameObject>> objs,
                             std::vector<std::shared_ptr<GameObject>> tmpls, int index,
                             const std::string& file) {
    clearScene();
    e_.sceneChangedInFrame_ = true;
    e_.sceneIndex_ = index;
    e_.sceneFile_ = file;
    e_.templates_ = std::move(tmpls);
    // Templates do not pass through addObject(): they get no serial, audio channel or bridge
    // entry.
    for (auto& t : e_.templates_) {
        t->isTemplate = true;
        t->destroyed = false;
    }
    // The loader lists parents before children, and the objects are added in that order.
    for (auto& o : objs) addObject(o);
    int order = 0;
    for (auto& o : e_.objects_) o->orderInScene = order++;
}

void SceneInstaller::addObject(const std::shared_ptr<GameObject>& o) {
    // clearScene() does not turn this counter back, so serials of the old scene are not handed out
    // again here.
    o->serial = e_.nextSerial_++;
    o->isTemplate = false;
    o->engine_ = &e_;
    e_.serials_[o->serial] = o;
    e_.objects_.push_back(o);
    e_.rostersDirty_ = true;
    // A component copied by cloneTree() comes from another object, so the owner pointers are set
    // here for loaded objects and clones alike.
    if (o->audio) {
        o->audio->owner = o.get();
        o->audio->channel = e_.audio().openChannel();
    }
    if (o->animator) {
        o->animator->owner = o.get();
        // instantiate() has placed a clone before this runs, so the origin is where the clone
        // stands and not where its original did.
        o->animator->origin = o->localPosition;
    }
    if (o->particles) o->particles->owner = o.get();
    // In the language being played now, which may have changed since the file was read.
    if (o->text && !o->text->entry.empty()) {
        if (const std::string* t = e_.assets().text(o->text->entry)) {
            o->text->text = *t;
            o->text->script = e_.assets().script();
        }
    }
    if (o->collider) o->collider->owner = o.get();
    if (o->body) o->body->owner = o.get();
    for (auto& b : o->behaviours) b->owner_ = o.get();
    // Last, when components, owners and serial are all in place.
    e_.bridge_.create(*o);
}

// Copies an object and its children, but no behaviours: their handles can be redirected only when
// the whole tree is in map. A parent is put into all before its children.
static std::shared_ptr<GameObject> cloneTree(const GameObject& src,
                                             std::vector<std::shared_ptr<GameObject>>& all,
                                             std::unordered_map<const GameObject*, GameObject*>& map) {
    auto c = std::make_shared<GameObject>();
    c->name = src.name;
    c->tag = src.tag;
    c->sceneId = src.sceneId;
    c->isUI = src.isUI;
    c->setLocalPosition(src.localPosition);
    c->setLocalRotation(src.localRotation);
    c->setScale(src.localScale);
    c->setActiveRaw(src.activeSelf());
    if (src.sprite) c->sprite = std::make_unique<SpriteRenderer>(*src.sprite);
    if (src.collider) c->collider = std::make_unique<Collider2D>(*src.collider);
    if (src.body) c->body = std::make_unique<Body2D>(*src.body);
    if (src.audio) c->audio = std::make_unique<AudioSource>(*src.audio);
    if (src.animator) c->animator = std::make_unique<Animator>(*src.animator);
    if (src.particles) {
        c->particles = std::make_unique<ParticleEmitter>(*src.particles);
        // Particles in flight belong to the original; the copy starts with none.
        c->particles->live.clear();
    }
    if (src.image) c->image = std::make_unique<UIImage>(*src.image);
    if (src.button) c->button = std::make_unique<UIButton>(*src.button);
    if (src.text) c->text = std::make_unique<UIText>(*src.text);
    if (src.camera) c->camera = std::make_unique<Camera>(*src.camera);
    if (src.darkness) c->darkness = std::make_unique<Darkness>(*src.darkness);
    if (c->audio) {
        c->audio->wasActive = false;
        c->audio->playing = false;
    }
    // The copied ids and handle name the original's physics body, so they are reset before the
    // copy gets one of its own.
    if (c->collider) c->collider->id = -1;
    if (c->body) {
        c->body->id = -1;
        c->body->handle = nullptr;
    }
    if (c->animator) c->animator->current = -1;
    map[&src] = c.get();
    all.push_back(c);
    for (GameObject* ch : src.children()) {
        auto cc = cloneTree(*ch, all, map);
        cc->setParent(c.get(), false);
    }
    return c;
}

ObjRef SceneInstaller::instantiate(const GameObject& original, Vec3 position, float rotationDeg,
                                   GameObject* parent) {
    std::vector<std::shared_ptr<GameObject>> all;
    std::unordered_map<const GameObject*, GameObject*> map;
    auto root = cloneTree(original, all, map);
    if (parent) root->setParent(parent, false);
    // Position and rotation are set with the parent already in place, as attaching comes first.
    root->setPosition(position);
    root->setRotation(rotationDeg);
    // Behaviours are copied with their scene-set fields; handles into the original's own
    // tree are redirected to the copies, as cloning a template does.
    Remap remap = [&](const ObjRef& r) {
        auto it = map.find(r.get());
        // With a tree A and its child B, a handle to B becomes one to B's copy; a handle to some C
        // outside the tree stays as it is.
        return it == map.end() ? r : it->second->ref();
    };
    for (auto& [src, dst] : map) {
        for (auto& b : src->behaviours) {
            // A fresh behaviour takes over the enabled flag and the listed fields that can be
            // copied; whatever else the original gathered while running stays behind.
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
        // Read after the push, so copies follow the scene's own: with five objects numbered 0 to
        // 4, the first copy gets 6.
        o->orderInScene = int(e_.objects_.size());
    }
    return root->ref();
}

void SceneInstaller::removeDestroyed() {
    if (!e_.anyDestroyed_) return;
    // Cleared before the work, so an object destroyed while this runs is left for the next call.
    e_.anyDestroyed_ = false;
    std::vector<std::shared_ptr<GameObject>> keep;
    std::vector<std::shared_ptr<GameObject>> gone;
    // The order of the survivors is kept, and gone holds the others alive until the end of the
    // function.
    for (auto& o : e_.objects_) (o->destroyed ? gone : keep).push_back(o);
    e_.objects_ = std::move(keep);
    e_.rostersDirty_ = true;
    AudioBackend& audio = e_.audio();
    for (auto& o : gone) {
        o->engine_ = nullptr;
        e_.bridge_.destroy(*o);
        if (o->audio && o->audio->channel >= 0) {
            audio.stop(o->audio->channel);
            audio.closeChannel(o->audio->channel);
        }
        e_.serials_.erase(o->serial);
        // A living parent must let go of the child before it is freed. Where the parent is
        // destroyed too, the link is left.
        if (o->parent() && !o->parent()->destroyed) o->setParent(nullptr, false);
    }
    e_.bridge_.dropDestroyed();
    // Behaviours go after each removed object has left the bridge, the serials and its living
    // parent.
    for (auto& o : gone) o->behaviours.clear();
    e_.scheduler_.dropDestroyed();
}

}  // namespace sp
