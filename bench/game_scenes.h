#pragma once
// The shipped scenes, loaded into an engine with the game's classes, for the benchmarks
// that set a real activity beside a bare Box2D world.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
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

// What a world holds, body by body: its type and settings and its fixtures' shapes,
// sizes and materials (positions left out, as they move), with how many bodies are alike.
// A bare world that stands beside an engine's must hold the same (STARPATH_BENCH_CENSUS=1
// prints both).
using Census = std::map<std::string, int>;

inline Census census(const b2World& w) {
    Census c;
    auto num = [](float v) {
        char b[32];
        std::snprintf(b, sizeof b, "%.3g", double(v));
        return std::string(b);
    };
    for (const b2Body* b = w.GetBodyList(); b; b = b->GetNext()) {
        static const char* kTypes[] = {"static", "kinematic", "dynamic"};
        std::string d = kTypes[b->GetType()];
        if (!b->IsEnabled()) d += " disabled";
        if (b->GetType() == b2_dynamicBody)
            d += " gravity " + num(b->GetGravityScale()) + " mass " + num(b->GetMass()) +
                 (b->IsFixedRotation() ? " fixed" : "") + (b->IsBullet() ? " bullet" : "") +
                 " damping " + num(b->GetLinearDamping()) + "/" + num(b->GetAngularDamping());
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            d += f->IsSensor() ? " | sensor " : " | solid ";
            const b2Shape* s = f->GetShape();
            if (s->GetType() == b2Shape::e_circle) {
                d += "circle " + num(s->m_radius);
            } else if (s->GetType() == b2Shape::e_polygon) {
                b2AABB box;
                s->ComputeAABB(&box, b2Transform(b2Vec2_zero, b2Rot(0)), 0);
                const b2Vec2 size = box.upperBound - box.lowerBound;
                const b2Vec2 mid = box.GetCenter();
                d += "polygon " + std::to_string(static_cast<const b2PolygonShape*>(s)->m_count) + " " +
                     num(size.x) + "x" + num(size.y) + " at " + num(mid.x) + "," + num(mid.y);
            } else {
                d += "shape " + std::to_string(int(s->GetType()));
            }
            d += " friction " + num(f->GetFriction()) + " bounce " + num(f->GetRestitution());
        }
        ++c[d];
    }
    return c;
}

// The Box2D world behind an engine's scene (through any body it made), or null.
inline const b2World* worldOf(const Engine& e) {
    for (const auto& o : e.objects())
        if (o->body && o->body->handle) return o->body->handle->GetWorld();
    return nullptr;
}

// Empty when both hold the same; else the first kind of body they differ in. Kinds that
// come and go (a rain, obstacles) may differ in count by up to `spread` at the moment asked.
inline std::string censusDifference(const Engine& e, const b2World& bare, int spread = 0) {
    const b2World* w = worldOf(e);
    if (!w) return "the engine's world has no body";
    const Census a = census(*w), b = census(bare);
    if (std::getenv("STARPATH_BENCH_CENSUS")) {
        for (auto& [k, n] : a) std::fprintf(stderr, "E %3d %s\n", n, k.c_str());
        for (auto& [k, n] : b) std::fprintf(stderr, "B %3d %s\n", n, k.c_str());
    }
    auto diff = [&](const Census& x, const Census& y, const char* side) -> std::string {
        for (const auto& [kind, n] : x) {
            auto it = y.find(kind);
            const int m = it == y.end() ? 0 : it->second;
            if ((m == 0 && spread == 0) || std::abs(m - n) > spread)
                return std::to_string(n) + " in the " + side + " world, " + std::to_string(m) +
                       " in the other: " + kind;
        }
        return "";
    };
    std::string d = diff(a, b, "engine's");
    return d.empty() ? diff(b, a, "bare") : d;
}

inline void checkSameBodies(benchmark::State& state, const Engine& e, const b2World& bare,
                            int spread = 0) {
    const std::string d = censusDifference(e, bare, spread);
    if (!d.empty()) state.SkipWithError(("not the same bodies: " + d).c_str());
}

}  // namespace sp::bench
