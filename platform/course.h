#pragma once
// The checkpoint course around its hero "boy": the camera that follows it, the checkpoint
// sign that grants the one extra life, and the hazards (ground death zone, bombs, mines).
#include "engine/engine.h"

namespace sp {

class CameraFollowCharacterScript : public Behaviour {
  public:
    ObjRef characterToFollow;
    float cameraXmax = 170;

    void sceneStart() override;
    void frameTick() override;

    static void describe(ClassInfo<CameraFollowCharacterScript>& c);

  private:
    Vec3 start_{0, 0, -10};  // where the scene put the camera
};

class chechPointSignScript : public Behaviour {
  public:
    AudioSourceRef audioS;
    AudioClip reachSound;
    bool firstTimeToReach = true;
    ObjRef pointparticles;

    void sceneStart() override;
    void triggerEntered(GameObject& other) override;

    static void describe(ClassInfo<chechPointSignScript>& c);
};

class groundDeathScript : public Behaviour {
  public:
    AudioClip deathSound;
    ObjRef controlGameObject;
    AudioSourceRef audioSGeneral;
    ObjRef Boy;
    ObjRef controlButtons;

    void triggerEntered(GameObject& other) override;
    void reCreatePlayer();

    static void describe(ClassInfo<groundDeathScript>& c);
};

class bombScript : public Behaviour {
  public:
    ObjRef controlGameObject;
    ObjRef bombExplosion;
    ObjRef controlButtons;
    ObjRef boy;

    void sceneStart() override;
    void triggerEntered(GameObject& other) override;
    void reCreatePlayer();
    void callYouLose();

    static void describe(ClassInfo<bombScript>& c);
};

class mineScript : public Behaviour {
  public:
    ObjRef bombExplosion;
    ObjRef controlGameObject;

    void triggerEntered(GameObject& other) override;
    void callYoulLose();

    static void describe(ClassInfo<mineScript>& c);
};

}  // namespace sp
