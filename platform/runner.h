#pragma once
// The runner: it stays put and jumps or ducks while obstacles come from the right, the
// background scrolls, every frame survived steps the counter bar, and the game speeds up.
#include <vector>

#include "engine/engine.h"

namespace sp {

class controlRunnerScript : public Behaviour {
  public:
    static inline ObjRef instance;  // the object carrying the scene's controller
    ObjRef controlGameObject;
    std::vector<ObjRef> obstacles;
    ObjRef spawnPoint;
    float spawnRate = 2;
    float nextSpawn = 0;
    float timeToBoost = 5;
    float nextBoost = 0;

    void sceneStart() override;
    void frameTick() override;

    void DinoHit();
    void IncreaseYourScore();
    void SpawnObstacle();
    void BoostTime();

    static void describe(ClassInfo<controlRunnerScript>& c);
};

class runnerScript : public Behaviour {
  public:
    AnimatorRef anim;
    BodyRef rb;
    float jumpForce = 500;
    float upOrDown = 0;
    // Heard on its own source as a jump starts and as a duck begins; none: silent.
    AudioClip jumpSound;
    AudioClip duckSound;

    void sceneStart() override;
    void frameTick() override;

    static void describe(ClassInfo<runnerScript>& c);

  private:
    bool ducking_ = false;
    void say(const AudioClip& clip);
};

class obstacleScript : public Behaviour {
  public:
    float moveSpeed = -5;
    AudioClip hitSound;  // on its own source, when it catches the runner; none: silent

    void frameTick() override;
    void triggerEntered(GameObject& other) override;

    static void describe(ClassInfo<obstacleScript>& c);
};

class moveLeftBackgroundScript : public Behaviour {
  public:
    float moveSpeed = 5;
    float leftWayPointX = -8;
    float rightWayPointX = 8;

    void frameTick() override;

    static void describe(ClassInfo<moveLeftBackgroundScript>& c);
};

}  // namespace sp
