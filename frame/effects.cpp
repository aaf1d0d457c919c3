#include "frame/effects.h"

#include "frame/frame_common.h"

namespace sp {

// ---- particleSystemScript ----

void particleSystemScript::describe(ClassInfo<particleSystemScript>& c) {
    using T = particleSystemScript;
    c.field("ps", &T::ps).field("audios", &T::audios).field("psSound", &T::psSound);
}

void particleSystemScript::sceneStart() { audios = ownComponent<AudioSource>(*this, "audios"); }

void particleSystemScript::playPs(Vec3 position) {
    ps.obj->setPosition(position);
    ps->play();
    playClip(audios, psSound);
}

// ---- winScript ----

void winScript::describe(ClassInfo<winScript>& c) {
    c.field("audios", &winScript::audios)
        .field("nasheed", &winScript::nasheed)
        .method("win", &winScript::win);
}

void winScript::sceneStart() { audios = ownComponent<AudioSource>(*this, "audios"); }

void winScript::win() { playClip(audios, nasheed); }

// ---- audioStartAfterScript ----

void audioStartAfterScript::describe(ClassInfo<audioStartAfterScript>& c) {
    using T = audioStartAfterScript;
    c.field("time", &T::time).field("audioS", &T::audioS).method("playAfter", &T::playAfter);
}

void audioStartAfterScript::sceneStart() {
    audioS = ownComponent<AudioSource>(*this, "audioS");
    scheduleCall("playAfter", time);
}

void audioStartAfterScript::playAfter() { audioS->play(); }

// ---- destroyAfterScript ----

void destroyAfterScript::describe(ClassInfo<destroyAfterScript>& c) {
    using T = destroyAfterScript;
    c.field("lifeTime", &T::lifeTime)
        .field("soundLifeTime", &T::soundLifeTime)
        .method("hide", &T::hide);
}

void destroyAfterScript::sceneStart() {
    scheduleCall("hide", lifeTime);
    destroy(&gameObject(), soundLifeTime);
}

void destroyAfterScript::hide() {
    // Sent behind the scene rather than hidden, so a sound on it plays to the end.
    ownComponent<SpriteRenderer>(*this, "sprite")->order = -10;
}

// ---- cameraShakeScript ----

void cameraShakeScript::describe(ClassInfo<cameraShakeScript>& c) {
    using T = cameraShakeScript;
    c.field("cameraInitialPosition", &T::cameraInitialPosition)
        .field("shakeMagnetude", &T::shakeMagnetude)
        .field("shakeTime", &T::shakeTime)
        .field("mainCamera", &T::mainCamera)
        .method("ShakeIt", &T::ShakeIt)
        .method("StartCameraShaking", &T::StartCameraShaking)
        .method("StopCameraShaking", &T::StopCameraShaking);
}

void cameraShakeScript::ShakeIt() {
    cameraInitialPosition = mainCamera.obj->position();
    scheduleRepeating("StartCameraShaking", 0, 0.005f);
    scheduleCall("StopCameraShaking", shakeTime);
}

void cameraShakeScript::StartCameraShaking() {
    float r1 = randomRange(0.f, 1.f);
    float r2 = randomRange(0.f, 1.f);
    float m = shakeMagnetude;
    Vec3 p = mainCamera.obj->position();
    mainCamera.obj->setPosition({p.x + 2 * r1 * m - m, p.y + 2 * r2 * m - m, p.z});
}

void cameraShakeScript::StopCameraShaking() {
    cancelScheduled("StartCameraShaking");
    mainCamera.obj->setPosition(cameraInitialPosition);
}

// ---- hideArrowScript ----

void hideArrowScript::describe(ClassInfo<hideArrowScript>& c) {
    c.field("hideArrow", &hideArrowScript::hideArrow).field("arrow", &hideArrowScript::arrow);
}

void hideArrowScript::sceneStart() {
    hideArrow = 1;
    arrow->setActive(true);
}

void hideArrowScript::frameTick() {
    if (hideArrow == 0) {
        hideArrow = -1;
        arrow->setActive(false);
    }
}

// ---- panelScript ----

void panelScript::describe(ClassInfo<panelScript>& c) {
    using T = panelScript;
    c.field("panel", &T::panel)
        .field("checkbtn", &T::checkbtn)
        .field("audios", &T::audios)
        .field("secondInstruction", &T::secondInstruction)
        .method("hidePanel", &T::hidePanel)
        .method("AppearBTn", &T::AppearBTn);
}

void panelScript::sceneStart() {
    audios = ownComponent<AudioSource>(*this, "audios");
    checkbtn.obj->setActive(false);
    // Game time: on a scene that starts frozen the wait begins at the ready button.
    scheduleCall("AppearBTn", 3.5f);
}

void panelScript::AppearBTn() { checkbtn.obj->setActive(true); }

void panelScript::hidePanel() {
    panel->setActive(false);
    playClip(audios, secondInstruction);
}

// ---- detectTouchOnScreenScript ----

void detectTouchOnScreenScript::describe(ClassInfo<detectTouchOnScreenScript>& c) {
    using T = detectTouchOnScreenScript;
    c.field("instructionTilt", &T::instructionTilt).method("hideInstruction", &T::hideInstruction);
}

void detectTouchOnScreenScript::sceneStart() { instructionTilt->setActive(false); }

void detectTouchOnScreenScript::pointerPressed() {
    instructionTilt->setActive(true);
    scheduleCall("hideInstruction", 2);
}

void detectTouchOnScreenScript::hideInstruction() { instructionTilt->setActive(false); }

}  // namespace sp
