/*
 * Four controllers share one pattern: each frame they test a counter that is lowered from
 * elsewhere, and when the last item is done they start the ending. Three of them hand the ending
 * to endActivity with a delayed win call. The first runs its own ending instead, because its panel
 * must also wait for a minimum time, which it tracks with two private flags.
 */
#include "drag/pictures.h"

#include "frame/ending.h"

namespace sp {

// ---- qdControlmainScript ----

void qdControlmainScript::describe(ClassInfo<qdControlmainScript>& c) {
    using T = qdControlmainScript;
    c.field(SP_MEMBER(T, counter))
        .field(SP_MEMBER(T, qd))
        .field(SP_MEMBER(T, sparkles))
        .method(SP_MEMBER(T, callyouwinwithcondtion))
        .method(SP_MEMBER(T, callYouWin));
}

void qdControlmainScript::sceneStart() {
    sparkles->setActive(false);
    qd->setActive(false);
    // Game time: a paused or frozen scene does not count towards the 31 s.
    scheduleCall(SP_METHOD(callyouwinwithcondtion), 31);
}

// The picture and sparkles appear as soon as the last piece is placed, but the panel needs the
// minimum time too. Finished at 20 s, it waits for the scheduled call at 31 s; finished at 40 s,
// it comes in this same frame.
void qdControlmainScript::frameTick() {
    if (!lastOneDone(counter)) return;
    qd->setActive(true);
    colorStarOn(gameObject());
    sparkles->setActive(true);
    allpartsAreDone = true;
    if (!wait) callYouWin();
}

// Clearing wait hands the panel over to frameTick if pieces are still missing. Whichever condition
// is met second opens the panel, so just one of the two paths does it.
void qdControlmainScript::callyouwinwithcondtion() {
    wait = false;
    if (allpartsAreDone) {
        youWinOn(gameObject());
        sparkles->setActive(true);
    }
}

void qdControlmainScript::callYouWin() { youWinOn(gameObject()); }

// ---- imazMainConrtolscript ----

void imazMainConrtolscript::describe(ClassInfo<imazMainConrtolscript>& c) {
    using T = imazMainConrtolscript;
    c.field(SP_MEMBER(T, counter))
        .field(SP_MEMBER(T, sparkleParticleSystem))
        .method(SP_MEMBER(T, win));
}

void imazMainConrtolscript::sceneStart() { sparkleParticleSystem->setActive(false); }

void imazMainConrtolscript::frameTick() {
    // The test has to succeed for a single frame only, or each later frame would schedule another
    // win call.
    if (lastOneDone(counter))
        endActivity(*this, gameObject(), sparkleParticleSystem, SP_METHOD(win), 3);
}

void imazMainConrtolscript::win() { youWinOn(gameObject()); }

// ---- kadaControlScript ----

void kadaControlScript::describe(ClassInfo<kadaControlScript>& c) {
    using T = kadaControlScript;
    c.field(SP_MEMBER(T, counter)).field(SP_MEMBER(T, sparkle)).method(SP_MEMBER(T, callYouWin));
}

void kadaControlScript::sceneStart() { sparkle->setActive(false); }

void kadaControlScript::frameTick() {
    if (lastOneDone(counter)) endActivity(*this, gameObject(), sparkle, SP_METHOD(callYouWin), 2);
}

void kadaControlScript::callYouWin() { youWinOn(gameObject()); }

// ---- letterControlScript ----

void letterControlScript::describe(ClassInfo<letterControlScript>& c) {
    using T = letterControlScript;
    c.field(SP_MEMBER(T, counter))
        .field(SP_MEMBER(T, controlGameObject))
        .field(SP_MEMBER(T, sparkles))
        .method(SP_MEMBER(T, CallyouWin));
}

void letterControlScript::sceneStart() { sparkles->setActive(false); }

void letterControlScript::frameTick() {
    if (lastOneDone(counter))
        endActivity(*this, *controlGameObject, sparkles, SP_METHOD(CallyouWin), 3);
}

// This one reaches the frame through its field, not its own object.
void letterControlScript::CallyouWin() { youWinOn(*controlGameObject); }

}  // namespace sp
