#include "platform/enemies.h"

#include "frame/frame_common.h"

namespace sp {

void starMoveScript::describe(ClassInfo<starMoveScript>& c) {
    using T = starMoveScript;
    c.field(SP_MEMBER(T, enemySpeed))
        .field(SP_MEMBER(T, XMoveDirection))
        .field(SP_MEMBER(T, anim))
        .field(SP_MEMBER(T, died));
}

void starMoveScript::sceneStart() { anim = ownComponent<Animator>(*this, "anim"); }

void starMoveScript::frameTick() {
    if (died) {
        diedAnim();
        died = false;
    }
    GameObject& self = gameObject();
    // The ray starts inside the enemy's own collider, which ray casts skip.
    RaycastHit hit = engine().raycast(self.position().xy(), {float(XMoveDirection), 0});
    ownComponent<Body2D>(*this, "body")->setVelocity({float(XMoveDirection * enemySpeed), 0});
    // Nothing met reports distance 0, which counts as close.
    if (hit.distance < 0.55f) {
        flip();
        if (hit && hit.object->tag == "Player") destroy(hit.object);
    }
}

void starMoveScript::diedAnim() {
    anim->setBool("died", true);
    destroy(gameObjectPtr(), 0.5f);
}

void starMoveScript::flip() { XMoveDirection = XMoveDirection > 0 ? -1 : 1; }

}  // namespace sp
