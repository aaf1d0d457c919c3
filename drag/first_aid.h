#pragma once
// First aid for a hurt hand: the cotton pad is soaked at the brown bottle, the soaked pad
// cleans the hand (and the gauze comes out), the gauze bandages it and the activity is won.
// The bottle and the hand are trigger areas that know the pad and the gauze by name.
#include "engine/engine.h"

namespace sp {

// The scene objects the two areas recognise; the scene must name them exactly so.
inline constexpr const char* kCottonName = "cottonBeforeBetadine";
inline constexpr const char* kGauzeName = "sheshBefore";

class betadineTriggerScript : public Behaviour {
  public:
    Sprite cottonAfterBetadine;
    ObjRef controlGameObject;
    static inline bool spriteChanged = false;  // the pad is soaked; once per visit

    void sceneStart() override;
    void triggerEntered(GameObject& other) override;

    static void describe(ClassInfo<betadineTriggerScript>& c);
};

class handScript : public Behaviour {
  public:
    ObjRef betadineOnHand;
    ObjRef shesh;
    ObjRef sheshAfter;
    ObjRef controlGameObject;
    ObjRef ControlGameObjectOfPanels;
    ObjRef betadine;
    ObjRef sparkleParticleSystem;

    void sceneStart() override;
    void triggerEntered(GameObject& other) override;
    void callYouWin();

    static void describe(ClassInfo<handScript>& c);
};

}  // namespace sp
