#pragma once
// The ship activity: ships sent across four lanes, each sunk by a torpedo in a timed
// sequence, the swaying waves, and the controller that ends the activity after ten.
#include "engine/engine.h"

namespace sp {

// One enemy ship: sails its lane at its own speed until a torpedo hits it, then sinks.
class newShipControlScript : public Behaviour {
  public:
    BodyRef rb;
    float moveSpeed = 0;
    ObjRef explosion;
    Vec3 localScale;
    bool facingRight = true;
    bool moveAllowed = true;
    SpriteRendererRef rend;
    AnimatorRef anim;
    ObjRef controlGameObject;
    ObjRef controlGameObjectOfPanels;

    // The drawing order of each lane, lower lanes over higher ones.
    static constexpr float kLaneY[4] = {2.6f, 2.2f, 0.2f, -1.3f};
    static constexpr int kLaneOrder[4] = {29, 33, 53, 68};
    static constexpr int kSinkingSteps = 91;

    void sceneStart() override;
    void frameTick() override;
    void physicsTick() override;
    void triggerEntered(GameObject& other) override;

    void FacingCheck();
    void SetOrderInLayer();
    void MoveShip();
    // Begins the timed sinking: a turn of one degree and a drop of 0.05 a frame.
    void Sinking();

    static void describe(ClassInfo<newShipControlScript>& c);

  private:
    void sinkStep(int i);
};

// Sends a ship from one of eight spawn points every 4 s, the first at once.
class boatSpawnerScript : public Behaviour {
  public:
    int randomSpawnPoint = 0;
    Vec2 spawnPosition;
    ObjRef boat;

    // Spawn point k: the left edge for even k, the right edge for odd k, of lane k / 2.
    static constexpr float kSpawnX[2] = {-12, 12};

    void sceneStart() override;
    void SpawnBoat();

    static void describe(ClassInfo<boatSpawnerScript>& c);
};

// Counts the ships still to sink; the tenth brings the slide show, the anthem and, 25 s
// later, the win panel.
class shipSceneControlScript : public Behaviour {
  public:
    AudioSourceRef audioS;
    AudioClip winNasheed;
    int counter = 10;
    ObjRef counterBar;
    ObjRef canvasOfButtons;
    ObjRef controlGameObject;
    ObjRef slideShow;

    void sceneStart() override;
    void frameTick() override;
    void win();

    static void describe(ClassInfo<shipSceneControlScript>& c);

  private:
    void youWin();
};

// A body steered sideways by the on-screen joystick.
class shipSceneScript : public Behaviour {
  public:
    float directionX = 0;
    BodyRef rb;

    void sceneStart() override;
    void frameTick() override;

    static void describe(ClassInfo<shipSceneScript>& c);
};

// A wave swaying left and right about x = 0 at its own pace.
class waveScript : public Behaviour {
  public:
    Vec2 pos;
    float direction = 0;
    float frequency = 0;
    float magnitude = 0;

    void sceneStart() override;
    void frameTick() override;

    static void describe(ClassInfo<waveScript>& c);
};

}  // namespace sp
