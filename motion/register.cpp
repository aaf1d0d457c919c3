#include "motion/register.h"

#include "motion/ball.h"
#include "motion/name_plates.h"

namespace sp {

void registerMotionBehaviours(Registry& r) {
    SP_REGISTER(r, controlPelakScript);
    SP_REGISTER(r, pelakScript);
    SP_REGISTER(r, ballControlScript);
}

}  // namespace sp
