#include "motion/falling.h"

#include "frame/frame_common.h"

namespace sp {

void spawnFallingObjectsScript::describe(ClassInfo<spawnFallingObjectsScript>& c) {
    using T = spawnFallingObjectsScript;
    c.field(SP_MEMBER(T, fallingObjects))
        .field(SP_MEMBER(T, spawnRate), FieldBound::Positive)
        .field(SP_MEMBER(T, nextSpawn))
        .field(SP_MEMBER(T, whatToSpawn))
        .field(SP_MEMBER(T, whereToSpawn))
        .field(SP_MEMBER(T, instatiatedObject));
}

void spawnFallingObjectsScript::sceneStart() {
    // An empty list is a broken scene: said once here, and the spawner stays off.
    if (fallingObjects.empty()) {
        enabled = false;
        throw BrokenRef("fallingObjects", "the list of things to drop is empty");
    }
}

void spawnFallingObjectsScript::frameTick() {
    if (!(gameTime() > nextSpawn)) return;
    whatToSpawn = randomRange(0, int(fallingObjects.size()));
    whereToSpawn = randomRange(-kBand, kBand);
    float y = gameObject().position().y;
    instatiatedObject = instantiate(*fallingObjects[size_t(whatToSpawn)], {whereToSpawn, y, 0});
    // From now, not from the missed time: a long frame spawns one object, not a burst.
    nextSpawn = float(gameTime()) + spawnRate;
}

void fallingObjectScript::describe(ClassInfo<fallingObjectScript>& c) {
    c.field(SP_MEMBER(fallingObjectScript, rb));
}

void fallingObjectScript::sceneStart() { rb = ownComponent<Body2D>(*this, "rb"); }

void destroyFallingObjectsScript::triggerEntered(GameObject& other) { destroy(&other); }

}  // namespace sp
