#pragma once
// Scheduled calls of named methods, timed sequences and delayed destruction, all counted
// in game time and run at one point of the frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour.h"

namespace sp {

class Engine;

class Scheduler {
public:
    explicit Scheduler(Engine& e) : e_(e) {}

    void schedule(Behaviour& b, const std::string& method, float delay, float interval, bool repeat);
    void cancel(Behaviour& b, const std::string& method);
    bool scheduled(const Behaviour& b, const std::string& method) const;
    void sequence(Behaviour& b, std::vector<Behaviour::Step> steps);
    void destroyLater(GameObject& o, float delay);

    // Runs what is due by now; false when a hook asked for a scene load (the frame stops).
    bool runDue();
    // Forgets calls and sequences of destroyed objects.
    void dropDestroyed();
    void clear();

private:
    struct Scheduled {
        std::weak_ptr<GameObject> obj;
        Behaviour* behaviour;
        std::string method;
        double due;
        double interval;
        bool repeat;
        std::uint64_t order;
    };
    struct Sequence {
        std::weak_ptr<GameObject> obj;
        Behaviour* behaviour;
        std::vector<Behaviour::Step> steps;
        size_t next = 0;
        double due = 0;
    };
    struct DelayedDestroy {
        std::weak_ptr<GameObject> obj;
        double due;
    };

    Engine& e_;
    std::vector<Scheduled> scheduled_;
    std::vector<Sequence> sequences_;
    std::vector<DelayedDestroy> delayedDestroy_;
    std::uint64_t scheduleOrder_ = 0;
};

}  // namespace sp
