/*
 * Passes an ending's two steps on to the behaviours of the control object.
 */
#include "frame/ending.h"

#include "frame/level_controller.h"
#include "frame/progress.h"

namespace sp {

void colorStarOn(GameObject& control) { control.behaviour<setStarsAsDoneScript>().colorStar(); }

void youWinOn(GameObject& control) { control.behaviour<MainControlGameScript>().youWin(); }

}  // namespace sp
