#include "frame/level_controller.h"

#include "frame/frame_common.h"

namespace sp {

void MainControlGameScript::describe(ClassInfo<MainControlGameScript>& c) {
    using T = MainControlGameScript;
    c.field("youLosePanel", &T::youLosePanel)
        .field("youWinPanel", &T::youWinPanel)
        .field("pausePanel", &T::pausePanel)
        .field("youRequestExitPanel", &T::youRequestExitPanel)
        .field("timesUpPanel", &T::timesUpPanel)
        .field("pauseSound", &T::pauseSound)
        .field("youWinSound", &T::youWinSound)
        .field("youloseSound", &T::youloseSound)
        .field("audioS", &T::audioS)
        .field("isPaused", &T::isPaused)
        .field("mustBePaused", &T::mustBePaused)
        .field("hasTimerOrCounter", &T::hasTimerOrCounter)
        .field("timerOrCounter", &T::timerOrCounter)
        .field("readyBtn", &T::readyBtn)
        .field("pauseBtn", &T::pauseBtn)
        .field("sceneIndex", &T::sceneIndex)
        .method("youWin", &T::youWin)
        .method("youLose", &T::youLose)
        .method("showTimesUpPanel", &T::showTimesUpPanel)
        .method("pressReadyButton", &T::pressReadyButton)
        .method("pauseOrUnpauseScene", &T::pauseOrUnpauseScene)
        .method("nextScene", &T::nextScene)
        .method("repeatThisScene", &T::repeatThisScene)
        .method("loadHomeScene", &T::loadHomeScene)
        .method("RequestToExitGame", &T::RequestToExitGame)
        .method("notSureToexit", &T::notSureToexit)
        .method("exitGame", &T::exitGame);
}

void MainControlGameScript::showBar(bool on) {
    if (hasTimerOrCounter) timerOrCounter->setActive(on);
}

void MainControlGameScript::play(const AudioClip& clip) { playClip(audioS, clip); }

void MainControlGameScript::sceneStart() {
    audioS = ownComponent<AudioSource>(*this, "audioS");
    sceneIndex = activeSceneIndex();
    youLosePanel->setActive(false);
    youWinPanel->setActive(false);
    pausePanel->setActive(false);
    youRequestExitPanel->setActive(false);
    readyBtn.obj->setActive(false);
    if (mustBePaused) {
        isPaused = true;
        setTimeScale(0);
        readyBtn.obj->setActive(true);
        pauseBtn.obj->setActive(false);
        showBar(false);
    } else {
        isPaused = false;
        setTimeScale(1);
        showBar(true);
    }
}

void MainControlGameScript::frameTick() {
    // Activities only: the cover and the home map have back-key handlers of their own.
    if (input().backKeyDown() && sceneIndex > kHomeScene) loadScene(kHomeScene);
}

void MainControlGameScript::appPauseChanged(bool) {
    // Going away and coming back both land here; either way the child starts again with ready.
    isPaused = true;
    setTimeScale(0);
    readyBtn.obj->setActive(true);
}

void MainControlGameScript::youWin() {
    youWinPanel->setActive(true);
    pauseBtn.obj->setActive(false);
    play(youWinSound);
    showBar(false);
    isPaused = true;
    setTimeScale(0);
}

void MainControlGameScript::youLose() {
    play(youloseSound);
    youLosePanel->setActive(true);
    pauseBtn.obj->setActive(false);
    showBar(false);
    isPaused = true;
    setTimeScale(0);
}

void MainControlGameScript::showTimesUpPanel() {
    isPaused = true;
    setTimeScale(0);
    timesUpPanel->setActive(true);
    pauseBtn.obj->setActive(false);
}

void MainControlGameScript::pressReadyButton() {
    isPaused = false;
    setTimeScale(1);
    readyBtn.obj->setActive(false);
    pauseBtn.obj->setActive(true);
    showBar(true);
}

void MainControlGameScript::pauseOrUnpauseScene() {
    isPaused = !isPaused;
    if (isPaused) {
        setTimeScale(0);
        pausePanel->setActive(true);
        pauseBtn.obj->setActive(false);
        play(pauseSound);
        showBar(false);
    } else {
        setTimeScale(1);
        pausePanel->setActive(false);
        pauseBtn.obj->setActive(true);
        showBar(true);
    }
}

void MainControlGameScript::nextScene() { loadScene(sceneIndex + 1); }

void MainControlGameScript::repeatThisScene() { loadScene(sceneIndex); }

void MainControlGameScript::loadHomeScene() { loadScene(kHomeScene); }

void MainControlGameScript::RequestToExitGame() { youRequestExitPanel->setActive(true); }

void MainControlGameScript::notSureToexit() { youRequestExitPanel->setActive(false); }

void MainControlGameScript::exitGame() { engine().quit(); }

}  // namespace sp
