/*
 * Gives the registry the behaviours of the heroes, the enemies, the checkpoint course, the goals,
 * the cedar climb and the runner in one function. A class added to these headers needs its own
 * SP_REGISTER line here. HeroMotion has none because it is a plain struct of static functions, not
 * a Behaviour.
 */
#include "platform/register.h"

#include "platform/cedar.h"
#include "platform/course.h"
#include "platform/enemies.h"
#include "platform/goals.h"
#include "platform/hero.h"
#include "platform/runner.h"

namespace sp {

void registerPlatformBehaviours(Registry& r) {
    SP_REGISTER(r, boyScript);
    SP_REGISTER(r, newBoyScript);
    SP_REGISTER(r, starMoveScript);
    SP_REGISTER(r, CameraFollowCharacterScript);
    SP_REGISTER(r, chechPointSignScript);
    SP_REGISTER(r, groundDeathScript);
    SP_REGISTER(r, bombScript);
    SP_REGISTER(r, mineScript);
    SP_REGISTER(r, keyScript);
    SP_REGISTER(r, openJailScript);
    SP_REGISTER(r, flagScript);
    SP_REGISTER(r, homeConrtolScript);
    SP_REGISTER(r, platformGenerator);
    SP_REGISTER(r, platformScript);
    SP_REGISTER(r, cedarScript);
    SP_REGISTER(r, cameraFollowCedarScript);
    SP_REGISTER(r, cedarDeadZoneScript);
    SP_REGISTER(r, flagAttractCedarScript);
    SP_REGISTER(r, controlRunnerScript);
    SP_REGISTER(r, runnerScript);
    SP_REGISTER(r, obstacleScript);
    SP_REGISTER(r, moveLeftBackgroundScript);
}

}  // namespace sp
