/*
 * Runs a two-part search. In the first part one randomly chosen book is shown, and a press on it
 * counts only while the candle is close; the controller then plays two sounds and swaps the parts.
 * In the second part each placed piece lowers the controller's counter, and frameTick turns zero
 * into the star, the sparkles and a delayed win.
 */
#include "search/find_in_dark.h"

#include <string>

#include "frame/frame_common.h"
#include "frame/level_controller.h"
#include "frame/progress.h"

namespace sp {

// ---- findInDarkControlScript ----

void findInDarkControlScript::describe(ClassInfo<findInDarkControlScript>& c) {
    using T = findInDarkControlScript;
    c.field(SP_MEMBER(T, quraans))
        .field(SP_MEMBER(T, quran))
        .field(SP_MEMBER(T, randomQuran))
        .field(SP_MEMBER(T, win))
        .field(SP_MEMBER(T, secondPart))
        .field(SP_MEMBER(T, firstPart))
        .field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, elephantSound))
        .field(SP_MEMBER(T, sparkleParticleSystem))
        .field(SP_MEMBER(T, counter))
        .method(SP_MEMBER(T, goToSecondPart))
        .method(SP_MEMBER(T, elephant))
        .method(SP_MEMBER(T, goToSecondPartFxn))
        .method(SP_MEMBER(T, CallyouWinFxn));
}

void findInDarkControlScript::sceneStart() {
    sparkleParticleSystem->setActive(false);
    firstPart->setActive(true);
    secondPart->setActive(false);
    audioS = ownComponent<AudioSource>(*this, "audioS");
    // Returns before the draw, because an empty list has no index to choose; the level then shows
    // its first part without a book.
    if (quraans.empty()) {
        engine().console().error("findInDarkControlScript on '" + gameObject().name +
                                 "': quraans names no book to hide");
        return;
    }
    randomQuran = randomRange(0, int(quraans.size()));
    quran = quraans[size_t(randomQuran)];
    quran->setActive(true);
}

void findInDarkControlScript::frameTick() {
    if (counter == 0) {
        // Leaving zero at once makes this block run a single time, so the win is scheduled once.
        counter = -1;
        gameObject().behaviour<setStarsAsDoneScript>().colorStar();
        sparkleParticleSystem->setActive(true);
        scheduleCall(SP_METHOD(CallyouWinFxn), 5);
    }
}

void findInDarkControlScript::goToSecondPart() {
    playClip(audioS, win);
    scheduleCall(SP_METHOD(elephant), 0.7f);
    // Both delays count from this call, so the swap comes 1.85 after the elephant sound starts,
    // not 2.55.
    scheduleCall(SP_METHOD(goToSecondPartFxn), 2.55f);
}

void findInDarkControlScript::elephant() { playClip(audioS, elephantSound); }

void findInDarkControlScript::goToSecondPartFxn() {
    firstPart->setActive(false);
    secondPart->setActive(true);
}

void findInDarkControlScript::CallyouWinFxn() {
    gameObject().behaviour<MainControlGameScript>().youWin();
}

// ---- quranScript ----

void quranScript::describe(ClassInfo<quranScript>& c) {
    c.field(SP_MEMBER(quranScript, candle))
        .field(SP_MEMBER(quranScript, ps))
        .field(SP_MEMBER(quranScript, controlGameObject));
}

// Only x and y count, and the edges are outside: for a book at x = 2, a candle at 2.9 is near and
// one at 3 is not.
bool quranScript::candleNear(Vec3 c, Vec3 b) {
    return c.x > b.x - 1 && c.x < b.x + 1 && c.y > b.y - 1 && c.y < b.y + 1;
}

void quranScript::pointerPressed() {
    GameObject& book = gameObject();
    if (!candleNear(candle->position(), book.position())) return;
    ps.obj->setPosition(book.position());
    ps->play();
    // The delayed calls are scheduled by the controller, not by the book that is hidden next.
    controlGameObject->behaviour<findInDarkControlScript>().goToSecondPart();
    book.setActive(false);
}

// ---- dragAyatScript ----

void dragAyatScript::describe(ClassInfo<dragAyatScript>& c) {
    using T = dragAyatScript;
    DragFields(c)
        .instance()
        .destination()
        .own(SP_MEMBER(T, nextDestination))
        .own(SP_MEMBER(T, counter))
        .own(SP_MEMBER(T, ps))
        .positions()
        .state()
        .scales()
        .audio()
        .clips()
        .control();
}

void dragAyatScript::onPlaced() {
    snap();
    auto& control = controlGameObject->behaviour<findInDarkControlScript>();
    // Tested before the decrement: counts 6 down to 2 show a next place, while the last piece, at
    // 1, needs no nextDestination.
    if (control.counter >= 2) nextDestination->setActive(true);
    ps.obj->setPosition(gameObject().position());
    ps->play();
    playPut();
    control.counter -= 1;
    deadByBehaviour();
}

}  // namespace sp
