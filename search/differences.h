#pragma once
// Spot the differences: five pairs, each pair one object in each picture naming the other.
// Touching either member finds the pair.
#include "engine/engine.h"

namespace sp {

class differenceTouchScript : public Behaviour {
  public:
    ObjRef myCircle;
    ObjRef mirrorCircle;
    ObjRef controlGameObject;
    ObjRef mirrorObject;
    Vec3 currentmousePosition;  // pixels from the bottom-left corner

    void sceneStart() override;
    void pointerPressed() override;

    static void describe(ClassInfo<differenceTouchScript>& c);
};

class differencesControlScript : public Behaviour {
  public:
    AudioSourceRef audioS;
    AudioClip correctSound;
    AudioClip incorrectSound;
    ObjRef smart;
    int counter = 5;  // pairs still to find
    ObjRef sparkleParticleSystem;

    void sceneStart() override;
    void frameTick() override;
    void correct();
    void incorrect();

    static void describe(ClassInfo<differencesControlScript>& c);
};

}  // namespace sp
