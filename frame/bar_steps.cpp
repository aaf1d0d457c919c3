/*
 * Picks the step picture at scene start from the bar's maxCount, or switches the image off when no
 * picture fits.
 */
#include "frame/bar_steps.h"

#include <cmath>
#include <string>

#include "frame/bars.h"
#include "frame/frame_common.h"

namespace sp {

void barStepsScript::describe(ClassInfo<barStepsScript>& c) {
    c.field(SP_MEMBER(barStepsScript, counterBar));
}

void barStepsScript::sceneStart() {
    float steps = counterBar->behaviour<linearCounterScript>().maxCount;
    auto marks = ownComponent<UIImage>(*this, "image");
    // A maxCount of 5 selects ui-bar-steps-5; 1, 2.5 and 13 each fail one test.
    bool drawable = steps >= 2 && steps <= float(kMostMarks) && std::floor(steps) == steps;
    if (!drawable) {
        marks->enabled = false;
        return;
    }
    marks->sprite.name = "ui-bar-steps-" + std::to_string(int(steps));
    marks->enabled = true;
}

}  // namespace sp
