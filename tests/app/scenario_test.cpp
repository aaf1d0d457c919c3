// The scenario runner's object and place forms, and its FILE:LINE reports.
#include <sstream>

#include "app/scenario.h"
#include "tests/engine/engine_fixture.h"

namespace sp::test {

class ScenarioTest : public EngineTest {
protected:
    ScenarioTest() {
        load(R"({"objects": [
            {"id": "cam", "name": "cam", "camera": {}, "position": [0, 0, -10]},
            {"id": "c0", "name": "first", "position": [1, 0],
             "behaviours": [{"class": "Recorder", "fields": {"other": "t", "list": ["t", "u"], "speed": 1.5}}]},
            {"id": "c1", "name": "second", "active": false, "behaviours": [{"class": "Recorder", "fields": {"flag": true}}]},
            {"id": "t", "name": "target", "position": [2, 3]},
            {"id": "u", "name": "other target", "position": [-2, -1]},
            {"id": "btn", "name": "btn", "ui": true, "position": [200, 100], "image": {"picture": "box"},
             "button": {"target": "c0", "operation": "ping"}}]})");
    }
    std::string name(const std::string& form) {
        ScenarioRunner r(*engine, "t.txt", out);
        std::string why;
        GameObject* o = r.resolveObject(form, why);
        return o ? o->name : "(" + why + ")";
    }
    std::ostringstream out;
};

TEST_F(ScenarioTest, ObjectForms) {
    struct Case {
        const char* form;
        const char* name;
    };
    for (Case c : std::initializer_list<Case>{{"first", "first"},
                                              {"Recorder#0", "first"},
                                              {"Recorder#1", "second"},
                                              {"Recorder.other", "target"},
                                              {"Recorder#0.list[1]", "other target"},
                                              {"Recorder.list[0]", "target"},
                                              {"button:ping", "btn"},
                                              {"Recorder#5", "(no object #5 carries Recorder)"},
                                              {"Recorder.list[7]", "(Recorder.list has 2 entries)"},
                                              {"nobody", "(no object named 'nobody')"}})
        EXPECT_EQ(name(c.form), c.name) << c.form;
}

TEST_F(ScenarioTest, PlacesWithOffsets) {
    ScenarioRunner r(*engine, "t.txt", out);
    std::string why;
    auto at = [&](const std::string& p) { return *r.resolvePlace(p, why); };
    EXPECT_EQ(at("target"), engine->worldToScreen({2, 3, 0}));
    EXPECT_EQ(at("target+0.5,-1"), engine->worldToScreen({2.5f, 2, 0}));
    EXPECT_EQ(at("Recorder.other+-0.65,0"), engine->worldToScreen({1.35f, 3, 0}));
    EXPECT_EQ(at("1,2"), engine->worldToScreen({1, 2, 0}));
    EXPECT_EQ(at("px:10,20"), (Vec2{10, 20}));
    EXPECT_EQ(at("btn"), (Vec2{200, 100})) << "UI objects stand in canvas pixels";
    EXPECT_FALSE(r.resolvePlace("ghost+1,1", why));
}

TEST_F(ScenarioTest, ExpectationsReportFileAndLine) {
    ScenarioRunner r(*engine, "t.txt", out);
    r.startScene = 2;
    int failed = r.run(
        "expect value Recorder.speed 1.5\n"
        "expect value Recorder#1.flag true\n"
        "expect value Recorder.other target\n"
        "expect value Recorder.list[1] other target\n"  // a name with a space needs quotes
        "expect value Recorder.list[1] \"other target\"\n"
        "# a comment\n"
        "expect active button:ping\n"
        "click button:ping\n"
        "expect value Recorder.calls 1\n"
        "expect inactive second\n"
        "expect position target 2,3\n"
        "expect value Recorder.speed 2\n"
        "bogus command\n");
    EXPECT_EQ(failed, 4) << out.str();
    std::string s = out.str();
    EXPECT_NE(s.find("t.txt:4: expected Recorder.list[1] = other, got other target"), std::string::npos) << s;
    EXPECT_NE(s.find("t.txt:9: expected Recorder.calls = 1, got: Recorder has no field 'calls'"), std::string::npos) << s;
    EXPECT_NE(s.find("t.txt:12: expected Recorder.speed = 2, got 1.5"), std::string::npos) << s;
    EXPECT_NE(s.find("t.txt:13: unknown command 'bogus'"), std::string::npos) << s;
    EXPECT_EQ(rec("first").calls, 1);
}

TEST_F(ScenarioTest, LogAndSoundChecksLookOnlySinceTheLastCheck) {
    ScenarioRunner r(*engine, "t.txt", out);
    log("hello");
    engine->soundsStarted().push_back("beep");
    int failed = r.run(
        "expect log hello\n"
        "expect nolog hello\n"
        "expect sound beep\n"
        "expect nosound beep\n"
        "expect log hello\n");
    EXPECT_EQ(failed, 1) << out.str();
    EXPECT_NE(out.str().find("t.txt:5: expected log line 'hello', got none"), std::string::npos) << out.str();
}

TEST_F(ScenarioTest, DragMovesThePointerAcrossFrames) {
    load(R"({"objects": [{"id": "cam", "camera": {}, "position": [0, 0, -10]},
        {"id": "d", "name": "d", "collider": {}, "behaviours": [{"class": "Recorder", "fields": {"label": "d"}}]}]})");
    ScenarioRunner r(*engine, "t.txt", out);
    r.startScene = 2;
    EXPECT_EQ(r.run("drag d 3,0 5\n"), 0) << out.str();
    auto j = take();
    EXPECT_EQ(std::count(j.begin(), j.end(), "d:pointerPressed"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "d:dragBegan"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "d:dragMoved"), 5);  // the first with the begin
    EXPECT_EQ(std::count(j.begin(), j.end(), "d:dragEnded"), 1);
}

}  // namespace sp::test
