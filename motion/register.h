#pragma once
#include "engine/behaviour.h"

namespace sp {

// Adds every behaviour class of motion/ to the registry.
void registerMotionBehaviours(Registry& r);

}  // namespace sp
