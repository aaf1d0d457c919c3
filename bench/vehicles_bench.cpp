// Frames of two activities at their busiest, as the game plays them, beside a bare Box2D
// world holding the same bodies and doing the same per-step work: the ships (a ship on
// each of the eight spawn points sailing, two torpedoes rising through the lanes, the
// waves swaying, the launcher steered) and the pocket under a thick rain (a new object
// every 0.1 s, about thirty falling at once, the zone below removing them, the pocket
// carried to and fro by a finger). Their ratios join the table of engine_bench.cpp.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <fstream>
#include <memory>
#include <set>
#include <vector>

#include "bench/game_scenes.h"
#include "engine/engine.h"
#include "game/game.h"

namespace {

using namespace sp;
using nlohmann::json;

constexpr float kFrame = 1.0f / 50;  // one fixed step per tick

using bench::gameEngine;
using bench::sceneFile;

GameObject* templateOf(Engine& e, const std::string& id) {
    for (auto& t : e.templates())
        if (t->sceneId == id) return t.get();
    return nullptr;
}

// ---- the ships ----

constexpr float kLanes[4] = {2.6f, 2.2f, 0.2f, -1.3f};
constexpr int kShipCycle = 200;  // frames before the ships are put back at their edges

struct ShipsGame {
    std::unique_ptr<Engine> e;
    std::vector<ObjRef> ships, torpedoes;
    RawInput raw;
    long f = 0;

    static json scene() {
        json s = sceneFile("17-ships.json");
        for (auto& o : s["objects"])
            if (o["id"] == "boatSpawner") o.erase("behaviours");  // the eight below stay the fleet
        return s;
    }
    explicit ShipsGame(benchmark::State& state) : e(gameEngine(scene(), 17, state)) {
        GameObject* boat = templateOf(*e, "boat");
        GameObject* torpedo = templateOf(*e, "torpedo");
        if (!boat || !torpedo) {
            state.SkipWithError("no ship or torpedo template");
            return;
        }
        for (int k = 0; k < 8; ++k)
            ships.push_back(e->instantiate(*boat, {k % 2 ? 12.f : -12.f, kLanes[k / 2], 0}));
        // Torpedoes that the ships let pass (a tag they do not answer), so the fleet stays
        // whole while every contact is still reported and looked at.
        for (float x : {-2.f, 3.f}) {
            ObjRef t = e->instantiate(*torpedo, {x, -3, 0});
            t->tag = "Untagged";
            t->behaviours.clear();
            torpedoes.push_back(t);
        }
        for (int i = 0; i < kShipCycle; ++i) frame();
    }
    void frame() {
        ++f;
        if (f % kShipCycle == 0)
            for (int k = 0; k < 8; ++k)
                ships[size_t(k)]->setPosition({k % 2 ? 12.f : -12.f, kLanes[k / 2], 0});
        for (auto& t : torpedoes) {
            if (t->position().y > 5) t->setPosition({t->position().x, -3, 0});
            t->body->setVelocity({0, 7});
        }
        raw.virtualAxes["Horizontal"] = (f / 60) % 2 ? 1.f : -1.f;
        e->setInput(raw);
        e->tick(kFrame);
    }
};

void Ships_Engine(benchmark::State& state) {
    ShipsGame g(state);
    for (auto _ : state) g.frame();
    for (auto& sh : g.ships)
        if (!sh) return state.SkipWithError("a ship left the fleet");
    state.counters["bodies"] = g.e->physics().bodyCount();
}

struct BareShips : b2ContactListener {
    b2World world{b2Vec2(0, -9.81f)};
    std::vector<b2Body*> ships, torpedoes;
    std::vector<float> speeds;
    b2Body* launcher = nullptr;
    long touches = 0;

    // A box as the scene gives it: its size, offset, mass (0: from density 1) and the
    // engine's defaults for the rest.
    static b2Body* box(b2World& w, b2BodyType type, b2Vec2 at, float hx, float hy, bool sensor,
                       b2Vec2 offset = {0, 0}, float mass = 0) {
        b2BodyDef d;
        d.type = type;
        d.position = at;
        d.gravityScale = 0;
        d.fixedRotation = true;
        d.angularDamping = 0.05f;
        b2Body* b = w.CreateBody(&d);
        b2PolygonShape s;
        s.SetAsBox(hx, hy, offset, 0);
        b2FixtureDef fd;
        fd.shape = &s;
        fd.density = 1;
        fd.friction = 0.4f;
        fd.isSensor = sensor;
        b->CreateFixture(&fd);
        if (mass > 0) {
            b2MassData md;
            b->GetMassData(&md);
            md.mass = mass;
            b->SetMassData(&md);
        }
        return b;
    }
    // Where the scene puts them: the launcher between its two walls.
    BareShips() {
        for (int k = 0; k < 8; ++k) {
            ships.push_back(box(world, b2_dynamicBody, {k % 2 ? 12.f : -12.f, kLanes[k / 2]}, 1.2f,
                                0.5f, true, {0, -0.25f}));
            speeds.push_back(k % 2 ? -2.f : 2.f);
        }
        for (float x : {-2.f, 3.f})
            torpedoes.push_back(box(world, b2_dynamicBody, {x, -3}, 0.25f, 0.4f, true, {0, 0}, 1));
        launcher = box(world, b2_dynamicBody, {0, -2.6f}, 0.9f, 0.5f, false, {0, -0.1f}, 5);
        box(world, b2_staticBody, {-5.6f, -2.6f}, 0.2f, 1.5f, false);
        box(world, b2_staticBody, {5.6f, -2.6f}, 0.2f, 1.5f, false);
        world.SetContactListener(this);
    }
    void BeginContact(b2Contact*) override { ++touches; }
    void EndContact(b2Contact*) override { ++touches; }
    void frame(long f) {
        if (f % kShipCycle == 0)
            for (int k = 0; k < 8; ++k)
                ships[size_t(k)]->SetTransform({k % 2 ? 12.f : -12.f, kLanes[k / 2]}, 0);
        // What each ship's physics step and the launcher's frame do.
        for (size_t k = 0; k < ships.size(); ++k) ships[k]->SetLinearVelocity({speeds[k], 0});
        for (b2Body* t : torpedoes) {
            if (t->GetPosition().y > 5) t->SetTransform({t->GetPosition().x, -3}, 0);
            t->SetLinearVelocity({0, 7});
        }
        launcher->SetLinearVelocity({(f / 60) % 2 ? 6.f : -6.f, 0});
        world.Step(kFrame, 8, 3);
        benchmark::DoNotOptimize(touches);
    }
};

void Ships_Bare(benchmark::State& state) {
    BareShips w;
    long f = 0;
    for (int i = 0; i < kShipCycle; ++i) w.frame(++f);
    bench::checkSameBodies(state, *ShipsGame(state).e, w.world);
    for (auto _ : state) w.frame(++f);
    state.counters["bodies"] = w.world.GetBodyCount();
}

// ---- the pocket under a thick rain ----

json thickRain() {
    json s = sceneFile("27-pocket.json");
    for (auto& o : s["objects"])
        if (o["id"] == "spawner") o["behaviours"][0]["fields"]["spawnRate"] = 0.1;
    return s;
}

struct RainGame {
    std::unique_ptr<Engine> e;
    RawInput raw;
    long f = 0;
    int falling = 0;
    explicit RainGame(benchmark::State& state) : e(gameEngine(thickRain(), 27, state)) {
        for (int i = 0; i < 300; ++i) frame();
        falling = int(e->findAllWithTag("money").size() + e->findAllWithTag("tool").size());
        if (falling < 20) state.SkipWithError("the rain is thinner than it should be");
    }
    // The finger comes down on the pocket and carries it to and fro beside the rain, so
    // nothing is caught and the bar never ends the activity.
    void frame() {
        float x = f == 0 ? 0 : 5 + 1.5f * float((f / 40) % 2);
        raw.fingers = {{0, e->worldToScreen({x, -3.3f, 0})}};
        raw.pointer = raw.fingers[0].pos;
        e->setInput(raw);
        e->tick(kFrame);
        ++f;
    }
};

void PocketRain_Engine(benchmark::State& state) {
    RainGame g(state);
    auto& e = g.e;
    const int falling = g.falling;
    for (auto _ : state) g.frame();
    if (e->timeScale() != 1) state.SkipWithError("the activity ended during the run");
    state.counters["bodies"] = e->physics().bodyCount();
    state.counters["falling"] = falling;
}

struct BareRain : b2ContactListener {
    b2World world{b2Vec2(0, -9.81f)};
    b2Body* pocket = nullptr;
    b2Body* remover = nullptr;
    std::vector<b2Body*> falling;
    std::set<b2Body*> gone;
    double time = 0;
    float nextSpawn = 0;  // a float, as the spawner keeps it, so both spawn on the same frames
    unsigned seed = 1;

    BareRain() {
        b2BodyDef pd;
        pd.type = b2_kinematicBody;
        pd.position = {5, -3.3f};
        pocket = world.CreateBody(&pd);
        b2PolygonShape ps;
        ps.SetAsBox(1, 0.5f, {0, 0.2f}, 0);
        b2FixtureDef pf;
        pf.shape = &ps;
        pf.isSensor = true;
        pf.friction = 0.4f;
        pocket->CreateFixture(&pf);
        // Where the scene puts its remover, so both worlds hold the same falling bodies (at
        // -6.4, where it once stood, the bare rain held 29 bodies to the scene's 46).
        b2BodyDef rd;
        rd.position = {0, -6.4f};
        const json scene = thickRain();
        for (auto& o : scene["objects"])
            if (o["id"] == "remover")
                rd.position = {o["position"][0].get<float>(), o["position"][1].get<float>()};
        remover = world.CreateBody(&rd);
        b2PolygonShape rs;
        rs.SetAsBox(15, 0.5f);
        b2FixtureDef rf;
        rf.shape = &rs;
        rf.isSensor = true;
        rf.friction = 0.4f;
        remover->CreateFixture(&rf);
        world.SetContactListener(this);
    }
    void BeginContact(b2Contact* c) override {
        b2Body* a = c->GetFixtureA()->GetBody();
        b2Body* b = c->GetFixtureB()->GetBody();
        if (a == remover) gone.insert(b);
        if (b == remover) gone.insert(a);
    }
    void frame(long f) {
        float x = 5 + 1.5f * float((f / 40) % 2);
        b2Vec2 p = pocket->GetPosition();
        pocket->SetLinearVelocity({(x - p.x) / kFrame, 0});
        world.Step(kFrame, 8, 3);
        for (b2Body* g : gone) {
            world.DestroyBody(g);
            std::erase(falling, g);
        }
        gone.clear();
        time += kFrame;
        if (time > nextSpawn) {
            nextSpawn = float(time) + 0.1f;
            seed = seed * 1103515245u + 12345u;
            b2BodyDef d;
            d.type = b2_dynamicBody;
            d.gravityScale = 0.22f;
            d.angularDamping = 0.5f;
            d.position = {float(seed % 500) / 100.f - 2.5f, 5.8f};
            b2Body* o = world.CreateBody(&d);
            b2CircleShape c;
            c.m_radius = 0.5f;
            b2FixtureDef fd;
            fd.shape = &c;
            fd.density = 1;
            fd.friction = 0.4f;
            fd.isSensor = true;
            o->CreateFixture(&fd);
            falling.push_back(o);
        }
        benchmark::DoNotOptimize(falling.size());
    }
};

void PocketRain_Bare(benchmark::State& state) {
    BareRain w;
    long f = 0;
    for (int i = 0; i < 300; ++i) w.frame(f++);
    bench::checkSameBodies(state, *RainGame(state).e, w.world, 3);
    for (auto _ : state) w.frame(f++);
    state.counters["bodies"] = w.world.GetBodyCount();
}

BENCHMARK(Ships_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ships_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(PocketRain_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(PocketRain_Bare)->Unit(benchmark::kMicrosecond);

}  // namespace
