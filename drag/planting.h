#pragma once
// Tree and flower planting: the controllers' counter and flags that the trees and roses set.
#include "engine/engine.h"

namespace sp {

class mainForestScript : public Behaviour {
  public:
    int treeCounter = 4;  // trees still to plant

    static void describe(ClassInfo<mainForestScript>& c) {
        c.field(SP_MEMBER(mainForestScript, treeCounter));
    }
};

class ControlPlantingScript : public Behaviour {
  public:
    bool aflowerIsPlanted = false;  // a rose was planted since the last frame

    static void describe(ClassInfo<ControlPlantingScript>& c) {
        c.field(SP_MEMBER(ControlPlantingScript, aflowerIsPlanted));
    }
};

class correctPlaceToPlantScript : public Behaviour {
  public:
    // The last trigger event of any planting area was an enter; outlives scene loads.
    static inline bool plant = false;

    static void describe(ClassInfo<correctPlaceToPlantScript>& c) {
        c.staticField(SP_MEMBER(correctPlaceToPlantScript, plant));
    }
};

}  // namespace sp
