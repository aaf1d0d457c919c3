#include "frame/grownups.h"

#include <gtest/gtest.h>

#include "tests/harness/scene_harness.h"

namespace g = sp::grownups;

TEST(GrownupsDays, CountWholeDaysAcrossMonthsYearsAndLeapDays) {
    struct Case {
        const char *from, *to;
        int days;
    } cases[] = {
        {"2027-01-01", "2027-01-01", 0},  {"2026-12-31", "2027-01-01", 1},
        {"2027-01-02", "2027-01-01", -1}, {"2028-02-28", "2028-03-01", 2},
        {"2027-02-28", "2027-03-01", 1},  {"2026-01-01", "2027-01-01", 365},
        {"yesterday", "2027-01-01", 0},   {"2027-13-01", "2027-01-01", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(g::daysBetween(c.from, c.to), c.days) << c.from << " " << c.to;
}

// Times, minutes and the last day per activity; today and the seven days up to it, where a
// session dated after today (a clock put back) counts in neither total.
TEST(GrownupsSummary, CountsEachActivityAndTheDayAndWeekTotals) {
    using S = sp::PrefsStore::Session;
    const std::vector<S> sessions = {
        {3, "2027-01-10", 0, 120}, {3, "2027-01-04", 0, 60}, {3, "2027-01-03", 0, 600},
        {5, "2027-01-12", 0, 30},  {7, "2026-12-01", 0, 45}, {30, "2027-01-10", 0, 999},
    };
    std::array<bool, 26> done{};
    done[7] = true;
    const g::PlaySummary s = g::summarise(sessions, "2027-01-10", done);
    EXPECT_EQ(s.activities[3].times, 3);
    EXPECT_EQ(s.activities[3].seconds, 780);
    EXPECT_EQ(s.activities[3].lastDay, "2027-01-10");
    EXPECT_FALSE(s.activities[3].done);
    EXPECT_TRUE(s.activities[7].done);
    EXPECT_EQ(s.activities[7].lastDay, "2026-12-01");
    EXPECT_EQ(s.activities[0].times, 0);
    EXPECT_EQ(s.activities[0].lastDay, "");
    EXPECT_EQ(s.todaySeconds, 120);
    EXPECT_EQ(s.weekSeconds, 180);  // the 10th and the 4th; the 3rd is eight days back
}

// Time on the home map counts in the day's and the week's totals, as it does in the daily
// limit, and in no activity's row.
TEST(GrownupsSummary, HomeMapTimeCountsInTheTotalsOnly) {
    using S = sp::PrefsStore::Session;
    const int home = sp::PrefsStore::kHomeSession;
    const std::vector<S> sessions = {
        {home, "2027-01-10", 0, 300}, {home, "2027-01-08", 0, 40}, {2, "2027-01-10", 0, 60}};
    const g::PlaySummary s = g::summarise(sessions, "2027-01-10", {});
    EXPECT_EQ(s.todaySeconds, 360);
    EXPECT_EQ(s.weekSeconds, 400);
    int times = 0;
    for (const g::ActivityPlay& a : s.activities) times += a.times;
    EXPECT_EQ(times, 1);
}

// Only a value the area could have written is used; any other is named once (key and
// value), gives the default, and stays in the store.
class GrownupsSettings : public sp::test::SceneTest {};
TEST_F(GrownupsSettings, UnusableValuesAreNamedOnceAndGiveTheDefault) {
    struct Case {
        const char* key;
        const char* stored;
        int want;
        bool named;
    };
    const Case cases[] = {
        {g::kMusicVolume, "40", 40, false}, {g::kMusicVolume, "", 100, false},  {g::kMusicVolume, "0", 0, false},
        {g::kMusicVolume, "101", 100, true}, {g::kMusicVolume, "-1", 100, true}, {g::kMusicVolume, "4O", 100, true},
        {g::kMusicVolume, " 40", 100, true}, {g::kMusicVolume, "40 ", 100, true},
        {g::kMusicVolume, "99999999999", 100, true}, {g::kDailyLimit, "180", 180, false},
        {g::kDailyLimit, "25", 0, true},   {g::kDailyLimit, "190", 0, true},    {g::kCalm, "on", 1, false},
        {g::kCalm, "off", 0, false},       {g::kCalm, "yes", 0, true},
    };
    for (const Case& c : cases) {
        engine->prefs().setSetting(c.key, c.stored);
        const std::string key = c.key;
        auto read = [&] {
            return key == g::kDailyLimit ? g::dailyLimitMinutes() : key == g::kCalm ? int(g::calm()) : g::volume(c.key);
        };
        EXPECT_EQ(read(), c.want) << key << " " << c.stored;
        EXPECT_EQ(read(), c.want) << key << " " << c.stored;
        const std::vector<std::string> errors = takeErrors();
        ASSERT_EQ(errors.size(), c.named ? 1u : 0u) << key << " '" << c.stored << "'";
        if (c.named) {
            EXPECT_EQ(errors[0].rfind("prefs store: setting '" + key + "': expected ", 0), 0u) << errors[0];
            EXPECT_NE(errors[0].find(", got '" + std::string(c.stored) + "'"), std::string::npos) << errors[0];
        }
        EXPECT_EQ(engine->prefs().getSetting(c.key), c.stored);
    }
}
