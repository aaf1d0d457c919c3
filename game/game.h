#pragma once
// Every behaviour class of the game, registered by subsystem.
#include "engine/behaviour.h"

namespace sp {

void registerGameBehaviours(Registry& r);

// The registry of all game classes, built once.
const Registry& gameRegistry();

}  // namespace sp
