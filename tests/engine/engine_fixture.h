/*
 * Runs a real engine and lets a test read back which hooks it called and in what order. Recorders
 * attached to scene objects write one line per hook into a single shared journal. EngineTest
 * clears that journal, builds an engine over the fixture folders, loads scenes from JSON text and
 * steps frames with the current raw input. take() returns the journal and empties it, so each
 * check covers what happened since the last one. Switches on the Recorder make it act from inside
 * frameTick, to test changes made in the middle of a pass.
 */
#pragma once
// A headless engine with a few recording behaviours, for the engine's own tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

namespace sp::test {

// Every hook a Recorder sees, as "name:hook".
inline std::vector<std::string>& journal() {
    // A static in an inline function is one object for the whole program. It outlives each engine,
    // so whoever starts a test must clear it.
    static std::vector<std::string> j;
    return j;
}

// With its default fields a Recorder just takes notes; the four fields at the end make its
// frameTick do more.
struct Recorder : Behaviour {
    std::string label = "r";
    ObjRef other;
    AudioSourceRef sound;
    int calls = 0;
    float speed = 0;
    bool flag = false;
    std::vector<ObjRef> list;
    // Negative means off, since 0 is a valid build index.
    int loadOnFrame = -1;  // ask for a scene load in frameTick
    bool useOtherInFrame = false;
    bool hideOtherInFrame = false;
    bool loadJsonOnFrame = false;  // replace the scene from inside frameTick

    void note(const std::string& hook) { journal().push_back(label + ":" + hook); }
    void sceneStart() override { note("sceneStart"); }
    void frameTick() override {
        note("frameTick");
        // If other is unset, this line ends the hook with a broken-reference error, and nothing
        // below it runs in that frame.
        if (useOtherInFrame) other->setActive(true);
        if (hideOtherInFrame) other->setActive(false);
        if (loadJsonOnFrame) {
            engine().loadSceneJson(nlohmann::json::parse(R"({"objects": [{"id": "x", "name": "x"}]})"), "o.json", 4);
            // Written after the load was asked for, so its presence shows that the hook ran on to
            // its end.
            note("afterJsonLoad");
        }
        if (loadOnFrame >= 0) {
            loadScene(loadOnFrame);
            note("afterLoadCall");
        }
    }
    void physicsTick() override { note("physicsTick"); }
    void lateFrameTick() override { note("lateFrameTick"); }
    void triggerEntered(GameObject& o) override { note("triggerEntered " + o.name); }
    void triggerExited(GameObject& o) override { note("triggerExited " + o.name); }
    void collisionStarted(const Collision& c) override { note("collisionStarted " + c.other->name); }
    void pointerPressed() override { note("pointerPressed"); }
    void pointerReleased() override { note("pointerReleased"); }
    void dragBegan(const PointerEvent&) override { note("dragBegan"); }
    void dragMoved(const PointerEvent&) override { note("dragMoved"); }
    void dragEnded(const PointerEvent&) override { note("dragEnded"); }
    void appPauseChanged(bool p) override { note(p ? "paused" : "resumed"); }
    void ping() {
        ++calls;
        note("ping");
    }
    void pingN(int n) {
        calls += n;
        note("ping" + std::to_string(n));
    }

    static void describe(ClassInfo<Recorder>& c) {
        // Scene JSON sets fields by these names, and scheduleCall and buttons find methods by
        // them. A new field or method needs its line here before a test can name it.
        c.field("label", &Recorder::label)
            .field("other", &Recorder::other)
            .field("sound", &Recorder::sound)
            .field("speed", &Recorder::speed)
            .field("flag", &Recorder::flag)
            .field("list", &Recorder::list)
            .field("loadOnFrame", &Recorder::loadOnFrame)
            .field("useOtherInFrame", &Recorder::useOtherInFrame)
            .field("hideOtherInFrame", &Recorder::hideOtherInFrame)
            .field("loadJsonOnFrame", &Recorder::loadJsonOnFrame)
            .method("ping", &Recorder::ping)
            .method("pingN", &Recorder::pingN);
    }
};

inline const Registry& testRegistry() {
    static const Registry r = [] {
        Registry reg;
        reg.add<Recorder>("Recorder");
        return reg;
    }();
    return r;
}

class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        // The journal is shared by all tests, so lines left by the one before must go before the
        // engine exists.
        journal().clear();
        EngineOptions o;
        o.assetsDir = std::string(STARPATH_SOURCE_DIR) + "/tests/fixtures/assets";
        o.scenesDir = std::string(STARPATH_SOURCE_DIR) + "/tests/fixtures/scenes";
        engine = std::make_unique<Engine>(testRegistry(), o);
    }
    // Loads a scene from JSON text; fails the test on a load error.
    void load(const std::string& text, int index = 2) {
        // The default index 2 turns up in error lines, as in "scene 2, object 'holder'".
        std::string e = engine->loadSceneJson(nlohmann::json::parse(text), "test.json", index);
        ASSERT_EQ(e, "");
    }
    std::string loadError(const std::string& text) {
        // The false turns off exceptions: text that does not parse becomes a discarded value,
        // which is left to the loader to report.
        auto j = nlohmann::json::parse(text, nullptr, false);
        return engine->loadSceneJson(j, "test.json", 2);
    }
    void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) {
            // raw is handed over again before each tick, so what a test puts in it holds until the
            // test changes it.
            engine->setInput(raw);
            engine->tick(dt);
        }
    }
    GameObject& obj(const std::string& name) {
        GameObject* o = engine->find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    Recorder& rec(const std::string& name) { return obj(name).behaviour<Recorder>(); }
    std::vector<std::string> take() {
        auto j = journal();
        journal().clear();
        return j;
    }

    std::unique_ptr<Engine> engine;
    RawInput raw;
};

}  // namespace sp::test
