/*
 * Tests the scope's position against a list of tanks on each press, and separately holds an object
 * inside a rectangle. A hit hides the tank and lowers counter; frameTick polls that counter and,
 * at zero, removes the controls and starts a chain of delayed calls leading to the day scene and
 * then the win object.
 */
#include "vehicles/tanks.h"

#include <algorithm>
#include <cmath>

#include "frame/bars.h"
#include "frame/effects.h"
#include "frame/frame_common.h"

namespace sp {

void tanksSceneControlScript::describe(ClassInfo<tanksSceneControlScript>& c) {
    using T = tanksSceneControlScript;
    c.field(SP_MEMBER(T, seenTank))
        .field(SP_MEMBER(T, explosion))
        .field(SP_MEMBER(T, tanks))
        .field(SP_MEMBER(T, menzar))
        .field(SP_MEMBER(T, counter))
        .field(SP_MEMBER(T, controlGameObject))
        .field(SP_MEMBER(T, dayScene))
        .field(SP_MEMBER(T, nasheedWin))
        .field(SP_MEMBER(T, counterBar))
        .field(SP_MEMBER(T, firebutton))
        .field(SP_MEMBER(T, nighSoundEffect))
        .field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, wrong))
        .field(SP_MEMBER(T, noTankIsSeen))
        .method(SP_MEMBER(T, whichTankIsSeen))
        .method(SP_MEMBER(T, ExplodeTank))
        .method(SP_MEMBER(T, destroyExplosion))
        .method(SP_MEMBER(T, setActivDayScene))
        .method(SP_MEMBER(T, nasheed));
}

void tanksSceneControlScript::sceneStart() { audioS = ownComponent<AudioSource>(*this, "audioS"); }

void tanksSceneControlScript::whichTankIsSeen() {
    noTankIsSeen = true;
    Vec3 aim = menzar->position();
    // Every tank is looked at, so one press may catch two that stand close together.
    for (size_t i = 0; i < tanks.size(); ++i) {
        GameObject& tank = *tanks[i];
        if (!tank.activeSelf()) continue;  // its own flag only: a hidden parent still counts
        Vec3 p = tank.position();
        float dx = aim.x - p.x, dy = aim.y - p.y, dz = aim.z - p.z;
        // The distance includes z: offsets of 0.5 and 0.4 in x and y give about 0.64, a hit, but a
        // further 0.5 in z makes it 0.81, a miss.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) >= kSeenDistance) continue;
        seenTank = int(i);
        gameObject().behaviour<cameraShakeScript>().ShakeIt();
        instantiate(*explosion, p);
        // Hidden, not removed, so the list's indexes hold and the activeSelf test keeps a later
        // press from counting it again.
        tank.setActive(false);
        counter -= 1;
        // Counted, so that two tanks under one press step the bar twice.
        controlGameObject->behaviour<editBarScript>().requestFill();
        noTankIsSeen = false;
        seenTank = -1;
    }
    if (noTankIsSeen) playClip(audioS, wrong);
}

void tanksSceneControlScript::frameTick() {
    if (counter != 0 || huntOver_) return;
    // Set before anything else, as counter stays at 0 and every later frame would schedule the
    // ending again.
    huntOver_ = true;
    menzar->setActive(false);
    firebutton->setActive(false);
    counterBar->setActive(false);
    scheduleCall(SP_METHOD(setActivDayScene), 1.5f);
}

void tanksSceneControlScript::setActivDayScene() {
    nighSoundEffect->setActive(false);
    dayScene->setActive(true);
    // Chained from here, so it comes 5.5 s after the hunt ends: 1.5 plus 4.
    scheduleCall(SP_METHOD(nasheed), 4);
}

void tanksSceneControlScript::nasheed() { nasheedWin->setActive(true); }

// ---- keepInAreaScript ----

void keepInAreaScript::describe(ClassInfo<keepInAreaScript>& c) {
    c.field(SP_MEMBER(keepInAreaScript, areaMin)).field(SP_MEMBER(keepInAreaScript, areaMax));
}

void keepInAreaScript::lateFrameTick() {
    Vec3 p = gameObject().position();
    // std::clamp needs its upper bound no lower than its lower one; with areaMin.x 2 and areaMax.x
    // -1, max gives 2 and x is pinned there.
    Vec3 q{std::clamp(p.x, areaMin.x, std::max(areaMin.x, areaMax.x)),
           std::clamp(p.y, areaMin.y, std::max(areaMin.y, areaMax.y)), p.z};
    if (q.x != p.x || q.y != p.y) gameObject().setPosition(q);
}

}  // namespace sp
