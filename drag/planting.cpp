/*
 * Two planting activities are served here. The forest one steps through four backdrops, the first
 * three by time and the last once the tree counter runs out. The flower one turns a planted flag
 * into progress on a bar, while a trigger area keeps a static flag telling whether planting is
 * allowed at the spot.
 */
#include "drag/planting.h"

#include "frame/bars.h"
#include "frame/ending.h"

namespace sp {

// ---- mainForestScript ----

void mainForestScript::describe(ClassInfo<mainForestScript>& c) {
    using T = mainForestScript;
    c.field(SP_MEMBER(T, treeCounter))
        .field(SP_MEMBER(T, burningForest))
        .field(SP_MEMBER(T, burnedForest))
        .field(SP_MEMBER(T, burnedBluredForest))
        .field(SP_MEMBER(T, newForest))
        .field(SP_MEMBER(T, sparkleParticleSystem))
        .method(SP_MEMBER(T, showBurnedForest))
        .method(SP_MEMBER(T, showBurnedBluredForest))
        .method(SP_MEMBER(T, showNewForest))
        .method(SP_MEMBER(T, callYouWin));
}

void mainForestScript::sceneStart() {
    burningForest->setActive(true);
    burnedForest->setActive(false);
    burnedBluredForest->setActive(false);
    newForest->setActive(false);
    // Both delays count from scene start: the fire shows until 3.5 s, the burned forest for the
    // next 2 s, and the blurred one from 5.5 s on.
    scheduleCall(SP_METHOD(showBurnedForest), 3.5f);
    scheduleCall(SP_METHOD(showBurnedBluredForest), 5.5f);
    sparkleParticleSystem->setActive(false);
}

void mainForestScript::frameTick() {
    if (!lastOneDone(treeCounter)) return;
    // The new forest comes 2 s after the last tree and the win panel at 6 s, so the child has 4 s
    // to look at it.
    scheduleCall(SP_METHOD(showNewForest), 2);
    endActivity(*this, gameObject(), sparkleParticleSystem, SP_METHOD(callYouWin), 6);
}

void mainForestScript::showBurnedForest() {
    burningForest->setActive(false);
    burnedForest->setActive(true);
}

void mainForestScript::showBurnedBluredForest() {
    burnedForest->setActive(false);
    burnedBluredForest->setActive(true);
}

void mainForestScript::showNewForest() {
    // Only the blurred backdrop is hidden, so this step relies on the timed changes having already
    // run.
    burnedBluredForest->setActive(false);
    newForest->setActive(true);
}

void mainForestScript::callYouWin() { youWinOn(gameObject()); }

// ---- ControlPlantingScript ----

void ControlPlantingScript::describe(ClassInfo<ControlPlantingScript>& c) {
    using T = ControlPlantingScript;
    c.field(SP_MEMBER(T, counterBar)).field(SP_MEMBER(T, aflowerIsPlanted));
}

void ControlPlantingScript::frameTick() {
    if (!aflowerIsPlanted) return;
    counterBar->behaviour<linearCounterScript>().fillCounterBar();
    // Lowering the flag after the fill gives one step of the bar per request instead of one per
    // frame.
    aflowerIsPlanted = false;
}

// ---- correctPlaceToPlantScript ----

void correctPlaceToPlantScript::describe(ClassInfo<correctPlaceToPlantScript>& c) {
    c.staticField(SP_MEMBER(correctPlaceToPlantScript, plant));
}

// Whatever came or went: the roses read only the last event, at the moment of release.
void correctPlaceToPlantScript::triggerEntered(GameObject&) {
    plant = true;
    log("enter");
}

void correctPlaceToPlantScript::triggerExited(GameObject&) {
    plant = false;
    log("exit");
}

}  // namespace sp
