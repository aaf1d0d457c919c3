/*
 * Builds the climb and runs it to a win or a loss. The generator stacks the platforms at random
 * and leaves the flag's height in a field, which the cedar reads a moment later to measure its
 * progress. Platforms find the cedar through its static instance and give it its upward speed,
 * while tilting sets the sideways speed. The camera follows the cedar upwards only. Entering the
 * dead zone loses at once; reaching the flag swaps the cedar for another object and wins after a
 * short delay.
 */
#include "platform/cedar.h"

#include <algorithm>

#include "frame/bars.h"
#include "frame/effects.h"
#include "frame/frame_common.h"
#include "frame/level_controller.h"

namespace sp {

// ---- the layout ----

void platformGenerator::describe(ClassInfo<platformGenerator>& c) {
    using T = platformGenerator;
    c.field(SP_MEMBER(T, platformPrefab1))
        .field(SP_MEMBER(T, platformPrefab2))
        .field(SP_MEMBER(T, platformPrefab3))
        .field(SP_MEMBER(T, flag))
        .field(SP_MEMBER(T, heightOfFlag));
}

void platformGenerator::sceneStart() {
    float y = 0;
    for (int i = 0; i < kPlatforms; ++i) {
        // The draws come in this order: x, the rise, then the kind.
        const float x = randomRange(-2.3f, 2.3f);
        // Each platform lies 1 to 1.5 above the one before, so the last of the 110 ends up between
        // 110 and 165 high, and the flag half a unit above it.
        y += randomRange(1.f, 1.5f);
        const ObjRef* kind = &platformPrefab1;
        // Platforms 0, 8, 16 and so on up to 104 get the first kind and draw no random number for
        // it; the others get the second kind on a 1 and the third otherwise.
        if (i % 8 != 0) kind = randomRange(1, 3) == 1 ? &platformPrefab2 : &platformPrefab3;
        instantiate(**kind, {x, y, 0});
    }
    y += 0.5f;
    flag->setPosition({0, y, 0});
    heightOfFlag = y;
}

// ---- a platform ----

void platformScript::describe(ClassInfo<platformScript>& c) {
    using T = platformScript;
    c.field(SP_MEMBER(T, forceJump)).field(SP_MEMBER(T, audioS)).field(SP_MEMBER(T, jumpSound));
}

void platformScript::sceneStart() { audioS = ownComponent<AudioSource>(*this, "audioS"); }

void platformScript::collisionStarted(const Collision& c) {
    // Only a cedar coming down onto the platform bounces; from below or the side, nothing.
    if (!(c.relativeVelocity.y < 0)) return;
    GameObject* cedar = cedarScript::instance.get();
    if (!cedar) return;  // no cedar registered: no body to bounce
    // The velocity is replaced, not added to, so a bounce is equally strong after a short or a
    // long fall. The sideways speed becomes 0 until cedarScript::physicsTick sets it again from
    // the tilt.
    cedar->behaviour<cedarScript>().rb->setVelocity({0, forceJump});
    playClip(audioS, jumpSound);
}

// ---- the cedar ----

void cedarScript::describe(ClassInfo<cedarScript>& c) {
    using T = cedarScript;
    c.staticField(SP_MEMBER(T, instance))
        .field(SP_MEMBER(T, rb))
        .field(SP_MEMBER(T, moveAllowed))
        .field(SP_MEMBER(T, controlGameObject))
        .field(SP_MEMBER(T, heightOfFlag))
        .field(SP_MEMBER(T, tenthofHeight))
        .field(SP_MEMBER(T, cedarHieght))
        .method(SP_MEMBER(T, getFlagPosition));
}

void cedarScript::sceneStart() {
    // The reference is static and so outlives this behaviour; a starting cedar fills it only when
    // it reads as empty.
    if (!instance) instance = gameObject().ref();
    rb = ownComponent<Body2D>(*this, "rb");
    moveAllowed = true;
    // The delay lets platformGenerator::sceneStart run first, whichever object starts earlier;
    // read too soon, the flag's height would still be 0.
    scheduleCall(SP_METHOD(getFlagPosition), 0.1f);
}

void cedarScript::getFlagPosition() {
    heightOfFlag = controlGameObject->behaviour<platformGenerator>().heightOfFlag;
    // The progress step is a hundredth of the flag's height: a flag at 140 gives steps of 1.4.
    tenthofHeight = heightOfFlag / 100;
    cedarHieght = gameObject().position().y;
}

void cedarScript::physicsTick() {
    if (!moveAllowed) return;
    // Only the sideways speed follows the tilt, so a reading of 0.3 gives 3; the vertical speed is
    // passed through, or the bounce would be lost.
    rb->setVelocity({input().acceleration().x * 10, rb->velocity().y});
}

void cedarScript::frameTick() {
    if (!moveAllowed) return;
    GameObject& self = gameObject();
    Vec3 p = self.position();
    // Going out at one side brings the cedar in at the other, at the same height.
    if (p.x <= -3)
        self.setPosition({3, p.y, p.z});
    else if (p.x >= 3)
        self.setPosition({-3, p.y, p.z});
    // The mark rises by one step per frame at most, so a cedar that gains several steps at once is
    // caught up over the next frames while it stays above the mark. Falling does not lower the
    // mark, so the same height is not counted twice.
    if (self.position().y > cedarHieght + tenthofHeight) {
        cedarHieght += tenthofHeight;
        controlGameObject->behaviour<editBarScript>().editbar = true;
    }
}

// ---- the camera ----

void cameraFollowCedarScript::describe(ClassInfo<cameraFollowCedarScript>& c) {
    using T = cameraFollowCedarScript;
    c.field(SP_MEMBER(T, cedarPos));  // the upper limit is no scene setting
}

void cameraFollowCedarScript::lateFrameTick() {
    GameObject* cedar = cedarPos.get();
    if (!cedar) return;
    GameObject& cam = gameObject();
    Vec3 c = cam.position();
    const float y = cedar->position().y;
    // A cedar below the camera leaves it where it is, which lets a falling cedar drop out of view.
    // The clamp stops the camera at cameraYmax however high the cedar gets.
    if (y > c.y) cam.setPosition({c.x, std::clamp(y, 0.f, cameraYmax), c.z});
}

// ---- the dead zone ----

void cedarDeadZoneScript::describe(ClassInfo<cedarDeadZoneScript>& c) {
    c.field(SP_MEMBER(cedarDeadZoneScript, controlGameObjectOfPanels));
}

void cedarDeadZoneScript::triggerEntered(GameObject& other) {
    if (other.name != "cedar") return;
    controlGameObjectOfPanels->behaviour<MainControlGameScript>().youLose();
    destroy(&other);
}

// ---- the flag ----

void flagAttractCedarScript::describe(ClassInfo<flagAttractCedarScript>& c) {
    using T = flagAttractCedarScript;
    c.field(SP_MEMBER(T, controlGameObject))
        .field(SP_MEMBER(T, cedarPlace))
        .field(SP_MEMBER(T, flagWithCedar))
        .field(SP_MEMBER(T, sparkles))
        .field(SP_MEMBER(T, counter))
        .method(SP_MEMBER(T, callYouWin));
}

void flagAttractCedarScript::sceneStart() {
    flagWithCedar->setActive(false);
    sparkles->setActive(false);
}

void flagAttractCedarScript::triggerEntered(GameObject& other) {
    // This trigger goes by the tag, while the dead zone goes by the object's name, so the cedar
    // object needs "cedar" as both.
    if (other.tag != "cedar") return;
    other.setActive(false);
    flagWithCedar->setActive(true);
    sparkles->setActive(true);
    counter->setActive(false);
    // The call is queued on the flag's own behaviour, not on the cedar that was just switched off.
    scheduleCall(SP_METHOD(callYouWin), 1);
    controlGameObject->behaviour<particleSystemScript>().playPs(cedarPlace->position());
}

void flagAttractCedarScript::callYouWin() { controlGameObject->behaviour<winScript>().win(); }

}  // namespace sp
