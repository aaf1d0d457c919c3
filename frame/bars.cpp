#include "frame/bars.h"

#include "frame/frame_common.h"
#include "frame/level_controller.h"
#include "frame/progress.h"

namespace sp {

// ---- linearCounterScript ----

void linearCounterScript::describe(ClassInfo<linearCounterScript>& c) {
    using T = linearCounterScript;
    c.field("counterBar", &T::counterBar)
        .field("maxCount", &T::maxCount)
        .field("counter", &T::counter)
        .field("timeWaitedBeforeYouWinPanelShows", &T::timeWaitedBeforeYouWinPanelShows)
        .field("controlGameObject", &T::controlGameObject)
        .method("fillCounterBar", &T::fillCounterBar)
        .method("unfillCounterBar", &T::unfillCounterBar)
        .method("YouWin", &T::YouWin)
        .method("Youlose", &T::Youlose);
}

void linearCounterScript::sceneStart() {
    counterBar = ownComponent<UIImage>(*this, "counterBar");
    counter = 0;
}

void linearCounterScript::fillCounterBar() {
    counter = counter + 1;
    // Exact equality on purpose: only the step that reaches the top wins, never a later one.
    if (counter == maxCount) {
        counterBar->setFill(1);
        controlGameObject->behaviour<setStarsAsDoneScript>().colorStar();
        scheduleCall("YouWin", timeWaitedBeforeYouWinPanelShows);
    } else {
        counterBar->setFill(counter / maxCount);
    }
}

void linearCounterScript::unfillCounterBar() {
    float old = counter;
    counter = old - 1;
    // Only the step from one to empty loses; below empty nothing more happens.
    if (old == 1) {
        counterBar->setFill(0);
        scheduleCall("Youlose", 1);
    } else {
        counterBar->setFill(counter / maxCount);
    }
}

void linearCounterScript::YouWin() {
    controlGameObject->behaviour<MainControlGameScript>().youWin();
}

void linearCounterScript::Youlose() {
    controlGameObject->behaviour<MainControlGameScript>().youLose();
}

// ---- linearTimerScript ----

void linearTimerScript::describe(ClassInfo<linearTimerScript>& c) {
    using T = linearTimerScript;
    c.field("timeBar", &T::timeBar)
        .field("maxTime", &T::maxTime)
        .field("timeLeft", &T::timeLeft)
        .field("controlGameObject", &T::controlGameObject);
}

void linearTimerScript::sceneStart() {
    timeBar = ownComponent<UIImage>(*this, "timeBar");
    timeLeft = maxTime;
}

void linearTimerScript::frameTick() {
    if (timeLeft > 0) {
        timeLeft -= deltaTime();
        timeBar->setFill(timeLeft / maxTime);
    } else {
        // Asked again every frame; the controller treats the repeats as one.
        controlGameObject->behaviour<MainControlGameScript>().showTimesUpPanel();
    }
}

// ---- editBarScript ----

void editBarScript::describe(ClassInfo<editBarScript>& c) {
    using T = editBarScript;
    c.field("editbar", &T::editbar)
        .field("editbarReversely", &T::editbarReversely)
        .field("counterBar", &T::counterBar);
}

void editBarScript::frameTick() {
    // However often a flag was raised since the last frame, it counts as one step.
    if (editbar) {
        editbar = false;
        counterBar->behaviour<linearCounterScript>().fillCounterBar();
    }
    if (editbarReversely) {
        editbarReversely = false;
        counterBar->behaviour<linearCounterScript>().unfillCounterBar();
    }
}

}  // namespace sp
