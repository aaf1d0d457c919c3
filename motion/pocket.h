#pragma once
// The pocket a finger moves about: it takes money, with a step of the counter bar, and
// refuses tools, which take a step away.
#include "engine/engine.h"

namespace sp {

class pocketMoveScript : public Behaviour {
  public:
    float deltaX = 0;
    float deltaY = 0;
    BodyRef rb;
    AudioSourceRef audioS;
    AudioClip eatClip;
    AudioClip loseClip;
    AudioClip notEatableClip;
    ObjRef controlGameObjectOfPanels;

    void sceneStart() override;
    void frameTick() override;
    void triggerEntered(GameObject& other) override;

    static void describe(ClassInfo<pocketMoveScript>& c);
};

}  // namespace sp
