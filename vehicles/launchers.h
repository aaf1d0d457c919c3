#pragma once
// The two torpedo launchers of the ship activity. torpedoPumpScript answers the on-screen
// joystick and fire button and pushes each torpedo up; pumpScript answers the device's own
// axis and button and fires torpedoes that travel by themselves.
#include "engine/engine.h"

namespace sp {

class torpedoPumpScript : public Behaviour {
  public:
    float directionX = 0;
    BodyRef rb;
    BodyRef torpedo;
    ObjRef torpedoPos;
    float moveSpeed = 0;
    float torpedoSpeed = 0;
    bool AllowedLaunch = true;

    void sceneStart() override;
    void frameTick() override;

    static void describe(ClassInfo<torpedoPumpScript>& c);

  private:
    void fire();
    void allowed();
};

class pumpScript : public Behaviour {
  public:
    float dirX = 0;
    float moveSpeed = 5;
    BodyRef rb;
    ObjRef torpedo;
    float nextFire = 0;

    static constexpr float kLimitX = 7;

    void sceneStart() override;
    void frameTick() override;
    void physicsTick() override;
    void LaunchTorpedo();

    static void describe(ClassInfo<pumpScript>& c);

  private:
    float fireRate = 2;
};

// Markers a torpedo or a launcher may carry; they do nothing.
class torpedoScript : public Behaviour {
  public:
    static void describe(ClassInfo<torpedoScript>&) {}
};

class movePumpScript : public Behaviour {
  public:
    static void describe(ClassInfo<movePumpScript>&) {}
};

}  // namespace sp
