#pragma once
// The garden: trees onto their spots turn the burnt forest green again, and roses planted
// anywhere inside the flower beds fill the counter bar. Either way of planting wins.
#include "engine/engine.h"

namespace sp {

// The trees' controller: the forest burns, then lies burnt, then blurs; the last tree
// brings a new forest and the win panel.
class mainForestScript : public Behaviour {
  public:
    int treeCounter = 4;  // trees still to plant; -1 after completion
    ObjRef burningForest;
    ObjRef burnedForest;
    ObjRef burnedBluredForest;
    ObjRef newForest;
    ObjRef sparkleParticleSystem;

    void sceneStart() override;
    void frameTick() override;

    void showBurnedForest();
    void showBurnedBluredForest();
    void showNewForest();
    void callYouWin();

    static void describe(ClassInfo<mainForestScript>& c);
};

// The roses' controller: each rose planted steps the counter bar once.
class ControlPlantingScript : public Behaviour {
  public:
    ObjRef counterBar;
    bool aflowerIsPlanted = false;  // a rose was planted since the last frame

    void frameTick() override;

    static void describe(ClassInfo<ControlPlantingScript>& c);
};

// A flower bed: it remembers whether the last thing that happened at any bed was an enter.
class correctPlaceToPlantScript : public Behaviour {
  public:
    // The last trigger event of any planting area was an enter; outlives scene loads.
    static inline bool plant = false;

    void triggerEntered(GameObject& other) override;
    void triggerExited(GameObject& other) override;

    static void describe(ClassInfo<correctPlaceToPlantScript>& c);
};

}  // namespace sp
