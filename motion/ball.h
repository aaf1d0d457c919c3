#pragma once
// A ball rolled by tilting: every physics step adds the tilt to its velocity.
#include "engine/engine.h"

namespace sp {

class ballControlScript : public Behaviour {
  public:
    BodyRef rb;
    float moveSpeedModifier = 0.5f;
    float dirX = 0;
    float dirY = 0;
    static inline ObjRef ball;

    void sceneStart() override;
    void frameTick() override;
    void physicsTick() override;

    static void describe(ClassInfo<ballControlScript>& c);
};

}  // namespace sp
