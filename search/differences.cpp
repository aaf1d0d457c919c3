/*
 * Marks a found pair of differences and shows the reward once none are left. A press on either
 * member shows both circles, plays the sound through the control object's differencesControlScript
 * and lowers its counter, and that script's frameTick watches for the counter to reach 0. The
 * press handler then switches off both colliders, which is what keeps the count to one step per
 * pair.
 */
#include "search/differences.h"

#include "frame/bars.h"
#include "frame/effects.h"
#include "frame/frame_common.h"

namespace sp {

// ---- differenceTouchScript ----

void differenceTouchScript::describe(ClassInfo<differenceTouchScript>& c) {
    using T = differenceTouchScript;
    c.field(SP_MEMBER(T, myCircle))
        .field(SP_MEMBER(T, mirrorCircle))
        .field(SP_MEMBER(T, controlGameObject))
        .field(SP_MEMBER(T, mirrorObject))
        .field(SP_MEMBER(T, currentmousePosition));
}

void differenceTouchScript::sceneStart() {
    myCircle->setActive(false);
    mirrorCircle->setActive(false);
}

void differenceTouchScript::pointerPressed() {
    Vec2 s = input().pointerPosition();
    // The pointer's y counts down from the top, so it is turned over: on a screen 1080 high, 200
    // becomes 880.
    currentmousePosition = {s.x, engine().screenSize().y - s.y, 0};
    myCircle->setActive(true);
    mirrorCircle->setActive(true);
    auto& control = controlGameObject->behaviour<differencesControlScript>();
    control.correct();
    if (currentmousePosition.x > 0)
        controlGameObject->behaviour<particleSystemScript>().playPs(myCircle->position());
    control.counter -= 1;
    controlGameObject->behaviour<editBarScript>().requestFill();
    // Neither member of a found pair takes presses again.
    ownComponent<Collider2D>(*this, "collider")->setEnabled(false);
    // If the mirror stayed pressable, one pair could be counted twice, and the counter could reach
    // 0 with pairs still unfound.
    componentOf<Collider2D>(mirrorObject, "mirrorObject")->setEnabled(false);
}

// ---- differencesControlScript ----

void differencesControlScript::describe(ClassInfo<differencesControlScript>& c) {
    using T = differencesControlScript;
    c.field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, correctSound))
        .field(SP_MEMBER(T, incorrectSound))
        .field(SP_MEMBER(T, smart))
        .field(SP_MEMBER(T, counter))
        .field(SP_MEMBER(T, sparkleParticleSystem))
        .method(SP_MEMBER(T, correct))
        .method(SP_MEMBER(T, incorrect));
}

void differencesControlScript::sceneStart() {
    audioS = ownComponent<AudioSource>(*this, "audioS");
    // Has to equal the number of pairs in the scene; with more pairs than this the reward comes
    // early, with fewer it never comes.
    counter = 5;
    sparkleParticleSystem->setActive(false);
    smart->setActive(false);
}

void differencesControlScript::frameTick() {
    // True on each frame after the last pair, so the body must stay harmless to repeat; setting an
    // active object active again is.
    if (counter == 0) {
        sparkleParticleSystem->setActive(true);
        smart->setActive(true);
    }
}

void differencesControlScript::correct() { playClip(audioS, correctSound); }

void differencesControlScript::incorrect() { playClip(audioS, incorrectSound); }

}  // namespace sp
