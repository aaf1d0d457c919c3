#include "game/game.h"
#include "search/find_in_dark.h"

namespace sp {

void registerSearchBehaviours(Registry& r) {
    r.add<findInDarkControlScript>("findInDarkControlScript");
}

}  // namespace sp
