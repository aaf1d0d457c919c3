/*
 * Each frame the plane checks whether a fresh placement has emptied the counter, then starts the
 * departure: the ending is scheduled, the panel hidden, and the animation and sound started. The
 * win panel is due 4 s later.
 */
#include "drag/plane.h"

#include "drag/drag_item.h"
#include "frame/ending.h"
#include "frame/frame_common.h"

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
        // The counter is left at 0 here, so lowering this flag is what keeps the next frame from
        // launching the plane again.
        moveparts = false;
        movePlane();
    }
}

void PlaneScript::movePlane() {
    endActivity(*this, *controlGameObject, SP_METHOD(youWin), 4);
    panel->setActive(false);
    anim->setBool("movePlane", true);
    playClip(audioS, planeSonud);
}

void PlaneScript::youWin() { youWinOn(*controlGameObject); }

}  // namespace sp
