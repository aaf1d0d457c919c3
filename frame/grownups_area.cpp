/*
 * Shows what was played and lets the settings be changed, with the store as the one source of what
 * is on screen. Each change is written to the store first, and refresh() then reads everything
 * back and writes the texts and slider fills anew. frameTick handles the back key, and while no
 * panel is open it follows the finger for the sliders and for the reset buttons, which need a long
 * hold. The state kept between frames is only which slider or reset button the finger is on and
 * how far it has got.
 */
#include "frame/grownups_area.h"

#include <cmath>
#include <cstdio>

#include "frame/frame_common.h"
#include "frame/grownups.h"
#include "frame/page_texts.h"
#include "frame/play_time.h"
#include "frame/progress.h"

namespace sp {

namespace {

namespace g = grownups;

// Sliders, setting keys and texts are matched by index, so all of them keep the order voice,
// effects, music.
const char* const kVolumeKeys[] = {g::kVoiceVolume, g::kEffectsVolume, g::kMusicVolume};
const char* const kVolumeTexts[] = {"area-voice", "area-effects", "area-music"};

// Rounds to the nearest minute: 89 seconds give 1 and 90 give 2. From 1 to 29 seconds the result
// would be 0, so these get a text of their own, while a true 0 is still written as 0.
std::string minutes(int seconds) {
    if (seconds > 0 && seconds < 30) return pageText("area-under-a-minute");  // played, if only briefly
    return pageText("area-minutes", {{"n", std::to_string((seconds + 30) / 60)}});
}

// Treats the position as the centre of the image, with the edges counted as inside. An object
// without an image has no extent, so only its exact centre would match.
bool inside(const GameObject& o, Vec2 p) {
    const Vec2 c = o.position().xy();
    const Vec2 half = o.image ? o.image->size * 0.5f : Vec2{0, 0};
    return p.x >= c.x - half.x && p.x <= c.x + half.x && p.y >= c.y - half.y &&
           p.y <= c.y + half.y;
}

}  // namespace

void grownupsAreaScript::describe(ClassInfo<grownupsAreaScript>& c) {
    using T = grownupsAreaScript;
    c.field(SP_MEMBER(T, rows))
        .field(SP_MEMBER(T, todayText))
        .field(SP_MEMBER(T, weekText))
        .field(SP_MEMBER(T, sliders))
        .field(SP_MEMBER(T, sliderTexts))
        .field(SP_MEMBER(T, sliderSamples))
        .field(SP_MEMBER(T, sliderSources))
        .field(SP_MEMBER(T, calmText))
        .field(SP_MEMBER(T, lockedText))
        .field(SP_MEMBER(T, limitText))
        .field(SP_MEMBER(T, grantBtn))
        .field(SP_MEMBER(T, resetButtons))
        .field(SP_MEMBER(T, resetAllButton))
        .field(SP_MEMBER(T, holdRing))
        .field(SP_MEMBER(T, resetSound))
        .field(SP_MEMBER(T, click))
        .field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, resetHoldSeconds))
        .field(SP_MEMBER(T, languagePanel))
        .field(SP_MEMBER(T, accessPanel))
        .field(SP_MEMBER(T, languageText))
        .field(SP_MEMBER(T, accessText))
        .method(SP_MEMBER(T, openLanguage))
        .method(SP_MEMBER(T, openAccess))
        .method(SP_MEMBER(T, closePanels))
        .method(SP_MEMBER(T, toggleCalm))
        .method(SP_MEMBER(T, toggleLocked))
        .method(SP_MEMBER(T, limitDown))
        .method(SP_MEMBER(T, limitUp))
        .method(SP_MEMBER(T, grantTime))
        .method(SP_MEMBER(T, closeArea))
        .method(SP_MEMBER(T, resetActivity))
        .method(SP_MEMBER(T, resetAll));
}

void grownupsAreaScript::sceneStart() {
    if (!audioS) audioS = ownComponent<AudioSource>(*this, "audioS");
    // The area runs at normal time whatever the scale was before.
    setTimeScale(1);
    // Wrong counts are only logged; the row loop in refresh() stops at the shorter of the two
    // lists.
    if (rows.size() != size_t(kActivityCount) || resetButtons.size() != size_t(kActivityCount))
        log("grownupsAreaScript: rows and resetButtons want one entry per activity (" +
            std::to_string(kActivityCount) + ")");
    if (sliders.size() != 3 || sliderTexts.size() != 3)
        log("grownupsAreaScript: sliders and sliderTexts want voice, effects and music");
    holdRing.obj->setActive(false);
    // Both panels start closed, since frameTick leaves sliders and resets alone while either is
    // open.
    languagePanel->setActive(false);
    accessPanel->setActive(false);
    refresh();
}

// Works everything out again from the store and the play clock. The handlers call it after their
// change and so need not know which texts depend on it.
void grownupsAreaScript::refresh() {
    std::array<bool, kActivityCount> done{};
    // Either the stored key or this run's flag makes an activity done, which is why a reset has to
    // clear both.
    for (int k = 0; k < kActivityCount; ++k)
        done[size_t(k)] = prefs().hasKey(mainSceneStarsScript::prefsKey(k)) ||
                          mainSceneStarsScript::completedLevels[size_t(k)];
    const std::string today = g::localDay(engine().wallClock());
    const g::PlaySummary s = g::summarise(prefs().sessions(), today, done);
    for (size_t k = 0; k < rows.size() && k < s.activities.size(); ++k) {
        const g::ActivityPlay& a = s.activities[k];
        showPageText(rows[k], "area-row",
                     {{"state", pageText(a.done ? "area-done" : "area-open")},
                      {"times", std::to_string(a.times)},
                      {"minutes", minutes(a.seconds)},
                      {"last", a.lastDay.empty() ? pageText("area-never") : a.lastDay}});
    }
    showPageText(todayText, "area-today", {{"minutes", minutes(s.todaySeconds)}});
    showPageText(weekText, "area-week", {{"minutes", minutes(s.weekSeconds)}});
    for (size_t i = 0; i < sliders.size() && i < 3; ++i) {
        const int v = g::volume(kVolumeKeys[i]);
        sliders[i]->setFill(float(v) / 100.f);
        // The bar is still filled when its text is absent from the list.
        if (i < sliderTexts.size())
            showPageText(sliderTexts[i], kVolumeTexts[i], {{"n", std::to_string(v)}});
    }
    showPageText(calmText, g::calm() ? "area-calm-on" : "area-calm-off");
    showPageText(lockedText, g::locked() ? "area-locked-on" : "area-locked-off");
    // A limit of 0 means no limit, so there is nothing left to show and nothing to grant.
    const int limit = g::dailyLimitMinutes();
    // What is left shows too, so a grant is seen to count and is not pressed again.
    if (limit == 0)
        showPageText(limitText, "area-limit-off");
    else
        showPageText(limitText, "area-limit",
                     {{"limit", minutes(limit * 60)},
                      {"played", minutes(playTimeScript::usedToday())},
                      {"left", minutes(playTimeScript::leftToday())}});
    if (grantBtn) grantBtn->setActive(limit > 0);
    if (languageText) {
        const Language* lang = findLanguage(engine().assets().languages(), engine().assets().language());
        // When the language in use is not found in the list, the name is left empty.
        showPageText(languageText, "area-language", {{"name", lang ? lang->name : ""}});
    }
    if (accessText) showPageText(accessText, "area-access", {{"mode", accessModeText()}});
}

std::string grownupsAreaScript::accessModeText() const {
    switch (engine().access().mode()) {
        case AccessMode::Touch: return pageText("access-touch");
        case AccessMode::Keys: return pageText("access-keys");
        case AccessMode::OneSwitch: return pageText("access-one-switch");
        case AccessMode::TwoSwitch: return pageText("access-two-switch");
    }
    // Reached only by a value outside the four modes. The switch has no default, so a compiler
    // that checks enum switches can point out a new mode without a text.
    return "";
}

void grownupsAreaScript::openLanguage() {
    if (!click.empty()) playClip(audioS, click);
    languagePanel->setActive(true);
}

void grownupsAreaScript::openAccess() {
    if (!click.empty()) playClip(audioS, click);
    accessPanel->setActive(true);
}

// Closes both panels whichever was open, so one method serves either of them.
void grownupsAreaScript::closePanels() {
    languagePanel->setActive(false);
    accessPanel->setActive(false);
    refresh();  // the access entry says the mode chosen in its panel
}

bool grownupsAreaScript::panelOpen() const {
    return languagePanel->activeInHierarchy() || accessPanel->activeInHierarchy();
}

void grownupsAreaScript::frameTick() {
    // The back key closes what is open first, so it leaves the area one step at a time.
    if (input().backKeyDown()) return panelOpen() ? closePanels() : closeArea();
    if (panelOpen()) return;  // the sliders and resets lie under the panel
    trackSliders();
    trackResetHold();
}

// A finger on a slider sets it in steps of ten, heard at each step.
void grownupsAreaScript::trackSliders() {
    const Input& in = input();
    // Lifting the finger lets go of the slider, so the next one has to be chosen by a new press.
    if (!in.pointerHeld()) {
        sliding_ = -1;
        return;
    }
    const Vec2 p = in.pointerPosition();
    // The slider is chosen at the press only. After that the finger may leave the bar and still
    // move it, while a press that began elsewhere does nothing when it passes over a bar.
    if (in.pointerPressedThisFrame()) {
        sliding_ = -1;
        for (size_t i = 0; i < sliders.size(); ++i)
            if (inside(*sliders[i].obj, p)) sliding_ = int(i);
        // No step is ever -1, so the first touch counts as a change and is stored and heard even
        // where the volume stays the same.
        lastStep_ = -1;
    }
    if (sliding_ < 0) return;
    UIImage& bar = *sliders[size_t(sliding_)];
    const float left = sliders[size_t(sliding_)].obj->position().x - bar.size.x * 0.5f;
    // A finger beyond either end of the bar counts as being at that end.
    const float t = std::clamp((p.x - left) / bar.size.x, 0.f, 1.f);
    // A finger at 0.34 of the width gives 3.4, rounded to 3, so 30; at 0.37 it gives 40.
    const int value = int(std::lround(t * 10)) * 10;
    // A finger resting within one step stops here, or the store would be written and the sample
    // restarted on every frame.
    if (value == lastStep_) return;
    lastStep_ = value;
    prefs().setSetting(kVolumeKeys[sliding_], std::to_string(value));
    // applyVolumes reads the settings, so it comes after the store is written, and before the
    // sample, which is then heard at the new volume.
    g::applyVolumes(engine());
    const size_t i = size_t(sliding_);
    if (i < sliderSamples.size() && i < sliderSources.size() && !sliderSamples[i].empty())
        playClip(sliderSources[i], sliderSamples[i]);
    refresh();
}

// A reset happens only after its button is held down for resetHoldSeconds, by one finger
// that pressed on it and stayed there.
void grownupsAreaScript::trackResetHold() {
    const Input& in = input();
    // No finger, or more than one, gives null here, and that ends a hold further down just as
    // sliding off the button does.
    GameObject* over = in.pointerHeld() && in.touchCount() == 1
                           ? engine().uiObjectAt(in.pointerPosition())
                           : nullptr;
    auto isReset = [&](const GameObject* o) {
        if (!o) return false;
        if (o == resetAllButton.get()) return true;
        for (const ObjRef& b : resetButtons)
            if (b.get() == o) return true;
        return false;
    };
    // Only a press that lands on a reset button starts a hold; a finger that slides onto one later
    // does not. The ring is laid over the button at the button's size.
    if (in.pointerPressedThisFrame() && isReset(over)) {
        holding_ = over;
        held_ = 0;
        holdRing.obj->setActive(true);
        holdRing.obj->setPosition(over->position());
        if (over->image) holdRing->size = over->image->size;
    }
    // Once broken, a hold is not taken up again when the finger comes back: it needs a new press,
    // which counts from 0.
    if (holding_ && over != holding_) {
        holding_ = nullptr;
        holdRing.obj->setActive(false);
    }
    if (!holding_) return;
    // Unscaled time keeps the hold at its full length in real seconds, whatever the time scale.
    held_ += engine().unscaledDeltaTime();
    holdRing->setFill(float(held_ / resetHoldSeconds));
    if (held_ < resetHoldSeconds) return;
    // The hold is cleared before the reset runs, so a finger that stays down resets once and must
    // be lifted before it can start another.
    GameObject* chosen = holding_;
    holding_ = nullptr;
    holdRing.obj->setActive(false);
    if (chosen == resetAllButton.get()) return resetAll();
    for (size_t k = 0; k < resetButtons.size(); ++k)
        if (resetButtons[k].get() == chosen) return resetActivity(int(k));
}

// Removes the stored key and this run's flag together; if either were left, refresh() would still
// show the activity as done. An index outside the activities changes nothing.
void grownupsAreaScript::resetActivity(int activity) {
    if (activity < 0 || activity >= kActivityCount) return;
    prefs().removeKey(mainSceneStarsScript::prefsKey(activity));
    prefs().dropCompletion(activity);
    mainSceneStarsScript::completedLevels[size_t(activity)] = false;
    log("reset activity " + std::to_string(activity));
    if (!resetSound.empty()) playClip(audioS, resetSound);
    refresh();
}

void grownupsAreaScript::resetAll() {
    prefs().deleteAll();
    // The flags live in memory apart from the store, so emptying the store alone would leave
    // activities won in this run marked as done.
    mainSceneStarsScript::completedLevels.fill(false);
    log("reset all activities");
    if (!resetSound.empty()) playClip(audioS, resetSound);
    refresh();
}

void grownupsAreaScript::toggleCalm() {
    // calm() is true for "on" alone, so a missing or unusable value is switched to "on" by the
    // first press.
    prefs().setSetting(g::kCalm, g::calm() ? "off" : "on");
    // Calm mode also halves the effects volume, so the group volumes are set again at once.
    g::applyVolumes(engine());
    if (!click.empty()) playClip(audioS, click);
    refresh();
}

void grownupsAreaScript::toggleLocked() {
    prefs().setSetting(g::kLocked, g::locked() ? "off" : "on");
    if (!click.empty()) playClip(audioS, click);
    refresh();
}

// The clamp makes the buttons stop at the ends: down from 0 asks for -10 and stores 0, up from 180
// asks for 190 and stores 180. Both ends are multiples of the step, as dailyLimitMinutes()
// requires of a stored value.
void grownupsAreaScript::setLimit(int minutesValue) {
    prefs().setSetting(g::kDailyLimit,
                       std::to_string(std::clamp(minutesValue, 0, g::kLimitMost)));
    if (!click.empty()) playClip(audioS, click);
    refresh();
}

void grownupsAreaScript::limitDown() { setLimit(g::dailyLimitMinutes() - g::kLimitStep); }
void grownupsAreaScript::limitUp() { setLimit(g::dailyLimitMinutes() + g::kLimitStep); }

void grownupsAreaScript::grantTime() {
    playTimeScript::grant();
    // This text is fixed and does not follow kGrantSeconds, so a change there needs one here too.
    log("granted 15 minutes");
    if (!click.empty()) playClip(audioS, click);
    refresh();
}

// Nothing is left to save on the way out, as each change was handed to the store when it was made.
void grownupsAreaScript::closeArea() { sp::loadScene(kCoverScene); }

}  // namespace sp
