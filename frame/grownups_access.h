#pragma once
// The access entry of the grown-ups' area: how the game is played (touch, keys, one switch,
// two switches) and its timing (the scan step, the game's speed, the timers), set at once
// and kept in the store as the command line keeps them. The chosen button of each row is
// tinted.
#include <vector>

#include "engine/engine.h"

namespace sp {

class grownupsAccessScript : public Behaviour {
  public:
    std::vector<ObjRef> modeButtons;   // touch, keys, one switch, two switches
    std::vector<ObjRef> speedButtons;  // 50, 75, 100 per cent
    std::vector<ObjRef> timerButtons;  // doubled, off, normal
    UITextRef stepText;
    AudioClip click;
    AudioSourceRef audioS;

    void sceneStart() override;

    void chooseMode(int mode);
    void stepDown();
    void stepUp();
    void chooseSpeed(int index);
    void chooseTimers(int index);

    static void describe(ClassInfo<grownupsAccessScript>& c);

  private:
    void setStep(float seconds);
    void changed();
    void refresh();
};

}  // namespace sp
