#pragma once
#include "engine/behaviour.h"

namespace sp {

// Adds every behaviour class of drag/ to the registry.
void registerDragBehaviours(Registry& r);

}  // namespace sp
