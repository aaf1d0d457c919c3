/*
 * Runs sound and picture effects through small behaviours that share no state with each other.
 * Where one needs its own audio source, sceneStart fetches it, and a later call plays on it. Timed
 * effects go through scheduleCall or scheduleRepeating, and each method scheduled this way is also
 * listed in its class's describe. Calm mode is asked at the moment of each burst or shake, so a
 * change of the setting counts from the next one.
 */
#include "frame/effects.h"

#include "frame/grownups.h"

#include <algorithm>

#include "frame/frame_common.h"

namespace sp {

// ---- particleSystemScript ----

void particleSystemScript::describe(ClassInfo<particleSystemScript>& c) {
    using T = particleSystemScript;
    c.field(SP_MEMBER(T, ps)).field(SP_MEMBER(T, audios)).field(SP_MEMBER(T, psSound));
}

void particleSystemScript::sceneStart() { audios = ownComponent<AudioSource>(*this, "audios"); }

// Moves the one particle object to the place before the burst starts. The sound is played in
// either mode, and a second call soon after the first cuts the first sound off.
void particleSystemScript::playPs(Vec3 position) {
    ps.obj->setPosition(position);
    if (!grownups::calm()) ps->play();  // calm mode: the sound without the flashing burst
    playClip(audios, psSound);
}

// ---- winScript ----

void winScript::describe(ClassInfo<winScript>& c) {
    c.field(SP_MEMBER(winScript, audios))
        .field(SP_MEMBER(winScript, nasheed))
        .method(SP_MEMBER(winScript, win));
}

void winScript::sceneStart() { audios = ownComponent<AudioSource>(*this, "audios"); }

void winScript::win() { playClip(audios, nasheed); }

// ---- audioStartAfterScript ----

void audioStartAfterScript::describe(ClassInfo<audioStartAfterScript>& c) {
    using T = audioStartAfterScript;
    c.field(SP_MEMBER(T, time)).field(SP_MEMBER(T, audioS)).method(SP_MEMBER(T, playAfter));
}

// The source is fetched before the call is scheduled, since playAfter uses it without looking for
// it again.
void audioStartAfterScript::sceneStart() {
    audioS = ownComponent<AudioSource>(*this, "audioS");
    scheduleCall(SP_METHOD(playAfter), time);
}

void audioStartAfterScript::playAfter() { audioS->play(); }

// ---- destroyAfterScript ----

void destroyAfterScript::describe(ClassInfo<destroyAfterScript>& c) {
    using T = destroyAfterScript;
    c.field(SP_MEMBER(T, lifeTime))
        .field(SP_MEMBER(T, soundLifeTime))
        .method(SP_MEMBER(T, hide));
}

// Two waits start together: after lifeTime the picture goes from view, after soundLifeTime the
// whole object goes. With 1 and 3 the sound has two more seconds once the picture is gone, so
// soundLifeTime has to be the longer one.
void destroyAfterScript::sceneStart() {
    scheduleCall(SP_METHOD(hide), lifeTime);
    destroy(&gameObject(), soundLifeTime);
}

void destroyAfterScript::hide() {
    // Sent behind the scene rather than hidden, so a sound on it plays to the end.
    ownComponent<SpriteRenderer>(*this, "sprite")->order = -10;
}

// ---- cameraShakeScript ----

void cameraShakeScript::describe(ClassInfo<cameraShakeScript>& c) {
    using T = cameraShakeScript;
    c.field(SP_MEMBER(T, cameraInitialPosition))
        .field(SP_MEMBER(T, shakeMagnetude))
        .field(SP_MEMBER(T, shakeTime))
        .field(SP_MEMBER(T, mainCamera))
        .method(SP_MEMBER(T, ShakeIt))
        .method(SP_MEMBER(T, StartCameraShaking))
        .method(SP_MEMBER(T, StopCameraShaking));
}

void cameraShakeScript::ShakeIt() {
    if (grownups::calm()) return;  // calm mode keeps the picture still
    // Taken before the first step, because it is both the centre the steps are held around and the
    // place StopCameraShaking returns to.
    cameraInitialPosition = mainCamera.obj->position();
    scheduleRepeating(SP_METHOD(StartCameraShaking), 0, 0.005f);
    scheduleCall(SP_METHOD(StopCameraShaking), shakeTime);
}

void cameraShakeScript::StartCameraShaking() {
    float r1 = randomRange(0.f, 1.f);
    float r2 = randomRange(0.f, 1.f);
    float m = shakeMagnetude;
    Vec3 p = mainCamera.obj->position();
    // The steps add up, and a long run of them one way would carry the view past the
    // scene's edge: the shake keeps within kShakeReach steps of where it started.
    float reach = kShakeReach * m;
    Vec3 o = cameraInitialPosition;
    // 2 * r * m - m lies between -m and m, so each step goes either way on each axis. With m =
    // 0.05 the reach is 0.2: a camera 0.18 right of its start with r1 = 1 would come to 0.23 and
    // is held at 0.2. Depth stays as it was.
    mainCamera.obj->setPosition({std::clamp(p.x + 2 * r1 * m - m, o.x - reach, o.x + reach),
                                 std::clamp(p.y + 2 * r2 * m - m, o.y - reach, o.y + reach), p.z});
}

void cameraShakeScript::StopCameraShaking() {
    // The repeating steps end first; one more of them after the camera is put back would leave the
    // view off its place.
    cancelScheduled(SP_METHOD(StartCameraShaking));
    mainCamera.obj->setPosition(cameraInitialPosition);
}

// ---- hideArrowScript ----

void hideArrowScript::describe(ClassInfo<hideArrowScript>& c) {
    c.field(SP_MEMBER(hideArrowScript, hideArrow)).field(SP_MEMBER(hideArrowScript, arrow));
}

void hideArrowScript::sceneStart() {
    // The states are 1 for shown, 0 for a request to hide and -1 for hidden. The field starts as
    // 0, which frameTick would take for a request, so it is set here.
    hideArrow = 1;
    arrow->setActive(true);
}

void hideArrowScript::frameTick() {
    if (hideArrow == 0) {
        // Leaving 0 makes the hiding happen once per request instead of on every frame.
        hideArrow = -1;
        arrow->setActive(false);
    }
}

// ---- panelScript ----

void panelScript::describe(ClassInfo<panelScript>& c) {
    using T = panelScript;
    c.field(SP_MEMBER(T, panel))
        .field(SP_MEMBER(T, checkbtn))
        .field(SP_MEMBER(T, audios))
        .field(SP_MEMBER(T, secondInstruction))
        .method(SP_MEMBER(T, hidePanel))
        .method(SP_MEMBER(T, AppearBTn));
}

void panelScript::sceneStart() {
    audios = ownComponent<AudioSource>(*this, "audios");
    checkbtn.obj->setActive(false);
    // Game time: on a scene that starts frozen the wait begins at the ready button.
    scheduleCall(SP_METHOD(AppearBTn), 3.5f);
}

void panelScript::AppearBTn() { checkbtn.obj->setActive(true); }

void panelScript::hidePanel() {
    panel->setActive(false);
    playClip(audios, secondInstruction);
}

// ---- detectTouchOnScreenScript ----

void detectTouchOnScreenScript::describe(ClassInfo<detectTouchOnScreenScript>& c) {
    using T = detectTouchOnScreenScript;
    c.field(SP_MEMBER(T, instructionTilt)).method(SP_MEMBER(T, hideInstruction));
}

void detectTouchOnScreenScript::sceneStart() { instructionTilt->setActive(false); }

void detectTouchOnScreenScript::pointerPressed() {
    instructionTilt->setActive(true);
    scheduleCall(SP_METHOD(hideInstruction), 2);
}

void detectTouchOnScreenScript::hideInstruction() { instructionTilt->setActive(false); }

}  // namespace sp
