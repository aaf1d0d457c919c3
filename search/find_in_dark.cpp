/*
 * Runs a two-part activity: finding a hidden book by candle, then placing verse pieces. The
 * controller shows one random book; a press on it with the candle close enough starts
 * goToSecondPart, which swaps the parts after a delay. Each placed piece lowers the controller's
 * counter, and its frameTick starts the ending when the last one is in. Books and pieces reach the
 * controller through controlGameObject, while the controller ends the activity on its own object.
 */
#include "search/find_in_dark.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "frame/ending.h"
#include "frame/frame_common.h"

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
    // With no candidates there is no valid index to draw, so the start stops here: the first part
    // is shown, but without a book to find.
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
    // counter rests at -1 once the end has begun, so endActivity is not started again on the
    // following frames.
    if (lastOneDone(counter))
        endActivity(*this, gameObject(), sparkleParticleSystem, SP_METHOD(CallyouWinFxn), 5);
}

void findInDarkControlScript::goToSecondPart() {
    playClip(audioS, win);
    // Both delays count from this moment, so the parts swap 1.85 after the elephant sound starts.
    scheduleCall(SP_METHOD(elephant), 0.7f);
    scheduleCall(SP_METHOD(goToSecondPartFxn), 2.55f);
}

void findInDarkControlScript::elephant() { playClip(audioS, elephantSound); }

void findInDarkControlScript::goToSecondPartFxn() {
    firstPart->setActive(false);
    secondPart->setActive(true);
}

void findInDarkControlScript::CallyouWinFxn() { youWinOn(gameObject()); }

// ---- quranScript ----

void quranScript::describe(ClassInfo<quranScript>& c) {
    using T = quranScript;
    c.field(SP_MEMBER(T, candle))
        .field(SP_MEMBER(T, ps))
        .field(SP_MEMBER(T, controlGameObject))
        .field(SP_MEMBER(T, light))
        .field(SP_MEMBER(T, nearMissSound))
        .field(SP_MEMBER(T, nearMissReach))
        .field(SP_MEMBER(T, flickerTime));
}

// Compares x and y separately and ignores z, so corners reach further than sides. For a book at
// (2, 1) and reach 1, a candle at (2.9, 1.9) is near, while one at (3, 1) lies on the edge and is
// not.
bool quranScript::candleNear(Vec3 c, Vec3 b, float reach) {
    return c.x > b.x - reach && c.x < b.x + reach && c.y > b.y - reach && c.y < b.y + reach;
}

void quranScript::sceneStart() { flickerTime = 0; }

void quranScript::pointerPressed() {
    GameObject& book = gameObject();
    Vec3 at = candle->position();
    if (!candleNear(at, book.position())) {
        // A press during a lean is ignored: it would store the displaced light as lightHome_, and
        // the light would then come to rest in the wrong place. Without a light flickerTime stays
        // 0, so every near miss sounds.
        if (candleNear(at, book.position(), nearMissReach) && flickerTime <= 0) {
            playClip(ownComponent<AudioSource>(*this, "audioS"), nearMissSound);
            if (light) {
                flickerTime = kFlicker;
                lightHome_ = light->localPosition;
            }
        }
        return;
    }
    // Done before the book is switched off, since it is the book's own frameTick that would
    // otherwise bring the light home. flickerTime rises only when light is set, so light needs no
    // test here.
    if (flickerTime > 0) light->setLocalPosition(lightHome_);
    flickerTime = 0;
    ps.obj->setPosition(book.position());
    ps->play();
    controlGameObject->behaviour<findInDarkControlScript>().goToSecondPart();
    book.setActive(false);
}

// The light swells out towards the book and back, trembling on the way: "over here".
void quranScript::frameTick() {
    if (flickerTime <= 0) return;
    // Clamped to exactly 0 so that the equality test below catches the last frame and puts the
    // light precisely at home.
    flickerTime = std::max(0.f, flickerTime - deltaTime());
    Vec3 towards = gameObject().position() - candle->position();
    float d = std::sqrt(towards.x * towards.x + towards.y * towards.y);
    // The distance is also a divisor further down, so a candle practically on top of the book gets
    // no lean.
    if (flickerTime == 0 || d < 1e-4f) {
        light->setLocalPosition(lightHome_);
        return;
    }
    float t = 1 - flickerTime / kFlicker;
    // The first sine is 0 at both ends and 1 halfway; the second makes the strength tremble
    // between 0.6 and 1, so the lean never exceeds kLean. With 0.4 seconds left, t is 0.5 and the
    // lean is about 0.7 * 1 * 0.77 = 0.54.
    float lean = kLean * std::sin(3.14159265f * t) * (0.8f + 0.2f * std::sin(50 * t));
    Vec3 home = lightHome_;
    light->setLocalPosition({home.x + towards.x / d * lean, home.y + towards.y / d * lean, home.z});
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
    // Tested before the count goes down: with 6 pieces, the first five placements show a next
    // place. The last one finds counter at 1 and leaves nextDestination alone, so it may be unset
    // there.
    if (control.counter >= 2) nextDestination->setActive(true);
    ps.obj->setPosition(gameObject().position());
    ps->play();
    playPut();
    control.counter -= 1;
    deadByBehaviour();
}

}  // namespace sp
