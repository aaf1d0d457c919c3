/*
 * Moves two player characters by the same scheme and adds to the second one a way to stomp
 * enemies. frameTick reads the input into dirX and starts jumps, physicsTick turns dirX into
 * horizontal velocity, and lateFrameTick mirrors the sprite to match. The two share these rules
 * through HeroMotion but keep their own state. The stomping hero also casts rays each frame and
 * marks an enemy it lands on as died, which the enemy's own starMoveScript then acts on.
 */
#include "platform/hero.h"

#include <cmath>
#include <cstdio>

#include "frame/frame_common.h"
#include "platform/enemies.h"

namespace sp {

// Updates the caller's facingRight and localScale in place. A dirX of 0 keeps the last facing, so
// a hero that stops does not turn. Only the sign of x changes: with x at 1.5 and dirX at -5, x
// becomes -1.5, and further calls to the left leave it there.
void HeroMotion::face(float dirX, bool& facingRight, Vec3& localScale, GameObject& self) {
    if (dirX > 0) facingRight = true;
    if (dirX < 0) facingRight = false;
    if ((facingRight && localScale.x < 0) || (!facingRight && localScale.x > 0)) localScale.x = -localScale.x;
    self.setScale(localScale);
}

// ---- boyScript ----

void boyScript::describe(ClassInfo<boyScript>& c) {
    using T = boyScript;
    c.field(SP_MEMBER(T, rb))
        .field(SP_MEMBER(T, moveSpeed))
        .field(SP_MEMBER(T, dirX))
        .field(SP_MEMBER(T, facingRight))
        .field(SP_MEMBER(T, localScale))
        .field(SP_MEMBER(T, anim))
        .field(SP_MEMBER(T, reachHalfPoint))
        .field(SP_MEMBER(T, didnotuseExtraSoul))
        .field(SP_MEMBER(T, halfPointSign))
        .field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, jumpSound))
        .field(SP_MEMBER(T, deathSound))
        .field(SP_MEMBER(T, sparkleSound))
        .field(SP_MEMBER(T, jumpforce))
        .method(SP_MEMBER(T, restartfromHalfPoint));
}

void boyScript::sceneStart() {
    rb = ownComponent<Body2D>(*this, "rb");
    anim = ownComponent<Animator>(*this, "anim");
    audioS = ownComponent<AudioSource>(*this, "audioS");
    // face() writes this copy back to the object, so it has to start from the object's real scale;
    // the default of 1, 1, 1 would resize the hero.
    localScale = gameObject().localScale;
    // These assignments replace whatever the registered fields held, so a speed or jump force set
    // before the scene starts has no effect.
    moveSpeed = 5;
    jumpforce = 920;
    reachHalfPoint = false;
}

void boyScript::frameTick() {
    dirX = HeroMotion::wantedX(input().virtualAxis("Horizontal"), moveSpeed);
    if (HeroMotion::mayJump(input().virtualButtonDown("Jump"), *rb)) {
        playClip(audioS, jumpSound);
        rb->addForce({0, jumpforce});
    }
    // The force just added has not acted yet: the flags see this frame's velocity.
    const float vy = rb->velocity().y;
    // Running needs both a steer and no vertical speed, so it goes off in the air. isJumping is
    // true while rising and already cleared at the top and on the way down.
    anim->setBool("isRunning", dirX != 0 && vy == 0);
    if (vy == 0) anim->setBool("isJumping", false);
    if (vy < 0) anim->setBool("isJumping", false);
    if (vy > 0) anim->setBool("isJumping", true);
}

// Keeps the body's own vertical speed; writing 0 there would cancel jumps and falls.
void boyScript::physicsTick() { rb->setVelocity({dirX, rb->velocity().y}); }

void boyScript::lateFrameTick() { HeroMotion::face(dirX, facingRight, localScale, gameObject()); }

// Tests neither reachHalfPoint nor didnotuseExtraSoul, so the caller decides whether a restart is
// due. Clearing didnotuseExtraSoul records that the extra life is spent.
void boyScript::restartfromHalfPoint() {
    playClip(audioS, sparkleSound);
    gameObject().setPosition(halfPointSign->position());
    didnotuseExtraSoul = false;
}

// ---- newBoyScript ----

void newBoyScript::describe(ClassInfo<newBoyScript>& c) {
    using T = newBoyScript;
    c.field(SP_MEMBER(T, rb))
        .field(SP_MEMBER(T, moveSpeed))
        .field(SP_MEMBER(T, dirX))
        .field(SP_MEMBER(T, facingRight))
        .field(SP_MEMBER(T, localScale))
        .field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, jumpSound))
        .field(SP_MEMBER(T, killSound))
        .field(SP_MEMBER(T, deathSound))
        .field(SP_MEMBER(T, jumpforce));
}

void newBoyScript::sceneStart() {
    rb = ownComponent<Body2D>(*this, "rb");
    audioS = ownComponent<AudioSource>(*this, "audioS");
    localScale = gameObject().localScale;
    moveSpeed = 5;
    jumpforce = 900;
}

namespace {
std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}
}  // namespace

void newBoyScript::PlayerRaycast() {
    const Vec2 at = gameObject().position().xy();
    RaycastHit down = engine().raycast(at, {0, -1});
    // A ray that meets nothing says so rather than stopping the frame.
    if (down)
        log("hit (" + number(down.point.x) + ", " + number(down.point.y) + ")  " + down.object->name + "  " +
            number(down.distance) + "   " + down.object->tag);
    else
        log("no hit  none  " + number(down.distance) + "   none");
    // A miss reports distance 0, which would pass the distance test, so the hit itself is tested
    // before its object is touched.
    if (down && down.distance < 1.0f && down.object->tag == "enemy") {
        GameObject& enemy = *down.object;
        // The enemy stays in the scene for a while after it is marked, and the ray can meet it
        // again. Without its tag it no longer matches, so the bounce and the sound happen once per
        // enemy.
        enemy.tag = "Untagged";
        rb->addForce({0, 300});
        // The enemy's next frameTick sees this, plays its death animation and destroys the object
        // after a delay.
        enemy.behaviour<starMoveScript>().died = true;
        playClip(audioS, killSound);
    }
    // face() keeps localScale.x negative while the hero looks left, so its sign aims the ray
    // ahead. This ray only sounds the warning of a close enemy; the hero is removed by the enemy's
    // own ray.
    RaycastHit ahead = engine().raycast(at, {localScale.x, 0});
    if (ahead && ahead.distance < 1.0f && ahead.object->tag == "enemy") playClip(audioS, deathSound);
}

void newBoyScript::frameTick() {
    PlayerRaycast();
    // The device's keys or pad, or the on-screen stick and button where there are none: the
    // stronger of the two axes steers, and a press of either jumps.
    const float device = input().axis("Horizontal"), onScreen = input().virtualAxis("Horizontal");
    // Sizes are compared without sign: device 0.4 against on-screen -1 steers left at full speed.
    // Equal sizes keep the device's value.
    const float axis = std::fabs(onScreen) > std::fabs(device) ? onScreen : device;
    dirX = HeroMotion::wantedX(axis, moveSpeed);
    const bool jump = input().buttonDown("Jump") || input().virtualButtonDown("Jump");
    if (HeroMotion::mayJump(jump, *rb)) {
        playClip(audioS, jumpSound);
        rb->addForce({0, jumpforce});
    }
}

void newBoyScript::physicsTick() { rb->setVelocity({dirX, rb->velocity().y}); }

void newBoyScript::lateFrameTick() { HeroMotion::face(dirX, facingRight, localScale, gameObject()); }

}  // namespace sp
