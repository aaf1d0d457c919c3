/*
 * Gathers the behaviour classes of all subsystems into one registry and passes two start-up steps
 * on to the frame code.
 */
#include "game/game.h"

#include "drag/register.h"
#include "frame/grownups.h"
#include "frame/progress.h"
#include "frame/register.h"
#include "motion/register.h"
#include "platform/register.h"
#include "search/register.h"
#include "vehicles/register.h"

namespace sp {

void registerGameBehaviours(Registry& r) {
    // A carried item draws over everything in the world.
    r.setSortingLayers({"Background", "Default", "Foreground", "draggedObjectLayer"});
    registerFrameBehaviours(r);
    registerDragBehaviours(r);
    registerSearchBehaviours(r);
    registerPlatformBehaviours(r);
    registerMotionBehaviours(r);
    registerVehicleBehaviours(r);
}

// This only sets flags in memory; the home map's sceneStart turns them into stored keys, so it has
// to run before that scene starts.
void restoreProgress(const PrefsStore& store) { mainSceneStarsScript::restoreRecorded(store); }

void applySettings(Engine& engine) { grownups::applyVolumes(engine); }

const Registry& gameRegistry() {
    // The lambda runs on the first call only.
    static const Registry r = [] {
        Registry reg;
        registerGameBehaviours(reg);
        return reg;
    }();
    return r;
}

}  // namespace sp
