#pragma once
// The level controller on every activity's control object: ready, pause and end panels,
// the buttons that leave the scene, the back key and the app going to the background.
#include "engine/engine.h"

namespace sp {

class MainControlGameScript : public Behaviour {
  public:
    ObjRef youLosePanel;
    ObjRef youWinPanel;
    ObjRef pausePanel;
    ObjRef youRequestExitPanel;
    ObjRef timesUpPanel;
    AudioClip pauseSound;
    AudioClip youWinSound;
    AudioClip youloseSound;
    AudioSourceRef audioS;
    bool isPaused = false;
    bool mustBePaused = false;
    bool hasTimerOrCounter = false;
    ObjRef timerOrCounter;
    UIButtonRef readyBtn;
    UIButtonRef pauseBtn;
    int sceneIndex = 0;

    void sceneStart() override;
    void frameTick() override;
    void appPauseChanged(bool paused) override;

    // Called by the activities.
    void youWin();
    void youLose();
    void showTimesUpPanel();

    // Bound to buttons.
    void pressReadyButton();
    void pauseOrUnpauseScene();
    void nextScene();
    void repeatThisScene();
    void loadHomeScene();
    void RequestToExitGame();
    void notSureToexit();
    void exitGame();

    static void describe(ClassInfo<MainControlGameScript>& c);

  private:
    void showBar(bool on);
    void play(const AudioClip& clip);
};

}  // namespace sp
