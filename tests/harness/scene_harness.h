#pragma once
// The one harness for scene tests: a headless engine on the game's registry and assets,
// a scratch scenes folder (the real cover, home map and shared files linked in, fixtures
// written beside them), a finger in world units, keys and buttons, and the console, sounds
// and errors since the last look. A test that logs an error it did not take fails.
//
//   class BagScene : public SceneTest {};
//   TEST_F(BagScene, ...) { loadRealScene(3); dropAt("book", obj("bag").position()); ... }
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "frame/level_controller.h"
#include "frame/progress.h"
#include "game/game.h"

namespace sp {
inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Vec3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
}  // namespace sp

namespace sp::test {

namespace fs = std::filesystem;
using nlohmann::json;

inline const std::string kSource = STARPATH_SOURCE_DIR;

// A box on the screen, in pixels: what a picture or a control covers.
struct Rect {
    Vec2 lo, hi;
    bool overlaps(const Rect& o) const {
        return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y;
    }
};

class SceneTest : public ::testing::Test {
  protected:
    SceneTest() {
        // The flags outlive scenes by design, so they would outlive tests too.
        mainSceneStarsScript::completedLevels.fill(false);
        std::string templ = (fs::temp_directory_path() / "starpath-scene-XXXXXX").string();
        if (!mkdtemp(templ.data())) throw std::runtime_error("no scratch folder");
        dir_ = templ;
        for (const char* f : {"00-cover.json", "01-home.json"})
            fs::create_symlink(fs::path(kSource) / "scenes" / f, dir_ / f);
        // Shared files must lie inside the scenes folder itself, links resolved: a copy.
        fs::copy(fs::path(kSource) / "scenes" / "shared", dir_ / "shared", fs::copy_options::recursive);
        EngineOptions o;
        o.scenesDir = dir_.string();
        o.assetsDir = kSource + "/assets";
        engine = std::make_unique<Engine>(gameRegistry(), o);
        engine->console().setSink(nullptr);
    }
    ~SceneTest() override {
        engine.reset();
        mainSceneStarsScript::completedLevels.fill(false);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void TearDown() override {
        EXPECT_EQ(takeErrors(), std::vector<std::string>{}) << "unexpected error lines";
    }

    // ---- scenes ----
    // Writes the scene file for build index `index` (replacing any other file of that index),
    // so loads by index, next and repeat find it.
    void writeScene(int index, const std::string& text) {
        std::string prefix = (index < 10 ? "0" : "") + std::to_string(index) + "-";
        for (auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind(prefix, 0) == 0) fs::remove(e.path());
        std::ofstream(dir_ / (prefix + "fixture.json")) << text;
    }
    // Loads the scene at `index` from the scratch folder and runs its first frame.
    void load(int index) {
        ASSERT_EQ(engine->loadScene(index), "");
        frames(1);
    }
    // The shipped scene file of `index`, linked in and loaded.
    void loadRealScene(int index) {
        std::string prefix = (index < 10 ? "0" : "") + std::to_string(index) + "-";
        for (auto& e : fs::directory_iterator(fs::path(kSource) / "scenes"))
            if (e.path().filename().string().rfind(prefix, 0) == 0 && !fs::exists(dir_ / e.path().filename()))
                fs::create_symlink(e.path(), dir_ / e.path().filename());
        load(index);
    }
    // An activity scene at `index`: the shared frame, adjusted by `overrides` (the body of
    // the overrides object) and extended by `objects` (the body of an array).
    void loadActivity(int index, const std::string& overrides = "", const std::string& objects = "") {
        writeScene(index, R"({"uses": ["shared/activity-frame.json"], "overrides": {)" + overrides +
                              R"(}, "objects": [)" + objects + "]}");
        load(index);
    }
    // A scene given as JSON, as build index `index`, and its first frame.
    void loadScene(const json& scene, int index = 2) {
        ASSERT_EQ(engine->loadSceneJson(scene, "test-scene.json", index), "");
        frame();
    }
    // Just these objects, with a camera at z = -10 put first.
    void loadObjects(json objects, int index = 2) {
        objects.insert(objects.begin(), json{{"id", "cam"}, {"position", {0, 0, -10}}, {"camera", json::object()}});
        loadScene(json{{"objects", objects}}, index);
    }
    // A path in the scratch folder, removed with it.
    std::string scratch(const std::string& name) const { return (dir_ / name).string(); }

    // ---- time ----
    void frame(float dt = 1.0f / 60.0f) {
        engine->setInput(raw);
        engine->tick(dt);
    }
    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) frame(dt);
    }
    // Frames of 1/60 s for `s` seconds.
    void seconds(float s) { frames(int(s * 60 + 0.5f)); }
    // Frames of `dt` until `s` seconds of real time have passed.
    void run(float s, float dt = 0.05f) { frames(int(s / dt + 0.5f), dt); }

    // ---- the finger, in world units ----
    void pointAt(Vec3 world) { raw.pointer = engine->worldToScreen(world); }
    // The finger on the screen at `world` for one frame (with fingerCount - 1 others).
    void fingerDown(Vec3 world) {
        pointAt(world);
        raw.fingers = {{0, raw.pointer}};
        for (int i = 1; i < fingerCount; ++i) raw.fingers.push_back({i, {50.f * float(i), 50}});
        frame();
    }
    void press(Vec3 world) { fingerDown(world); }
    void moveTo(Vec3 world) { fingerDown(world); }
    void release() {
        raw.fingers.clear();
        frame();
    }
    void tap(Vec3 world) {
        press(world);
        release();
    }
    void tap(const std::string& object) { tap(obj(object).position()); }
    // A tap through the touch routing on a UI object's place on the screen (click() presses
    // the button directly, whatever covers it).
    void tapUi(const std::string& object) {
        Vec2 at = obj(object).position().xy();
        raw.pointer = at;
        raw.fingers = {{0, at}};
        frame();
        release();
    }
    // Picks the object up at its position and starts the drag (a small move past the
    // threshold); the item keeps its offset to the finger, so it is then at p + kGrab.
    void grab(const std::string& name) {
        Vec3 p = obj(name).position();
        press(p);
        moveTo(p + kGrab);
    }
    // Carries a grabbed item so that it ends at `at`, not yet let go.
    void carryTo(Vec3 at) { moveTo(at); }
    void dropAt(const std::string& name, Vec3 at) {
        grab(name);
        carryTo(at);
        release();
    }

    // ---- keys and buttons ----
    // A key going down in this frame (after a frame without it, if it was still held).
    void key(const std::string& k) {
        if (engine->input().key(k)) frames(1);
        raw.keysHeld.insert(k);
        frames(1);
        raw.keysHeld.erase(k);
    }
    // The UI button on that object, as a click would, then a frame.
    void click(const std::string& button) {
        GameObject& b = obj(button);
        ASSERT_TRUE(engine->clickButton(b)) << button;
        frames(1);
    }

    // ---- the scene ----
    GameObject& obj(const std::string& name) {
        GameObject* o = engine->find(name);
        if (!o) throw std::runtime_error("no object named " + name);
        return *o;
    }
    bool shown(const std::string& name) { return obj(name).activeInHierarchy(); }
    template <class T>
    T& beh(const std::string& name) {
        return obj(name).behaviour<T>();
    }
    Behaviour& behaviour(const std::string& object, const std::string& cls) {
        Behaviour* b = obj(object).behaviourByClass(cls);
        if (!b) throw std::runtime_error(object + " has no " + cls);
        return *b;
    }
    // A field of any behaviour, as its class lists it.
    json field(const std::string& object, const std::string& cls, const std::string& name) {
        Behaviour& b = behaviour(object, cls);
        const FieldInfo* f = b.classInfo().field(name);
        if (!f) throw std::runtime_error(cls + " has no field " + name);
        return f->dump(b);
    }
    // Where a UI image and a scene sprite are drawn, in screen pixels.
    static Rect uiRect(const GameObject& o) {
        Vec2 c = o.position().xy(), h = o.image->size * 0.5f;
        return {c - h, c + h};
    }
    Rect spriteRect(const GameObject& o) const {
        Vec2 c = engine->worldToScreen(o.position()), h = o.sprite->size * (engine->pixelsPerUnit() / 2);
        h = {std::fabs(h.x * o.lossyScale().x), std::fabs(h.y * o.lossyScale().y)};
        return {c - h, c + h};
    }
    // Where the scene's shown on-screen controls are drawn, and the pause button if asked.
    std::vector<std::pair<std::string, Rect>> controlRects(bool withPauseButton) {
        std::vector<std::pair<std::string, Rect>> out;
        for (auto& o : engine->objects())
            if (o->isUI && o->image && o->activeInHierarchy() &&
                (!o->image->virtualControl.empty() || (withPauseButton && o->name == "pauseBtn")))
                out.push_back({o->name, uiRect(*o)});
        return out;
    }
    // The level controller on the activity's control object.
    MainControlGameScript& controller() { return beh<MainControlGameScript>("ControlGameObject"); }

    // ---- what happened since the last look ----
    std::vector<std::string> takeLog() { return takeFrom(engine->console().lines(), logMark_); }
    std::vector<std::string> takeSounds() { return takeFrom(engine->soundsStarted(), soundMark_); }
    std::vector<std::string> takeErrors() { return takeFrom(engine->console().errors(), errorMark_); }
    static int count(const std::vector<std::string>& v, const std::string& s) {
        return int(std::count(v.begin(), v.end(), s));
    }

    static inline const Vec3 kGrab{0.1f, 0, 0};
    int fingerCount = 1;  // fingers on the screen while the pointer is down
    std::unique_ptr<Engine> engine;
    RawInput raw;

  private:
    static std::vector<std::string> takeFrom(const std::vector<std::string>& all, size_t& mark) {
        // A list cleared under us (a scene load resets the console) starts again at 0.
        if (mark > all.size()) mark = 0;
        std::vector<std::string> out(all.begin() + long(mark), all.end());
        mark = all.size();
        return out;
    }
    fs::path dir_;
    size_t logMark_ = 0, soundMark_ = 0, errorMark_ = 0;
};

}  // namespace sp::test
