#pragma once
// A rain of objects: one of the templates dropped at a random x every spawnRate seconds,
// falling under gravity, removed by a zone below the play area.
#include <vector>

#include "engine/engine.h"

namespace sp {

class spawnFallingObjectsScript : public Behaviour {
  public:
    std::vector<ObjRef> fallingObjects;
    float spawnRate = 2;
    float nextSpawn = 0;
    int whatToSpawn = 0;
    float whereToSpawn = 0;
    ObjRef instatiatedObject;

    // Objects fall in this band about the world's middle, wherever the spawner stands.
    static constexpr float kBand = 2.5f;

    void sceneStart() override;
    void frameTick() override;

    static void describe(ClassInfo<spawnFallingObjectsScript>& c);
};

class fallingObjectScript : public Behaviour {
  public:
    BodyRef rb;

    void sceneStart() override;

    static void describe(ClassInfo<fallingObjectScript>& c);
};

class destroyFallingObjectsScript : public Behaviour {
  public:
    void triggerEntered(GameObject& other) override;

    static void describe(ClassInfo<destroyFallingObjectsScript>&) {}
};

}  // namespace sp
