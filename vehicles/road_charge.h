#pragma once
// The road charge: once the rock is placed (dragRockTntScript of drag/), the handle sets
// the charge off, and the blast window on the road decides the win or the loss.
#include <vector>

#include "engine/engine.h"

namespace sp {

class pressTntHandleScript : public Behaviour {
  public:
    AudioSourceRef audioS;
    AudioClip explosionSound;
    ObjRef bombExplosion;
    ObjRef rock;
    ObjRef rockShadow;
    AnimatorRef anim;
    AnimatorRef animOfAll;
    ObjRef car;
    ObjRef mCar1;
    ObjRef mCar2;
    ObjRef mCar3;
    ObjRef mCar4;
    ObjRef mCar5;
    std::vector<ObjRef> wheels;
    int nbOfWheels = 0;
    int rangeOfBomb = 0;
    Sprite damagedCar;
    ObjRef paretOfCars;
    Sprite damagedMilitary;
    ObjRef controlGameObjectOfPanels;

    void sceneStart() override;
    void pointerPressed() override;

    void releaseHandle();
    void callYouWin();
    void callYouLose();
    void stopWheelsAnimation();
    // Inside the open window (-rangeOfBomb, +rangeOfBomb) of world x, wherever the rock is.
    bool inBlastWindow(const ObjRef& vehicle) const;

    static void describe(ClassInfo<pressTntHandleScript>& c);

  private:
    void explosionTNT();
};

// A zone on the road that notes the white car coming and going.
class enterTntAreaScript : public Behaviour {
  public:
    static inline bool CarIsInTntZone = false;
    static inline ObjRef inZoneObject;

    void sceneStart() override;
    void triggerEntered(GameObject& other) override;
    void triggerExited(GameObject& other) override;

    static void describe(ClassInfo<enterTntAreaScript>& c);
};

}  // namespace sp
