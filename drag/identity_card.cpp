/*
 * A small sequencer polls three request flags every frame and turns each into one step of the card
 * scene. Each request is paired with a private permission that starts true and is cleared on first
 * use, so a request may stay raised without repeating its step. The first two steps act at once,
 * while the last one only schedules its effects. One delayed call, the pointing arrow, runs beside
 * this and consults the second request.
 */
#include "drag/identity_card.h"

#include "frame/effects.h"
#include "frame/ending.h"
#include "frame/frame_common.h"

namespace sp {

void haweyaControlScript::describe(ClassInfo<haweyaControlScript>& c) {
    using T = haweyaControlScript;
    c.field(SP_MEMBER(T, cedarBox))
        .field(SP_MEMBER(T, starBox))
        .field(SP_MEMBER(T, stamp))
        .field(SP_MEMBER(T, arrow))
        .field(SP_MEMBER(T, showCedarBoxBool))
        .field(SP_MEMBER(T, canShowCedarBox))
        .field(SP_MEMBER(T, showStarBoxBool))
        .field(SP_MEMBER(T, canShowStarBox))
        .field(SP_MEMBER(T, showStampBoxBool))
        .field(SP_MEMBER(T, canShowStampBox))
        .field(SP_MEMBER(T, cameraShake))
        .field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, kayen))
        .method(SP_MEMBER(T, showArrow))
        .method(SP_MEMBER(T, showCedarBox))
        .method(SP_MEMBER(T, showStarBox))
        .method(SP_MEMBER(T, showStamp))
        .method(SP_MEMBER(T, shake))
        .method(SP_MEMBER(T, youWin));
}

void haweyaControlScript::sceneStart() {
    cedarBox->setActive(false);
    starBox->setActive(false);
    stamp->setActive(false);
    arrow->setActive(false);
    audioS = ownComponent<AudioSource>(*this, "audioS");
    scheduleCall(SP_METHOD(showArrow), 4);
}

// The blocks are independent tests, not a chain, so requests raised together are all served in the
// same frame, in card order.
void haweyaControlScript::frameTick() {
    if (showCedarBoxBool && canShowCedarBox) {
        canShowCedarBox = false;
        showCedarBox();
    }
    if (showStarBoxBool && canShowStarBox) {
        canShowStarBox = false;
        showStarBox();
        // The cedar is on the card: the hand that pointed at its place has done its job.
        arrow->setActive(false);
    }
    if (showStampBoxBool && canShowStampBox) {
        canShowStampBox = false;
        // The delays all count from this frame: the stamp appears at 1 s, the shake and its sound
        // follow at 1.1 s, and the panel comes at 2.5 s, leaving 1.4 s after the bang.
        scheduleCall(SP_METHOD(showStamp), 1);
        scheduleCall(SP_METHOD(shake), 1.1f);
        scheduleCall(SP_METHOD(youWin), 2.5f);
    }
}

void haweyaControlScript::showArrow() {
    // Not once the cedar is placed (the star's box then shows): it would point at nothing.
    if (!showStarBoxBool) arrow->setActive(true);
}

void haweyaControlScript::showCedarBox() { cedarBox->setActive(true); }

void haweyaControlScript::showStarBox() { starBox->setActive(true); }

void haweyaControlScript::showStamp() {
    colorStarOn(gameObject());
    stamp->setActive(true);
}

void haweyaControlScript::shake() {
    playClip(audioS, kayen);
    cameraShake->behaviour<cameraShakeScript>().ShakeIt();
}

void haweyaControlScript::youWin() { youWinOn(gameObject()); }

}  // namespace sp
