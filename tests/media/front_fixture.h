#pragma once
// A headless engine over the front end's fixture pictures and sounds, for its tests; the
// game's registry gives the sorting layer order.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "game/game.h"

namespace sp::test {

inline std::string frontAssets() {
    return std::string(STARPATH_SOURCE_DIR) + "/tests/fixtures/front/assets";
}

class FrontTest : public ::testing::Test {
  protected:
    FrontTest() {
        EngineOptions o;
        o.assetsDir = frontAssets();
        o.scenesDir = std::string(STARPATH_SOURCE_DIR) + "/tests/fixtures/front/scenes";
        engine = std::make_unique<Engine>(gameRegistry(), o);
        engine->console().setSink(nullptr);
    }
    void load(const std::string& objects) {
        std::string e = engine->loadSceneJson(
            nlohmann::json::parse("{\"objects\": [" + objects + "]}"), "test.json", 2);
        ASSERT_EQ(e, "");
    }
    GameObject& obj(const std::string& name) {
        GameObject* o = engine->find(name);
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
    }
    std::unique_ptr<Engine> engine;
};

}  // namespace sp::test
