/*
 * Moves a scene between held and running: isPaused and the time scale change together, to true and
 * 0 or to false and 1, and the panels, buttons and bar are switched around them. The start picks
 * the first state from mustBePaused. After that the win, lose and time-up calls hold the scene,
 * while the ready and pause methods can set it running again. The scene index read at the start
 * serves repeating, going on and the back key.
 */
#include "frame/level_controller.h"

#include "frame/frame_common.h"

namespace sp {

void MainControlGameScript::describe(ClassInfo<MainControlGameScript>& c) {
    using T = MainControlGameScript;
    c.field(SP_MEMBER(T, youLosePanel))
        .field(SP_MEMBER(T, youWinPanel))
        .field(SP_MEMBER(T, pausePanel))
        .field(SP_MEMBER(T, youRequestExitPanel))
        .field(SP_MEMBER(T, timesUpPanel))
        .field(SP_MEMBER(T, pauseSound))
        .field(SP_MEMBER(T, youWinSound))
        .field(SP_MEMBER(T, youloseSound))
        .field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, isPaused))
        .field(SP_MEMBER(T, mustBePaused))
        .field(SP_MEMBER(T, hasTimerOrCounter))
        .field(SP_MEMBER(T, timerOrCounter))
        .field(SP_MEMBER(T, readyBtn))
        .field(SP_MEMBER(T, pauseBtn))
        .field(SP_MEMBER(T, sceneIndex))
        .method(SP_MEMBER(T, youWin))
        .method(SP_MEMBER(T, youLose))
        .method(SP_MEMBER(T, showTimesUpPanel))
        .method(SP_MEMBER(T, pressReadyButton))
        .method(SP_MEMBER(T, pauseOrUnpauseScene))
        .method(SP_MEMBER(T, nextScene))
        .method(SP_MEMBER(T, repeatThisScene))
        .method(SP_MEMBER(T, loadHomeScene))
        .method(SP_MEMBER(T, RequestToExitGame))
        .method(SP_MEMBER(T, notSureToexit))
        .method(SP_MEMBER(T, exitGame));
}

// The flag is tested first, so a scene without a timer or counter can leave timerOrCounter unset.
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
        // The pause button must be hidden while ready is awaited: its toggle would turn isPaused
        // from true to false and start the game with the ready button still showing.
        pauseBtn.obj->setActive(false);
        showBar(false);
    } else {
        isPaused = false;
        // The methods that leave a scene do not put the time scale back, so each start sets its
        // own value in both branches.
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
    // A scene already held (on the pause, win, lose or time-up panel, or on ready) stays as
    // it is: a ready button over a panel would set the game running under it, and a won
    // runner would then lose behind its own win panel.
    if (isPaused) return;
    isPaused = true;
    setTimeScale(0);
    readyBtn.obj->setActive(true);
}

// There is no check for an earlier end, so an activity should report one result per round: a
// youLose after this would show its panel as well.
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

// Unlike winning and losing, this plays no sound and leaves the bar as it was.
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
    // The flag flips before the test, so the branch reads the new state: a press while running
    // turns false into true and holds the scene, and the next press undoes each step except the
    // sound.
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

// No upper bound is checked here, so the button belongs in scenes that have a successor: from
// scene 5 it asks for scene 6.
void MainControlGameScript::nextScene() { loadScene(sceneIndex + 1); }

void MainControlGameScript::repeatThisScene() { loadScene(sceneIndex); }

void MainControlGameScript::loadHomeScene() { loadScene(kHomeScene); }

// The pause state is not touched, so notSureToexit has only the panel to hide and nothing to
// restore.
void MainControlGameScript::RequestToExitGame() { youRequestExitPanel->setActive(true); }

void MainControlGameScript::notSureToexit() { youRequestExitPanel->setActive(false); }

void MainControlGameScript::exitGame() { engine().quit(); }

}  // namespace sp
