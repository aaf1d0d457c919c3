/*
 * Sends the finished plane off and then wins the level. frameTick waits for counter at 0 together
 * with moveparts, and movePlane then colours the star, hides the panel, starts the animation and
 * sound, and schedules youWin. The star, the win and the audio source all belong to
 * controlGameObject, while the animator is the plane's own.
 */
#include "drag/plane.h"

#include "drag/drag_item.h"
#include "frame/frame_common.h"
#include "frame/level_controller.h"
#include "frame/progress.h"

namespace sp {

void PlaneScript::describe(ClassInfo<PlaneScript>& c) {
    using T = PlaneScript;
    c.field(SP_MEMBER(T, anim))
        .field(SP_MEMBER(T, counter))
        .field(SP_MEMBER(T, controlGameObject))
        .field(SP_MEMBER(T, panel))
        .field(SP_MEMBER(T, planeSonud))
        .field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, moveparts))
        .method(SP_MEMBER(T, movePlane))
        .method(SP_MEMBER(T, youWin));
}

void PlaneScript::sceneStart() {
    anim = ownComponent<Animator>(*this, "anim");
    audioS = componentOf<AudioSource>(controlGameObject, "audioS");
}

void PlaneScript::frameTick() {
    // Only a placement that brought the counter to 0 sends the plane off, and only once.
    if (counter == 0 && moveparts) {
        // The counter stays at 0 here, so clearing this flag is what keeps movePlane from running
        // again next frame.
        moveparts = false;
        movePlane();
    }
}

void PlaneScript::movePlane() {
    controlGameObject->behaviour<setStarsAsDoneScript>().colorStar();
    panel->setActive(false);
    anim->setBool("movePlane", true);
    scheduleCall(SP_METHOD(youWin), 4);
    playClip(audioS, planeSonud);
}

void PlaneScript::youWin() { controlGameObject->behaviour<MainControlGameScript>().youWin(); }

}  // namespace sp
