// Times, intervals and counts a scene sets, where 0 or less would divide by zero or spawn
// every frame: refused as the scene loads, one line naming file, object and field.
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class BoundedFieldsTest : public SceneTest {};

// Each case builds a scene with one behaviour and one field set, so whether it loads hangs on that
// value.
TEST_F(BoundedFieldsTest, ZeroOrLessIsRefusedAndAboveZeroLoads) {
    struct Case {
        const char* cls;
        const char* field;
        // A double even for counts, so the refusal quotes it with a decimal point: -5 is dumped as
        // "-5.0".
        double value;
        bool loads;
    };
    // The bound is strict but has no higher minimum: 0 is refused while 0.01 loads.
    for (const Case& c : std::vector<Case>{{"slideShowScript", "slideTime", 0, false},
                                           {"slideShowScript", "slideTime", -1, false},
                                           {"slideShowScript", "slideTime", 0.5, true},
                                           {"linearCounterScript", "maxCount", -5, false},
                                           {"linearCounterScript", "maxCount", 0, false},
                                           {"linearCounterScript", "maxCount", 1, true},
                                           {"spawnFallingObjectsScript", "spawnRate", 0, false},
                                           {"spawnFallingObjectsScript", "spawnRate", 0.01, true},
                                           {"controlRunnerScript", "spawnRate", 0, false},
                                           {"controlRunnerScript", "timeToBoost", -2, false},
                                           {"pumpScript", "fireRate", 0, false},
                                           {"pumpScript", "fireRate", 2, true}}) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.field + " = " + std::to_string(c.value));
        // nlohmann::json turns a brace list of string-keyed pairs into an object and other lists
        // into arrays, so the extra braces around the object and the behaviour matter.
        json scene = {{"objects",
                       {{{"id", "holder"},
                         {"behaviours", {{{"class", c.cls}, {"fields", {{c.field, c.value}}}}}}}}}};
        // The result is the error text, empty on success; the name passed here becomes its prefix.
        std::string e = engine->loadSceneJson(scene, "bounds.json", 5);
        if (c.loads) {
            EXPECT_EQ(e, "");
        } else {
            EXPECT_EQ(e, "bounds.json: object 'holder': " + std::string(c.cls) + "." + c.field +
                             ": expected a number above 0, got " + json(c.value).dump());
            // One engine serves all the cases, so a count of one also needs earlier refusals not
            // to carry over.
            EXPECT_EQ(takeErrors().size(), 1u);
        }
    }
}

}  // namespace
}  // namespace sp::test
