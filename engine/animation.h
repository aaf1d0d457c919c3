#pragma once
// Animators and particles, advanced once a frame in game time; objects without them are
// never visited.
#include "engine/object.h"

namespace sp {

class Engine;

class Animation {
public:
    explicit Animation(Engine& e) : e_(e) {}
    void run(float dt);

private:
    Engine& e_;
};

}  // namespace sp
