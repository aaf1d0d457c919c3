#include "app/soak.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/session.h"

namespace sp {

namespace {
constexpr int kChildScenes = 28;
// What the grown-ups' gate prints as it opens.
constexpr const char* kGateOpenedLine = "grown-ups' area opened";
}  // namespace


namespace {

// The second number in statm is the resident size in pages: with 4096-byte pages, 5000 of them
// give 5000 * 4 = 20000 KB. An unreadable file gives 0.
long residentKb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(in >> pages >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One event that never ends is a hang: the alarm ends the run with a line that says so.
extern "C" void onAlarm(int) {
    // A signal handler may interrupt the program anywhere, even inside the allocator or a stream,
    // so this keeps to write and _exit, which are allowed there. The - 1 leaves out the string's
    // closing zero.
    const char msg[] = "soak: one event ran for more than 60 s: the game hangs\n";
    ssize_t n = write(2, msg, sizeof msg - 1);
    (void)n;
    _exit(1);
}

}  // namespace

// The options are copied because restart needs them for each new engine; out is only referenced
// and must outlive this object.
Soak::Soak(const Options& opts, std::ostream& out)
    : opts_(opts), out_(out), rng_(opts.seed.value_or(1)) {}

bool Soak::restart() {
    engine_.reset();  // one engine at a time
    engine_ = makeEngine(opts_);
    if (!engine_->startupError().empty()) return false;
    engine_->console().setSink(nullptr);  // its lines are checked, not shown
    if (scenes_.empty())
        // The scenes a child reaches: the cover, the home map and the activities. The
        // grown-ups' area lies behind its gate, which random play must never pass.
        for (int k = 0; k < kChildScenes; ++k) {
            std::error_code ec;
            if (std::filesystem::is_regular_file(engine_->scenePath(k), ec)) scenes_.push_back(k);
        }
    errorsSeen_ = engine_->console().errorCount();
    linesSeen_ = 0;
    std::string e = engine_->loadScene(opts_.scene);
    if (!e.empty()) out_ << "soak: " << e << std::endl;
    frames(1);
    return e.empty();
}

Vec2 Soak::anywhere() {
    Vec2 s = engine_->screenSize();
    std::uniform_real_distribution<float> x(-20, s.x + 20), y(-20, s.y + 20);
    return {x(rng_), y(rng_)};  // now and then a little off the screen
}

Vec2 Soak::screenOf(const GameObject& o) const {
    return o.isUI ? o.position().xy() : engine_->worldToScreen(o.position());
}

// Picks evenly among the active candidates. The pointer is borrowed from the engine, so callers
// work out its screen position before they run another frame.
GameObject* Soak::something(bool ui) {
    std::vector<GameObject*> can;
    for (auto& sp : engine_->objects()) {
        GameObject& o = *sp;
        if (!o.activeInHierarchy()) continue;
        if (ui ? (o.isUI && o.button) : (!o.isUI && o.collider)) can.push_back(&o);
    }
    // On an empty list size() - 1 would wrap round to a huge index.
    if (can.empty()) return nullptr;
    return can[std::uniform_int_distribution<std::size_t>(0, can.size() - 1)(rng_)];
}

// Keys and buttons last a single frame, however large n is; fingers, axes and acceleration stay
// until the event changes them. A quit drops the remaining frames, but a further call would still
// play one.
void Soak::frames(int n) {
    for (int i = 0; i < n; ++i) {
        engine_->setInput(raw_);
        engine_->tick(1.0f / 60.0f);
        ++frames_;
        // What was pressed for a frame goes up again by itself.
        raw_.keysHeld.clear();
        raw_.buttonsHeld.clear();
        raw_.virtualButtonsHeld.clear();
        if (engine_->quitRequested()) return;
    }
}

void Soak::dragAlong(Vec2 from, Vec2 to, int steps) {
    raw_.pointer = from;
    raw_.fingers = {{0, from}};
    frames(1);
    for (int k = 1; k <= steps; ++k) {
        float t = float(k) / float(steps);
        raw_.pointer = from + (to - from) * t;
        raw_.fingers = {{0, raw_.pointer}};
        frames(1);
    }
    raw_.fingers.clear();
    frames(1);
}

void Soak::oneEvent() {
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); };
    auto chance = [&](float p) { return std::uniform_real_distribution<float>(0, 1)(rng_) < p; };
    // Played by switches: mostly their presses, now and then a helper's finger or the rest.
    if (engine_->access().on() && chance(0.6f)) {
        const AccessKeys& k = engine_->access().keys();
        raw_.keysHeld = {chance(0.7f) ? k.switch1 : k.switch2};
        frames(1 + pick(chance(0.2f) ? 240 : 60));
        return;
    }
    int kind = pick(100);
    if (kind < 22) {  // a tap on something, or anywhere
        GameObject* o = chance(0.7f) ? something(false) : nullptr;
        Vec2 at = o ? screenOf(*o) : anywhere();
        raw_.pointer = at;
        raw_.fingers = {{0, at}};
        frames(1 + pick(4));
        raw_.fingers.clear();
        frames(1);
    } else if (kind < 42) {  // a drag: from a thing to another thing, anywhere or off screen
        GameObject* o = something(false);
        GameObject* to = chance(0.5f) ? something(false) : nullptr;
        Vec2 from = o ? screenOf(*o) : anywhere();
        dragAlong(from, to ? screenOf(*to) : anywhere(), 1 + pick(chance(0.3f) ? 2 : 40));
    } else if (kind < 46) {  // several fingers at once
        int n = 2 + pick(3);
        raw_.fingers.clear();
        for (int f = 0; f < n; ++f) raw_.fingers.push_back({f, anywhere()});
        raw_.pointer = raw_.fingers[0].pos;
        frames(1 + pick(20));
        raw_.fingers.clear();
        frames(1);
    } else if (kind < 56) {  // a button on a panel or the frame, pressed as a finger does
        if (GameObject* b = something(true)) {
            raw_.pointer = screenOf(*b);
            raw_.fingers = {{0, raw_.pointer}};
            frames(1);
            raw_.fingers.clear();
        }
        frames(1 + pick(10));
    } else if (kind < 59) {  // the back key
        raw_.keysHeld = {"back"};
        frames(1 + pick(30));
    } else if (kind < 61) {  // to the background and back
        engine_->setAppPaused(true);
        frames(1 + pick(10));
        engine_->setAppPaused(false);
        frames(1);
    } else if (kind < 67) {  // tilting
        std::uniform_real_distribution<float> g(-1.2f, 1.2f);
        raw_.acceleration = {g(rng_), g(rng_), -1};
        frames(1 + pick(90));
        raw_.acceleration = {0, 0, -1};
    } else if (kind < 70) {  // a shake
        for (int i = 0; i < 6; ++i) {
            raw_.acceleration = {i % 2 ? 3.f : -3.f, i % 2 ? -2.5f : 2.5f, -1};
            frames(1);
        }
        raw_.acceleration = {0, 0, -1};
    } else if (kind < 78) {  // the on-screen joystick and buttons
        std::uniform_real_distribution<float> a(-1, 1);
        raw_.virtualAxes = {{"Horizontal", a(rng_)}, {"Vertical", a(rng_)}};
        int n = 1 + pick(60);
        for (int i = 0; i < n && !engine_->quitRequested(); ++i) {
            if (chance(0.15f)) raw_.virtualButtonsHeld = {chance(0.5f) ? "Jump" : "Fire1"};
            frames(1);
        }
        raw_.virtualAxes.clear();
    } else if (kind < 84) {  // the device's own keys and game pad
        std::uniform_real_distribution<float> a(-1, 1);
        raw_.axes = {{"Horizontal", a(rng_)}, {"Vertical", a(rng_)}};
        int n = 1 + pick(60);
        for (int i = 0; i < n && !engine_->quitRequested(); ++i) {
            if (chance(0.15f)) raw_.buttonsHeld = {chance(0.5f) ? "Jump" : "Fire1"};
            frames(1);
        }
        raw_.axes.clear();
    } else if (kind < 87 && !scenes_.empty()) {  // another scene, as the home map opens them
        ++loads_;
        if (chance(0.5f)) {
            engine_->loadScene(1);
            frames(2);
            std::vector<GameObject*> pickers;
            for (auto& sp : engine_->objects())
                for (auto& b : sp->behaviours) {
                    const FieldInfo* f = b->classInfo().field("SceneNumber");
                    if (b->className() != "choozingPuzzlePieceScript" || !f ||
                        !sp->activeInHierarchy())
                        continue;
                    json n = f->dump(*b);
                    if (n.is_number_integer() &&
                        std::find(scenes_.begin(), scenes_.end(), n.get<int>()) != scenes_.end())
                        pickers.push_back(sp.get());
                }
            if (!pickers.empty()) {
                Vec2 at = screenOf(*pickers[std::size_t(pick(int(pickers.size())))]);
                raw_.pointer = at;
                raw_.fingers = {{0, at}};
                frames(1);
                raw_.fingers.clear();
                frames(2);
            }
        } else {
            engine_->loadScene(scenes_[std::size_t(pick(int(scenes_.size())))]);
            frames(1);
        }
    } else {  // time passing
        frames(1 + pick(chance(0.1f) ? 600 : 60));
    }
}

bool Soak::check(long event) {
    const Console& console = engine_->console();
    const std::size_t dropped = console.linesDropped(), end = dropped + console.lines().size();
    for (std::size_t i = std::max(linesSeen_, dropped); i < end; ++i) {
        if (console.lines()[i - dropped] == kGateOpenedLine) {
            out_ << "soak: event " << event << " in scene " << engine_->activeSceneIndex()
                 << ": random play opened the grown-ups' gate" << std::endl;
            return false;
        }
    }
    linesSeen_ = end;
    int fresh = engine_->console().errorCount() - errorsSeen_;
    errorsSeen_ = engine_->console().errorCount();
    const auto& errs = engine_->console().errors();
    if (fresh > 0) {
        // The first of this event's errors (the history keeps the recent ones).
        std::size_t back = std::min<std::size_t>(std::size_t(fresh), errs.size());
        out_ << "soak: event " << event << " in scene " << engine_->activeSceneIndex()
             << ": the game logged an error: "
             << (back ? errs[errs.size() - back] : std::string("(no longer kept)")) << std::endl;
        return false;
    }
    // An item held up by the switches while it is gone or behind a panel: given a frame to
    // let go, the layer must have.
    auto stale = [&] {
        const GameObject* item = engine_->access().liftedItem();
        return item && (!item->activeInHierarchy() || engine_->heldBehindPanel(*item));
    };
    if (stale()) {
        frames(1);
        if (stale()) {
            out_ << "soak: event " << event << " in scene " << engine_->activeSceneIndex() << ": '"
                 << engine_->access().liftedItem()->name << "' left lifted" << std::endl;
            return false;
        }
    }
    std::size_t n = engine_->objects().size() + engine_->templates().size();
    if (n > kMaxObjects) {
        out_ << "soak: event " << event << " in scene " << engine_->activeSceneIndex() << ": " << n
             << " objects: they pile up" << std::endl;
        return false;
    }
    return true;
}

int Soak::run(long events) {
    std::signal(SIGALRM, onAlarm);
    if (!restart()) return 1;
    for (long e = 1; e <= events; ++e) {
        // Each call replaces the pending alarm, so the 60 s start afresh with every event and also
        // cover its check and a restart.
        alarm(60);
        oneEvent();
        // The comma cancels the alarm before returning, so it cannot go off later in the process.
        if (!check(e)) return alarm(0), 1;
        // The cover's quit button: a child starts the game again, on the same progress.
        if (engine_->quitRequested()) {
            ++restarts_;
            if (!restart()) return alarm(0), 1;
        }
        // The baseline waits for a tenth of the run: event 100 of 1000. With fewer than 10 events
        // the division gives 0, which e never equals, so baseKb_ stays -1 and the growth counts as
        // 0.
        if (e == events / 10) baseKb_ = residentKb();
        if (e % 20000 == 0)
            out_ << "soak: " << e << " events, " << frames_ << " frames" << std::endl;
    }
    alarm(0);
    long grown = baseKb_ < 0 ? 0 : residentKb() - baseKb_;
    out_ << "soak: " << events << " events, " << frames_ << " frames, " << loads_
         << " scene loads, " << restarts_ << " restarts, memory " << residentKb() / 1024 << " MB ("
         << grown / 1024 << " MB since the first tenth)" << std::endl;
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer keeps freed memory aside on purpose, so the figure above is its
    // quarantine, not the game; leaks are its own check.
    grown = 0;
#endif
    if (grown > kMaxGrowthKb) {
        out_ << "soak: memory grew by " << grown / 1024 << " MB: something is kept for ever"
             << std::endl;
        return 1;
    }
    return 0;
}

}  // namespace sp
