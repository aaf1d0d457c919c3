#include "game/game.h"

#include "drag/register.h"
#include "frame/register.h"
#include "search/register.h"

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
