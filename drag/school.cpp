#include "drag/school.h"

#include "drag/drag_item.h"
#include "frame/frame_common.h"
#include "frame/level_controller.h"
#include "frame/progress.h"

namespace sp {

void schoolMainScript::describe(ClassInfo<schoolMainScript>& c) {
    using T = schoolMainScript;
    c.field("audioS", &T::audioS)
        .field("truckMove", &T::truckMove)
        .field("truck", &T::truck)
        .field("wheel1", &T::wheel1)
        .field("wheel2", &T::wheel2)
        .field("truckAnim", &T::truckAnim)
        .field("Wheel1Anim", &T::Wheel1Anim)
        .field("Wheel2Anim", &T::Wheel2Anim)
        .field("counter", &T::counter)
        .field("counterOfNewParts", &T::counterOfNewParts)
        .field("panelOfNewParts", &T::panelOfNewParts)
        .field("yellowpanel", &T::yellowpanel)
        .field("newSchool", &T::newSchool)
        .field("arrow", &T::arrow)
        .field("sparkleParticleSystem", &T::sparkleParticleSystem)
        .field("thanks", &T::thanks)
        .method("hideArrow", &T::hideArrow)
        .method("moveWheels", &T::moveWheels)
        .method("newPartsAppear", &T::newPartsAppear)
        .method("callYouWin", &T::callYouWin);
}

void schoolMainScript::sceneStart() {
    audioS = ownComponent<AudioSource>(*this, "audioS");
    truckAnim = componentOf<Animator>(truck, "truckAnim");
    Wheel1Anim = componentOf<Animator>(wheel1, "Wheel1Anim");
    Wheel2Anim = componentOf<Animator>(wheel2, "Wheel2Anim");
    truckAnim->setBool("move", false);
    Wheel1Anim->setBool("stop", true);
    Wheel2Anim->setBool("stop", true);
    panelOfNewParts->setActive(false);
    newSchool->setActive(false);
    scheduleCall("hideArrow", 2);
    sparkleParticleSystem->setActive(false);
}

void schoolMainScript::frameTick() {
    if (counter == 0) {
        counter = -1;
        truckAnim->setBool("move", true);
        scheduleCall("moveWheels", 2);
        scheduleCall("newPartsAppear", 4);
        playClip(audioS, truckMove);
    }
    if (counterOfNewParts == 0 && !schoolDone_) {
        schoolDone_ = true;
        yellowpanel->setActive(false);
        newSchool->setActive(true);
        gameObject().behaviour<setStarsAsDoneScript>().colorStar();
        sparkleParticleSystem->setActive(true);
        scheduleCall("callYouWin", 4);
    }
}

void schoolMainScript::hideArrow() { arrow->setActive(false); }

void schoolMainScript::moveWheels() {
    Wheel1Anim->setBool("stop", false);
    Wheel2Anim->setBool("stop", false);
}

void schoolMainScript::newPartsAppear() { panelOfNewParts->setActive(true); }

void schoolMainScript::callYouWin() { gameObject().behaviour<MainControlGameScript>().youWin(); }

}  // namespace sp
