/*
 * Gives the registry the motion behaviours in one function; a class added to these headers needs
 * its own SP_REGISTER line here as well as the include of its header.
 */
#include "motion/register.h"

#include "motion/ball.h"
#include "motion/falling.h"
#include "motion/name_plates.h"
#include "motion/pocket.h"
#include "motion/shake.h"

namespace sp {

void registerMotionBehaviours(Registry& r) {
    SP_REGISTER(r, controlPelakScript);
    SP_REGISTER(r, pelakScript);
    SP_REGISTER(r, ballControlScript);
    SP_REGISTER(r, shakeScript);
    SP_REGISTER(r, shakeKeyHintScript);
    SP_REGISTER(r, pocketMoveScript);
    SP_REGISTER(r, spawnFallingObjectsScript);
    SP_REGISTER(r, fallingObjectScript);
    SP_REGISTER(r, destroyFallingObjectsScript);
}

}  // namespace sp
