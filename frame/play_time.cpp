#include "frame/play_time.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "frame/frame_common.h"
#include "frame/grownups.h"
#include "frame/level_controller.h"

namespace sp {

namespace {

namespace g = grownups;

// Played seconds not yet written to the store, so a second of play is not a commit.
double unsaved = 0;
constexpr double kSaveEvery = 10;

void saveUsed(int seconds) { prefs().setSetting(g::kLimitUsed, std::to_string(seconds)); }

// What the store's settings say of the limit, read again only once they changed: the
// clock asks on every frame.
struct Stored {
    std::uint64_t stamp = 0;
    int limitMinutes = 0, used = 0, granted = 0;
};

const Stored& stored() {
    static Stored s;
    if (const std::uint64_t now = prefs().settingsStamp(); s.stamp != now)
        s = {now, g::dailyLimitMinutes(), g::number(g::kLimitUsed, 0, 0, 1 << 30),
             g::number(g::kLimitGranted, 0, 0, 1 << 30)};
    return s;
}

// Moves the limit's day on to today when the local date has moved forward; false when it
// stays (the same day, or the clock put back).
bool rollDay() {
    const std::string today = g::localDay(engine().wallClock());
    // Staying depends on today and the stored day alone: while neither moved, the dates
    // are not read and parsed again.
    static std::uint64_t stayedStamp = 0;
    static std::string stayedToday;
    if (prefs().settingsStamp() == stayedStamp && today == stayedToday) return false;
    const std::string day = prefs().getSetting(g::kLimitDay);
    if ((!day.empty() && g::daysBetween(day, today) <= 0 && g::daysBetween("1970-01-01", day) > 0) ||
        day == today) {
        stayedStamp = prefs().settingsStamp();
        stayedToday = today;
        return false;
    }
    prefs().setSetting(g::kLimitDay, today);
    saveUsed(0);
    prefs().setSetting(g::kLimitGranted, "0");
    unsaved = 0;
    return true;
}

int usedSeconds() { return stored().used + int(unsaved); }
int grantedSeconds() { return stored().granted; }

}  // namespace

void playTimeScript::describe(ClassInfo<playTimeScript>& c) {
    using T = playTimeScript;
    c.field(SP_MEMBER(T, restingPanel))
        .field(SP_MEMBER(T, goodnight))
        .field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, panelSeconds));
}

bool playTimeScript::timeIsUp() {
    const int limit = stored().limitMinutes;
    return limit > 0 && usedSeconds() >= limit * 60 + grantedSeconds();
}

int playTimeScript::usedToday() { return usedSeconds(); }

int playTimeScript::leftToday() {
    return std::max(0, stored().limitMinutes * 60 + grantedSeconds() - usedSeconds());
}

void playTimeScript::grant() {
    rollDay();
    const int limit = g::dailyLimitMinutes() * 60;
    // Fifteen minutes from now when time is up, else fifteen more on what is left.
    const int granted = std::max(grantedSeconds(), usedSeconds() - limit) + g::kGrantSeconds;
    prefs().setSetting(g::kLimitGranted, std::to_string(granted));
}

playTimeScript::~playTimeScript() {
    // The visit's last seconds, as the scene goes.
    if (session_ >= 0 && Engine::exists())
        prefs().updateSession(session_, int(std::lround(sessionSeconds_)));
    if (Engine::exists() && unsaved >= 1) {
        const int used = usedSeconds();
        unsaved = 0;
        saveUsed(used);
    }
}

void playTimeScript::sceneStart() {
    const int scene = activeSceneIndex();
    activity_ = scene >= kFirstActivityScene && scene < kFirstActivityScene + kActivityCount;
    if (!audioS && gameObject().audio) audioS = ownComponent<AudioSource>(*this, "audioS");
    if (restingPanel) restingPanel->setActive(false);
    rollDay();
    if (activity_ && timeIsUp()) {
        sp::loadScene(kHomeScene);  // what is left of today is rest
        return;
    }
    session_ = prefs().beginSession(activity_ ? scene - kFirstActivityScene : PrefsStore::kHomeSession,
                                    g::localDay(engine().wallClock()),
                                    std::int64_t(engine().wallClock()));
    if (!activity_ && timeIsUp()) rest(true);
}

void playTimeScript::appPauseChanged(bool paused) { paused_ = paused; }

void playTimeScript::frameTick() {
    // A clock moved on by a scenario counts as play, unless it moved into another day.
    const double advanced = engine().takeAdvancedClock();
    const bool newDay = rollDay();
    if (!paused_) count(engine().unscaledDeltaTime() + (newDay ? 0 : advanced));

    const bool up = timeIsUp();
    if (!activity_) {
        if (up != resting_) rest(up);
        return;
    }
    if (!up) {
        panelShownFor_ = 0;
        return;
    }
    // Time is up: the activity plays on to its end panel, which stays a moment.
    if (endPanelShown()) panelShownFor_ += engine().unscaledDeltaTime();
    if (panelShownFor_ >= panelSeconds) sp::loadScene(kHomeScene);
}

void playTimeScript::count(double seconds) {
    if (seconds <= 0) return;
    unsaved += seconds;
    if (unsaved >= kSaveEvery) {
        const int used = usedSeconds();
        unsaved -= std::floor(unsaved);
        saveUsed(used);
    }
    if (session_ < 0) return;
    sessionSeconds_ += seconds;
    if (sessionSeconds_ - sessionSaved_ >= kSaveEvery) {
        sessionSaved_ = sessionSeconds_;
        prefs().updateSession(session_, int(std::lround(sessionSeconds_)));
    }
}

void playTimeScript::rest(bool on) {
    resting_ = on;
    if (restingPanel) restingPanel->setActive(on);
    if (on && audioS && !goodnight.empty()) playClip(audioS, goodnight);
}

bool playTimeScript::endPanelShown() const {
    auto* c = gameObject().tryBehaviour<MainControlGameScript>();
    if (!c) return true;  // no panels to wait for
    for (const ObjRef* p : {&c->youWinPanel, &c->youLosePanel, &c->timesUpPanel})
        if (*p && (*p)->activeInHierarchy()) return true;
    return false;
}

}  // namespace sp
