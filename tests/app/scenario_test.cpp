// The scenario runner's object and place forms, and its FILE:LINE reports.
#include <sstream>

#include "app/scenario.h"
#include "tests/engine/engine_fixture.h"

namespace sp::test {

// Each test starts with the scene loaded by the constructor and drives a ScenarioRunner over it.
// The runner resolves the names in a script against the live engine and writes its reports to
// `out`, so tests check the failure count, the text, and what the behaviours recorded. A test that
// needs other objects calls load() again.
class ScenarioTest : public EngineTest {
protected:
    // Both Recorders matter to the numbering: "first" carries Recorder#0 and the inactive "second"
    // carries Recorder#1. The references in the fields go by id ("t", "u"), while the tests look
    // objects up by name, which is why the two differ here.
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
    // Returns either the name of the object found or the reason in parentheses, so one string
    // comparison covers both outcomes in a table. The parentheses keep a reason from passing for
    // an object name.
    std::string name(const std::string& form) {
        ScenarioRunner r(*engine, "t.txt", out);
        std::string why;
        GameObject* o = r.resolveObject(form, why);
        return o ? o->name : "(" + why + ")";
    }
    // Shared by the runners of one test and never cleared on its own. A test that loops over cases
    // has to empty it before each one, or earlier reports would count towards later checks.
    std::ostringstream out;
};

// Numbers and list indexes count from zero, and a class without a number means its first carrier.
// "Recorder#1" finds "second" although that object is inactive, so switching an object off does
// not renumber the others. A field form goes on to the object the field refers to:
// "Recorder#0.list[1]" ends at u, named "other target".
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
    // Dereferences the result at once, so it suits only places that must resolve. The place that
    // must not be found is therefore asked for directly, at the end of the test.
    auto at = [&](const std::string& p) { return *r.resolvePlace(p, why); };
    EXPECT_EQ(at("target"), engine->worldToScreen({2, 3, 0}));
    // The offset is added in world units before the projection: 2 + 0.5 and 3 - 1 give 2.5, 2.
    EXPECT_EQ(at("target+0.5,-1"), engine->worldToScreen({2.5f, 2, 0}));
    // The plus only marks where the offset begins; the number after it may have its own sign. Here
    // x is 2 - 0.65 = 1.35 and y stays 3.
    EXPECT_EQ(at("Recorder.other+-0.65,0"), engine->worldToScreen({1.35f, 3, 0}));
    // A bare pair is a world position and gets projected, while the px: prefix below gives screen
    // pixels that are taken unchanged.
    EXPECT_EQ(at("1,2"), engine->worldToScreen({1, 2, 0}));
    EXPECT_EQ(at("px:10,20"), (Vec2{10, 20}));
    EXPECT_EQ(at("btn"), (Vec2{200, 100})) << "UI objects stand in canvas pixels";
    // An offset does not rescue an unknown name: the whole place fails, rather than falling back
    // to 1,1.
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
    // Without quotes the words split, so only "other" is compared with the full name. The quoted
    // line right after it in the script passes.
    EXPECT_NE(s.find("t.txt:4: expected Recorder.list[1] = other, got other target"), std::string::npos) << s;
    // A field the class does not list is reported as missing, not as a wrong value.
    EXPECT_NE(s.find("t.txt:9: expected Recorder.calls = 1, got: Recorder has no field 'calls'"), std::string::npos) << s;
    EXPECT_NE(s.find("t.txt:12: expected Recorder.speed = 2, got 1.5"), std::string::npos) << s;
    EXPECT_NE(s.find("t.txt:13: unknown command 'bogus'"), std::string::npos) << s;
    // The script cannot read this counter, so it is read from the C++ object. It shows that "click
    // button:ping" reached the button's target exactly once.
    EXPECT_EQ(rec("first").calls, 1);
}

TEST_F(ScenarioTest, LogAndSoundChecksLookOnlySinceTheLastCheck) {
    ScenarioRunner r(*engine, "t.txt", out);
    // Both entries are made before run() starts, and the first check of each kind still has to see
    // them.
    log("hello");
    engine->soundsStarted().push_back("beep");
    int failed = r.run(
        "expect log hello\n"
        "expect nolog hello\n"
        "expect sound beep\n"
        "expect nosound beep\n"
        "expect log hello\n");
    // Only the fifth line fails. The first "expect log hello" uses the line up, so "expect nolog
    // hello" holds and a second search finds nothing. Logs and sounds are tracked apart: the beep
    // is still there after two log checks.
    EXPECT_EQ(failed, 1) << out.str();
    EXPECT_NE(out.str().find("t.txt:5: expected log line 'hello', got none"), std::string::npos) << out.str();
}

TEST_F(ScenarioTest, DragMovesThePointerAcrossFrames) {
    load(R"({"objects": [{"id": "cam", "camera": {}, "position": [0, 0, -10]},
        {"id": "d", "name": "d", "collider": {}, "behaviours": [{"class": "Recorder", "fields": {"label": "d"}}]}]})");
    ScenarioRunner r(*engine, "t.txt", out);
    r.startScene = 2;
    // The 5 is the number of frames the pointer takes to travel from d to world 3,0. The press,
    // the begin and the end must each come once however many frames there are.
    EXPECT_EQ(r.run("drag d 3,0 5\n"), 0) << out.str();
    auto j = take();
    EXPECT_EQ(std::count(j.begin(), j.end(), "d:pointerPressed"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "d:dragBegan"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "d:dragMoved"), 5);  // the first with the begin
    EXPECT_EQ(std::count(j.begin(), j.end(), "d:dragEnded"), 1);
}

// Depth, enabled behaviours, colliders and buttons that must not be there: each line alone,
// as it holds or fails, with what a failure says.
TEST_F(ScenarioTest, ObservationsOfDepthBehavioursCollidersAndButtons) {
    // The objects cover the states the table needs: "deep" has depth 3 and everything on, "flat"
    // has its collider and its Recorder off, "bare" has neither, and of the two buttons only "go"
    // is active. Recorder#0 is on "deep" and Recorder#1 on "flat".
    load(R"({"objects": [{"id": "cam", "camera": {}, "position": [0, 0, -10]},
        {"id": "a", "name": "deep", "position": [1, 2, 3], "collider": {},
         "behaviours": [{"class": "Recorder"}]},
        {"id": "b", "name": "flat", "collider": {"enabled": false},
         "behaviours": [{"class": "Recorder", "enabled": false}]},
        {"id": "c", "name": "bare"},
        {"id": "on", "name": "go", "ui": true, "image": {"picture": "box"}, "button": {"target": "a", "operation": "ping"}},
        {"id": "off", "name": "hidden", "ui": true, "active": false, "image": {"picture": "box"},
         "button": {"target": "a", "operation": "pingN"}}]})");
    struct Case {
        const char* line;
        const char* failure;  // nullptr: it holds
    };
    // Rows that look alike differ on purpose. "1,2" leaves depth unchecked, while "1,2,0" compares
    // it with 3 and fails. "2.5 0.6" holds because 3 is 0.5 away, within the tolerance given. A
    // missing collider is not an "off" one, so "bare off" fails. "nobutton pingN" holds because
    // that button is inactive, "nobutton next" because no button has that operation.
    for (Case c : std::initializer_list<Case>{
             {"expect position deep 1,2", nullptr},
             {"expect position deep 1,2,3", nullptr},
             {"expect position deep 1,2,0", "expected deep at 1,2,0, got 1,2,3"},
             {"expect position deep 1,2,3,4", "expected X,Y or X,Y,Z, got '1,2,3,4'"},
             {"expect z deep 3", nullptr},
             {"expect z deep 2.5 0.6", nullptr},
             {"expect z deep 0", "expected deep at z 0, got 3"},
             {"expect enabled Recorder", nullptr},
             {"expect enabled Recorder#0", nullptr},
             {"expect disabled Recorder#1", nullptr},
             {"expect disabled flat Recorder", nullptr},
             {"expect enabled Recorder#1", "expected Recorder#1 enabled, got disabled"},
             {"expect disabled deep Recorder", "expected deep Recorder disabled, got enabled"},
             {"expect enabled bare Recorder", "expected bare Recorder enabled, got: bare carries no Recorder"},
             {"expect enabled Recorder#4", "expected Recorder#4 enabled, got: no object #4 carries Recorder"},
             {"expect enabled Nobody", "expected Nobody enabled, got: expected Class, Class#K or OBJ Class, got 'Nobody'"},
             {"expect collider deep on", nullptr},
             {"expect collider flat off", nullptr},
             {"expect collider flat on", "expected the collider of flat on, got off"},
             {"expect collider bare off", "expected the collider of bare off, it has no collider"},
             {"expect collider deep maybe", "expected on or off, got 'maybe'"},
             {"expect nobutton pingN", nullptr},
             {"expect nobutton next", nullptr},
             {"expect nobutton ping", "expected no active button bound to ping, got 'go'"},
             {"expect nobutton", "'expect nobutton' needs 1 argument"},
         }) {
        out.str("");
        ScenarioRunner r(*engine, "t.txt", out);
        int failed = r.run(std::string(c.line) + "\n");
        if (!c.failure) {
            EXPECT_EQ(failed, 0) << c.line << "\n" << out.str();
        } else {
            EXPECT_EQ(failed, 1) << c.line << "\n" << out.str();
            // Compares the whole output, not a part of it, so a second report or a stray line
            // fails the case as well.
            EXPECT_EQ(out.str(), std::string("t.txt:1: ") + c.failure + "\n") << c.line;
        }
    }
}

// Lines that once passed, hung or misled: each refused in one line, or taken as meant.
TEST_F(ScenarioTest, RunnerLinesAreBoundedAndTakenAsMeant) {
    struct Case {
        const char* what;
        // A std::string and not a literal pointer, because one row is put together at run time
        // from the megabyte word.
        std::string script;
        int failures;
        const char* says;  // a part of the output; nullptr: nothing printed
        bool quitFirst = false;
    };
    const std::string huge(1 << 20, 'x');
    for (const Case& c : std::initializer_list<Case>{
             {"a wait past an int", "wait 1e12\n", 1, "t.txt:1: expected a wait of at most 100000000 frames, got '1e12'"},
             {"a tiny frame time", "dt 1e-30\nwait 1\n", 1, "t.txt:2: expected a wait of at most 100000000 frames"},
             {"a wait of hours", "wait 1e7\n", 1, "t.txt:1: expected a wait of at most 100000000 frames"},
             {"frames of hours", "frames 1000000000\n", 1, "t.txt:1: expected a frame count from 0 to 100000000"},
             {"a drag of hours", "drag first target 1000000000\n", 1, "t.txt:1: expected a frame count from 1 to 100000000"},
             {"the clock tells the play fed", "wait 1.5\nclock all\n", 0, "all: 1.5 s of play in "},
             {"where tells a world place in screen pixels", "where target+1,0\n", 0, "where target+1,0 856,144\n"},
             {"where names what it cannot find", "where nowhere\n", 1, "t.txt:1: expected a place, got 'nowhere'"},
             {"CRLF line ends", "expect scene 2\r\nexpect position target 2,3\r\nexpect value Recorder.speed 1.5\r\n", 0, nullptr},
             {"a word of a megabyte", "bogus" + huge + "\n", 1, "t.txt:1: unknown command 'bogusxxxxx"},
             // last: the quit stays
             {"expectations after the game quit",
              "frames 1\nexpect scene 2\nframes 2\nexpect active first\n", 2,
              "t.txt:1: the game quit\nt.txt:2: not checked: the game quit at line 1\n"
              "t.txt:4: not checked: the game quit at line 1\n",
              true},
         }) {
        out.str("");
        // Quits before the runner exists, so the script's very first frame already meets a game
        // that has ended.
        if (c.quitFirst) engine->quit();
        ScenarioRunner r(*engine, "t.txt", out);
        // The output is cut in the failure message so that an echoed megabyte word cannot flood
        // the test log.
        EXPECT_EQ(r.run(c.script), c.failures) << c.what << "\n" << out.str().substr(0, 2000);
        // A null `says` asks for complete silence. That is how the CRLF row shows that the
        // carriage return is not taken as part of the last argument.
        if (c.says)
            EXPECT_NE(out.str().find(c.says), std::string::npos) << c.what << "\n" << out.str().substr(0, 2000);
        else
            EXPECT_EQ(out.str(), "") << c.what;
        EXPECT_LT(out.str().size(), 600u) << c.what << ": error lines echo a shortened word";
    }
}

// A scene loaded since the last frame starts before a command acts on it, as in the game.
TEST_F(ScenarioTest, CommandsActOnAStartedScene) {
    load(R"({"objects": [{"id": "c", "name": "c", "behaviours": [{"class": "Recorder", "fields": {"label": "c"}}]},
        {"id": "b", "name": "b", "ui": true, "image": {"picture": "box"}, "button": {"target": "c", "operation": "ping"}}]})");
    // Empties the journal, so whatever is read after the run was recorded during the run,
    // including the scene start.
    take();
    ScenarioRunner r(*engine, "t.txt", out);
    EXPECT_EQ(r.run("click button:ping\npause-app\n"), 0) << out.str();
    auto j = take();
    // An assertion, because the indexed reads and back() below need a journal that is long enough.
    ASSERT_GE(j.size(), 3u);
    EXPECT_EQ(j[0], "c:sceneStart");
    EXPECT_EQ(j[1], "c:ping");
    EXPECT_EQ(std::count(j.begin(), j.end(), "c:sceneStart"), 1);
    EXPECT_EQ(j.back(), "c:paused");
}

// Over a long run only what the checks still need is kept, and never more than a bound.
TEST_F(ScenarioTest, LogAndSoundHistoryIsBoundedAndForgottenOnceChecked) {
    Console& con = engine->console();
    // Lines dropped plus lines held is the number ever logged. Taking it first leaves out whatever
    // was logged before this test began, so the check below can ask for exactly 100000 more.
    const size_t before = con.linesDropped() + con.lines().size();
    for (int i = 0; i < 100000; ++i) log("line " + std::to_string(i));
    EXPECT_LE(con.lines().size(), 2 * RecentLines::kKeep);
    EXPECT_EQ(con.linesDropped() + con.lines().size(), before + 100000);
    for (int i = 0; i < 100000; ++i) engine->soundLog().push("beep");
    EXPECT_LE(engine->soundsStarted().size(), 2 * RecentLines::kKeep);

    ScenarioRunner r(*engine, "t.txt", out);
    for (int i = 0; i < 500; ++i) log("before");
    log("needle");
    log("after");
    engine->soundLog().push("boop");
    // "after" was logged before the run, yet the third line must still find it. So a successful
    // check gives up history only as far as the line it matched, not everything logged so far.
    EXPECT_EQ(r.run("expect log needle\nexpect sound boop\nexpect log after\n"), 0) << out.str();
    EXPECT_EQ(con.lines().size(), 0u) << "lines the checks have passed are not kept";
    EXPECT_EQ(engine->soundsStarted().size(), 0u);
    log("later");
    // The same runner runs again and carries on where it stopped: it sees the new line, and
    // "needle" does not come back.
    EXPECT_EQ(r.run("expect log later\nexpect nolog needle\n"), 0) << out.str();
}

}  // namespace sp::test
