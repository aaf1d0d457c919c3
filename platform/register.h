#pragma once
#include "engine/behaviour.h"

namespace sp {

// Adds every behaviour class of platform/ to the registry.
void registerPlatformBehaviours(Registry& r);

}  // namespace sp
