#include "game/game.h"

namespace sp {

void registerFrameBehaviours(Registry&) {}

}  // namespace sp
