#pragma once
// A headless engine on the game's registry and assets with a finger that presses, carries
// and lets go, for the drag-and-place tests. Scenes are JSON built in the tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/game.h"

namespace sp {
inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Vec3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
}  // namespace sp

namespace sp::test {

using nlohmann::json;

class DragTest : public ::testing::Test {
  protected:
    DragTest() {
        EngineOptions o;
        o.scenesDir = std::string(STARPATH_SOURCE_DIR) + "/scenes";
        o.assetsDir = std::string(STARPATH_SOURCE_DIR) + "/assets";
        engine = std::make_unique<Engine>(gameRegistry(), o);
        engine->console().setSink(nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(takeErrors(), std::vector<std::string>{}) << "unexpected error lines";
    }
    // Error lines logged since the last call.
    std::vector<std::string> takeErrors() {
        auto& all = engine->console().errors();
        std::vector<std::string> out(all.begin() + long(seenErrors_), all.end());
        seenErrors_ = all.size();
        return out;
    }

    // Loads the objects (with a camera at z = -10 added) and runs the first frame.
    void load(json objects) {
        objects.insert(objects.begin(),
                       json{{"id", "cam"}, {"position", {0, 0, -10}}, {"camera", json::object()}});
        ASSERT_EQ(engine->loadSceneJson(json{{"objects", objects}}, "drag-test.json", 2), "");
        frame();
    }
    void loadScene(const json& scene) {
        ASSERT_EQ(engine->loadSceneJson(scene, "drag-test.json", 2), "");
        frame();
    }

    void frame(float dt = 1.0f / 60.0f) {
        engine->setInput(raw);
        engine->tick(dt);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void seconds(float s) { frames(int(s * 60 + 0.5f)); }

    // ---- the finger, in world units ----
    void pointAt(Vec3 world) { raw.pointer = engine->worldToScreen(world); }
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
    void tap(Vec3 world) {
        press(world);
        release();
    }

    GameObject& obj(const std::string& name) {
        GameObject* o = engine->find(name);
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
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
    std::vector<std::string> takeSounds() {
        auto s = engine->soundsStarted();
        engine->soundsStarted().clear();
        return s;
    }

    static inline const Vec3 kGrab{0.1f, 0, 0};
    int fingerCount = 1;  // fingers on the screen while the pointer is down
    std::unique_ptr<Engine> engine;
    RawInput raw;

  private:
    size_t seenErrors_ = 0;
};

}  // namespace sp::test
