/*
 * Gathers small scripts that lead between the cover, the home map and the scenes picked there, or
 * that set up the screen and sound. The cover script swaps its two buttons for the info or exit
 * panel, and gives up the back key in locked mode or while the gate is open. The rest work
 * independently, sharing state only through the engine, the grown-ups' settings and the play time.
 */
#include "frame/navigation.h"

#include "frame/frame_common.h"
#include "frame/grownups.h"
#include "frame/play_time.h"

namespace sp {

// ---- coverSceneControlGameScript ----

void coverSceneControlGameScript::describe(ClassInfo<coverSceneControlGameScript>& c) {
    using T = coverSceneControlGameScript;
    c.field(SP_MEMBER(T, click))
        .field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, youRequestExitPanel))
        .field(SP_MEMBER(T, infoPanel))
        .field(SP_MEMBER(T, infoBtn))
        .field(SP_MEMBER(T, startBtn))
        .field(SP_MEMBER(T, grownupsGate))
        .method(SP_MEMBER(T, loadHomeScene))
        .method(SP_MEMBER(T, showInfoPanel))
        .method(SP_MEMBER(T, UnshowInfoPanel))
        .method(SP_MEMBER(T, RequestToExitGame))
        .method(SP_MEMBER(T, notSureToexit))
        .method(SP_MEMBER(T, exitGame));
}

// Both buttons go off while the info or exit panel is up and return when it closes, so neither can
// be pressed behind it.
void coverSceneControlGameScript::showButtons(bool on) {
    infoBtn.obj->setActive(on);
    startBtn.obj->setActive(on);
}

void coverSceneControlGameScript::sceneStart() {
    infoPanel->setActive(false);
    youRequestExitPanel->setActive(false);
    showButtons(true);
    audioS = ownComponent<AudioSource>(*this, "audioS");
}

void coverSceneControlGameScript::frameTick() {
    // The back key never quits on its own: it only asks. In locked mode it does nothing,
    // and while the grown-ups' gate is open it belongs to the gate.
    if (grownups::locked() || (grownupsGate && grownupsGate->activeInHierarchy())) return;
    // Another press while the question is up sets the same states again; taking it down is left to
    // notSureToexit.
    if (input().backKeyDown()) {
        youRequestExitPanel->setActive(true);
        showButtons(false);
    }
}

void coverSceneControlGameScript::loadHomeScene() {
    playClip(audioS, click);
    sp::loadScene(kHomeScene);
    // Hiding the button after the request keeps a second tap from asking for the load again. It
    // also counts on loadScene returning while this scene's objects still exist.
    startBtn.obj->setActive(false);
}

void coverSceneControlGameScript::showInfoPanel() {
    playClip(audioS, click);
    infoPanel->setActive(true);
    showButtons(false);
}

void coverSceneControlGameScript::UnshowInfoPanel() {
    playClip(audioS, click);
    showButtons(true);
    infoPanel->setActive(false);
}

void coverSceneControlGameScript::RequestToExitGame() {
    showButtons(false);
    youRequestExitPanel->setActive(true);
}

void coverSceneControlGameScript::notSureToexit() {
    youRequestExitPanel->setActive(false);
    showButtons(true);
}

void coverSceneControlGameScript::exitGame() {
    engine().quit();
    // This line is reached only if quit returns to its caller instead of ending the process on the
    // spot.
    log("exitbye");
}

// ---- lockedModeScript ----

void lockedModeScript::describe(ClassInfo<lockedModeScript>& c) {
    c.field(SP_MEMBER(lockedModeScript, quitButtons));
}

void lockedModeScript::sceneStart() {
    // Locked mode is read once, as the scene starts, so a change made later shows at the next
    // start. When it is off, the buttons keep the state the scene gave them.
    if (!grownups::locked()) return;
    for (const ObjRef& b : quitButtons) b->setActive(false);
}

// ---- choozingPuzzlePieceScript ----

void choozingPuzzlePieceScript::describe(ClassInfo<choozingPuzzlePieceScript>& c) {
    using T = choozingPuzzlePieceScript;
    c.field(SP_MEMBER(T, SceneNumber))
        .field(SP_MEMBER(T, click))
        .field(SP_MEMBER(T, audioS))
        .method(SP_MEMBER(T, loadScene));
}

void choozingPuzzlePieceScript::sceneStart() {
    audioS = ownComponent<AudioSource>(*this, "audioS");
}

void choozingPuzzlePieceScript::pointerPressed() {
    // The check comes before the click, so a refused press makes no sound as well as loading
    // nothing.
    if (playTimeScript::timeIsUp()) return;  // the pickers rest until tomorrow
    playClip(audioS, click);
    sp::loadScene(SceneNumber);
}

// The sp:: is needed: a plain loadScene(i) would find this method first and call itself without
// end.
void choozingPuzzlePieceScript::loadScene(int i) { sp::loadScene(i); }

// ---- back key on the home map ----

void loadSceneScript::frameTick() {
    // One press leads back to the cover, where a further press raises the exit question unless
    // locked mode is on.
    if (input().backKeyDown()) loadScene(kCoverScene);
}

void mainBackButtonScript::frameTick() {
    if (input().backKeyDown()) loadScene(kCoverScene);
}

// ---- screenOrintationScript ----

void screenOrintationScript::describe(ClassInfo<screenOrintationScript>& c) {
    c.field(SP_MEMBER(screenOrintationScript, portraitScreen));
}

void screenOrintationScript::sceneStart() {
    engine().setSleepTimeout(kNeverSleep);
    engine().setOrientation(portraitScreen ? kPortrait : kLandscapeRight);
}

// ---- muteScript ----

void muteScript::describe(ClassInfo<muteScript>& c) {
    using T = muteScript;
    c.field(SP_MEMBER(T, muted))
        .field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, btn))
        .field(SP_MEMBER(T, mutedSprite))
        .field(SP_MEMBER(T, unMutedSprite))
        .method(SP_MEMBER(T, muteSound));
}

void muteScript::sceneStart() { audioS = ownComponent<AudioSource>(*this, "audioS"); }

// Two switches can silence the game: muted, which acts on this script's own source, and the
// engine's all-sound-off. If both are on, the first press clears muted while the picture still
// shows sound off, and the second press clears the engine's switch.
void muteScript::muteSound() {
    if (!muted && engine().allSoundOff()) {
        // The speaker showed sound off: pressing it brings sound back, not silence twice over.
        engine().setAllSoundOff(false);
        lateFrameTick();
        return;
    }
    // The source gets the value muted is about to take, so this must stay ahead of the flip or the
    // two would disagree.
    audioS->setMute(!muted);
    muted = !muted;
    lateFrameTick();
}

void muteScript::lateFrameTick() {
    // Whichever way the sound went off, the speaker says so.
    UIImageRef image(btn.obj);
    // The condition groups as (muted or all sound off), so either one alone is enough for the
    // muted picture.
    image->sprite = muted || engine().allSoundOff() ? mutedSprite : unMutedSprite;
}

}  // namespace sp
