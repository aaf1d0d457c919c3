/*
 * Runs an endless dodge game on two clocks. The controller spawns obstacles by game time and
 * raises the time scale by real time, so the spawns come closer together in real time as the run
 * speeds up. Obstacles move themselves and remove themselves past the left edge; one that touches
 * the runner reports back through the shared static instance, and the controller ends the game.
 */
#include "platform/runner.h"

#include "frame/bars.h"
#include "frame/frame_common.h"
#include "frame/level_controller.h"

namespace sp {

// ---- the controller ----

void controlRunnerScript::describe(ClassInfo<controlRunnerScript>& c) {
    using T = controlRunnerScript;
    // Both intervals are bound to positive values: with a spawnRate of 0, SpawnObstacle would set
    // nextSpawn to the current time and fire again on the next frame.
    c.staticField(SP_MEMBER(T, instance))
        .field(SP_MEMBER(T, controlGameObject))
        .field(SP_MEMBER(T, obstacles))
        .field(SP_MEMBER(T, spawnPoint))
        .field(SP_MEMBER(T, spawnRate), FieldBound::Positive)
        .field(SP_MEMBER(T, nextSpawn))
        .field(SP_MEMBER(T, timeToBoost), FieldBound::Positive)
        .field(SP_MEMBER(T, nextBoost))
        .method(SP_MEMBER(T, DinoHit))
        .method(SP_MEMBER(T, IncreaseYourScore))
        .method(SP_MEMBER(T, SpawnObstacle))
        .method(SP_MEMBER(T, BoostTime));
}

void controlRunnerScript::sceneStart() {
    // The first controller claims the shared instance; a controller on any other object destroys
    // its object, so obstacles have a single place to report to.
    if (!instance)
        instance = gameObject().ref();
    else if (instance.get() != gameObjectPtr())
        destroy(gameObjectPtr());
    // BoostTime raises this scale during a run; starting from 1 keeps earlier boosts out of the
    // new one.
    setTimeScale(1);
    nextSpawn = float(gameTime()) + spawnRate;
    nextBoost = float(engine().realTime()) + timeToBoost;
}

void controlRunnerScript::frameTick() {
    // Behind a panel the run stands still: no score, and the boost clock waits too, so
    // the next speed-up cannot lift a frozen scene back into motion.
    if (timeScale() == 0) {
        // Moves the deadline by the real time that passed, so the remaining wait stays the same:
        // with 3 seconds left, a pause of 10 still leaves 3.
        nextBoost += engine().unscaledDeltaTime();
        return;
    }
    IncreaseYourScore();
    if (gameTime() > nextSpawn) SpawnObstacle();
    if (engine().realTime() > nextBoost) BoostTime();
}

void controlRunnerScript::IncreaseYourScore() { controlGameObject->behaviour<editBarScript>().editbar = true; }

void controlRunnerScript::SpawnObstacle() {
    // Set before the check below, so an empty list throws once per interval and not on every
    // frame.
    nextSpawn = float(gameTime()) + spawnRate;
    if (obstacles.empty()) throw BrokenRef("obstacles", "no obstacle to spawn");
    // The index relies on the upper bound being excluded: three obstacles give 0, 1 or 2.
    const int k = randomRange(0, int(obstacles.size()));
    ObjRef& kind = obstacles[size_t(k)];
    instantiate(*kind, spawnPoint->position());
}

void controlRunnerScript::BoostTime() {
    nextBoost = float(engine().realTime()) + timeToBoost;
    // The step is added, not multiplied, and has no upper limit here: 1, 1.25, 1.5 and so on.
    setTimeScale(timeScale() + 0.25f);
}

void controlRunnerScript::DinoHit() { controlGameObject->behaviour<MainControlGameScript>().youLose(); }

// ---- the runner ----

void runnerScript::describe(ClassInfo<runnerScript>& c) {
    using T = runnerScript;
    c.field(SP_MEMBER(T, anim))
        .field(SP_MEMBER(T, rb))
        .field(SP_MEMBER(T, jumpForce))
        .field(SP_MEMBER(T, upOrDown))
        .field(SP_MEMBER(T, jumpSound))
        .field(SP_MEMBER(T, duckSound));
}

void runnerScript::sceneStart() {
    anim = ownComponent<Animator>(*this, "anim");
    rb = ownComponent<Body2D>(*this, "rb");
    ducking_ = false;
}

void runnerScript::frameTick() {
    upOrDown = input().virtualAxis("Vertical");
    const float vy = rb->velocity().y;
    if (upOrDown > 0 && vy == 0) {
        rb->addForce({0, jumpForce});
        say(jumpSound);
    }
    // Jumping and ducking both need zero vertical speed, so holding down in mid-air does not duck
    // until the runner has landed.
    bool down = upOrDown < 0 && vy == 0;
    anim->setBool("isDown", down);
    // ducking_ holds the previous frame's state, so the sound marks the start of a duck and does
    // not repeat while down is held.
    if (down && !ducking_) say(duckSound);
    ducking_ = down;
}

void runnerScript::say(const AudioClip& clip) {
    // The source is looked up only when there is a clip, so a silent runner needs no AudioSource.
    if (!clip.empty()) playClip(ownComponent<AudioSource>(*this, "audioS"), clip);
}

// ---- an obstacle ----

void obstacleScript::describe(ClassInfo<obstacleScript>& c) {
    c.field(SP_MEMBER(obstacleScript, moveSpeed)).field(SP_MEMBER(obstacleScript, hitSound));
}

void obstacleScript::frameTick() {
    GameObject& self = gameObject();
    Vec3 p = self.position();
    self.setPosition({p.x + moveSpeed * deltaTime(), p.y, 0});
    // Only the left side is tested, which suits a negative moveSpeed: at -5 an obstacle spawned at
    // x 10 lasts 28 / 5 = 5.6 seconds of game time.
    if (self.position().x < -18) destroy(gameObjectPtr());
}

void obstacleScript::triggerEntered(GameObject& other) {
    // Matched by object name, not by tag, so renaming the runner's object would make obstacles
    // pass through it.
    if (other.name != "runner") return;
    if (!hitSound.empty()) playClip(ownComponent<AudioSource>(*this, "audioS"), hitSound);
    controlRunnerScript::instance->behaviour<controlRunnerScript>().DinoHit();
}

// ---- a background piece ----

void moveLeftBackgroundScript::describe(ClassInfo<moveLeftBackgroundScript>& c) {
    using T = moveLeftBackgroundScript;
    c.field(SP_MEMBER(T, moveSpeed)).field(SP_MEMBER(T, leftWayPointX)).field(SP_MEMBER(T, rightWayPointX));
}

void moveLeftBackgroundScript::frameTick() {
    GameObject& self = gameObject();
    Vec3 p = self.position();
    self.setPosition({p.x + moveSpeed * deltaTime(), p.y, 0});
    // The piece lands exactly on the right point and any overshoot is dropped: with -8 and 8, a
    // piece at -8.03 goes to 8.
    if (self.position().x < leftWayPointX) self.setPosition({rightWayPointX, p.y, 0});
}

}  // namespace sp
