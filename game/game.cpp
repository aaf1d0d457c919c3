#include "game/game.h"

namespace sp {

void registerGameBehaviours(Registry& r) {
    registerFrameBehaviours(r);
    registerDragBehaviours(r);
    registerSearchBehaviours(r);
}

const Registry& gameRegistry() {
    static const Registry r = [] {
        Registry reg;
        registerGameBehaviours(reg);
        return reg;
    }();
    return r;
}

}  // namespace sp
