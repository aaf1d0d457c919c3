/*
 * Keeps three lists on the game clock: calls of named methods, step sequences and delayed
 * destructions. Behaviours reach it through Engine::current(), and runDue works through the lists
 * in that order, stopping at once when a hook leads to a scene load. Each call or sequence pairs a
 * weak pointer to the object with a raw pointer to its behaviour, so the weak one must be locked
 * and the destroyed flag checked before the raw one is used.
 */
#include "engine/scheduler.h"

#include <algorithm>

#include "engine/engine.h"

namespace sp {

// Frame times are floats: a call due "at 0.1 s" must not slip a frame by a rounding error.
constexpr double kTimeEps = 1e-5;

void Behaviour::scheduleCall(const std::string& m, float delay) {
    Engine::current().schedule(*this, m, delay, 0, false);
}
void Behaviour::scheduleRepeating(const std::string& m, float delay, float interval) {
    Engine::current().schedule(*this, m, delay, interval, true);
}
void Behaviour::cancelScheduled(const std::string& m) { Engine::current().cancel(*this, m); }
bool Behaviour::isScheduled(const std::string& m) const { return Engine::current().scheduled(*this, m); }
void Behaviour::runSequence(std::vector<Step> steps) { Engine::current().sequence(*this, std::move(steps)); }

void Scheduler::schedule(Behaviour& b, const std::string& method, float delay, float interval, bool repeat) {
    // Checked here, while the caller is known, so that runDue can use the looked-up method without
    // testing it for null.
    if (!b.classInfo().method(method)) {
        e_.console().error("scheduled call '" + method + "' is not a method of " + b.className());
        return;
    }
    // A negative delay counts as due now. The order number settles ties between equal due times
    // and tells runDue which calls were added during its own pass.
    scheduled_.push_back({b.gameObject().weak_from_this(), &b, method, e_.time() + std::max(0.f, delay),
                          std::max(0.f, interval), repeat, scheduleOrder_++});
}

void Scheduler::cancel(Behaviour& b, const std::string& method) {
    // An empty name drops every named call of this behaviour; its sequences stay.
    std::erase_if(scheduled_, [&](auto& s) { return s.behaviour == &b && (method.empty() || s.method == method); });
}

bool Scheduler::scheduled(const Behaviour& b, const std::string& method) const {
    return std::any_of(scheduled_.begin(), scheduled_.end(),
                       [&](auto& s) { return s.behaviour == &b && s.method == method; });
}

void Scheduler::sequence(Behaviour& b, std::vector<Behaviour::Step> steps) {
    if (steps.empty()) return;
    Sequence s{b.gameObject().weak_from_this(), &b, std::move(steps), 0, 0};
    // Only the first wait counts from now. Later ones count from the previous due time, so late
    // frames do not add up: waits of 1 and 0.5 begun at 10 fall due at 11 and 11.5, even if the
    // first step ran at 11.02.
    s.due = e_.time() + s.steps[0].wait;
    sequences_.push_back(std::move(s));
}

void Scheduler::destroyLater(GameObject& o, float delay) {
    delayedDestroy_.push_back({o.weak_from_this(), e_.time() + delay});
}

bool Scheduler::runDue() {
    const double now = e_.time();
    // Calls due by now run in due order, a repeating one as often as it fell due (a rate
    // faster than the frame catches up); calls scheduled meanwhile wait for a later frame.
    const std::uint64_t firstNew = scheduleOrder_;
    // The search starts afresh after each call because a hook may add or cancel entries, which
    // invalidates iterators. With now at 0.05, a call repeating every 0.02 from 0.02 and a single
    // one at 0.03 run as 0.02, 0.03, 0.04; the next repeat, at 0.06, waits.
    for (;;) {
        auto best = scheduled_.end();
        for (auto it = scheduled_.begin(); it != scheduled_.end(); ++it) {
            if (it->due > now + kTimeEps || it->order >= firstNew) continue;
            if (best == scheduled_.end() || it->due < best->due ||
                (it->due == best->due && it->order < best->order))
                best = it;
        }
        if (best == scheduled_.end()) break;
        // A copy, since the entry may be erased below or moved when the hook schedules something.
        Scheduled s = *best;
        auto obj = s.obj.lock();
        if (!obj || obj->destroyed) {
            scheduled_.erase(best);
            continue;
        }
        // The entry is moved on or removed before the call, so a hook that cancels its own repeat
        // really ends it. A repeat with interval 0 runs once: its due time would never advance and
        // the loop would not end.
        if (s.repeat && s.interval > 0) {
            best->due += s.interval;
        } else {
            scheduled_.erase(best);
        }
        const MethodInfo* m = s.behaviour->classInfo().method(s.method);
        e_.invoke(*s.behaviour, s.method.c_str(), [&] { m->call(*s.behaviour, std::nullopt); });
        if (e_.loadPendingNow()) return false;
    }
    // An index, not an iterator, because a step may start another sequence and grow the vector.
    // Such a sequence is reached in this same pass if its first wait is already over, unlike a
    // newly scheduled call.
    for (size_t i = 0; i < sequences_.size(); ++i) {
        while (i < sequences_.size() && sequences_[i].due <= now + kTimeEps) {
            auto obj = sequences_[i].obj.lock();
            if (!obj || obj->destroyed) {
                sequences_.erase(sequences_.begin() + long(i));
                continue;
            }
            // Copied out and advanced before it runs: the erase below destroys a finished sequence
            // together with its steps.
            auto step = sequences_[i].steps[sequences_[i].next].run;
            Behaviour* b = sequences_[i].behaviour;
            sequences_[i].next++;
            bool done = sequences_[i].next >= sequences_[i].steps.size();
            if (!done) sequences_[i].due += sequences_[i].steps[sequences_[i].next].wait;
            if (done) sequences_.erase(sequences_.begin() + long(i));
            // A step without a function is a plain pause.
            if (step) e_.invoke(*b, "sequence", step);
            if (e_.loadPendingNow()) return false;
            // A finished sequence was erased: the next one now stands at i and is due too.
        }
    }
    // Last, so an object's calls due in this frame still run before it is marked. An entry whose
    // object is already gone is just dropped.
    for (size_t i = 0; i < delayedDestroy_.size();) {
        if (delayedDestroy_[i].due <= now + kTimeEps) {
            if (auto o = delayedDestroy_[i].obj.lock()) e_.markDestroyed(*o);
            delayedDestroy_.erase(delayedDestroy_.begin() + long(i));
        } else {
            ++i;
        }
    }
    return true;
}

void Scheduler::dropDestroyed() {
    // Expiry is tested first, as lock() on an expired pointer gives null.
    std::erase_if(scheduled_, [](auto& s) { return s.obj.expired() || s.obj.lock()->destroyed; });
    std::erase_if(sequences_, [](auto& s) { return s.obj.expired() || s.obj.lock()->destroyed; });
}

// The order counter runs on, so calls added afterwards still sort behind earlier ones and still
// count as new to a pass in progress.
void Scheduler::clear() {
    scheduled_.clear();
    sequences_.clear();
    delayedDestroy_.clear();
}

}  // namespace sp
