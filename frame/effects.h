#pragma once
// Effects and prompts shared by many scenes: sparkles, the anthem, delayed sounds,
// short-lived objects, the camera shake, the hint arrow and two instruction prompts.
#include "engine/engine.h"

namespace sp {

class particleSystemScript : public Behaviour {
  public:
    ParticleRef ps;
    AudioSourceRef audios;
    AudioClip psSound;

    void sceneStart() override;
    // Takes an argument and is not registered in describe(), so it is called directly and cannot
    // be scheduled by name.
    void playPs(Vec3 position);

    static void describe(ClassInfo<particleSystemScript>& c);
};

class winScript : public Behaviour {
  public:
    AudioSourceRef audios;
    AudioClip nasheed;

    void sceneStart() override;
    void win();

    static void describe(ClassInfo<winScript>& c);
};

class audioStartAfterScript : public Behaviour {
  public:
    // Seconds of game time before the sound; a negative value counts as 0.
    float time = 0;
    AudioSourceRef audioS;

    void sceneStart() override;
    void playAfter();

    static void describe(ClassInfo<audioStartAfterScript>& c);
};

class destroyAfterScript : public Behaviour {
  public:
    void sceneStart() override;
    void hide();

    static void describe(ClassInfo<destroyAfterScript>& c);

  private:
    float lifeTime = 0;
    float soundLifeTime = 0;
};

class cameraShakeScript : public Behaviour {
  public:
    // How far a shake may stray from where it started, in steps of shakeMagnetude: scenes
    // that shake draw this much past the view's edges.
    static constexpr float kShakeReach = 4;
    Vec3 cameraInitialPosition;
    // Largest shift per move on each axis, not the limit of the whole shake.
    float shakeMagnetude = 0.05f;
    float shakeTime = 0.5f;
    CompRef<Camera> mainCamera;

    void ShakeIt();
    void StartCameraShaking();
    void StopCameraShaking();

    static void describe(ClassInfo<cameraShakeScript>& c);
};

class hideArrowScript : public Behaviour {
  public:
    // 1 shown, 0 asks for hiding, -1 already hidden; other code writes the 0.
    int hideArrow = 0;
    ObjRef arrow;

    void sceneStart() override;
    void frameTick() override;

    static void describe(ClassInfo<hideArrowScript>& c);
};

class panelScript : public Behaviour {
  public:
    ObjRef panel;
    UIButtonRef checkbtn;
    AudioSourceRef audios;
    AudioClip secondInstruction;

    void sceneStart() override;
    void hidePanel();
    void AppearBTn();

    static void describe(ClassInfo<panelScript>& c);
};

class detectTouchOnScreenScript : public Behaviour {
  public:
    ObjRef instructionTilt;

    void sceneStart() override;
    void pointerPressed() override;
    void hideInstruction();

    static void describe(ClassInfo<detectTouchOnScreenScript>& c);
};

}  // namespace sp
