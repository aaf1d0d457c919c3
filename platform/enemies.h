#pragma once
// The stomping course's patrolling enemies: walk, turn back at what is close ahead, remove
// the hero when it is close ahead, and die when the hero lands on them.
#include "engine/engine.h"

namespace sp {

class starMoveScript : public Behaviour {
  public:
    int enemySpeed = 0;
    int XMoveDirection = 0;
    AnimatorRef anim;
    bool died = false;

    void sceneStart() override;
    void frameTick() override;

    void diedAnim();
    void flip();

    static void describe(ClassInfo<starMoveScript>& c);
};

}  // namespace sp
