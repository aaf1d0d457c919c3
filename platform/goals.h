/*
 * Declares behaviours that each react to a touch and hand the result to a control object. The key
 * and the jail work as a pair, the key holding a reference to the jail and unlocking it, while the
 * flag and the home stand alone.
 */
#pragma once
// The goals that win a character activity: the key and the jail, the flag, the home.
#include "engine/engine.h"

namespace sp {

class keyScript : public Behaviour {
  public:
    AudioSourceRef audioS;
    AudioClip keys;
    AudioClip sound;
    ObjRef jail;
    // Also supplies the audio source that audioS refers to.
    ObjRef controlGameObject;

    void sceneStart() override;
    void triggerEntered(GameObject& other) override;
    void soundPlay();

    static void describe(ClassInfo<keyScript>& c);
};

class openJailScript : public Behaviour {
  public:
    AudioSourceRef audioS;
    AudioClip jailOpened;
    AudioClip nasheed;
    // Takes the place of the jail's own sprite when it opens.
    Sprite hand;
    ObjRef slideShow;
    // Set by keyScript at pick-up; the jail's sceneStart clears it.
    bool keyIsTaken = false;
    ObjRef timeBar;
    ObjRef controlGameObject;

    void sceneStart() override;
    void triggerEntered(GameObject& other) override;
    void win();
    void callYouWin();

    static void describe(ClassInfo<openJailScript>& c);
};

class flagScript : public Behaviour {
  public:
    ObjRef controlGameObject;
    // Counted from the touch; keep it above 0.5, when nasheed runs, or youWin comes first.
    float timeNeededBeforeWin = 7;
    ObjRef buttons;

    void collisionStarted(const Collision& c) override;
    void nasheed();
    void callYouWin();

    static void describe(ClassInfo<flagScript>& c);
};

class homeConrtolScript : public Behaviour {
  public:
    ObjRef controlGameObject;
    ObjRef sparkleParticleSystem;

    void sceneStart() override;
    void triggerEntered(GameObject& other) override;
    void callYouWin();
    void win();

    static void describe(ClassInfo<homeConrtolScript>& c);
};

}  // namespace sp
