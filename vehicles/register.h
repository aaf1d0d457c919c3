#pragma once
#include "engine/behaviour.h"

namespace sp {

// Adds every behaviour class of vehicles/ to the registry.
void registerVehicleBehaviours(Registry& r);

}  // namespace sp
