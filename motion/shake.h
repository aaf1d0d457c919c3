#pragma once
// Shake the spider away: the first firm shake of the device brings down the web, the spider
// drops with a funny sound, and a slide show with a voice comes before the win panel.
#include "engine/engine.h"

namespace sp {

class shakeScript : public Behaviour {
  public:
    ObjRef web;
    ObjRef stringOfWeb;
    ObjRef spider;
    Vec3 accelerationDir;
    AudioSourceRef audios;
    AudioClip joke;
    ObjRef voice;
    ObjRef slideShow;
    AnimatorRef anim;
    bool done = false;

    // A reading of at least this squared length (in g) is a firm shake; at rest it is 1.
    static constexpr float kShakeSquared = 5;

    void sceneStart() override;
    void frameTick() override;

    static void describe(ClassInfo<shakeScript>& c);

  private:
    void spiderAndsting();
    void nasheed();
    void callyouWin();
};

// Shows a picture of the desktop's keys for what the device would sense (the shake key, or
// the keys that tilt) while the machine has no accelerometer, so a parent at a laptop knows
// what to press.
class shakeKeyHintScript : public Behaviour {
  public:
    ObjRef keyPicture;

    void frameTick() override;

    static void describe(ClassInfo<shakeKeyHintScript>& c);
};

}  // namespace sp
