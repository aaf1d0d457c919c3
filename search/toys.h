#pragma once
// Toy check: a toy held is shown at full size while the detector sounds; let go, it gets a
// sign and is counted. When every toy is checked the child is thanked.
#include "engine/engine.h"

namespace sp {

class toysCollectScript : public Behaviour {
  public:
    Vec2 scale;  // the toy's own scale at the start
    ObjRef dangerSign;
    ObjRef controlGameObject;
    AudioSourceRef audioS;
    AudioClip detectSound;

    void sceneStart() override;
    void pointerPressed() override;
    void pointerReleased() override;

    static void describe(ClassInfo<toysCollectScript>& c);
};

class collectBombsMainScript : public Behaviour {
  public:
    int counter = 0;  // toys still to check; -1 once the end has begun
    AudioClip thankYou;
    AudioClip weWillDo;
    ObjRef sparkles;
    AudioSourceRef audioS;

    void sceneStart() override;
    void frameTick() override;
    void theyWillSound();

    static void describe(ClassInfo<collectBombsMainScript>& c);
};

}  // namespace sp
