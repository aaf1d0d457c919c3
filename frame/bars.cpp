#include "frame/bars.h"

#include <algorithm>

#include "frame/ending.h"
#include "frame/frame_common.h"
#include "frame/level_controller.h"

namespace sp {

// ---- linearCounterScript ----

void linearCounterScript::describe(ClassInfo<linearCounterScript>& c) {
    using T = linearCounterScript;
    c.field(SP_MEMBER(T, counterBar))
        .field(SP_MEMBER(T, maxCount), FieldBound::Positive)
        .field(SP_MEMBER(T, counter))
        .field(SP_MEMBER(T, timeWaitedBeforeYouWinPanelShows))
        .field(SP_MEMBER(T, controlGameObject))
        .method(SP_MEMBER(T, fillCounterBar))
        .method(SP_MEMBER(T, unfillCounterBar))
        .method(SP_MEMBER(T, YouWin))
        .method(SP_MEMBER(T, Youlose));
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
        endActivity(*this, *controlGameObject, SP_METHOD(YouWin), timeWaitedBeforeYouWinPanelShows);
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
        scheduleCall(SP_METHOD(Youlose), 1);
    } else {
        counterBar->setFill(counter / maxCount);
    }
}

void linearCounterScript::YouWin() { youWinOn(*controlGameObject); }

void linearCounterScript::Youlose() {
    controlGameObject->behaviour<MainControlGameScript>().youLose();
}

// ---- linearTimerScript ----

void linearTimerScript::describe(ClassInfo<linearTimerScript>& c) {
    using T = linearTimerScript;
    c.field(SP_MEMBER(T, timeBar))
        .field(SP_MEMBER(T, maxTime))
        .field(SP_MEMBER(T, timeLeft))
        .field(SP_MEMBER(T, controlGameObject));
}

void linearTimerScript::sceneStart() {
    timeBar = ownComponent<UIImage>(*this, "timeBar");
    timeLeft = maxTime;
}

void linearTimerScript::frameTick() {
    if (timeLeft > 0) {
        // Played by keys or switches, the time runs slower (or not at all), as chosen.
        float slower = engine().access().timerFactor();
        if (slower > 0) timeLeft -= deltaTime() / slower;
        timeBar->setFill(timeLeft / maxTime);
    } else {
        // Asked again every frame; the controller treats the repeats as one.
        controlGameObject->behaviour<MainControlGameScript>().showTimesUpPanel();
    }
}

// ---- editBarScript ----

void editBarScript::describe(ClassInfo<editBarScript>& c) {
    using T = editBarScript;
    c.field(SP_MEMBER(T, editbar))
        .field(SP_MEMBER(T, editbarReversely))
        .field(SP_MEMBER(T, counterBar));
}

void editBarScript::requestFill() {
    editbar = true;
    ++fills_;
}

void editBarScript::requestUnfill() {
    editbarReversely = true;
    ++unfills_;
}

void editBarScript::frameTick() {
    // A flag written directly counts as one step however often it was raised; counted
    // requests give one step each. All fills come before the unfills.
    if (editbar) {
        editbar = false;
        int n = std::max(1, fills_);
        fills_ = 0;
        for (int i = 0; i < n; ++i) counterBar->behaviour<linearCounterScript>().fillCounterBar();
    }
    fills_ = 0;
    if (editbarReversely) {
        editbarReversely = false;
        int n = std::max(1, unfills_);
        unfills_ = 0;
        for (int i = 0; i < n; ++i) counterBar->behaviour<linearCounterScript>().unfillCounterBar();
    }
    unfills_ = 0;
}

}  // namespace sp
