#pragma once
// The identity card: touching the cedar opens its box on the card, placing it opens the
// star's, placing the star brings the stamp down with a bang and the win panel after it.
// The cedar and the star only raise the three request flags; each is acted on once.
#include "engine/engine.h"

namespace sp {

class haweyaControlScript : public Behaviour {
  public:
    ObjRef cedarBox;
    ObjRef starBox;
    ObjRef stamp;
    ObjRef arrow;
    bool showCedarBoxBool = false;
    bool showStarBoxBool = false;
    bool showStampBoxBool = false;
    ObjRef cameraShake;
    AudioSourceRef audioS;
    AudioClip kayen;

    void sceneStart() override;
    void frameTick() override;

    void showArrow();
    void showCedarBox();
    void showStarBox();
    void showStamp();
    void shake();
    void youWin();

    static void describe(ClassInfo<haweyaControlScript>& c);

  private:
    bool canShowCedarBox = true;
    bool canShowStarBox = true;
    bool canShowStampBox = true;
};

}  // namespace sp
