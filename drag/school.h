#pragma once
// Rebuilding the school: rubble onto the truck, the truck drives off, then the new parts
// onto the building, the finished school and the win panel.
#include "engine/engine.h"

namespace sp {

class schoolMainScript : public Behaviour {
  public:
    AudioSourceRef audioS;
    AudioClip truckMove;
    ObjRef truck;
    ObjRef wheel1;
    ObjRef wheel2;
    AnimatorRef truckAnim;
    AnimatorRef Wheel1Anim;
    AnimatorRef Wheel2Anim;
    int counter = 7;            // rubble still to carry; -1 once the truck has left
    int counterOfNewParts = 8;  // new parts still to place
    ObjRef panelOfNewParts;
    ObjRef yellowpanel;
    ObjRef newSchool;
    ObjRef arrow;
    ObjRef sparkleParticleSystem;
    AudioClip thanks;

    void sceneStart() override;
    void frameTick() override;

    void hideArrow();
    void moveWheels();
    void newPartsAppear();
    void callYouWin();

    static void describe(ClassInfo<schoolMainScript>& c);

  private:
    bool schoolDone_ = false;  // the completion ran; the counter itself stays at 0
};

}  // namespace sp
