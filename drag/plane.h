#pragma once
// Plane assembly: pieces onto the plane; when the last one is on, the plane flies off and
// the win panel follows.
#include "engine/engine.h"

namespace sp {

class PlaneScript : public Behaviour {
  public:
    AnimatorRef anim;  // the plane's own, with the flag "movePlane"
    int counter = 6;   // pieces still to place
    ObjRef controlGameObject;
    ObjRef panel;  // goes when the plane is complete
    AudioClip planeSonud;
    AudioSourceRef audioS;   // the control object's
    bool moveparts = false;  // a piece was placed since the plane last looked

    void sceneStart() override;
    void frameTick() override;
    void movePlane();
    void youWin();

    static void describe(ClassInfo<PlaneScript>& c);
};

}  // namespace sp
