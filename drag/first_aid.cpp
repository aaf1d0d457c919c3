/*
 * Two trigger areas drive a fixed chain. The first area swaps the pad's sprite and raises a static
 * flag; the second accepts the pad only while that flag is up, then brings out the next object,
 * whose arrival ends the activity. Neither polls anything: the whole flow runs from trigger
 * entries, with objects matched by name.
 */
#include "drag/first_aid.h"

#include "frame/effects.h"
#include "frame/ending.h"
#include "frame/frame_common.h"

namespace sp {

// ---- betadineTriggerScript ----

void betadineTriggerScript::describe(ClassInfo<betadineTriggerScript>& c) {
    using T = betadineTriggerScript;
    c.field(SP_MEMBER(T, cottonAfterBetadine))
        .field(SP_MEMBER(T, controlGameObject))
        .staticField(SP_MEMBER(T, spriteChanged));
}

// The flag is static and so outlives this object; without the reset, a second visit would start
// with the pad already counted as soaked.
void betadineTriggerScript::sceneStart() { spriteChanged = false; }

void betadineTriggerScript::triggerEntered(GameObject& other) {
    if (other.name != kCottonName) return;
    if (spriteChanged) return;  // soaked once
    spriteChanged = true;
    controlGameObject->behaviour<particleSystemScript>().playPs(gameObject().position());
    // Only the look changes: the pad keeps its name, and the hand knows it by that.
    componentOf<SpriteRenderer>(other.ref(), "cottonAfterBetadine")->sprite = cottonAfterBetadine;
}

// ---- handScript ----

void handScript::describe(ClassInfo<handScript>& c) {
    using T = handScript;
    c.field(SP_MEMBER(T, betadineOnHand))
        .field(SP_MEMBER(T, shesh))
        .field(SP_MEMBER(T, sheshAfter))
        .field(SP_MEMBER(T, controlGameObject))
        .field(SP_MEMBER(T, ControlGameObjectOfPanels))
        .field(SP_MEMBER(T, betadine))
        .field(SP_MEMBER(T, sparkleParticleSystem))
        .method(SP_MEMBER(T, callYouWin));
}

void handScript::sceneStart() {
    betadineOnHand->setActive(false);
    sheshAfter->setActive(false);
    shesh->setActive(false);
    sparkleParticleSystem->setActive(false);
}

void handScript::triggerEntered(GameObject& other) {
    auto& sparkle = controlGameObject->behaviour<particleSystemScript>();
    // A dry pad matches the name but not the flag, so touching the hand with it does nothing.
    if (other.name == kCottonName && betadineTriggerScript::spriteChanged) {
        betadineOnHand->setActive(true);
        sparkle.playPs(betadineOnHand->position());
        destroy(&other, 1);
        betadine->setActive(false);
        shesh->setActive(true);
    } else if (other.name == kGauzeName) {
        sheshAfter->setActive(true);
        // The dragged object lingers half a second under the new look before it goes, while the
        // win panel is due at 3 s.
        destroy(&other, 0.5f);
        sparkle.playPs(betadineOnHand->position());
        endActivity(*this, *ControlGameObjectOfPanels, sparkleParticleSystem, SP_METHOD(callYouWin),
                    3);
    }
}

void handScript::callYouWin() { youWinOn(*ControlGameObjectOfPanels); }

}  // namespace sp
