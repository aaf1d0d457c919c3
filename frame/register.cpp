#include "frame/bars.h"
#include "frame/effects.h"
#include "frame/level_controller.h"
#include "frame/navigation.h"
#include "frame/progress.h"
#include "game/game.h"

namespace sp {

void registerFrameBehaviours(Registry& r) {
    r.add<MainControlGameScript>("MainControlGameScript");
    r.add<setStarsAsDoneScript>("setStarsAsDoneScript");
    r.add<mainSceneStarsScript>("mainSceneStarsScript");
    r.add<mainScreenBallScript>("mainScreenBallScript");
    r.add<coverSceneControlGameScript>("coverSceneControlGameScript");
    r.add<choozingPuzzlePieceScript>("choozingPuzzlePieceScript");
    r.add<loadSceneScript>("loadSceneScript");
    r.add<mainBackButtonScript>("mainBackButtonScript");
    r.add<screenOrintationScript>("screenOrintationScript");
    r.add<muteScript>("muteScript");
    r.add<linearCounterScript>("linearCounterScript");
    r.add<linearTimerScript>("linearTimerScript");
    r.add<editBarScript>("editBarScript");
    r.add<particleSystemScript>("particleSystemScript");
    r.add<winScript>("winScript");
    r.add<audioStartAfterScript>("audioStartAfterScript");
    r.add<destroyAfterScript>("destroyAfterScript");
    r.add<cameraShakeScript>("cameraShakeScript");
    r.add<hideArrowScript>("hideArrowScript");
    r.add<panelScript>("panelScript");
    r.add<detectTouchOnScreenScript>("detectTouchOnScreenScript");
}

}  // namespace sp
