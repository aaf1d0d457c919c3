// The counter bar's step marks follow the bar's own number of steps.
#include "frame/bar_steps.h"

#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class BarStepsTest : public SceneTest {};

// Marks appear for the whole counts 2, 5 and 12, each with its own picture. Counts outside that
// range (1, 13, 900) and the fractional 2.5 leave the image disabled.
TEST_F(BarStepsTest, MarksMatchTheBarOrAreLeftOut) {
    struct Case {
        std::string maxCount;
        std::string picture;  // empty: no marks drawn
    };
    for (const Case& c : std::vector<Case>{{"2", "ui-bar-steps-2"},
                                           {"5", "ui-bar-steps-5"},
                                           {"12", "ui-bar-steps-12"},
                                           {"1", ""},
                                           {"13", ""},
                                           {"900", ""},
                                           {"2.5", ""}}) {
        SCOPED_TRACE(c.maxCount);
        // maxCount is spliced in without quotes, so the scene gets a JSON number and 2.5 arrives
        // as a fraction.
        loadActivity(5, R"("counterBarFrame": {"active": true},
            "counterBar": {"behaviours": [{"class": "linearCounterScript",
                                           "fields": {"maxCount": )" +
                            c.maxCount + "}}]}");
        UIImage& marks = *obj("counterBarSteps").image;
        EXPECT_EQ(marks.enabled, !c.picture.empty());
        // The picture matters only while the marks are enabled; a disabled image may hold any
        // name.
        if (!c.picture.empty()) { EXPECT_EQ(marks.sprite.name, c.picture); }
    }
}

}  // namespace
}  // namespace sp::test
