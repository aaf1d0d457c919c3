#pragma once
// Moving between scenes outside the activities' panels (the cover, the activity pickers,
// the back key on the home map) and the small screen services: orientation and mute.
#include <vector>

#include "engine/engine.h"

namespace sp {

class coverSceneControlGameScript : public Behaviour {
  public:
    AudioClip click;
    AudioSourceRef audioS;
    ObjRef youRequestExitPanel;
    ObjRef infoPanel;
    UIButtonRef infoBtn;
    UIButtonRef startBtn;
    ObjRef grownupsGate;  // the gate's panel, when the cover has one

    void sceneStart() override;
    void frameTick() override;

    void loadHomeScene();
    void showInfoPanel();
    void UnshowInfoPanel();
    void RequestToExitGame();
    void notSureToexit();
    void exitGame();

    static void describe(ClassInfo<coverSceneControlGameScript>& c);

  private:
    void showButtons(bool on);
};

// One per pickable activity icon on the home map.
class choozingPuzzlePieceScript : public Behaviour {
  public:
    int SceneNumber = 0;
    AudioClip click;
    AudioSourceRef audioS;

    void sceneStart() override;
    void pointerPressed() override;
    void loadScene(int i);

    static void describe(ClassInfo<choozingPuzzlePieceScript>& c);
};

// Hides the quit buttons in locked mode, so a child cannot leave the game.
class lockedModeScript : public Behaviour {
  public:
    std::vector<ObjRef> quitButtons;

    void sceneStart() override;
    static void describe(ClassInfo<lockedModeScript>& c);
};

// The back key on the home map leads to the cover. The two classes do the same.
class loadSceneScript : public Behaviour {
  public:
    void frameTick() override;
    static void describe(ClassInfo<loadSceneScript>&) {}
};

class mainBackButtonScript : public Behaviour {
  public:
    void frameTick() override;
    static void describe(ClassInfo<mainBackButtonScript>&) {}
};

class screenOrintationScript : public Behaviour {
  public:
    bool portraitScreen = false;

    void sceneStart() override;

    static constexpr const char* kPortrait = "portrait";
    static constexpr const char* kLandscapeRight = "landscape-right";
    static constexpr int kNeverSleep = -1;
    static void describe(ClassInfo<screenOrintationScript>& c);
};

// Mutes and unmutes the one audio source on its own object. Its speaker shows sound off also
// while the player has all sound off, and a press then turns sound back on.
class muteScript : public Behaviour {
  public:
    bool muted = false;
    AudioSourceRef audioS;
    UIButtonRef btn;
    Sprite mutedSprite;
    Sprite unMutedSprite;

    void sceneStart() override;
    void lateFrameTick() override;
    void muteSound();

    static void describe(ClassInfo<muteScript>& c);
};

}  // namespace sp
