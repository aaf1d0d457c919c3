/*
 * Enters the vehicle behaviours in the given registry, one line per class. Scene data names a
 * behaviour by its class, so a new one needs its own line here.
 */
#include "vehicles/launchers.h"
#include "vehicles/road_charge.h"
#include "vehicles/ships.h"
#include "vehicles/tanks.h"
#include "vehicles/register.h"

namespace sp {

void registerVehicleBehaviours(Registry& r) {
    SP_REGISTER(r, newShipControlScript);
    SP_REGISTER(r, boatSpawnerScript);
    SP_REGISTER(r, shipSceneControlScript);
    SP_REGISTER(r, shipSceneScript);
    SP_REGISTER(r, waveScript);
    SP_REGISTER(r, torpedoPumpScript);
    SP_REGISTER(r, pumpScript);
    // Empty markers are registered too, since objects may carry them.
    SP_REGISTER(r, torpedoScript);
    SP_REGISTER(r, movePumpScript);
    SP_REGISTER(r, tanksSceneControlScript);
    SP_REGISTER(r, tankCatchScript);
    SP_REGISTER(r, keepInAreaScript);
    SP_REGISTER(r, pressTntHandleScript);
    SP_REGISTER(r, enterTntAreaScript);
}

}  // namespace sp
