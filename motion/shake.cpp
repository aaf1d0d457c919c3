/*
 * Waits for one firm shake and then runs a timed ending: the web falls, the spider and its string
 * drop, the slide show and voice start, and the win panel comes last. sceneStart puts everything
 * back to its waiting state, frameTick watches the accelerometer, and scheduled calls carry the
 * later steps. A second behaviour shows a key hint while there is no accelerometer.
 */
#include "motion/shake.h"

#include "frame/ending.h"
#include "frame/frame_common.h"

namespace sp {

void shakeScript::describe(ClassInfo<shakeScript>& c) {
    using T = shakeScript;
    c.field(SP_MEMBER(T, web))
        .field(SP_MEMBER(T, stringOfWeb))
        .field(SP_MEMBER(T, spider))
        .field(SP_MEMBER(T, accelerationDir))
        .field(SP_MEMBER(T, audios))
        .field(SP_MEMBER(T, joke))
        .field(SP_MEMBER(T, voice))
        .field(SP_MEMBER(T, slideShow))
        .field(SP_MEMBER(T, anim))
        .field(SP_MEMBER(T, done))
        .method(SP_MEMBER(T, spiderAndsting))
        .method(SP_MEMBER(T, nasheed))
        .method(SP_MEMBER(T, callyouWin));
}

void shakeScript::sceneStart() {
    slideShow->setActive(false);
    anim = componentOf<Animator>(web, "anim");
    // Cleared together with done, so that the web hangs again whenever the scene starts.
    anim->setBool("fall", false);
    done = false;
    audios = ownComponent<AudioSource>(*this, "audios");
    // Held where they hang until the shake.
    componentOf<Body2D>(spider, "spider")->setKinematic(true);
    componentOf<Body2D>(stringOfWeb, "stringOfWeb")->setKinematic(true);
    voice->setActive(false);
}

void shakeScript::frameTick() {
    accelerationDir = input().acceleration();
    Vec3 a = accelerationDir;
    // Read even while paused: the shake counts at once, the steps wait for time to run.
    if (a.x * a.x + a.y * a.y + a.z * a.z >= kShakeSquared && !done) {
        anim->setBool("fall", true);
        // All three delays count from the shake, not from one another: the slide show starts 3.55
        // s after the drop and the win panel comes 10.2 s after that.
        scheduleCall(SP_METHOD(spiderAndsting), 0.25f);
        scheduleCall(SP_METHOD(nasheed), 3.8f);
        scheduleCall(SP_METHOD(callyouWin), 14);
        // Blocks later shakes, which would schedule the whole sequence a second time.
        done = true;
    }
}

void shakeScript::spiderAndsting() {
    // No longer kinematic, both bodies are left to the physics, which makes them fall.
    componentOf<Body2D>(spider, "spider")->setKinematic(false);
    componentOf<Body2D>(stringOfWeb, "stringOfWeb")->setKinematic(false);
    playClip(audios, joke);
    colorStarOn(gameObject());
}

void shakeScript::nasheed() {
    slideShow->setActive(true);
    voice->setActive(true);
}

void shakeScript::callyouWin() { youWinOn(gameObject()); }

// ---- shakeKeyHintScript ----

void shakeKeyHintScript::describe(ClassInfo<shakeKeyHintScript>& c) {
    c.field(SP_MEMBER(shakeKeyHintScript, keyPicture));
}

void shakeKeyHintScript::frameTick() {
    // Looked at every frame: a controller with a sensor may come or go.
    bool want = !input().hasAccelerometer();
    // Switched only when the state differs, so setActive is not called on every frame.
    if (keyPicture->activeSelf() != want) keyPicture->setActive(want);
}

}  // namespace sp
