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
#include "platform/cedar.h"

namespace {

using namespace sp;
using nlohmann::json;

constexpr float kFrame = 1.0f / 50;  // one fixed step per tick at time scale 1

using bench::gameEngine;
using bench::sceneFile;

// ---- the cedar climb ----

// Back onto the start platform every few seconds, so it bounces for as long as it runs.
constexpr int kCedarCycle = 150;

struct CedarGame {
    std::unique_ptr<Engine> e;
    GameObject* cedar = nullptr;
    long f = 0;
    explicit CedarGame(benchmark::State& state) : e(gameEngine(sceneFile("15-cedar-climb.json"), 15, state)) {
        cedar = e->find("cedar");
        if (!cedar) {
            state.SkipWithError("no cedar");
            return;
        }
        float highest = -10;
        for (int i = 0; i < kCedarCycle; ++i) frame(), highest = std::max(highest, cedar->position().y);
        if (!(highest > 0)) state.SkipWithError("the cedar did not bounce");
    }
    void frame() {
        if (++f % kCedarCycle == 0) {
            cedar->setPosition({0, -3, 0});
            cedar->body->setVelocity({0, 0});
            e->mainCamera()->setPosition({0, 0, -10});  // it only rises by itself
        }
        e->tick(kFrame);
    }
};

void Cedar_Engine(benchmark::State& state) {
    CedarGame g(state);
    for (auto _ : state) g.frame();
    if (g.e->timeScale() != 1) state.SkipWithError("the climb ended during the run");
    state.counters["bodies"] = g.e->physics().bodyCount();
}

struct BareCedar : b2ContactListener {
    b2World world{b2Vec2(0, -9.81f)};
    b2Body* cedar = nullptr;
    b2Body* deadZone = nullptr;
    float cameraY = 0;
    // Each platform's rule, found through its fixture's user data.
    struct Platform {
        bool oneWay = false;
        float forceJump = 0;
    };
    std::vector<Platform> platforms;
    float bounce = 0;  // the velocity a landing gives, 0 when none

    static b2Body* staticBox(b2World& w, Vec3 at, const ShapeDef& s, uintptr_t data) {
        b2BodyDef d;
        d.position = {at.x, at.y};
        b2PolygonShape box;
        box.SetAsBox(s.size.x / 2, s.size.y / 2, {s.offset.x, s.offset.y}, 0);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.density = s.density;
        fd.friction = s.friction;
        fd.isSensor = s.trigger;
        fd.userData.pointer = data;
        b2Body* b = w.CreateBody(&d);
        b->CreateFixture(&fd);
        return b;
    }

    // The course the generator laid out (seed 1), with the flag and the dead zone that
    // hangs under the camera, and the cedar: what the scene's world holds.
    explicit BareCedar(Engine& laidOut) {
        platforms.push_back({});  // user data 0: not a platform
        for (auto& o : laidOut.objects()) {
            if (!o->collider || o->destroyed || o->isTemplate || o->body) continue;
            if (o->collider->isTrigger()) {
                b2Body* b = staticBox(world, o->position(), o->collider->shape, 0);
                if (o->name == "deadZone") deadZone = b;
                continue;
            }
            auto* p = o->tryBehaviour<platformScript>();
            platforms.push_back({o->collider->shape.oneWay, p ? p->forceJump : 0});
            staticBox(world, o->position(), o->collider->shape, platforms.size() - 1);
        }
        b2BodyDef d;
        d.type = b2_dynamicBody;
        d.fixedRotation = true;
        d.angularDamping = 0.05f;
        d.position = {0, -3};
        cedar = world.CreateBody(&d);
        b2CircleShape c;
        c.m_radius = 0.35f;
        b2FixtureDef fd;
        fd.shape = &c;
        fd.density = 1;
        fd.friction = 0;
        cedar->CreateFixture(&fd);
        b2MassData md;
        cedar->GetMassData(&md);
        md.mass = 1;  // the scene's mass
        cedar->SetMassData(&md);
        world.SetContactListener(this);
    }
    const Platform& platformOf(b2Contact* c) const {
        uintptr_t k = c->GetFixtureA()->GetUserData().pointer | c->GetFixtureB()->GetUserData().pointer;
        return platforms[k < platforms.size() ? k : 0];
    }
    static const b2Body* other(b2Contact* c, const b2Body* b) {
        return c->GetFixtureA()->GetBody() == b ? c->GetFixtureB()->GetBody() : c->GetFixtureA()->GetBody();
    }
    // One-way platforms: solid only to a cedar coming down onto the top.
    void PreSolve(b2Contact* c, const b2Manifold*) override {
        if (!platformOf(c).oneWay) return;
        if (cedar->GetLinearVelocity().y > 0 || cedar->GetPosition().y < other(c, cedar)->GetPosition().y)
            c->SetEnabled(false);
    }
    // A landing bounces by the platform's own force.
    void BeginContact(b2Contact* c) override {
        if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) return;
        if (cedar->GetLinearVelocity().y < 0) bounce = platformOf(c).forceJump;
    }
    void frame(long f, float tilt) {
        if (f % kCedarCycle == 0) {
            cedar->SetTransform({0, -3}, 0);
            cedar->SetLinearVelocity({0, 0});
            cameraY = 0;
        }
        // The dead zone goes where the camera went at the end of the last frame.
        if (deadZone && deadZone->GetPosition().y != cameraY - 6.6f)
            deadZone->SetTransform({0, cameraY - 6.6f}, 0);
        // What the cedar's steering does on every step, and the bounce after a landing.
        cedar->SetLinearVelocity({tilt * 10, cedar->GetLinearVelocity().y});
        world.Step(kFrame, 8, 3);
        if (bounce != 0) cedar->SetLinearVelocity({0, bounce});
        bounce = 0;
        b2Vec2 p = cedar->GetPosition();
        if (p.x <= -3) cedar->SetTransform({3, p.y}, 0);
        // The camera only rises, after the cedar.
        if (p.y > cameraY) cameraY = std::clamp(p.y, 0.f, 310.f);
        benchmark::DoNotOptimize(p);
    }
};

void Cedar_Bare(benchmark::State& state) {
    CedarGame g(state);
    BareCedar w(*g.e);
    long f = 0;
    for (int i = 0; i < kCedarCycle; ++i) w.frame(++f, 0);
    bench::checkSameBodies(state, *g.e, w.world);
    g.e.reset();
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

std::unique_ptr<Engine> runnerGame(benchmark::State& state) {
    auto e = gameEngine(fastRunner(), 16, state);
    for (int i = 0; i < 300; ++i) {
        e->setTimeScale(2);
        e->tick(kFrame);
    }
    return e;
}

void RunnerFast_Engine(benchmark::State& state) {
    auto e = runnerGame(state);
    for (auto _ : state) e->tick(kFrame);
    if (e->timeScale() != 2) state.SkipWithError("the runner did not stay at time scale 2");
    state.counters["bodies"] = e->physics().bodyCount();
}

struct BareRunner {
    b2World world{b2Vec2(0, -9.81f)};
    b2Body* runner = nullptr;
    std::vector<b2Body*> obstacles;
    double time = 0;
    float nextSpawn = 2;
    int spawned = 0;

    static void box(b2Body* b, float w, float h, b2Vec2 offset, bool sensor) {
        b2PolygonShape s;
        s.SetAsBox(w / 2, h / 2, offset, 0);
        b2FixtureDef fd;
        fd.shape = &s;
        fd.density = 1;
        fd.friction = 0.4f;
        fd.isSensor = sensor;
        b->CreateFixture(&fd);
    }
    // The ground, the runner (its collider off, as in the bench's scene) and what comes.
    BareRunner() {
        b2BodyDef g;
        g.position = {0, -4};
        box(world.CreateBody(&g), 40, 2, {0, 0}, false);
        b2BodyDef d;
        d.type = b2_dynamicBody;
        d.fixedRotation = true;
        d.angularDamping = 0.05f;
        d.position = {-5, -2.99f};
        runner = world.CreateBody(&d);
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
            nextSpawn = float(time) + 2;
            b2BodyDef d;
            d.position = {12, -3};
            b2Body* o = world.CreateBody(&d);
            // The scene's three kinds in turn (it draws them at random): a rock, a cactus
            // and a bird, all passed through.
            switch (spawned++ % 3) {
                case 0:
                    box(o, 0.7f, 0.7f, {0, 0.4f}, true);
                    break;
                case 1:
                    box(o, 0.6f, 1.0f, {0, 0.55f}, true);
                    break;
                default:
                    box(o, 0.7f, 0.55f, {0, 1.75f}, true);
                    break;
            }
            obstacles.push_back(o);
        }
    }
};

void RunnerFast_Bare(benchmark::State& state) {
    BareRunner w;
    for (int i = 0; i < 300; ++i) w.frame();
    bench::checkSameBodies(state, *runnerGame(state), w.world, 2);
    for (auto _ : state) w.frame();
    state.counters["bodies"] = w.world.GetBodyCount();
}

BENCHMARK(Cedar_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(Cedar_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(RunnerFast_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(RunnerFast_Bare)->Unit(benchmark::kMicrosecond);

}  // namespace
