// One simulated frame through the engine (every hook and the fixed physics step) beside a
// bare Box2D world holding the same bodies, stepped once per frame. The ratios printed at
// the end are the engine's overhead over the physics it wraps.
//
//   ./build/starpath_bench                all cases, their table, then the target ratios
//   ./build/starpath_bench --ratios-only  only the target ratios (--rounds=N, default 301)
// The target ratios come from engine and bare frames run in alternating rounds in one
// process, so a busy machine weighs on both alike; the exit status is 3 when one is over.
// Separate cases on a busy machine are better compared with
//   --benchmark_repetitions=9 --benchmark_display_aggregates_only=true
//   --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace {

using namespace sp;
using nlohmann::json;

constexpr float kFrame = 0.02f;  // exactly one fixed step per tick
constexpr double kTarget = 1.10;  // the engine's frame over the bare world's, on every scene
constexpr double kTouchingTarget = 1.05;  // thousands of bodies in contact: the step is all
constexpr double kActivityTarget = 1.25;  // a shipped activity's frame, its rules included

// Kicks the bouncing ball back to life when it slows, as both worlds do alike.
constexpr float kKickBelow = 1.0f;
const b2Vec2 kKick{3.0f, 7.0f};

// What real behaviours on a moving body do each step: read its velocity, maybe push it.
struct BodyProbe : Behaviour {
    bool kick = false;  // relaunch the ball when it slows down
    bool stir = false;  // keep the body awake every step
    long steps = 0;
    float speed = 0;
    bool asleep = false;
    void physicsTick() override {
        ++steps;
        Body2D& b = *gameObject().body;
        Vec2 v = b.velocity();
        speed = v.length();
        asleep = v == Vec2{};  // Box2D zeroes the velocity of a body it puts to sleep
        if (kick && speed < kKickBelow) b.setVelocity({kKick.x, kKick.y});
        if (stir) b.addForce({0, 0});  // a zero force still wakes the body
    }
    void frameTick() override { benchmark::DoNotOptimize(speed); }
    static void describe(ClassInfo<BodyProbe>& c) {
        c.field("kick", &BodyProbe::kick).field("stir", &BodyProbe::stir);
    }
};

const Registry& registry() {
    static const Registry r = [] {
        Registry reg;
        reg.add<BodyProbe>("BodyProbe");
        return reg;
    }();
    return r;
}

// ---- the scenes, described once and built both ways ----

struct BoxDesc {
    float x, y, w, h;
};

struct SceneDesc {
    std::vector<BoxDesc> statics;
    std::vector<BoxDesc> boxes;  // dynamic, density 1
    bool ball = false;           // one dynamic circle, radius 0.3, fully elastic
    b2Vec2 ballAt{0, 0};
};

// A closed room (floor, ceiling, walls) with a grid of ledges inside: 110 statics.
SceneDesc platformsScene() {
    SceneDesc d;
    d.statics.push_back({0, -6, 34, 1});
    d.statics.push_back({0, 6, 34, 1});
    d.statics.push_back({-17, 0, 1, 13});
    d.statics.push_back({17, 0, 1, 13});
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 18 && d.statics.size() < 110; ++col)
            d.statics.push_back({-15.3f + col * 1.8f + (row % 2) * 0.9f, -4.0f + row * 1.6f, 1.0f, 0.2f});
    d.ball = true;
    d.ballAt = {0.1f, 5.0f};
    return d;
}

// A pyramid of unit boxes on a wide floor, the top row left short to make the count:
// 300 boxes have 24 at the base.
SceneDesc stackScene(int boxes = 300) {
    SceneDesc d;
    int base = 1;
    while (base * (base + 1) / 2 < boxes) ++base;
    d.statics.push_back({0, -0.5f, base * 1.1f + 10, 1});
    for (int row = 0; row < base; ++row)
        for (int i = 0; i < base - row && int(d.boxes.size()) < boxes; ++i)
            d.boxes.push_back({(i - (base - row - 1) * 0.5f) * 1.02f, 0.5f + row * 1.0f, 1, 1});
    return d;
}

json sceneJson(const SceneDesc& d, bool stir) {
    json objs = json::array();
    int n = 0;
    auto id = [&] { return "o" + std::to_string(n++); };
    for (auto& s : d.statics)
        objs.push_back({{"id", id()},
                        {"position", {s.x, s.y}},
                        {"collider", {{"shape", "box"}, {"size", {s.w, s.h}}}}});
    for (auto& b : d.boxes)
        objs.push_back({{"id", id()},
                        {"position", {b.x, b.y}},
                        {"collider", {{"shape", "box"}, {"size", {b.w, b.h}}}},
                        {"body", json::object()},
                        {"behaviours", {{{"class", "BodyProbe"}, {"fields", {{"stir", stir}}}}}}});
    if (d.ball)
        objs.push_back({{"id", id()},
                        {"position", {d.ballAt.x, d.ballAt.y}},
                        {"collider", {{"shape", "circle"}, {"radius", 0.3}, {"bounce", 1.0}}},
                        {"body", json::object()},
                        {"behaviours", {{{"class", "BodyProbe"}, {"fields", {{"kick", true}}}}}}});
    return {{"objects", objs}};
}

// The engine's defaults for a collider and a body, so both worlds hold the same things.
void addFixture(b2Body* b, const b2Shape& s, float restitution) {
    b2FixtureDef fd;
    fd.shape = &s;
    fd.density = 1;
    fd.friction = 0.4f;
    fd.restitution = restitution;
    b->CreateFixture(&fd);
}

struct BareWorld {
    b2World world{b2Vec2(0, -9.81f)};
    std::vector<b2Body*> dynamics;
    // What each probe keeps of its body, kept here alike.
    struct Kept {
        long steps = 0;
        float speed = 0;
        bool asleep = false;
    };
    std::vector<Kept> kept;
    b2Body* ball = nullptr;
    bool stir = false;

    BareWorld(const SceneDesc& d, bool stirIt) : stir(stirIt) {
        b2BodyDef sd;
        for (auto& s : d.statics) {
            sd.position = {s.x, s.y};
            b2PolygonShape box;
            box.SetAsBox(s.w / 2, s.h / 2);
            addFixture(world.CreateBody(&sd), box, 0);
        }
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.angularDamping = 0.05f;
        for (auto& b : d.boxes) {
            bd.position = {b.x, b.y};
            b2Body* body = world.CreateBody(&bd);
            b2PolygonShape box;
            box.SetAsBox(b.w / 2, b.h / 2);
            addFixture(body, box, 0);
            dynamics.push_back(body);
        }
        if (d.ball) {
            bd.position = d.ballAt;
            ball = world.CreateBody(&bd);
            b2CircleShape c;
            c.m_radius = 0.3f;
            addFixture(ball, c, 1);
            dynamics.push_back(ball);
        }
    }
    // The same per-body work the probes do before the step, the step, and the same look
    // at each body after it.
    void frame() {
        kept.resize(dynamics.size());
        for (size_t i = 0; i < dynamics.size(); ++i) {
            b2Body* b = dynamics[i];
            Kept& k = kept[i];
            ++k.steps;
            b2Vec2 v = b->GetLinearVelocity();
            k.speed = v.Length();
            k.asleep = v == b2Vec2_zero;
            if (b == ball && k.speed < kKickBelow) b->SetLinearVelocity(kKick);
            if (stir) b->ApplyForceToCenter(b2Vec2_zero, true);
        }
        world.Step(kFrame, 8, 3);
        for (const Kept& k : kept) benchmark::DoNotOptimize(k.speed);
    }
    int awake() const {
        int n = 0;
        for (b2Body* b : dynamics) n += b->IsAwake();
        return n;
    }
};

std::unique_ptr<Engine> makeEngine(const SceneDesc& d, bool stir, std::string& err) {
    auto e = std::make_unique<Engine>(registry(), EngineOptions{.assetsDir = STARPATH_SOURCE_DIR "/tests/fixtures/assets"});
    err = e->loadSceneJson(sceneJson(d, stir), "bench.json", 2);
    return e;
}

std::unique_ptr<Engine> makeEngine(const SceneDesc& d, bool stir, benchmark::State& state) {
    std::string err;
    auto e = makeEngine(d, stir, err);
    if (!err.empty()) state.SkipWithError(err.c_str());
    return e;
}

std::vector<BodyProbe*> probes(Engine& e) {
    std::vector<BodyProbe*> out;
    for (auto& o : e.objects())
        if (auto* p = o->tryBehaviour<BodyProbe>()) out.push_back(p);
    return out;
}

// Frames a stack needs before Box2D puts every box to sleep (found on a bare world).
int framesToSettle() {
    static const int n = [] {
        BareWorld w(stackScene(), false);
        for (int i = 1; i <= 5000; ++i) {
            w.frame();
            if (w.awake() == 0) return i + 10;
        }
        return 5000;
    }();
    return n;
}

// Counters that show each world is in the state its name claims.
void reportAwake(benchmark::State& state, int awake, int total) {
    state.counters["awake"] = double(awake);
    state.counters["bodies"] = double(total);
}

void checkOneStepPerFrame(benchmark::State& state, const std::vector<BodyProbe*>& ps, long frames) {
    for (auto* p : ps)
        if (p->steps != frames) {
            state.SkipWithError("a frame did not run exactly one physics step");
            return;
        }
}

// ---- platforms: 110 statics and one bouncing ball ----

void Platforms_Engine(benchmark::State& state) {
    auto e = makeEngine(platformsScene(), false, state);
    for (int i = 0; i < 100; ++i) e->tick(kFrame);
    auto ps = probes(*e);
    checkOneStepPerFrame(state, ps, 100);
    for (auto _ : state) e->tick(kFrame);
    reportAwake(state, ps[0]->asleep ? 0 : 1, 1);
}

void Platforms_Bare(benchmark::State& state) {
    BareWorld w(platformsScene(), false);
    for (int i = 0; i < 100; ++i) w.frame();
    for (auto _ : state) w.frame();
    reportAwake(state, w.awake(), 1);
}

// ---- a stack of 300 boxes: asleep once settled, or woken every step ----

void Stack_Engine(benchmark::State& state, bool stir) {
    auto e = makeEngine(stackScene(), stir, state);
    const int settle = framesToSettle();
    for (int i = 0; i < settle; ++i) e->tick(kFrame);
    auto ps = probes(*e);
    checkOneStepPerFrame(state, ps, settle);
    for (auto _ : state) e->tick(kFrame);
    int awake = int(std::count_if(ps.begin(), ps.end(), [](BodyProbe* p) { return !p->asleep; }));
    reportAwake(state, awake, int(ps.size()));
}

void Stack_Bare(benchmark::State& state, bool stir) {
    BareWorld w(stackScene(), stir);
    const int settle = framesToSettle();
    for (int i = 0; i < settle; ++i) w.frame();
    for (auto _ : state) w.frame();
    reportAwake(state, w.awake(), int(w.dynamics.size()));
}

void StackAsleep_Engine(benchmark::State& s) { Stack_Engine(s, false); }
void StackAsleep_Bare(benchmark::State& s) { Stack_Bare(s, false); }
void StackAwake_Engine(benchmark::State& s) { Stack_Engine(s, true); }
void StackAwake_Bare(benchmark::State& s) { Stack_Bare(s, true); }

// ---- 1,000 and 3,000 boxes all in contact, kept awake: the contact callback's cost ----

void Touching_Engine(benchmark::State& state) {
    auto e = makeEngine(stackScene(int(state.range(0))), true, state);
    for (int i = 0; i < 50; ++i) e->tick(kFrame);
    for (auto _ : state) e->tick(kFrame);
    state.counters["bodies"] = double(e->physics().bodyCount());
}

void Touching_Bare(benchmark::State& state) {
    BareWorld w(stackScene(int(state.range(0))), true);
    for (int i = 0; i < 50; ++i) w.frame();
    for (auto _ : state) w.frame();
    state.counters["bodies"] = double(w.world.GetBodyCount());
}

BENCHMARK(Platforms_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(Platforms_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(StackAsleep_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(StackAsleep_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(StackAwake_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(StackAwake_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(Touching_Engine)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Touching_Bare)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

// ---- the target ratios: engine and bare frames in alternating rounds ----

double threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Rounds of about 2 ms a side, engine and bare in turn (each going first every other
// round), timed on this thread's CPU clock: both sides meet the same load, the same
// frequency and the same state of the caches, which separate runs do not. The ratio is
// the median of the rounds' ratios.
template <class EngineFrame, class BareFrame>
double pairedRatio(EngineFrame engineFrame, BareFrame bareFrame, int rounds) {
    int n = 0;
    for (double t0 = threadCpuNs(); threadCpuNs() - t0 < 2e6; ++n) bareFrame();
    auto timed = [n](auto& frame) {
        const double t0 = threadCpuNs();
        for (int k = 0; k < n; ++k) frame();
        return threadCpuNs() - t0;
    };
    std::vector<double> ratios;
    for (int i = 0; i < rounds; ++i) {
        double e, b;
        if (i % 2) {
            e = timed(engineFrame);
            b = timed(bareFrame);
        } else {
            b = timed(bareFrame);
            e = timed(engineFrame);
        }
        ratios.push_back(e / b);
    }
    std::nth_element(ratios.begin(), ratios.begin() + long(ratios.size() / 2), ratios.end());
    return ratios[ratios.size() / 2];
}

// Prints the three target ratios; false when one is over the target or cannot be measured.
bool printTargetRatios(int rounds) {
    struct Case {
        const char* name;
        SceneDesc scene;
        bool stir;
        int settle;
        double target;
    };
    const Case cases[] = {{"Platforms", platformsScene(), false, 100, kTarget},
                          {"StackAsleep", stackScene(), false, framesToSettle(), kTarget},
                          {"StackAwake", stackScene(), true, framesToSettle(), kTarget},
                          {"Touching1000", stackScene(1000), true, 50, kTouchingTarget},
                          {"Touching3000", stackScene(3000), true, 50, kTouchingTarget}};
    std::printf("\nengine / bare Box2D, CPU time per frame, %d alternating rounds of ~2 ms "
                "(median)\n", rounds);
    bool ok = true;
    for (const Case& c : cases) {
        std::string err;
        auto e = makeEngine(c.scene, c.stir, err);
        if (!err.empty()) {
            std::printf("  %-12s cannot load: %s\n", c.name, err.c_str());
            ok = false;
            continue;
        }
        BareWorld w(c.scene, c.stir);
        for (int i = 0; i < c.settle; ++i) {
            e->tick(kFrame);
            w.frame();
        }
        const double r = pairedRatio([&] { e->tick(kFrame); }, [&] { w.frame(); }, rounds);
        std::printf("  %-12s ratio %5.2f  (target <= %.2f) %s\n", c.name, r, c.target,
                    r <= c.target ? "ok" : "OVER");
        ok = ok && r <= c.target;
    }
    return ok;
}

// Keeps every timing so the ratios can be printed after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With --benchmark_display_aggregates_only only the aggregates come here.
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            if (r.run_type == Run::RT_Iteration)
                times_[r.run_name.function_name].push_back(r.GetAdjustedCPUTime());
            else if (r.aggregate_name == "median")
                medians_[r.run_name.function_name] = r.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The cases run above, side by side. The activities' engine frames run their game rules
    // too, beside bare worlds holding the same bodies (checked): they aim at 1.25.
    void printRatios() const {
        std::printf("\nengine / bare Box2D, CPU time per frame of the cases above (median of runs)\n");
        for (const char* c : {"Platforms", "StackAsleep", "StackAwake", "Cedar", "RunnerFast", "Ships", "PocketRain"}) {
            double e = median(std::string(c) + "_Engine"), b = median(std::string(c) + "_Bare");
            if (e <= 0 || b <= 0) continue;
            const bool activity = std::string(c) != "Platforms" && std::string(c).rfind("Stack", 0) != 0;
            const double target = activity ? kActivityTarget : kTarget;
            std::printf("  %-12s engine %9.2f us   bare %9.2f us   ratio %5.2f  (aim <= %.2f) %s\n", c, e,
                        b, e / b, target, e / b <= target ? "ok" : "OVER");
        }
    }

private:
    double median(const std::string& name) const {
        auto it = times_.find(name);
        if (it == times_.end() || it->second.empty()) {
            auto m = medians_.find(name);
            return m == medians_.end() ? 0 : m->second;
        }
        auto v = it->second;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    // Our own options first: --ratios-only skips the cases, --rounds=N sets the rounds.
    bool ratiosOnly = false;
    int rounds = 301;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--ratios-only")
            ratiosOnly = true;
        else if (a.rfind("--rounds=", 0) == 0 && std::atoi(a.c_str() + 9) > 0)
            rounds = std::atoi(a.c_str() + 9);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!ratiosOnly) {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.printRatios();
    }
    const bool met = printTargetRatios(rounds);
    benchmark::Shutdown();
    return met ? 0 : 3;
}
