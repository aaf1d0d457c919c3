#pragma once
// The shipped scenes, loaded into an engine with the game's classes, for the benchmarks
// that set a real activity beside a bare Box2D world.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "game/game.h"

namespace sp::bench {

inline nlohmann::json sceneFile(const char* name) {
    std::ifstream in(std::string(STARPATH_SOURCE_DIR) + "/scenes/" + name);
    return nlohmann::json::parse(in);
}

inline std::unique_ptr<Engine> gameEngine(const nlohmann::json& scene, int index,
                                          benchmark::State& state) {
    EngineOptions o;
    o.scenesDir = STARPATH_SOURCE_DIR "/scenes";
    o.assetsDir = STARPATH_SOURCE_DIR "/assets";
    auto e = std::make_unique<Engine>(gameRegistry(), o);
    e->console().setSink(nullptr);
    std::string err = e->loadSceneJson(scene, "bench.json", index);
    if (!err.empty()) state.SkipWithError(err.c_str());
    return e;
}

}  // namespace sp::bench
