/*
 * Hands the behaviour classes of the search activities to the given registry, with one SP_REGISTER
 * line per class.
 */
#include "search/register.h"

#include "search/differences.h"
#include "search/find_in_dark.h"
#include "search/rotate_puzzle.h"
#include "search/soldiers.h"
#include "search/toys.h"

namespace sp {

// The list is kept by hand: this function registers a new class only once it has a line here.
void registerSearchBehaviours(Registry& r) {
    SP_REGISTER(r, differenceTouchScript);
    SP_REGISTER(r, differencesControlScript);
    SP_REGISTER(r, findInDarkControlScript);
    SP_REGISTER(r, dragAyatScript);
    SP_REGISTER(r, quranScript);
    SP_REGISTER(r, hidingSoldierControlScript);
    SP_REGISTER(r, cachSoldierScript);
    SP_REGISTER(r, toysCollectScript);
    SP_REGISTER(r, collectBombsMainScript);
    SP_REGISTER(r, RotatePuzzleScript);
    SP_REGISTER(r, RotatePuzzlecontrolScript);
    SP_REGISTER(r, rotatePuzzleSonscript);
}

}  // namespace sp
