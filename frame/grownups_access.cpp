/*
 * Turns button presses into access choices and shows which choices are in force. Each handler
 * turns away an index outside its table, hands the choice to the engine's access functions and
 * ends in changed(), which clicks and calls refresh(). refresh() reads the access layer back
 * instead of trusting the pressed index, so the tints also come out right when the scene opens.
 */
#include "frame/grownups_access.h"

#include <cmath>

#include "engine/access_choice.h"
#include "frame/frame_common.h"
#include "frame/page_texts.h"

namespace sp {

namespace {

// A button's place in modeButtons is its index here, so the two orders must match; the speeds and
// timers below work the same way.
constexpr AccessMode kModes[] = {AccessMode::Touch, AccessMode::Keys, AccessMode::OneSwitch,
                                 AccessMode::TwoSwitch};
constexpr int kSpeeds[] = {50, 75, 100};
// refresh() compares these with what timersName returns, so the spelling must agree with it.
const char* const kTimers[] = {"double", "off", "normal"};
constexpr float kStepBy = 0.5f;
const Color kChosen{140, 233, 154, 255};

// Tints the chosen button and gives the others back the default colour, so an earlier choice does
// not stay marked. Buttons without an image are passed over.
void mark(const std::vector<ObjRef>& buttons, size_t chosen) {
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->image) buttons[i]->image->tint = i == chosen ? kChosen : Color{};
}

}  // namespace

void grownupsAccessScript::describe(ClassInfo<grownupsAccessScript>& c) {
    using T = grownupsAccessScript;
    c.field(SP_MEMBER(T, modeButtons))
        .field(SP_MEMBER(T, speedButtons))
        .field(SP_MEMBER(T, timerButtons))
        .field(SP_MEMBER(T, stepText))
        .field(SP_MEMBER(T, click))
        .field(SP_MEMBER(T, audioS))
        .method(SP_MEMBER(T, chooseMode))
        .method(SP_MEMBER(T, stepDown))
        .method(SP_MEMBER(T, stepUp))
        .method(SP_MEMBER(T, chooseSpeed))
        .method(SP_MEMBER(T, chooseTimers));
}

void grownupsAccessScript::sceneStart() {
    if (!audioS) audioS = ownComponent<AudioSource>(*this, "audioS");
    // A wrong count is only reported: the scene goes on, and mark() tints whatever buttons there
    // are.
    if (modeButtons.size() != std::size(kModes) || speedButtons.size() != std::size(kSpeeds) ||
        timerButtons.size() != std::size(kTimers))
        engine().console().error(
            "grownupsAccessScript: modeButtons, speedButtons and timerButtons want 4, 3 and 3 "
            "buttons");
    refresh();
}

void grownupsAccessScript::chooseMode(int mode) {
    if (mode < 0 || size_t(mode) >= std::size(kModes)) return;
    // Mode and step are set by one call, so the current step is passed along to keep it; setStep
    // does the same with the mode.
    chooseAccess(engine(), kModes[mode], engine().access().step());
    changed();
}

void grownupsAccessScript::setStep(float seconds) {
    AccessLayer& a = engine().access();
    chooseAccess(engine(), a.mode(),
                 std::clamp(seconds, AccessLayer::kMinStep, AccessLayer::kMaxStep));
    changed();
}

void grownupsAccessScript::stepDown() { setStep(engine().access().step() - kStepBy); }
void grownupsAccessScript::stepUp() { setStep(engine().access().step() + kStepBy); }

void grownupsAccessScript::chooseSpeed(int index) {
    if (index < 0 || size_t(index) >= std::size(kSpeeds)) return;
    chooseAccessSpeed(engine(), kSpeeds[index]);
    changed();
}

void grownupsAccessScript::chooseTimers(int index) {
    if (index < 0 || size_t(index) >= std::size(kTimers)) return;
    chooseAccessTimers(engine(), kTimers[index]);
    changed();
}

void grownupsAccessScript::changed() {
    if (!click.empty()) playClip(audioS, click);
    refresh();
}

void grownupsAccessScript::refresh() {
    const AccessLayer& a = engine().access();
    // Index 0 stands when nothing matches, so the first button of a row is then the marked one.
    size_t mode = 0, speed = 0, timers = 0;
    for (size_t i = 0; i < std::size(kModes); ++i)
        if (kModes[i] == a.mode()) mode = i;
    const float s = a.chosenSpeed();
    // The speed is a float fraction, so 75 is matched as 0.75 within a small tolerance and not by
    // equality.
    for (size_t i = 0; i < std::size(kSpeeds); ++i)
        if (std::fabs(float(kSpeeds[i]) / 100 - s) < 1e-3f) speed = i;
    const std::string t = timersName(a.chosenTimerFactor());
    for (size_t i = 0; i < std::size(kTimers); ++i)
        if (t == kTimers[i]) timers = i;
    mark(modeButtons, mode);
    mark(speedButtons, speed);
    mark(timerButtons, timers);
    // Half seconds: one decimal, written with the language's own mark.
    const int tenths = int(std::lround(a.step() * 10));
    // A step of 1.5 gives 15 tenths, written as 1, the mark and 5; a step of 2 gives 20 and is
    // written as 2 alone.
    std::string step = std::to_string(tenths / 10);
    if (tenths % 10) step += pageText("decimal-mark") + std::to_string(tenths % 10);
    showPageText(stepText, "access-step", {{"s", step}});
}

}  // namespace sp
