#include "frame/grownups.h"

#include <charconv>
#include <ctime>
#include <set>
#include <utility>

namespace sp::grownups {

void unusable(const std::string& key, const std::string& value, const std::string& expected) {
    // Read every frame: each bad value is named the first time only. The store keeps it
    // until a grown-up sets the setting again.
    static std::set<std::pair<std::string, std::string>> named;
    if (!named.insert({key, value}).second) return;
    engine().console().error("prefs store: setting '" + key + "': expected " + expected +
                             ", got '" + value + "'");
}

int number(const std::string& key, int fallback, int lo, int hi, int step) {
    const std::string text = prefs().getSetting(key);
    if (text.empty()) return fallback;
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi || v % step) {
        unusable(key, text,
                 (step > 1 ? "a multiple of " + std::to_string(step) + " "
                           : std::string("a whole number ")) +
                     "from " + std::to_string(lo) + " to " + std::to_string(hi));
        return fallback;
    }
    return v;
}

bool isOn(const std::string& key) {
    const std::string text = prefs().getSetting(key);
    if (!text.empty() && text != "on" && text != "off") unusable(key, text, "on or off");
    return text == "on";
}

int volume(const char* key) { return number(key, 100, 0, 100); }

int dailyLimitMinutes() { return number(kDailyLimit, 0, 0, kLimitMost, kLimitStep); }

bool calm() { return isOn(kCalm); }
bool locked() { return isOn(kLocked); }

void applyVolumes(Engine& e) {
    using G = Engine::SoundGroup;
    const float soft = calm() ? kCalmEffects : 1.f;
    e.setGroupVolume(G::voice, float(volume(kVoiceVolume)) / 100.f);
    e.setGroupVolume(G::effects, float(volume(kEffectsVolume)) / 100.f * soft);
    e.setGroupVolume(G::music, float(volume(kMusicVolume)) / 100.f);
}

std::string localDay(double secondsSinceEpoch) {
    const std::time_t t = std::time_t(secondsSinceEpoch);
    // Asked every frame by the play clock: the date is worked out again only when the
    // second moves on.
    static std::time_t keptAt = -1;
    static std::string kept;
    if (t == keptAt && !kept.empty()) return kept;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    keptAt = t;
    kept = buf;
    return kept;
}

namespace {

// Days since 1970-01-01 of a "YYYY-MM-DD", or false.
bool dayNumber(const std::string& day, long& out) {
    int y = 0, m = 0, d = 0;
    if (day.size() != 10 || std::sscanf(day.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3 || m < 1 ||
        m > 12 || d < 1 || d > 31)
        return false;
    // Days from civil, for the proleptic Gregorian calendar.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    out = era * 146097 + doe - 719468;
    return true;
}

}  // namespace

int daysBetween(const std::string& from, const std::string& to) {
    long a = 0, b = 0;
    if (!dayNumber(from, a) || !dayNumber(to, b)) return 0;
    return int(b - a);
}

PlaySummary summarise(const std::vector<PrefsStore::Session>& sessions, const std::string& today,
                      const std::array<bool, 26>& done) {
    PlaySummary s;
    for (size_t k = 0; k < done.size(); ++k) s.activities[k].done = done[k];
    for (const PrefsStore::Session& row : sessions) {
        const bool home = row.activity == PrefsStore::kHomeSession;
        if (!home && (row.activity < 0 || row.activity >= int(s.activities.size()))) continue;
        if (!home) {
            ActivityPlay& a = s.activities[size_t(row.activity)];
            ++a.times;
            a.seconds += row.seconds;
            if (a.lastDay.empty() || daysBetween(a.lastDay, row.day) > 0) a.lastDay = row.day;
        }
        // The totals count the home map too, as the daily limit does: both are time in
        // the game, and a parent reads one against the other.
        const int ago = daysBetween(row.day, today);
        if (row.day == today) s.todaySeconds += row.seconds;
        // A session dated after today (the clock was put back) counts in neither total.
        if (row.day == today || (ago > 0 && ago < 7)) s.weekSeconds += row.seconds;
    }
    return s;
}

}  // namespace sp::grownups
