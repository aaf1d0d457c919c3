/*
 * Drags a body with a finger and sorts what it runs into by tag. The frame hook turns touches into
 * movement; the trigger hook asks the bar script on the panels' control object for a step up or
 * down, plays a sound and destroys the object met. Objects with other tags are left alone.
 */
#include "motion/pocket.h"

#include "frame/bars.h"
#include "frame/frame_common.h"

namespace sp {

void pocketMoveScript::describe(ClassInfo<pocketMoveScript>& c) {
    using T = pocketMoveScript;
    c.field(SP_MEMBER(T, deltaX))
        .field(SP_MEMBER(T, deltaY))
        .field(SP_MEMBER(T, rb))
        .field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, eatClip))
        .field(SP_MEMBER(T, loseClip))
        .field(SP_MEMBER(T, notEatableClip))
        .field(SP_MEMBER(T, controlGameObjectOfPanels));
}

void pocketMoveScript::sceneStart() {
    rb = ownComponent<Body2D>(*this, "rb");
    audioS = ownComponent<AudioSource>(*this, "audioS");
}

void pocketMoveScript::frameTick() {
    if (input().touchCount() == 0) return;
    // The first finger only; wherever it comes down, the pocket keeps that offset to it.
    const Touch& t = input().touch(0);
    Vec3 w = engine().screenToWorld(t.position, 0);
    switch (t.phase) {
        case TouchPhase::Began: {
            Vec3 p = gameObject().position();
            // Finger at x 3 and pocket at x 2 give an offset of 1, so a move to 5 puts the pocket
            // at 4 and it does not jump under the finger.
            deltaX = w.x - p.x;
            deltaY = w.y - p.y;
            break;
        }
        case TouchPhase::Moved:
            rb->movePosition({w.x - deltaX, w.y - deltaY});
            break;
        case TouchPhase::Ended:
            // Clears any speed left at release, so the pocket does not drift on.
            rb->setVelocity({0, 0});
            break;
        default:
            break;
    }
}

void pocketMoveScript::triggerEntered(GameObject& other) {
    if (other.tag == "money") {
        // Counted, so that two coins in one frame both step the bar.
        controlGameObjectOfPanels->behaviour<editBarScript>().requestFill();
        playClip(audioS, eatClip);
        destroy(&other);
    } else if (other.tag == "tool") {
        controlGameObjectOfPanels->behaviour<editBarScript>().requestUnfill();
        playClip(audioS, notEatableClip);
        destroy(&other);
    }
}

}  // namespace sp
