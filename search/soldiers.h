#pragma once
// Hidden soldiers: toy soldiers peek out from behind rocks, one every two seconds, and the
// child catches them by touching them.
#include <vector>

#include "engine/engine.h"

namespace sp {

class hidingSoldierControlScript : public Behaviour {
  public:
    ObjRef soldier;
    std::vector<ObjRef> InstantiatePosition;  // the rocks
    float Timer = 0;                          // seconds until the next soldier
    int lastChosenRock = 0;
    // A catch the controller has not counted yet; shared by every soldier, kept across scenes.
    static inline bool aSoldierIsCaught = false;
    // How many catches that flag stands for, so that two in one frame are two steps.
    static inline int catchesToCount = 0;
    ObjRef counterBar;

    void sceneStart() override;
    void frameTick() override;
    // The rock after `drawn` when the draw repeats the last one, never outside the list.
    static int rockAfterDraw(int drawn, int last, int rocks);

    static void describe(ClassInfo<hidingSoldierControlScript>& c);
};

class cachSoldierScript : public Behaviour {
  public:
    ObjRef hand;

    void pointerPressed() override;

    static void describe(ClassInfo<cachSoldierScript>& c);
};

}  // namespace sp
