/*
 * Runs a catching game on a timer. The controller places a copy of the soldier at a random rock,
 * avoiding the same rock twice in a row, and starts the timer again. A pressed soldier leaves its
 * catch in static fields, which the controller turns into counter bar steps on its next frame.
 */
#include "search/soldiers.h"

#include <algorithm>
#include <string>

#include "frame/bars.h"

namespace sp {

// ---- hidingSoldierControlScript ----

void hidingSoldierControlScript::describe(ClassInfo<hidingSoldierControlScript>& c) {
    using T = hidingSoldierControlScript;
    c.field(SP_MEMBER(T, soldier))
        .field(SP_MEMBER(T, InstantiatePosition))
        .field(SP_MEMBER(T, Timer))
        .field(SP_MEMBER(T, lastChosenRock))
        .staticField(SP_MEMBER(T, aSoldierIsCaught))
        .field(SP_MEMBER(T, counterBar));
}

int hidingSoldierControlScript::rockAfterDraw(int drawn, int last, int rocks) {
    if (drawn != last) return drawn;
    // The last rock drawn again: the first one instead, the other side of the list's end.
    return drawn + 1 < rocks ? drawn + 1 : 0;
}

void hidingSoldierControlScript::sceneStart() {
    Timer = 0.5f;
    if (InstantiatePosition.size() < 2)
        engine().console().error("hidingSoldierControlScript on '" + gameObject().name +
                                 "': InstantiatePosition needs at least two rocks, has " +
                                 std::to_string(InstantiatePosition.size()));
}

void hidingSoldierControlScript::frameTick() {
    Timer = Timer - deltaTime();
    int rocks = int(InstantiatePosition.size());
    if (Timer <= 0 && rocks > 0) {
        int at = rockAfterDraw(randomRange(0, rocks), lastChosenRock, rocks);
        lastChosenRock = at;
        GameObject& rock = *InstantiatePosition[size_t(at)];
        ObjRef clone = instantiate(*soldier, rock.position());
        const auto& kids = clone->children();
        if (kids.empty() || !kids.front()->sprite)
            throw BrokenRef("soldier", "the soldier's first child has no sprite to order");
        // The rock's index doubles as the draw order of the soldier behind it.
        kids.front()->sprite->order = at;
        Timer = 2;
    }
    if (aSoldierIsCaught) {
        // A raised flag is worth at least one step, even if the count is still zero.
        int steps = std::max(1, catchesToCount);
        aSoldierIsCaught = false;
        catchesToCount = 0;
        for (int i = 0; i < steps; ++i)
            counterBar->behaviour<linearCounterScript>().fillCounterBar();
    }
}

// ---- cachSoldierScript ----

void cachSoldierScript::describe(ClassInfo<cachSoldierScript>& c) {
    c.field(SP_MEMBER(cachSoldierScript, hand));
}

void cachSoldierScript::pointerPressed() {
    // Static fields let a spawned copy report its catch without a reference to the controller.
    hidingSoldierControlScript::aSoldierIsCaught = true;
    hidingSoldierControlScript::catchesToCount += 1;
    instantiate(*hand, gameObject().position());
    destroy(&gameObject());
}

}  // namespace sp
