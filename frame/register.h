#pragma once
#include "engine/behaviour.h"

namespace sp {

// Adds every behaviour class of frame/ to the registry.
void registerFrameBehaviours(Registry& r);

}  // namespace sp
