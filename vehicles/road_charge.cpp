/*
 * Settles the activity in a single press: the blast replaces the rock, then vehicle positions at
 * that instant choose the outcome. A hit on car wins at once and schedules the win panel, while
 * any other result marks the mCar vehicles in range and schedules the loss. Start must run first,
 * because it gathers the animators and audio source the press uses. The zone script keeps its own
 * static record of who entered, which the handle does not consult.
 */
#include "vehicles/road_charge.h"

#include "frame/effects.h"
#include "frame/ending.h"
#include "frame/frame_common.h"
#include "frame/level_controller.h"

namespace sp {

// ---- pressTntHandleScript ----

void pressTntHandleScript::describe(ClassInfo<pressTntHandleScript>& c) {
    using T = pressTntHandleScript;
    c.field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, explosionSound))
        .field(SP_MEMBER(T, bombExplosion))
        .field(SP_MEMBER(T, rock))
        .field(SP_MEMBER(T, rockShadow))
        .field(SP_MEMBER(T, anim))
        .field(SP_MEMBER(T, animOfAll))
        .field(SP_MEMBER(T, car))
        .field(SP_MEMBER(T, mCar1))
        .field(SP_MEMBER(T, mCar2))
        .field(SP_MEMBER(T, mCar3))
        .field(SP_MEMBER(T, mCar4))
        .field(SP_MEMBER(T, mCar5))
        .field(SP_MEMBER(T, wheels))
        .field(SP_MEMBER(T, nbOfWheels))
        .field(SP_MEMBER(T, rangeOfBomb))
        .field(SP_MEMBER(T, damagedCar))
        .field(SP_MEMBER(T, paretOfCars))
        .field(SP_MEMBER(T, damagedMilitary))
        .field(SP_MEMBER(T, controlGameObjectOfPanels))
        .method(SP_MEMBER(T, releaseHandle))
        .method(SP_MEMBER(T, callYouWin))
        .method(SP_MEMBER(T, callYouLose))
        .method(SP_MEMBER(T, stopWheelsAnimation));
}

void pressTntHandleScript::sceneStart() {
    anim = ownComponent<Animator>(*this, "anim");
    animOfAll = componentOf<Animator>(paretOfCars, "animOfAll");
    // Taken from the list itself, replacing any value the field held before.
    nbOfWheels = int(wheels.size());
    audioS = ownComponent<AudioSource>(*this, "audioS");
}

// The outcome is settled before the handle animates. Its release is a scheduled call, so it still
// comes 0.2 s later although the collider is already off.
void pressTntHandleScript::pointerPressed() {
    explosionTNT();
    anim->setBool("press", true);
    scheduleCall(SP_METHOD(releaseHandle), 0.2f);
}

void pressTntHandleScript::releaseHandle() { anim->setBool("press", false); }

void pressTntHandleScript::callYouWin() { youWinOn(*controlGameObjectOfPanels); }

void pressTntHandleScript::callYouLose() {
    controlGameObjectOfPanels->behaviour<MainControlGameScript>().youLose();
}

// Bounded by both the count taken at start and the current size, so a list that has since shrunk
// is not overrun. Repeated calls set the same flag again.
void pressTntHandleScript::stopWheelsAnimation() {
    for (int i = 0; i < nbOfWheels && i < int(wheels.size()); ++i)
        componentOf<Animator>(wheels[size_t(i)], "wheels")->setBool("stop", true);
}

// Both ends are excluded: with rangeOfBomb 3, x = 2.9 is inside but 3 and -3 are not, and a range
// of 0 catches nothing.
bool pressTntHandleScript::inBlastWindow(const ObjRef& vehicle) const {
    float x = vehicle->position().x;
    float r = float(rangeOfBomb);
    return x > -r && x < r;
}

void pressTntHandleScript::explosionTNT() {
    ObjRef blast = instantiate(*bombExplosion, rock->position());
    rock->setActive(false);
    rockShadow->setActive(false);
    // The charge goes off once: the handle takes no second press.
    ownComponent<Collider2D>(*this, "collider")->setEnabled(false);
    // Tested first, so car in the window wins even when mCar vehicles are there too.
    if (inBlastWindow(car)) {
        animOfAll->setBool("stop", true);
        stopWheelsAnimation();
        componentOf<SpriteRenderer>(car, "car")->sprite = damagedCar;
        colorStarOn(*controlGameObjectOfPanels);
        controlGameObjectOfPanels->behaviour<winScript>().win();
        scheduleCall(SP_METHOD(callYouWin), 6);
        return;  // the others are not looked at, and the blast stays where it is
    }
    // No early exit: with range 3, vehicles at x = 1 and x = -2 both get the damaged sprite. With
    // none in range the traffic keeps moving, and the loss below follows either way.
    for (const ObjRef* m : {&mCar1, &mCar2, &mCar3, &mCar4, &mCar5}) {
        if (!inBlastWindow(*m)) continue;
        animOfAll->setBool("stop", true);
        stopWheelsAnimation();
        componentOf<SpriteRenderer>(*m, m->fieldName ? m->fieldName : "mCar")->sprite = damagedMilitary;
    }
    playClip(audioS, explosionSound);
    scheduleCall(SP_METHOD(callYouLose), 1.5f);
    // Removed after 1 s, ahead of the losing call at 1.5 s.
    destroy(blast.get(), 1);
}

// ---- enterTntAreaScript ----

void enterTntAreaScript::describe(ClassInfo<enterTntAreaScript>& c) {
    c.staticField(SP_MEMBER(enterTntAreaScript, CarIsInTntZone))
        .staticField(SP_MEMBER(enterTntAreaScript, inZoneObject));
}

// The flag is static and outlives this object, so each start clears what an earlier run left.
void enterTntAreaScript::sceneStart() { CarIsInTntZone = false; }

// The flag reacts to the name whiteCar alone, while the reference takes whichever object entered
// last.
void enterTntAreaScript::triggerEntered(GameObject& other) {
    if (other.name == "whiteCar") {
        CarIsInTntZone = true;
        log("CarIsInTntZone");
    }
    inZoneObject = other.ref();
}

void enterTntAreaScript::triggerExited(GameObject& other) {
    if (other.name == "whiteCar") {
        CarIsInTntZone = false;
        log("CarIsoutTntZone");
    }
    inZoneObject = nullptr;
}

}  // namespace sp
