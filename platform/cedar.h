#pragma once
// The cedar climb: a course of 110 platforms laid out anew at each start, a cedar steered
// by tilting that bounces up from each platform it lands on, a camera that only rises,
// a dead zone below the view and the flag at the top.
#include "engine/engine.h"

namespace sp {

class platformGenerator : public Behaviour {
  public:
    static constexpr int kPlatforms = 110;
    ObjRef platformPrefab1;
    ObjRef platformPrefab2;
    ObjRef platformPrefab3;
    ObjRef flag;
    float heightOfFlag = 0;

    void sceneStart() override;

    static void describe(ClassInfo<platformGenerator>& c);
};

class platformScript : public Behaviour {
  public:
    float forceJump = 0;
    AudioSourceRef audioS;
    AudioClip jumpSound;

    void sceneStart() override;
    void collisionStarted(const Collision& c) override;

    static void describe(ClassInfo<platformScript>& c);
};

class cedarScript : public Behaviour {
  public:
    static inline ObjRef instance;  // the object carrying the scene's cedar
    BodyRef rb;
    bool moveAllowed = false;
    ObjRef controlGameObject;
    float heightOfFlag = 0;
    float tenthofHeight = 0;
    float cedarHieght = 0;

    void sceneStart() override;
    void frameTick() override;
    void physicsTick() override;

    void getFlagPosition();

    static void describe(ClassInfo<cedarScript>& c);
};

class cameraFollowCedarScript : public Behaviour {
  public:
    ObjRef cedarPos;

    void lateFrameTick() override;

    static void describe(ClassInfo<cameraFollowCedarScript>& c);

  private:
    float cameraYmax = 310;
};

class cedarDeadZoneScript : public Behaviour {
  public:
    ObjRef controlGameObjectOfPanels;

    void triggerEntered(GameObject& other) override;

    static void describe(ClassInfo<cedarDeadZoneScript>& c);
};

class flagAttractCedarScript : public Behaviour {
  public:
    ObjRef controlGameObject;
    ObjRef cedarPlace;
    ObjRef flagWithCedar;
    ObjRef sparkles;
    ObjRef counter;

    void sceneStart() override;
    void triggerEntered(GameObject& other) override;
    void callYouWin();

    static void describe(ClassInfo<flagAttractCedarScript>& c);
};

}  // namespace sp
