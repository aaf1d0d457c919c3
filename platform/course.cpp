/*
 * Runs the checkpoint course around the hero: the camera follows it, the sign marks the halfway
 * point on its boyScript, and the hazards end the run or send it back. The ground zone and the
 * bomb ask forgiven first; if it agrees, they schedule reCreatePlayer, which calls
 * restartfromHalfPoint, and otherwise they lead to youLose. The mine always leads to youLose. The
 * delayed steps run as scheduled calls on the hazard itself, so it must outlive the hero's touch.
 */
#include "platform/course.h"

#include <algorithm>

#include "frame/frame_common.h"
#include "frame/level_controller.h"
#include "platform/hero.h"

namespace sp {

namespace {
// The hero may spend its extra life: it passed the sign and has not used it yet.
bool forgiven(const GameObject& hero) {
    const boyScript& b = hero.behaviour<boyScript>();
    // Both are needed: before the sign there is no point to return to, and after one rescue the
    // life is gone.
    return b.reachHalfPoint && b.didnotuseExtraSoul;
}
}  // namespace

// ---- camera ----

void CameraFollowCharacterScript::describe(ClassInfo<CameraFollowCharacterScript>& c) {
    using T = CameraFollowCharacterScript;
    c.field(SP_MEMBER(T, characterToFollow)).field(SP_MEMBER(T, cameraXmax));
}

void CameraFollowCharacterScript::sceneStart() {
    // Replaces whatever value the scene gave the field.
    cameraXmax = 170;
    start_ = gameObject().position();
}

void CameraFollowCharacterScript::frameTick() {
    GameObject& cam = gameObject();
    if (GameObject* hero = characterToFollow.get()) {
        Vec3 p = cam.position();
        // Only x follows the hero, kept between 0 and cameraXmax: a hero at -5 leaves the camera
        // at 0, one at 200 leaves it at 170. Height and depth stay as they are.
        cam.setPosition({std::clamp(hero->position().x, 0.f, cameraXmax), p.y, p.z});
    } else {
        // Back to the start of the course at the scene's own height: the course stays where
        // it was drawn behind the lose panel.
        cam.setPosition({0, start_.y, start_.z});
    }
}

// ---- checkpoint sign ----

void chechPointSignScript::describe(ClassInfo<chechPointSignScript>& c) {
    using T = chechPointSignScript;
    c.field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, reachSound))
        .field(SP_MEMBER(T, firstTimeToReach))
        .field(SP_MEMBER(T, pointparticles));
}

void chechPointSignScript::sceneStart() { audioS = ownComponent<AudioSource>(*this, "audioS"); }

void chechPointSignScript::triggerEntered(GameObject& other) {
    if (other.name != "boy" || !firstTimeToReach) return;
    // Cleared at the first touch, so passing the sign again neither replays the sound nor sets the
    // flag again.
    firstTimeToReach = false;
    playClip(audioS, reachSound);
    other.behaviour<boyScript>().reachHalfPoint = true;
    pointparticles->setActive(true);
}

// ---- ground death zone ----

void groundDeathScript::describe(ClassInfo<groundDeathScript>& c) {
    using T = groundDeathScript;
    c.field(SP_MEMBER(T, deathSound))
        .field(SP_MEMBER(T, controlGameObject))
        .field(SP_MEMBER(T, audioSGeneral))
        .field(SP_MEMBER(T, Boy))
        .field(SP_MEMBER(T, controlButtons))
        .method(SP_MEMBER(T, reCreatePlayer));
}

void groundDeathScript::triggerEntered(GameObject& other) {
    if (other.name != "boy") return;
    playClip(audioSGeneral, deathSound);
    // Hidden in both outcomes; only reCreatePlayer brings the buttons back.
    controlButtons->setActive(false);
    if (forgiven(other)) {
        // The hero stays active during these 2.5 s, unlike at a bomb, so reCreatePlayer has no
        // need to switch it on again.
        scheduleCall(SP_METHOD(reCreatePlayer), 2.5f);
        return;
    }
    controlGameObject->behaviour<MainControlGameScript>().youLose();
    // Switched off rather than destroyed, so references to the hero stay usable.
    other.setActive(false);
}

void groundDeathScript::reCreatePlayer() {
    controlButtons->setActive(true);
    Boy->behaviour<boyScript>().restartfromHalfPoint();
}

// ---- bomb ----

void bombScript::describe(ClassInfo<bombScript>& c) {
    using T = bombScript;
    c.field(SP_MEMBER(T, controlGameObject))
        .field(SP_MEMBER(T, bombExplosion))
        .field(SP_MEMBER(T, controlButtons))
        .field(SP_MEMBER(T, boy))
        .method(SP_MEMBER(T, reCreatePlayer))
        .method(SP_MEMBER(T, callYouLose));
}

void bombScript::sceneStart() { controlButtons->setActive(true); }

void bombScript::triggerEntered(GameObject& other) {
    if (other.name != "boy") return;
    instantiate(*bombExplosion, gameObject().position());
    other.setActive(false);
    controlButtons->setActive(false);
    // The bomb is switched off, not destroyed, because the call scheduled below belongs to it and
    // reCreatePlayer shows it again. This relies on scheduled calls still running for an inactive
    // object.
    gameObject().setActive(false);
    if (forgiven(other))
        scheduleCall(SP_METHOD(reCreatePlayer), 1);
    else
        scheduleCall(SP_METHOD(callYouLose), 1);
}

void bombScript::reCreatePlayer() {
    // The hero was switched off at the blast, so it is made active before it is sent back to the
    // halfway point.
    boy->setActive(true);
    controlButtons->setActive(true);
    // The bomb returns as well and can go off again, by then without a life to spare if the rescue
    // has used it.
    gameObject().setActive(true);
    boy->behaviour<boyScript>().restartfromHalfPoint();
}

void bombScript::callYouLose() { controlGameObject->behaviour<MainControlGameScript>().youLose(); }

// ---- mine ----

void mineScript::describe(ClassInfo<mineScript>& c) {
    using T = mineScript;
    c.field(SP_MEMBER(T, bombExplosion)).field(SP_MEMBER(T, controlGameObject)).method(SP_MEMBER(T, callYoulLose));
}

// Does not ask forgiven: what enters is destroyed outright, so passing the sign is no help against
// a mine.
void mineScript::triggerEntered(GameObject& other) {
    ObjRef blast = instantiate(*bombExplosion, gameObject().position());
    destroy(&other);
    gameObject().setActive(false);
    // Gone after half a second, before the lose call at one second.
    destroy(blast.get(), 0.5f);
    scheduleCall(SP_METHOD(callYoulLose), 1);
}

void mineScript::callYoulLose() { controlGameObject->behaviour<MainControlGameScript>().youLose(); }

}  // namespace sp
