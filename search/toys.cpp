/*
 * Runs a touch-and-release check of toys and the spoken thanks after the last one. Each toy
 * reports to a shared control object, which must carry the particle, counter and bar behaviours
 * looked up on release. A release only lowers the counter; the controller's frame tick notices the
 * end and starts the closing sounds.
 */
#include "search/toys.h"

#include "frame/bars.h"
#include "frame/effects.h"
#include "frame/ending.h"
#include "frame/frame_common.h"

namespace sp {

// ---- toysCollectScript ----

void toysCollectScript::describe(ClassInfo<toysCollectScript>& c) {
    using T = toysCollectScript;
    c.field(SP_MEMBER(T, scale))
        .field(SP_MEMBER(T, dangerSign))
        .field(SP_MEMBER(T, controlGameObject))
        .field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, detectSound));
}

void toysCollectScript::sceneStart() {
    // Saved before any press, because pressing overwrites localScale and the release restores from
    // this copy.
    Vec3 s = gameObject().localScale;
    scale = {s.x, s.y};
    audioS = ownComponent<AudioSource>(*this, "audioS");
}

void toysCollectScript::pointerPressed() {
    gameObject().setScale(Vec3{1, 1, 0});
    playClip(audioS, detectSound);
}

void toysCollectScript::pointerReleased() {
    GameObject& toy = gameObject();
    toy.setScale(Vec3{scale.x, scale.y, 0});
    controlGameObject->behaviour<particleSystemScript>().playPs(toy.position());
    controlGameObject->behaviour<collectBombsMainScript>().counter -= 1;
    instantiate(*dangerSign, toy.position());
    // With its collider off, a checked toy takes no further touches, so it cannot lower the
    // counter twice.
    ownComponent<Collider2D>(*this, "collider")->setEnabled(false);
    controlGameObject->behaviour<editBarScript>().requestFill();
}

// ---- collectBombsMainScript ----

void collectBombsMainScript::describe(ClassInfo<collectBombsMainScript>& c) {
    using T = collectBombsMainScript;
    c.field(SP_MEMBER(T, counter))
        .field(SP_MEMBER(T, thankYou))
        .field(SP_MEMBER(T, weWillDo))
        .field(SP_MEMBER(T, sparkles))
        .field(SP_MEMBER(T, audioS))
        .method(SP_MEMBER(T, theyWillSound));
}

void collectBombsMainScript::sceneStart() {
    audioS = ownComponent<AudioSource>(*this, "audioS");
    // Counts by tag, not by script: a checkable toy lacking the "toys" tag would make the count
    // run out early.
    counter = int(engine().findAllWithTag("toys").size());
    sparkles->setActive(false);
}

void collectBombsMainScript::frameTick() {
    if (lastOneDone(counter)) {
        sparkles->setActive(true);
        playClip(audioS, thankYou);
        // Delayed 1.2 seconds because both clips use the same audio source.
        scheduleCall(SP_METHOD(theyWillSound), 1.2f);
    }
}

void collectBombsMainScript::theyWillSound() { playClip(audioS, weWillDo); }

}  // namespace sp
