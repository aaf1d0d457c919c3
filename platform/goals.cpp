/*
 * Turns contact with a goal object into the end of a level. The key sets keyIsTaken on the jail,
 * and the jail ignores every entry until that flag is set; the flag and the home need no such
 * preparation. The jail, the flag and the home each start their effects at once and leave
 * youWinOn, called on the control object, to a delayed call.
 */
#include "platform/goals.h"

#include "frame/effects.h"
#include "frame/ending.h"
#include "frame/frame_common.h"

namespace sp {

// ---- key ----

void keyScript::describe(ClassInfo<keyScript>& c) {
    using T = keyScript;
    c.field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, keys))
        .field(SP_MEMBER(T, sound))
        .field(SP_MEMBER(T, jail))
        .field(SP_MEMBER(T, controlGameObject))
        .method(SP_MEMBER(T, soundPlay));
}

void keyScript::sceneStart() { audioS = componentOf<AudioSource>(controlGameObject, "audioS"); }

void keyScript::triggerEntered(GameObject&) {
    playClip(audioS, keys);
    scheduleCall(SP_METHOD(soundPlay), 0.5f);
    gameObject().setActive(false);
    // The jail's trigger reads this flag from its own script, so jail must refer to an object that
    // carries openJailScript.
    jail->behaviour<openJailScript>().keyIsTaken = true;
}

void keyScript::soundPlay() { playClip(audioS, sound); }

// ---- jail ----

void openJailScript::describe(ClassInfo<openJailScript>& c) {
    using T = openJailScript;
    c.field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, jailOpened))
        .field(SP_MEMBER(T, nasheed))
        .field(SP_MEMBER(T, hand))
        .field(SP_MEMBER(T, slideShow))
        .field(SP_MEMBER(T, keyIsTaken))
        .field(SP_MEMBER(T, timeBar))
        .field(SP_MEMBER(T, controlGameObject))
        .method(SP_MEMBER(T, win))
        .method(SP_MEMBER(T, callYouWin));
}

void openJailScript::sceneStart() {
    audioS = ownComponent<AudioSource>(*this, "audioS");
    slideShow->setActive(false);
    // Whatever the registered field held before, the jail starts locked.
    keyIsTaken = false;
}

// An entry without the key changes nothing, so the hero can come back with it later. With the key
// the delays add up: win runs 1 after the entry and callYouWin 20 after that, 21 in total.
void openJailScript::triggerEntered(GameObject& other) {
    if (!keyIsTaken) return;
    playClip(audioS, jailOpened);
    ownComponent<SpriteRenderer>(*this, "hand")->sprite = hand;
    destroy(&other);
    colorStarOn(*controlGameObject);
    scheduleCall(SP_METHOD(win), 1);
}

void openJailScript::win() {
    playClip(audioS, nasheed);
    slideShow->setActive(true);
    timeBar->setActive(false);
    scheduleCall(SP_METHOD(callYouWin), 20);
}

void openJailScript::callYouWin() { youWinOn(*controlGameObject); }

// ---- flag ----

void flagScript::describe(ClassInfo<flagScript>& c) {
    using T = flagScript;
    c.field(SP_MEMBER(T, controlGameObject))
        .field(SP_MEMBER(T, timeNeededBeforeWin))
        .field(SP_MEMBER(T, buttons))
        .method(SP_MEMBER(T, nasheed))
        .method(SP_MEMBER(T, callYouWin));
}

void flagScript::collisionStarted(const Collision& c) {
    if (c.other->tag != "Player") return;
    buttons->setActive(false);
    colorStarOn(*controlGameObject);
    // Both delays count from the touch, not from each other. With timeNeededBeforeWin at 10,
    // callYouWin comes 9.5 after nasheed.
    scheduleCall(SP_METHOD(nasheed), 0.5f);
    scheduleCall(SP_METHOD(callYouWin), timeNeededBeforeWin);
}

// Hands over to the control object's winScript, which therefore has to be there.
void flagScript::nasheed() { controlGameObject->behaviour<winScript>().win(); }

void flagScript::callYouWin() { youWinOn(*controlGameObject); }

// ---- home ----

void homeConrtolScript::describe(ClassInfo<homeConrtolScript>& c) {
    using T = homeConrtolScript;
    c.field(SP_MEMBER(T, controlGameObject))
        .field(SP_MEMBER(T, sparkleParticleSystem))
        .method(SP_MEMBER(T, callYouWin))
        .method(SP_MEMBER(T, win));
}

void homeConrtolScript::sceneStart() { sparkleParticleSystem->setActive(false); }

void homeConrtolScript::triggerEntered(GameObject& other) {
    destroy(&other);
    endActivity(*this, *controlGameObject, sparkleParticleSystem, SP_METHOD(callYouWin), 1);
}

void homeConrtolScript::callYouWin() { youWinOn(*controlGameObject); }

void homeConrtolScript::win() { scheduleCall(SP_METHOD(callYouWin), 5); }

}  // namespace sp
