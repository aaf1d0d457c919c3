/*
 * Drives two launchers that each turn a horizontal axis into body velocity and a button press into
 * a new torpedo, with a different cooldown in each. The first closes a flag on firing and a
 * scheduled call reopens it. The second compares game time with a stored earliest launch time, so
 * nothing has to be scheduled.
 */
#include "vehicles/launchers.h"

#include <algorithm>

#include "frame/frame_common.h"

namespace sp {

// ---- torpedoPumpScript ----

void torpedoPumpScript::describe(ClassInfo<torpedoPumpScript>& c) {
    using T = torpedoPumpScript;
    c.field(SP_MEMBER(T, directionX))
        .field(SP_MEMBER(T, rb))
        .field(SP_MEMBER(T, torpedo))
        .field(SP_MEMBER(T, torpedoPos))
        .field(SP_MEMBER(T, moveSpeed))
        .field(SP_MEMBER(T, torpedoSpeed))
        .field(SP_MEMBER(T, AllowedLaunch))
        .method(SP_MEMBER(T, allowed));
}

void torpedoPumpScript::sceneStart() {
    rb = ownComponent<Body2D>(*this, "rb");
    AllowedLaunch = true;
}

void torpedoPumpScript::frameTick() {
    directionX = input().virtualAxis("Horizontal");
    rb->setVelocity({directionX * moveSpeed, 0});
    if (input().virtualButtonDown("Fire1")) fire();
}

void torpedoPumpScript::fire() {
    if (!AllowedLaunch) return;  // cooling: a press neither fires nor lengthens the wait
    AllowedLaunch = false;
    GameObject* tmpl = torpedo.object();
    // Checked after the flag closes and before anything is created, so an empty reference throws
    // instead of being dereferenced.
    if (!tmpl) throw BrokenRef("torpedo", "empty or destroyed");
    ObjRef t = instantiate(*tmpl, torpedoPos->position(), torpedoPos->rotation());
    // Straight up in world terms whatever the launcher's turn, over one physics step.
    componentOf<Body2D>(t, "torpedo")->addForce({0, torpedoSpeed});
    // Counted from the launch itself, since refused presses return before reaching this line.
    scheduleCall(SP_METHOD(allowed), 3);
}

void torpedoPumpScript::allowed() { AllowedLaunch = true; }

// ---- pumpScript ----

void pumpScript::describe(ClassInfo<pumpScript>& c) {
    using T = pumpScript;
    c.field(SP_MEMBER(T, dirX))
        .field(SP_MEMBER(T, moveSpeed))
        .field(SP_MEMBER(T, rb))
        .field(SP_MEMBER(T, torpedo))
        .field(SP_MEMBER(T, nextFire))
        .field(SP_MEMBER(T, fireRate), FieldBound::Positive)
        .method(SP_MEMBER(T, LaunchTorpedo));
}

void pumpScript::sceneStart() {
    nextFire = float(gameTime());  // the first launch may come at once
    rb = ownComponent<Body2D>(*this, "rb");
}

void pumpScript::frameTick() {
    dirX = input().axis("Horizontal");
    if (input().buttonDown("Fire1")) LaunchTorpedo();
    // Only the position is clamped: at x = 7.3 the launcher returns to 7, while its velocity stays
    // as set.
    Vec3 p = gameObject().position();
    gameObject().setPosition({std::clamp(p.x, -kLimitX, kLimitX), p.y, 0});
}

void pumpScript::physicsTick() { rb->setVelocity({dirX * moveSpeed, 0}); }

// With a fireRate of 2, a launch at 5.0 refuses presses until 7.0, and one at exactly 7.0 fires.
void pumpScript::LaunchTorpedo() {
    float now = float(gameTime());
    if (now < nextFire) return;
    instantiate(*torpedo, gameObject().position());
    nextFire = now + fireRate;
}

}  // namespace sp
