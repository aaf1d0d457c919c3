// Frames of two activities as the game plays them, beside a bare Box2D world holding the
// same bodies and doing the same per-step work: the cedar climb (110 one-way platforms,
// the cedar bouncing) and the runner at its fastest (time scale 2: two physics steps a
// frame, obstacles coming and going). Their ratios join the table of engine_bench.cpp.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/game_scenes.h"
#include "engine/engine.h"
#include "frame/progress.h"
#include "game/game.h"

namespace {

using namespace sp;
using nlohmann::json;

constexpr float kFrame = 1.0f / 50;  // one fixed step per tick at time scale 1

using bench::gameEngine;
using bench::sceneFile;

// ---- the cedar climb ----

// Back onto the start platform every few seconds, so it bounces for as long as it runs.
constexpr int kCedarCycle = 150;

void Cedar_Engine(benchmark::State& state) {
    auto e = gameEngine(sceneFile("15-cedar-climb.json"), 15, state);
    GameObject* cedar = e->find("cedar");
    if (!cedar) return state.SkipWithError("no cedar");
    long f = 0;
    float highest = -10;
    auto frame = [&] {
        if (++f % kCedarCycle == 0) {
            cedar->setPosition({0, -3, 0});
            cedar->body->setVelocity({0, 0});
            e->mainCamera()->setPosition({0, 0, -10});  // it only rises by itself
        }
        e->tick(kFrame);
    };
    for (int i = 0; i < kCedarCycle; ++i) frame(), highest = std::max(highest, cedar->position().y);
    if (!(highest > 0)) state.SkipWithError("the cedar did not bounce");
    for (auto _ : state) frame();
    if (e->timeScale() != 1) state.SkipWithError("the climb ended during the run");
    state.counters["bodies"] = e->physics().bodyCount();
}

struct BareCedar : b2ContactListener {
    b2World world{b2Vec2(0, -9.81f)};
    b2Body* cedar = nullptr;
    std::vector<b2Fixture*> platforms;
    bool bounce = false;

    explicit BareCedar(Engine& laidOut) {
        // The same platforms the generator laid out (seed 1), as static one-way boxes.
        for (auto& o : laidOut.objects()) {
            if (!o->collider || o->collider->isTrigger() || o->body) continue;
            b2BodyDef d;
            d.position = {o->position().x, o->position().y};
            b2PolygonShape box;
            box.SetAsBox(o->collider->shape.size.x / 2, o->collider->shape.size.y / 2);
            b2FixtureDef fd;
            fd.shape = &box;
            platforms.push_back(world.CreateBody(&d)->CreateFixture(&fd));
        }
        b2BodyDef d;
        d.type = b2_dynamicBody;
        d.fixedRotation = true;
        d.position = {0, -3};
        cedar = world.CreateBody(&d);
        b2CircleShape c;
        c.m_radius = 0.35f;
        b2FixtureDef fd;
        fd.shape = &c;
        fd.density = 1;
        fd.friction = 0;
        cedar->CreateFixture(&fd);
        world.SetContactListener(this);
    }
    // One-way: solid only to a cedar coming down onto the top; a landing bounces.
    void PreSolve(b2Contact* c, const b2Manifold*) override {
        if (cedar->GetLinearVelocity().y > 0 ||
            cedar->GetPosition().y < c->GetFixtureA()->GetBody()->GetPosition().y)
            c->SetEnabled(false);
    }
    void BeginContact(b2Contact*) override {
        if (cedar->GetLinearVelocity().y < 0) bounce = true;
    }
    void frame(long f, float tilt) {
        if (f % kCedarCycle == 0) {
            cedar->SetTransform({0, -3}, 0);
            cedar->SetLinearVelocity({0, 0});
        }
        // What the cedar's steering does on every step, and the bounce after a landing.
        cedar->SetLinearVelocity({tilt * 10, cedar->GetLinearVelocity().y});
        world.Step(kFrame, 8, 3);
        if (bounce) cedar->SetLinearVelocity({0, 10});
        bounce = false;
        b2Vec2 p = cedar->GetPosition();
        if (p.x <= -3) cedar->SetTransform({3, p.y}, 0);
        benchmark::DoNotOptimize(p);
    }
};

void Cedar_Bare(benchmark::State& state) {
    auto e = gameEngine(sceneFile("15-cedar-climb.json"), 15, state);
    e->tick(kFrame);  // the generator lays out the course in its sceneStart
    BareCedar w(*e);
    e.reset();
    long f = 0;
    for (auto _ : state) w.frame(++f, 0);
    state.counters["bodies"] = w.world.GetBodyCount();
}

// ---- the runner at its fastest ----

json fastRunner() {
    json s = sceneFile("16-runner.json");
    // Never won, never sped up further, never hit: the bench measures a steady frame.
    s["overrides"]["counterBar"]["behaviours"][0]["fields"]["maxCount"] = 1e9;
    s["overrides"]["ControlGameObject"]["behaviours"][1]["fields"]["timeToBoost"] = 1e9;
    for (auto& o : s["objects"])
        if (o["id"] == "runner") o["collider"]["enabled"] = false;
    return s;
}

void RunnerFast_Engine(benchmark::State& state) {
    auto e = gameEngine(fastRunner(), 16, state);
    for (int i = 0; i < 300; ++i) {
        e->setTimeScale(2);
        e->tick(kFrame);
    }
    for (auto _ : state) e->tick(kFrame);
    if (e->timeScale() != 2) state.SkipWithError("the runner did not stay at time scale 2");
    state.counters["bodies"] = e->physics().bodyCount();
}

struct BareRunner {
    b2World world{b2Vec2(0, -9.81f)};
    b2Body* runner = nullptr;
    std::vector<b2Body*> obstacles;
    double time = 0, nextSpawn = 2;

    BareRunner() {
        b2BodyDef g;
        g.position = {0, -4};
        b2PolygonShape ground;
        ground.SetAsBox(20, 1);
        world.CreateBody(&g)->CreateFixture(&ground, 0);
        b2BodyDef d;
        d.type = b2_dynamicBody;
        d.fixedRotation = true;
        d.position = {-5, -3};
        runner = world.CreateBody(&d);
        b2PolygonShape box;
        box.SetAsBox(0.4f, 0.7f, {0, 0.7f}, 0);
        runner->CreateFixture(&box, 1);
    }
    // Two steps of 0.02 s, then the frame's moves, spawns and removals, as at time scale 2.
    void frame() {
        const float dt = kFrame * 2;
        for (int i = 0; i < 2; ++i) world.Step(kFrame, 8, 3);
        benchmark::DoNotOptimize(runner->GetLinearVelocity());
        time += dt;
        for (size_t i = 0; i < obstacles.size();) {
            b2Body* o = obstacles[i];
            b2Vec2 p = o->GetPosition();
            o->SetTransform({p.x - 5 * dt, p.y}, 0);
            if (p.x - 5 * dt < -18) {
                world.DestroyBody(o);
                obstacles.erase(obstacles.begin() + long(i));
            } else {
                ++i;
            }
        }
        if (time > nextSpawn) {
            nextSpawn = time + 2;
            b2BodyDef d;
            d.position = {12, -3};
            b2Body* o = world.CreateBody(&d);
            b2PolygonShape box;
            box.SetAsBox(0.35f, 0.35f, {0, 0.4f}, 0);
            b2FixtureDef fd;
            fd.shape = &box;
            fd.isSensor = true;
            o->CreateFixture(&fd);
            obstacles.push_back(o);
        }
    }
};

void RunnerFast_Bare(benchmark::State& state) {
    BareRunner w;
    for (int i = 0; i < 300; ++i) w.frame();
    for (auto _ : state) w.frame();
    state.counters["bodies"] = w.world.GetBodyCount();
}

BENCHMARK(Cedar_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(Cedar_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(RunnerFast_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(RunnerFast_Bare)->Unit(benchmark::kMicrosecond);

}  // namespace
