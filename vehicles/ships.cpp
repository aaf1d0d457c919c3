#include "vehicles/ships.h"

#include <algorithm>
#include <cmath>

#include "frame/bars.h"
#include "frame/effects.h"
#include "frame/ending.h"
#include "frame/frame_common.h"

namespace sp {

// ---- newShipControlScript ----

void newShipControlScript::describe(ClassInfo<newShipControlScript>& c) {
    using T = newShipControlScript;
    c.field(SP_MEMBER(T, rb))
        .field(SP_MEMBER(T, moveSpeed))
        .field(SP_MEMBER(T, explosion))
        .field(SP_MEMBER(T, localScale))
        .field(SP_MEMBER(T, facingRight))
        .field(SP_MEMBER(T, moveAllowed))
        .field(SP_MEMBER(T, rend))
        .field(SP_MEMBER(T, anim))
        .field(SP_MEMBER(T, controlGameObject))
        .field(SP_MEMBER(T, controlGameObjectOfPanels))
        .method(SP_MEMBER(T, Sinking));
}

void newShipControlScript::sceneStart() {
    localScale = gameObject().localScale;
    rb = ownComponent<Body2D>(*this, "rb");
    rend = ownComponent<SpriteRenderer>(*this, "rend");
    anim = ownComponent<Animator>(*this, "anim");
    moveSpeed = randomRange(1.f, 3.f);
    FacingCheck();
    SetOrderInLayer();
    controlGameObject = namedObject("ControlGameObject", "controlGameObject");
    controlGameObjectOfPanels = namedObject("controlGameObject of panels", "controlGameObjectOfPanels");
}

void newShipControlScript::FacingCheck() {
    float x = gameObject().position().x;
    facingRight = x >= 0;
    // A ship from the left half is mirrored and sails right; from the right half, left.
    if ((x < 0 && localScale.x > 0) || (x >= 0 && localScale.x < 0)) localScale.x = -localScale.x;
    gameObject().setScale(localScale);
}

void newShipControlScript::SetOrderInLayer() {
    float y = gameObject().position().y;
    // Exact on purpose: the spawner places ships at exactly these heights.
    for (int i = 0; i < 4; ++i)
        if (y == kLaneY[i]) rend->order = kLaneOrder[i];
}

void newShipControlScript::frameTick() {
    float x = gameObject().position().x;
    if (x < -13 || x > 13) destroy(&gameObject());
}

void newShipControlScript::physicsTick() { MoveShip(); }

void newShipControlScript::MoveShip() {
    if (moveAllowed)
        rb->setVelocity({facingRight ? -moveSpeed : moveSpeed, 0});
    else
        rb->setVelocity({0, 0});
}

void newShipControlScript::triggerEntered(GameObject& other) {
    if (other.tag != "Torpedo") return;
    // Torpedoes of one physics step arrive together: only the first one finds the
    // collider still on, so the ship counts once.
    auto collider = ownComponent<Collider2D>(*this, "collider");
    if (!collider->enabled()) return;
    Vec3 t = other.position();
    instantiate(*explosion, {t.x, t.y + 1, 0});
    destroy(&other);
    moveAllowed = false;
    anim->enabled = false;
    collider->setEnabled(false);
    Sinking();
    controlGameObject->behaviour<shipSceneControlScript>().counter -= 1;
    // Counted, so that two ships hit in one frame step the bar twice.
    controlGameObjectOfPanels->behaviour<editBarScript>().requestFill();
    controlGameObject->behaviour<cameraShakeScript>().ShakeIt();
}

void newShipControlScript::Sinking() { sinkStep(0); }

void newShipControlScript::sinkStep(int i) {
    gameObject().setRotation(float(i));
    Vec3 p = gameObject().position();
    gameObject().setPosition({p.x, p.y - 0.05f, 0});
    // Each wait lasts as long as the frame it starts in: about one step a frame. A frame
    // of no game time (paused) still waits for time to run rather than racing ahead.
    float wait = std::max(deltaTime(), 1e-4f);
    if (i + 1 < kSinkingSteps)
        runSequence({{wait, [this, i] { sinkStep(i + 1); }}});
    else
        runSequence({{wait, [this] { destroy(&gameObject()); }}});
}

// ---- boatSpawnerScript ----

void boatSpawnerScript::describe(ClassInfo<boatSpawnerScript>& c) {
    using T = boatSpawnerScript;
    c.field(SP_MEMBER(T, randomSpawnPoint))
        .field(SP_MEMBER(T, spawnPosition))
        .field(SP_MEMBER(T, boat))
        .method(SP_MEMBER(T, SpawnBoat));
}

void boatSpawnerScript::sceneStart() { scheduleRepeating(SP_METHOD(SpawnBoat), 0, 4); }

void boatSpawnerScript::SpawnBoat() {
    randomSpawnPoint = randomRange(0, 8);
    spawnPosition = {kSpawnX[randomSpawnPoint % 2], newShipControlScript::kLaneY[randomSpawnPoint / 2]};
    instantiate(*boat, {spawnPosition.x, spawnPosition.y, 0});
}

// ---- shipSceneControlScript ----

void shipSceneControlScript::describe(ClassInfo<shipSceneControlScript>& c) {
    using T = shipSceneControlScript;
    c.field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, winNasheed))
        .field(SP_MEMBER(T, counter))
        .field(SP_MEMBER(T, counterBar))
        .field(SP_MEMBER(T, canvasOfButtons))
        .field(SP_MEMBER(T, controlGameObject))
        .field(SP_MEMBER(T, slideShow))
        .method(SP_MEMBER(T, win))
        .method(SP_MEMBER(T, youWin));
}

void shipSceneControlScript::sceneStart() {
    audioS = ownComponent<AudioSource>(*this, "audioS");
    counter = 10;  // whatever the scene says
    slideShow->setActive(false);
}

void shipSceneControlScript::frameTick() {
    // The star is the counter bar's; the slide show and anthem are this one's.
    if (lastOneDone(counter)) {
        win();
        scheduleCall(SP_METHOD(youWin), 25);
    }
}

void shipSceneControlScript::win() {
    slideShow->setActive(true);
    counterBar->setActive(false);
    canvasOfButtons->setActive(false);
    playClip(audioS, winNasheed);
}

void shipSceneControlScript::youWin() { youWinOn(*controlGameObject); }

// ---- shipSceneScript ----

void shipSceneScript::describe(ClassInfo<shipSceneScript>& c) {
    c.field(SP_MEMBER(shipSceneScript, directionX)).field(SP_MEMBER(shipSceneScript, rb));
}

void shipSceneScript::sceneStart() { rb = ownComponent<Body2D>(*this, "rb"); }

void shipSceneScript::frameTick() {
    directionX = input().virtualAxis("Horizontal");
    rb->setVelocity({directionX * 10, 0});
}

// ---- waveScript ----

void waveScript::describe(ClassInfo<waveScript>& c) {
    using T = waveScript;
    c.field(SP_MEMBER(T, pos))
        .field(SP_MEMBER(T, direction))
        .field(SP_MEMBER(T, frequency))
        .field(SP_MEMBER(T, magnitude));
}

void waveScript::sceneStart() {
    pos = gameObject().position().xy();
    frequency = randomRange(1.9f, 2.1f);
    magnitude = randomRange(0.07f, 0.1f);
}

void waveScript::frameTick() {
    // Absolute, not an offset: every wave sways about x = 0.
    pos.x = float(std::sin(gameTime() * frequency)) * magnitude * direction;
    gameObject().setPosition({pos.x, pos.y, 0});
}

}  // namespace sp
