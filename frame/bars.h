#pragma once
// The counter bar (successes), the timer bar (time left) and the request flags that let
// any behaviour step the counter bar.
#include "engine/engine.h"

namespace sp {

class linearCounterScript : public Behaviour {
  public:
    UIImageRef counterBar;
    float maxCount = 3;
    float counter = 0;
    float timeWaitedBeforeYouWinPanelShows = 0;
    ObjRef controlGameObject;

    void sceneStart() override;
    void fillCounterBar();
    void unfillCounterBar();
    void YouWin();
    void Youlose();

    static void describe(ClassInfo<linearCounterScript>& c);
};

class linearTimerScript : public Behaviour {
  public:
    UIImageRef timeBar;
    float maxTime = 5;
    float timeLeft = 0;
    ObjRef controlGameObject;

    void sceneStart() override;
    void frameTick() override;

    static void describe(ClassInfo<linearTimerScript>& c);
};

class editBarScript : public Behaviour {
  public:
    bool editbar = false;
    bool editbarReversely = false;
    ObjRef counterBar;

    void frameTick() override;
    // Raise a flag and count the request, so that successes falling in one frame (two ships
    // sunk by one salvo, two tanks under one press) each step the bar.
    void requestFill();
    void requestUnfill();

    static void describe(ClassInfo<editBarScript>& c);

  private:
    int fills_ = 0;    // counted requests since the last frame
    int unfills_ = 0;
};

}  // namespace sp
