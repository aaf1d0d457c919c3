#pragma once
// The two walking heroes: the checkpoint course's, steered on screen and carrying its one
// extra life, and the stomping course's, steered by keys, a pad or the on-screen stick, that
// looks around with two rays every frame.
#include "engine/engine.h"

namespace sp {

// The movement, jump and facing rules both heroes share.
struct HeroMotion {
    // Wanted horizontal speed from the axis.
    static float wantedX(float axis, float moveSpeed) { return axis * moveSpeed; }
    // Only a body standing exactly still vertically may jump: no ground test beyond that.
    static bool mayJump(bool pressed, const Body2D& rb) { return pressed && rb.velocity().y == 0; }
    static void face(float dirX, bool& facingRight, Vec3& localScale, GameObject& self);
};

class boyScript : public Behaviour {
  public:
    BodyRef rb;
    float moveSpeed = 5;
    float dirX = 0;
    bool facingRight = true;
    Vec3 localScale{1, 1, 1};
    AnimatorRef anim;
    bool reachHalfPoint = false;
    bool didnotuseExtraSoul = true;
    ObjRef halfPointSign;
    AudioSourceRef audioS;
    AudioClip jumpSound;
    AudioClip deathSound;
    AudioClip sparkleSound;
    float jumpforce = 920;

    void sceneStart() override;
    void frameTick() override;
    void physicsTick() override;
    void lateFrameTick() override;

    void restartfromHalfPoint();

    static void describe(ClassInfo<boyScript>& c);
};

class newBoyScript : public Behaviour {
  public:
    BodyRef rb;
    float moveSpeed = 5;
    float dirX = 0;
    bool facingRight = true;
    Vec3 localScale{1, 1, 1};
    AudioSourceRef audioS;
    AudioClip jumpSound;
    AudioClip killSound;
    AudioClip deathSound;
    float jumpforce = 900;

    void sceneStart() override;
    void frameTick() override;
    void physicsTick() override;
    void lateFrameTick() override;

    static void describe(ClassInfo<newBoyScript>& c);

  private:
    void PlayerRaycast();
};

}  // namespace sp
