/*
 * Polls two counters each frame and runs the scene in two stages. When counter is 0 the truck and
 * its sound start, then moveWheels and newPartsAppear follow on timers of 2 and 4. When
 * counterOfNewParts is 0 the finished school takes the yellow panel's place and endActivity is
 * given callYouWin to bring up the win panel.
 */
#include "drag/school.h"

#include "drag/drag_item.h"
#include "frame/ending.h"
#include "frame/frame_common.h"

namespace sp {

void schoolMainScript::describe(ClassInfo<schoolMainScript>& c) {
    using T = schoolMainScript;
    c.field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, truckMove))
        .field(SP_MEMBER(T, truck))
        .field(SP_MEMBER(T, wheel1))
        .field(SP_MEMBER(T, wheel2))
        .field(SP_MEMBER(T, truckAnim))
        .field(SP_MEMBER(T, Wheel1Anim))
        .field(SP_MEMBER(T, Wheel2Anim))
        .field(SP_MEMBER(T, counter))
        .field(SP_MEMBER(T, counterOfNewParts))
        .field(SP_MEMBER(T, panelOfNewParts))
        .field(SP_MEMBER(T, yellowpanel))
        .field(SP_MEMBER(T, newSchool))
        .field(SP_MEMBER(T, arrow))
        .field(SP_MEMBER(T, sparkleParticleSystem))
        .field(SP_MEMBER(T, thanks))
        .method(SP_MEMBER(T, hideArrow))
        .method(SP_MEMBER(T, moveWheels))
        .method(SP_MEMBER(T, newPartsAppear))
        .method(SP_MEMBER(T, callYouWin));
}

void schoolMainScript::sceneStart() {
    // The animators must be fetched first: the setBool calls below go through these references.
    audioS = ownComponent<AudioSource>(*this, "audioS");
    truckAnim = componentOf<Animator>(truck, "truckAnim");
    Wheel1Anim = componentOf<Animator>(wheel1, "Wheel1Anim");
    Wheel2Anim = componentOf<Animator>(wheel2, "Wheel2Anim");
    truckAnim->setBool("move", false);
    Wheel1Anim->setBool("stop", true);
    Wheel2Anim->setBool("stop", true);
    panelOfNewParts->setActive(false);
    newSchool->setActive(false);
    scheduleCall(SP_METHOD(hideArrow), 2);
    sparkleParticleSystem->setActive(false);
}

void schoolMainScript::frameTick() {
    // Tests for exactly 0, so the counter must stand at 0 when a frame looks. Setting -1 makes the
    // stage run once; left at 0, each frame would restart the clip and schedule both calls again.
    if (counter == 0) {
        counter = -1;
        truckAnim->setBool("move", true);
        scheduleCall(SP_METHOD(moveWheels), 2);
        scheduleCall(SP_METHOD(newPartsAppear), 4);
        playClip(audioS, truckMove);
    }
    // Independent of the truck stage: nothing here checks that the truck has left.
    if (counterOfNewParts == 0 && !schoolDone_) {
        schoolDone_ = true;
        yellowpanel->setActive(false);
        newSchool->setActive(true);
        endActivity(*this, gameObject(), sparkleParticleSystem, SP_METHOD(callYouWin), 4);
    }
}

void schoolMainScript::hideArrow() { arrow->setActive(false); }

void schoolMainScript::moveWheels() {
    Wheel1Anim->setBool("stop", false);
    Wheel2Anim->setBool("stop", false);
}

void schoolMainScript::newPartsAppear() { panelOfNewParts->setActive(true); }

void schoolMainScript::callYouWin() { youWinOn(gameObject()); }

}  // namespace sp
