#pragma once
// The grown-ups' settings as the game reads them from the store, and what was played as the
// area shows it. Everything stays on the device, in the prefs store.
#include <array>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace sp::grownups {

// The build index of the grown-ups' area: apart from the activities, so no "next" button
// and no picker ever leads there.
constexpr int kAreaScene = 40;

// Setting keys; volumes are whole percents, switches "on" or "off", the limit minutes.
inline constexpr const char* kVoiceVolume = "volume-voice";
inline constexpr const char* kEffectsVolume = "volume-effects";
inline constexpr const char* kMusicVolume = "volume-music";
inline constexpr const char* kCalm = "calm";
inline constexpr const char* kLocked = "locked";
inline constexpr const char* kDailyLimit = "daily-limit";
// The limit's own bookkeeping: the local day it counts, seconds played on it, and the
// seconds a grown-up granted on it.
inline constexpr const char* kLimitDay = "limit-day";
inline constexpr const char* kLimitUsed = "limit-used";
inline constexpr const char* kLimitGranted = "limit-granted";

constexpr int kLimitStep = 10;   // minutes
constexpr int kLimitMost = 180;  // minutes
constexpr int kGrantSeconds = 15 * 60;
// Calm mode plays the effects this much softer.
constexpr float kCalmEffects = 0.5f;

// Names a stored value the game cannot use, once, on the console (key, value and what was
// expected); the caller goes on with the default.
void unusable(const std::string& key, const std::string& value, const std::string& expected);
// A whole number from a setting (a multiple of step), or fallback when it holds none; a
// value out of lo..hi is named and gives fallback.
int number(const std::string& key, int fallback, int lo, int hi, int step = 1);
bool isOn(const std::string& key);  // "on"; "off" or nothing is off, anything else is named
int volume(const char* key);        // 0 to 100, default 100
int dailyLimitMinutes();            // 0 (off) or a multiple of kLimitStep
bool calm();
bool locked();

// Sets the engine's group volumes from the settings (calm softens the effects).
void applyVolumes(Engine& e);

// The local date of a moment, "YYYY-MM-DD".
std::string localDay(double secondsSinceEpoch);
// Whole days from one "YYYY-MM-DD" to another (negative when `to` is earlier); 0 when
// either is not a date.
int daysBetween(const std::string& from, const std::string& to);

// What was played of one activity.
struct ActivityPlay {
    bool done = false;
    int times = 0;
    int seconds = 0;
    std::string lastDay;  // "" when never played
};
struct PlaySummary {
    std::array<ActivityPlay, 26> activities{};
    int todaySeconds = 0;
    int weekSeconds = 0;  // today and the six days before it
};
// From the store's sessions; `done` from progress keys and completions won this run. The
// home map's sessions count in the totals only.
PlaySummary summarise(const std::vector<PrefsStore::Session>& sessions, const std::string& today,
                      const std::array<bool, 26>& done);

}  // namespace sp::grownups
