#include "game/game.h"

namespace sp {

void registerDragBehaviours(Registry&) {}

}  // namespace sp
