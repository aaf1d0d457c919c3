#pragma once
// The step marks over a counter bar: one picture per number of steps, chosen from the
// bar's own maxCount so a scene never shows marks that do not match its bar. A bar of one
// step, of a fraction or of more steps than marks can be told apart shows none.
#include "engine/engine.h"

namespace sp {

class barStepsScript : public Behaviour {
  public:
    ObjRef counterBar;  // the object carrying the linearCounterScript

    void sceneStart() override;

    static constexpr int kMostMarks = 12;  // ui-bar-steps-2 .. ui-bar-steps-12
    static void describe(ClassInfo<barStepsScript>& c);
};

}  // namespace sp
