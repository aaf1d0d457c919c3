/*
 * Enters the frame classes in the registry its caller passes in, one line per class, with the
 * headers above supplying the class definitions. registerGameBehaviours calls it before the other
 * subsystems add theirs.
 */
#include "frame/register.h"

#include "frame/bar_steps.h"
#include "frame/bars.h"
#include "frame/effects.h"
#include "frame/grownups_access.h"
#include "frame/grownups_area.h"
#include "frame/grownups_gate.h"
#include "frame/language_picker.h"
#include "frame/level_controller.h"
#include "frame/navigation.h"
#include "frame/play_time.h"
#include "frame/progress.h"
#include "frame/slide_show.h"

namespace sp {

// A new class needs its header included above and a line here. gameRegistry() hands the finished
// registry out as const, so a class left out cannot be added through it later.
void registerFrameBehaviours(Registry& r) {
    SP_REGISTER(r, MainControlGameScript);
    SP_REGISTER(r, setStarsAsDoneScript);
    SP_REGISTER(r, mainSceneStarsScript);
    SP_REGISTER(r, mainScreenBallScript);
    SP_REGISTER(r, coverSceneControlGameScript);
    SP_REGISTER(r, choozingPuzzlePieceScript);
    // Behaves like mainBackButtonScript, but each is a type of its own and so has its own line.
    SP_REGISTER(r, loadSceneScript);
    SP_REGISTER(r, mainBackButtonScript);
    SP_REGISTER(r, screenOrintationScript);
    SP_REGISTER(r, muteScript);
    SP_REGISTER(r, linearCounterScript);
    SP_REGISTER(r, linearTimerScript);
    SP_REGISTER(r, editBarScript);
    SP_REGISTER(r, particleSystemScript);
    SP_REGISTER(r, winScript);
    SP_REGISTER(r, audioStartAfterScript);
    SP_REGISTER(r, destroyAfterScript);
    SP_REGISTER(r, cameraShakeScript);
    SP_REGISTER(r, hideArrowScript);
    SP_REGISTER(r, panelScript);
    SP_REGISTER(r, detectTouchOnScreenScript);
    SP_REGISTER(r, slideShowScript);
    SP_REGISTER(r, barStepsScript);
    SP_REGISTER(r, lockedModeScript);
    SP_REGISTER(r, grownupsGateScript);
    SP_REGISTER(r, grownupsAreaScript);
    SP_REGISTER(r, playTimeScript);
    SP_REGISTER(r, grownupsAccessScript);
    SP_REGISTER(r, languagePickerScript);
}

}  // namespace sp
