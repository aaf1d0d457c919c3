#pragma once
// A headless engine on the game's own scenes and assets, for the frame's behaviour tests.
// Activity fixtures are written into a scratch scenes folder that also links the real
// cover, home map and shared frame, so loads by build index work as in the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "frame/bars.h"
#include "frame/effects.h"
#include "frame/level_controller.h"
#include "frame/navigation.h"
#include "frame/progress.h"
#include "game/game.h"

namespace sp::test {

namespace fs = std::filesystem;

inline const std::string kSource = STARPATH_SOURCE_DIR;

class FrameTest : public ::testing::Test {
  protected:
    FrameTest() {
        mainSceneStarsScript::completedLevels.fill(false);
        std::string templ = (fs::temp_directory_path() / "starpath-frame-XXXXXX").string();
        if (!mkdtemp(templ.data())) throw std::runtime_error("no scratch folder");
        dir_ = templ;
        for (const char* f : {"00-cover.json", "01-home.json", "shared"})
            fs::create_symlink(fs::path(kSource) / "scenes" / f, dir_ / f);
        EngineOptions o;
        o.scenesDir = dir_.string();
        o.assetsDir = kSource + "/assets";
        engine = std::make_unique<Engine>(gameRegistry(), o);
        engine->console().setSink(nullptr);
    }
    ~FrameTest() override {
        engine.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void TearDown() override {
        EXPECT_EQ(takeErrors(), std::vector<std::string>{}) << "unexpected error lines";
    }

    // Writes a scene file for build index `index`; loads by index then find it.
    void writeScene(int index, const std::string& text) {
        std::string name = (index < 10 ? "0" : "") + std::to_string(index) + "-fixture.json";
        std::ofstream(dir_ / name) << text;
    }
    void load(int index) {
        ASSERT_EQ(engine->loadScene(index), "");
        frames(1);
    }
    // An activity scene at `index`: the shared frame, adjusted by `overrides` (the body of
    // the overrides object) and extended by `objects` (the body of an array).
    void loadActivity(int index, const std::string& overrides = "",
                      const std::string& objects = "") {
        writeScene(index, R"({"uses": ["shared/activity-frame.json"], "overrides": {)" + overrides +
                              R"(}, "objects": [)" + objects + "]}");
        load(index);
    }

    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) {
            engine->setInput(raw);
            engine->tick(dt);
        }
    }
    // Runs frames of `dt` until `seconds` of real time have passed.
    void run(float seconds, float dt = 0.05f) { frames(int(seconds / dt + 0.5f), dt); }
    // A key going down in this frame (after a frame without it, if it was still held).
    void key(const std::string& k) {
        if (engine->input().key(k)) frames(1);
        raw.keysHeld.insert(k);
        frames(1);
        raw.keysHeld.erase(k);
    }
    void click(const std::string& button) {
        GameObject& b = obj(button);
        ASSERT_TRUE(engine->clickButton(b)) << button;
        frames(1);
    }
    // A press and release of the pointer on a world object.
    void tap(const std::string& name) {
        Vec2 s = engine->worldToScreen(obj(name).position());
        raw.pointer = s;
        raw.fingers = {{0, s}};
        frames(1);
        raw.fingers.clear();
        frames(1);
    }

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
    MainControlGameScript& controller() { return beh<MainControlGameScript>("ControlGameObject"); }

    // Console lines and started sounds since the last call.
    std::vector<std::string> takeLog() { return takeFrom(engine->console().lines(), logMark_); }
    std::vector<std::string> takeSounds() { return takeFrom(engine->soundsStarted(), soundMark_); }
    std::vector<std::string> takeErrors() {
        return takeFrom(engine->console().errors(), errorMark_);
    }
    int count(const std::vector<std::string>& v, const std::string& s) {
        return int(std::count(v.begin(), v.end(), s));
    }

    // A path in the scratch folder, removed with it.
    std::string scratch(const std::string& name) const { return (dir_ / name).string(); }

    std::unique_ptr<Engine> engine;
    RawInput raw;

  private:
    static std::vector<std::string> takeFrom(const std::vector<std::string>& all, size_t& mark) {
        std::vector<std::string> out(all.begin() + long(std::min(mark, all.size())), all.end());
        mark = all.size();
        return out;
    }
    fs::path dir_;
    size_t logMark_ = 0, soundMark_ = 0, errorMark_ = 0;
};

}  // namespace sp::test
