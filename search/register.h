#pragma once
#include "engine/behaviour.h"

namespace sp {

// Adds every behaviour class of search/ to the registry.
void registerSearchBehaviours(Registry& r);

}  // namespace sp
