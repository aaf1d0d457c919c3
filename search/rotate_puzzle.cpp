/*
 * Runs picture puzzles whose tiles turn by 90 degrees per press and are solved when all stand
 * upright. Each tile keeps its turn as a whole number of quarters, and the two board scripts poll
 * the tiles every frame through allTilesUpright. When that holds, a board sets solved_ and calls
 * endBoard, which stops all tiles through the static allowedrotate and schedules the win panel.
 * Tiles switch that flag back on at scene start.
 */
#include "search/rotate_puzzle.h"

#include <cmath>
#include <string>

#include "frame/ending.h"
#include "frame/frame_common.h"

namespace sp {

namespace {

constexpr int kTiles = 6;

// A rotation in degrees as whole quarter turns, or false when it lies between them.
bool asQuarterTurns(float degrees, int& quarters) {
    // There is no tolerance: 450 gives 1, -90 gives 3, and 45 is refused, as are NaN and infinity,
    // which have no integer to round to. On false, quarters keeps its old value.
    float q = degrees / 90.f;
    if (!std::isfinite(q) || q != std::round(q)) return false;
    quarters = int(std::lround(q)) % 4;
    // In C++ the remainder takes the sign of the dividend, so -1 % 4 is -1 and needs the 4 added
    // to become 3.
    if (quarters < 0) quarters += 4;
    return true;
}

// Says once, at the start, that a puzzle has fewer tiles than it tests.
bool tilesMissing(const Behaviour& b, const std::vector<ObjRef>& pictures) {
    // A true result makes the calling board set solved_, which keeps allTilesUpright from reading
    // past the end of the list.
    if (pictures.size() >= size_t(kTiles)) return false;
    engine().console().error(b.className() + " on '" + b.gameObject().name +
                             "': pictures needs six tiles, has " + std::to_string(pictures.size()));
    return true;
}

// Both boards end alike: no tile turns any more, the sparkles and the star, then the win
// panel after delay.
template <class Board, class T>
void endBoard(Board& b, const char* win, void (T::*m)(), float delay) {
    RotatePuzzleScript::allowedrotate = false;
    endActivity(b, *b.controlGameObject, b.sparkleParticleSystem, win, m, delay);
}

}  // namespace

// ---- RotatePuzzleScript ----

void RotatePuzzleScript::describe(ClassInfo<RotatePuzzleScript>& c) {
    using T = RotatePuzzleScript;
    c.staticField(SP_MEMBER(T, allowedrotate))
        .field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, rotateSound));
}

void RotatePuzzleScript::sceneStart() {
    // The flag is static and endBoard leaves it false, so without this the tiles of the next
    // puzzle would not turn.
    allowedrotate = true;
    audioS = ownComponent<AudioSource>(*this, "audioS");
    offGrid_ = !asQuarterTurns(gameObject().localRotation, quarterTurns_);
    if (offGrid_)
        engine().console().error("RotatePuzzleScript on '" + gameObject().name + "': starts at " +
                                 std::to_string(gameObject().localRotation) +
                                 " degrees, between quarter turns, so it can never stand upright");
}

void RotatePuzzleScript::pointerPressed() {
    if (!allowedrotate) return;
    // +90 degrees, counter-clockwise as the camera sees it.
    quarterTurns_ = (quarterTurns_ + 1) % 4;
    // On the grid the angle is rebuilt from the count, so rounding errors cannot pile up and four
    // presses return exactly to 0. Off the grid the 90 is added to the present angle, which keeps
    // the tile's offset.
    if (!offGrid_)
        gameObject().setLocalRotation(90.f * float(quarterTurns_));
    else
        gameObject().setLocalRotation(gameObject().localRotation + 90.f);
    playClip(audioS, rotateSound);
}

// Adds the parent's quarters to the tile's own, since the picture is judged as it appears in the
// world: a tile at 1 under a parent at 3 makes 4, which is upright. A parent between quarter turns
// makes the answer false.
bool RotatePuzzleScript::upright() const {
    if (offGrid_) return false;
    const GameObject* parent = gameObject().parent();
    int parentQuarters = 0;
    if (parent && !asQuarterTurns(parent->rotation(), parentQuarters)) return false;
    return (quarterTurns_ + parentQuarters) % 4 == 0;
}

// Tests the first six entries and ignores further ones. The list must hold at least six, because
// at() throws beyond its end.
bool allTilesUpright(const std::vector<ObjRef>& pictures) {
    for (int i = 0; i < kTiles; ++i) {
        GameObject& tile = *pictures.at(size_t(i));
        if (auto* t = tile.tryBehaviour<RotatePuzzleScript>()) {
            if (!t->upright()) return false;
        } else {
            // A picture that is no tile counts by its world rotation, exactly.
            int q = 0;
            if (!asQuarterTurns(tile.rotation(), q) || q != 0) return false;
        }
    }
    return true;
}

// ---- RotatePuzzlecontrolScript ----

void RotatePuzzlecontrolScript::describe(ClassInfo<RotatePuzzlecontrolScript>& c) {
    using T = RotatePuzzlecontrolScript;
    c.field(SP_MEMBER(T, pictures))
        .field(SP_MEMBER(T, nasheed))
        .field(SP_MEMBER(T, controlGameObject))
        .field(SP_MEMBER(T, sparkleParticleSystem))
        .field(SP_MEMBER(T, slideShow))
        .method(SP_MEMBER(T, win))
        .method(SP_MEMBER(T, slideSh));
}

void RotatePuzzlecontrolScript::sceneStart() {
    slideShow->setActive(false);
    sparkleParticleSystem->setActive(false);
    if (tilesMissing(*this, pictures)) solved_ = true;  // nothing to test: never solved
}

void RotatePuzzlecontrolScript::frameTick() {
    // solved_ is tested first: it makes the ending start once, and it spares a board with too few
    // tiles the call that would throw.
    if (solved_ || !allTilesUpright(pictures)) return;
    solved_ = true;
    // The slide show starts 2 after the solution and the win panel follows at 12, which leaves 10
    // for the slides.
    scheduleCall(SP_METHOD(slideSh), 2);
    nasheed->setActive(true);
    endBoard(*this, SP_METHOD(win), 12);
}

void RotatePuzzlecontrolScript::win() { youWinOn(*controlGameObject); }

void RotatePuzzlecontrolScript::slideSh() { slideShow->setActive(true); }

// ---- rotatePuzzleSonscript ----

void rotatePuzzleSonscript::describe(ClassInfo<rotatePuzzleSonscript>& c) {
    using T = rotatePuzzleSonscript;
    c.field(SP_MEMBER(T, pictures))
        .field(SP_MEMBER(T, controlGameObject))
        .field(SP_MEMBER(T, sparkleParticleSystem))
        .method(SP_MEMBER(T, win));
}

void rotatePuzzleSonscript::sceneStart() {
    sparkleParticleSystem->setActive(false);
    if (tilesMissing(*this, pictures)) solved_ = true;
}

void rotatePuzzleSonscript::frameTick() {
    if (solved_ || !allTilesUpright(pictures)) return;
    solved_ = true;
    // This board has no music or slide show to wait for, so its panel follows after 5.
    endBoard(*this, SP_METHOD(win), 5);
}

void rotatePuzzleSonscript::win() { youWinOn(*controlGameObject); }

}  // namespace sp
