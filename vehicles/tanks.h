#pragma once
// The night hunt: the child moves the scope over the toy tanks and presses the fire control;
// a tank under the scope bursts, a press on nothing is told by a sound, and the last tank
// turns the night to day.
#include <vector>

#include "engine/engine.h"

namespace sp {

class tanksSceneControlScript : public Behaviour {
  public:
    int seenTank = -1;
    ObjRef explosion;
    std::vector<ObjRef> tanks;
    ObjRef menzar;
    int counter = 10;
    ObjRef controlGameObject;
    ObjRef dayScene;
    ObjRef nasheedWin;
    ObjRef counterBar;
    ObjRef firebutton;
    ObjRef nighSoundEffect;
    AudioSourceRef audioS;
    AudioClip wrong;
    bool noTankIsSeen = true;

    static constexpr float kSeenDistance = 0.7f;

    void sceneStart() override;
    void frameTick() override;
    // The fire control: every active tank closer than 0.7 to the scope bursts.
    void whichTankIsSeen();
    void ExplodeTank() {}

    static void describe(ClassInfo<tanksSceneControlScript>& c);

  private:
    void destroyExplosion() {}
    void setActivDayScene();
    void nasheed();
    bool huntOver_ = false;  // the ending ran; the counter itself stays at 0
};

// Keeps its object inside a box of the world, so a carried scope cannot hide under the
// fire button or leave the screen.
class keepInAreaScript : public Behaviour {
  public:
    Vec2 areaMin;
    Vec2 areaMax;

    void lateFrameTick() override;

    static void describe(ClassInfo<keepInAreaScript>& c);
};

// A marker a tank may carry; it does nothing.
class tankCatchScript : public Behaviour {
  public:
    static void describe(ClassInfo<tankCatchScript>&) {}
};

}  // namespace sp
