/*
 * Rolls a body by device tilt: the frame hook scales the accelerometer reading, and the physics
 * hook applies the latest result.
 */
#include "motion/ball.h"

#include "frame/frame_common.h"

namespace sp {

void ballControlScript::describe(ClassInfo<ballControlScript>& c) {
    using T = ballControlScript;
    c.field(SP_MEMBER(T, rb))
        .field(SP_MEMBER(T, moveSpeedModifier))
        .field(SP_MEMBER(T, dirX))
        .field(SP_MEMBER(T, dirY))
        .staticField(SP_MEMBER(T, ball));
}

void ballControlScript::sceneStart() {
    rb = ownComponent<Body2D>(*this, "rb");
    ball = gameObject().ref();
}

void ballControlScript::frameTick() {
    const Vec3 a = input().acceleration();
    dirX = a.x * moveSpeedModifier;
    dirY = a.y * moveSpeedModifier;
}

// A held tilt keeps adding speed: a.x of 0.4 with the modifier at 0.5 adds 0.2 each step.
void ballControlScript::physicsTick() {
    const Vec2 v = rb->velocity();
    rb->setVelocity({v.x + dirX, v.y + dirY});
}

}  // namespace sp
