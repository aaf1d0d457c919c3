// Scene files: everything is checked before the scene replaces the current one, and each
// fault is one line naming file, object, field and what was expected.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/engine/engine_fixture.h"

namespace sp::test {

// One row of the table of faults. `what` also becomes the test's name, so two rows must not end up
// the same once their punctuation is replaced by underscores.
struct BadScene {
    const char* what;
    const char* json;
    const char* message;  // a part of the one line
};

// Joins the engine fixture with a parameter, so that every row runs as a test of its own with a
// fresh fixture.
class LoaderErrors : public EngineTest, public ::testing::WithParamInterface<BadScene> {};

// A good scene goes in first and the bad one is then tried on top of it. The checks cover both
// halves of the promise: the fault is reported once, on one line, and the earlier scene is still
// the active one.
TEST_P(LoaderErrors, OneClearLineAndTheCurrentSceneStays) {
    load(R"({"objects": [{"id": "keep", "name": "keep"}]})", 5);
    const BadScene& bad = GetParam();
    // Counted after the good load, so that the bad one must add exactly one error to the console,
    // whatever was there before.
    int before = engine->console().errorCount();
    std::string e = loadError(bad.json);
    EXPECT_NE(e.find(bad.message), std::string::npos) << bad.what << ": " << e;
    EXPECT_EQ(e.find('\n'), std::string::npos);
    EXPECT_EQ(engine->console().errorCount(), before + 1);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for a prefix.
    EXPECT_EQ(e.rfind("test.json", 0), 0u) << "starts with the file: " << e;
    // 5 is the index the good scene was loaded with; a loader that switched scenes before checking
    // would have changed it.
    EXPECT_EQ(engine->activeSceneIndex(), 5);
    EXPECT_NE(engine->find("keep"), nullptr);
}

// Many of the numbers are chosen to be finite and still useless. 3e38 fits a float, whose largest
// value is about 3.4e38, so a check for infinity would let it through, and only a range stops it.
// A duration of 1e-40 is above 0, but one divided by it is about 1e40, which no float holds. In
// the ring of likes, "a" follows "c", "c" follows "b" and "b" follows "a", and the fault is
// reported at "b".
INSTANTIATE_TEST_SUITE_P(
    Table, LoaderErrors,
    ::testing::Values(
        BadScene{"unknown class",
                 R"({"objects": [{"id": "o", "behaviours": [{"class": "Nope"}]}]})",
                 "object 'o': behaviours[0]: unknown behaviour class 'Nope'"},
        BadScene{
            "unknown field",
            R"({"objects": [{"id": "o", "behaviours": [{"class": "Recorder", "fields": {"spede": 1}}]}]})",
            "object 'o': Recorder.spede: unknown field"},
        BadScene{
            "wrong type",
            R"({"objects": [{"id": "o", "behaviours": [{"class": "Recorder", "fields": {"speed": "fast"}}]}]})",
            "Recorder.speed: expected a number, got string"},
        BadScene{
            "dangling id",
            R"({"objects": [{"id": "o", "behaviours": [{"class": "Recorder", "fields": {"other": "ghost"}}]}]})",
            "Recorder.other: refers to object 'ghost', which is not in the scene"},
        BadScene{
            "dangling id in an array",
            R"({"objects": [{"id": "o", "behaviours": [{"class": "Recorder", "fields": {"list": ["o", "x"]}}]}]})",
            "Recorder.list[1]: refers to object 'x'"},
        BadScene{
            "component missing",
            R"({"objects": [{"id": "o", "behaviours": [{"class": "Recorder", "fields": {"sound": "o"}}]}]})",
            "object 'o' has no audio source"},
        BadScene{"path leaving assets",
                 R"({"objects": [{"id": "o", "sprite": {"picture": "../secret/x.png"}}]})",
                 "leaves assets/"},
        BadScene{"absolute path",
                 R"({"objects": [{"id": "o", "sprite": {"picture": "/etc/passwd"}}]})",
                 "must be relative to assets/"},
        BadScene{"missing picture",
                 R"({"objects": [{"id": "o", "sprite": {"picture": "unicorn"}}]})",
                 "picture 'unicorn' is not described"},
        BadScene{"missing sound", R"({"objects": [{"id": "o", "audio": {"clip": "roar"}}]})",
                 "sound 'roar' is not described"},
        BadScene{"missing file",
                 R"({"objects": [{"id": "o", "sprite": {"picture": "files/none.png"}}]})",
                 "asset file 'files/none.png' is missing"},
        BadScene{"duplicate id", R"({"objects": [{"id": "o"}, {"id": "o"}]})",
                 "the id 'o' is used twice"},
        BadScene{"unknown object key", R"({"objects": [{"id": "o", "postion": [1, 2]}]})",
                 "unknown object key 'postion'"},
        BadScene{"unknown scene key", R"({"objets": []})", "unknown scene key 'objets'"},
        BadScene{"bad vector", R"({"objects": [{"id": "o", "position": [1, "a"]}]})",
                 "object.position: expected a number"},
        BadScene{
            "button without operation target",
            R"({"objects": [{"id": "o", "ui": true, "button": {"target": "o", "operation": "fly"}}]})",
            "target 'o' has no behaviour with operation fly"},
        BadScene{"button to an unknown method",
                 R"({"objects": [{"id": "o", "behaviours": [{"class": "Recorder"}], "ui": true,
                    "button": {"target": "o", "behaviour": "Recorder", "operation": "fly"}}]})",
                 "Recorder has no operation 'fly'"},
        BadScene{"own ancestor",
                 R"({"objects": [{"id": "a", "parent": "b"}, {"id": "b", "parent": "a"}]})",
                 "cannot be its own ancestor"},
        BadScene{"shared file outside", R"({"uses": ["../../etc/passwd"], "objects": []})",
                 "leaves assets/"},
        BadScene{
            "clip too short for a finite step",
            R"({"objects": [{"id": "o", "animator": {"clips": [{"path": [[0, 0], [1, 0]], "duration": 1e-40}]}}]})",
            "animator.clips[0].duration: expected a duration from 0.001 to 1000000 seconds"},
        BadScene{"clip turning without bound",
                 R"({"objects": [{"id": "o", "animator": {"clips": [{"rotate": 1e30}]}}]})",
                 "animator.clips[0].rotate: expected a value within"},
        BadScene{
            "clip path far away",
            R"({"objects": [{"id": "o", "animator": {"clips": [{"path": [[0, 0], [1e30, 0]]}]}}]})",
            "animator.clips[0].path: expected a value within"},
        // Sizes and speeds the front end turns into pixels: refused here, not cast later.
        BadScene{"sprite beyond any screen",
                 R"({"objects": [{"id": "o", "sprite": {"size": [3e38, 1]}}]})",
                 "object 'o': sprite.size: expected a value within"},
        BadScene{"particles faster than finite",
                 R"({"objects": [{"id": "o", "particles": {"speed": 3e38}}]})",
                 "object 'o': particles.speed: expected a value within"},
        BadScene{"particles falling without bound",
                 R"({"objects": [{"id": "o", "particles": {"gravity": -3e38}}]})",
                 ": particles.gravity: expected a value within"},
        BadScene{"image beyond any screen",
                 R"({"objects": [{"id": "o", "ui": true, "image": {"size": [1, 1e30]}}]})",
                 ": image.size: expected a value within"},
        BadScene{"text beyond any screen",
                 R"({"objects": [{"id": "o", "ui": true, "text": {"text": "a", "size": 1e30}}]})",
                 ": text.size: expected a value within"},
        BadScene{"darkness without light",
                 R"({"objects": [{"id": "o", "darkness": {"radius": 0}}]})",
                 "darkness.radius: expected a radius above 0"},
        BadScene{"darkness too soft", R"({"objects": [{"id": "o", "darkness": {"soft": 1.5}}]})",
                 "darkness.soft: expected 0 to 1"},
        BadScene{"sprite of no size", R"({"objects": [{"id": "o", "sprite": {"size": [0, 1]}}]})",
                 "object 'o': sprite.size: expected a size above 0, got [0.0,1.0]"},
        BadScene{"image inside out", R"({"objects": [{"id": "o", "ui": true, "image": {"size": [-100, 100]}}]})",
                 "object 'o': image.size: expected a size above 0"},
        BadScene{"button of no size", R"({"objects": [{"id": "o", "behaviours": [{"class": "Recorder"}], "ui": true,
                    "button": {"target": "o", "operation": "ping", "size": [0, 0]}}]})",
                 "object 'o': button.size: expected a size above 0"},
        BadScene{"text of negative size", R"({"objects": [{"id": "o", "ui": true, "text": {"size": -3}}]})",
                 "object 'o': text.size: expected a number above 0, got -3"},
        BadScene{"text of an unknown entry", R"({"objects": [{"id": "o", "ui": true, "text": {"entry": "title"}}]})",
                 "object 'o': text.entry: no text 'title'"},
        BadScene{"text both fixed and an entry",
                 R"({"objects": [{"id": "o", "ui": true, "text": {"text": "a", "entry": "title"}}]})",
                 "object 'o': text.entry: a text has either \"text\" or \"entry\""},
        BadScene{"particles of no size", R"({"objects": [{"id": "o", "particles": {"size": 0}}]})",
                 "object 'o': particles.size: expected a number above 0"},
        BadScene{"particles that never live", R"({"objects": [{"id": "o", "particles": {"life": -1}}]})",
                 "object 'o': particles.life: expected a number above 0"},
        BadScene{"like an unknown object", R"({"objects": [{"id": "b", "like": "ghost"}]})",
                 "object 'b': like: no object with the id 'ghost' in this file"},
        BadScene{"like not an id", R"({"objects": [{"id": "b", "like": 3}]})",
                 "object 'b': like: expected the id of another object of this file"},
        BadScene{"like in a ring", R"({"objects": [{"id": "a", "like": "c"}, {"id": "b", "like": "a"}, {"id": "c", "like": "b"}]})",
                 "object 'b': like: 'a' is, through its own like, like this object"},
        BadScene{"like itself", R"({"objects": [{"id": "a", "like": "a"}]})", "object 'a': like: an object cannot be like itself"},
        BadScene{"like an object of a shared file", R"({"uses": ["shared/pair.json"], "objects": [{"id": "b", "like": "left"}]})",
                 "object 'b': like: no object with the id 'left' in this file"},
        BadScene{"an override making a like", R"({"uses": ["shared/pair.json"], "overrides": {"left": {"like": "right"}}})",
                 "object 'left': overrides: an override cannot make an object like another"},
        BadScene{"a like's own field", R"({"objects": [{"id": "a", "behaviours": [{"class": "Recorder"}]},
                    {"id": "b", "like": "a", "behaviours": [{"class": "Recorder", "fields": {"speed": "fast"}}]}]})",
                 "object 'b' (like 'a'): Recorder.speed: expected a number, got string"},
        BadScene{"a like's own component", R"({"objects": [{"id": "a", "sprite": {"size": [1, 1]}},
                    {"id": "b", "like": "a", "sprite": {"size": [0, 1]}}]})",
                 "object 'b' (like 'a'): sprite.size: expected a size above 0"},
        BadScene{"a like's unknown key", R"({"objects": [{"id": "a"}, {"id": "b", "like": "a", "postion": [1, 2]}]})",
                 "object 'b' (like 'a'): postion: unknown object key 'postion'"},
        BadScene{"not an object", R"([1, 2, 3])", "expected a JSON object"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names. "a like's own
        // field" becomes "a_like_s_own_field".
        std::string n = info.param.what;
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// The text stops in the middle of a string, as a half-written file would. This goes through
// loadSceneFile, because the parsing fault arises before there is any JSON value to hand to
// loadSceneJson.
TEST_F(EngineTest, TruncatedFileIsOneLineAndNoCrash) {
    std::string path = ::testing::TempDir() + "starpath-" + std::to_string(getpid()) + "-truncated.json";
    {
        // The inner block closes the stream, and so flushes it, before the engine opens the same
        // file.
        std::ofstream out(path);
        out << R"({"objects": [{"id": "o", "name": "o", "behaviours": [{"class": "Rec)";
    }
    std::string e = engine->loadSceneFile(path, 3);
    EXPECT_NE(e.find("not valid JSON"), std::string::npos) << e;
    EXPECT_EQ(e.find('\n'), std::string::npos);
}

// A chain of 5000 objects, far past the limit of 64 levels. Walking from every object up to the
// root would take 0 + 1 + ... + 4999 steps, about 12.5 million, so the depth should be refused
// without finishing such walks. No time is measured here; a slow loader would show only as a slow
// test.
TEST_F(EngineTest, LongParentChainsAreRefusedQuickly) {
    nlohmann::json objs = nlohmann::json::array();
    for (int i = 0; i < 5000; ++i) {
        nlohmann::json o = {{"id", "o" + std::to_string(i)}};
        // Object o0 is the root, and each later one hangs under the one before it.
        if (i > 0) o["parent"] = "o" + std::to_string(i - 1);
        objs.push_back(o);
    }
    std::string e = engine->loadSceneJson({{"objects", objs}}, "chain.json", 3);
    EXPECT_NE(e.find("objects nest more than 64 levels deep"), std::string::npos) << e;
    // The limit must hold whatever the order of the list. In the first pass a parent has been seen
    // before its child; after the reversal it has not, so a depth worked out in a single pass down
    // the list would miss the chain.
    std::reverse(objs.begin(), objs.end());  // children listed before their parents
    e = engine->loadSceneJson({{"objects", objs}}, "chain.json", 3);
    EXPECT_NE(e.find("objects nest more than 64 levels deep"), std::string::npos) << e;
}

// The value is built in memory, so no limit in a text parser can catch it. loadSceneJson has to
// check the depth for itself before it walks the value.
TEST_F(EngineTest, DeeplyNestedSceneInMemoryIsRefused) {
    nlohmann::json deep = nlohmann::json::array();
    // Every turn wraps the value in one more array, giving about 200 levels against a limit of 64.
    // The call to array() is spelled out because plain braces around a single JSON value may copy
    // it instead of wrapping it.
    for (int i = 0; i < 200; ++i) deep = nlohmann::json::array({deep});
    nlohmann::json scene = {{"objects", deep}};
    std::string e = engine->loadSceneJson(scene, "deep.json", 3);
    EXPECT_EQ(e, "deep.json: nested more than 64 levels deep");
}

// Overrides are keyed by object id and change just what they mention. "left" gets a new position
// and speed, and "right" a new drawing order; the checks on size, layer and label show that the
// rest still comes from the shared file.
TEST_F(EngineTest, SharedFilesAndOverridesCompose) {
    load(R"({"uses": ["shared/pair.json"],
             "overrides": {"left": {"position": [-3, 0],
                                    "behaviours": [{"class": "Recorder", "fields": {"speed": 9}}]},
                           "right": {"sprite": {"order": 7}}},
             "objects": [{"id": "mine", "name": "mine"}]})");
    EXPECT_EQ(obj("left").position().x, -3.f);
    EXPECT_EQ(obj("right").sprite->order, 7);
    EXPECT_EQ(obj("right").sprite->size, (Vec2{2, 3})) << "an override merges into the component";
    EXPECT_EQ(obj("right").sprite->layer, "Back");
    EXPECT_FLOAT_EQ(rec("left").speed, 9.f);
    EXPECT_EQ(rec("left").label, "L") << "fields not overridden keep the shared value";
    // The reference between the two shared objects still resolves after the override has been
    // merged into the behaviour that holds it.
    EXPECT_EQ(rec("left").other.get(), &obj("right"));
    EXPECT_NE(engine->find("mine"), nullptr);
}

// Shared files written into a scratch scenes folder; each is {"uses": [next x uses], objects}.
class SharedExpansion : public ::testing::Test {
protected:
    // Describes one file to generate. `next` is listed `uses` times over in that file, so the
    // reads multiply from level to level while the files on disk stay small.
    struct Shared {
        std::string name;
        std::string next;  // the file it uses, "" for none
        int uses;
        int objects;        // id-less objects of its own
        size_t padding;     // bytes of comment
    };
    // `objects` is compared only when `line` is empty, so the failing rows leave it at 0.
    struct Case {
        const char* what;
        std::vector<Shared> files;
        const char* line;  // "" when the scene loads
        size_t objects;    // loaded, when it does
    };
    // mkdtemp replaces the X's in place and creates the folder, so it needs a writable buffer that
    // it can alter, and `templ` holds the real name afterwards. If it fails, the exception ends
    // the test before anything is written.
    SharedExpansion() {
        std::string templ = (std::filesystem::temp_directory_path() / "starpath-uses-XXXXXX").string();
        if (!mkdtemp(templ.data())) throw std::runtime_error("no scratch folder");
        dir_ = templ;
    }
    // The form with an error code is used because an exception leaving a destructor would end the
    // whole test program.
    ~SharedExpansion() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Writes the files, builds a new engine over the scratch folder and loads a scene that uses
    // the first file alone. Returns the error line, or an empty string when the scene loads.
    // `files` must not be empty, since its front is the entry point.
    std::string load(const std::vector<Shared>& files) {
        for (const Shared& f : files) {
            // The padding goes into a comment string, so a file can grow in bytes without gaining
            // objects. That lets the byte limit and the object limit be reached separately.
            nlohmann::json j = {{"comment", std::string(f.padding, 'x')}, {"objects", nlohmann::json::array()}};
            // Round brackets give the vector a count and a value: 30 and "b.json" make a list that
            // names b.json thirty times.
            if (!f.next.empty()) j["uses"] = std::vector<std::string>(size_t(f.uses), f.next);
            // The objects have no id on purpose. A file is brought in many times over, and
            // repeated ids would be refused as duplicates before the limits were reached.
            for (int i = 0; i < f.objects; ++i) j["objects"].push_back(nlohmann::json::object());
            std::ofstream(dir_ / f.name) << j.dump();
        }
        EngineOptions o;
        o.assetsDir = std::string(STARPATH_SOURCE_DIR) + "/tests/fixtures/assets";
        o.scenesDir = dir_.string();
        // A new engine for every call starts with an empty console, which is why a caller can
        // expect an error count of exactly 1.
        engine_ = std::make_unique<Engine>(testRegistry(), o);
        engine_->console().setSink(nullptr);
        nlohmann::json scene = {{"uses", {files.front().name}}, {"objects", nlohmann::json::array()}};
        return engine_->loadSceneJson(scene, "wide.json", 2);
    }
    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
};

// Each row aims at one limit. In "many bytes", c.json is wanted 30 x 30 = 900 times at over 2000
// bytes, about 1.8 million bytes against 1024 KB, with no objects at all. In "many objects",
// b.json comes in three times with 1500 objects: two copies make 3000, and the third makes 4500,
// past 4096. "Just within" brings in 40 x 100 = 4000 and must load. The file using itself is small
// and has no objects, so only the depth limit can stop it.
TEST_F(SharedExpansion, WhatUsesBringsInIsBoundedInDepthBytesAndObjects) {
    for (const Case& c : std::vector<Case>{
             // Four small files each using the next 30 times: 810,000 reads unless bounded.
             {"wide and deep",
              {{"a.json", "b.json", 30, 0, 500}, {"b.json", "c.json", 30, 0, 500}, {"c.json", "d.json", 30, 0, 500},
               {"d.json", "", 0, 1, 500}},
              "wide.json: uses: shared file 'd.json' takes the shared files read past 1024 KB", 0},
             {"many bytes, no objects",
              {{"a.json", "b.json", 30, 0, 0}, {"b.json", "c.json", 30, 0, 0}, {"c.json", "", 0, 0, 2000}},
              "wide.json: uses: shared file 'c.json' takes the shared files read past 1024 KB", 0},
             {"many objects in one file", {{"a.json", "b.json", 3, 0, 0}, {"b.json", "", 0, 1500, 0}},
              "takes the objects of shared files past 4096", 0},
             {"a file using itself", {{"a.json", "a.json", 1, 0, 0}}, "wide.json: uses: shared files nest too deeply", 0},
             {"just within", {{"a.json", "b.json", 40, 0, 0}, {"b.json", "", 0, 100, 0}}, "", 4000},
         }) {
        // Adds the row's name to any failure below, including one raised inside load().
        SCOPED_TRACE(c.what);
        std::string e = load(c.files);
        EXPECT_EQ(e.find('\n'), std::string::npos);
        // Looks at the first character, which is the terminator when the row expects the scene to
        // load.
        if (*c.line) {
            EXPECT_NE(e.find(c.line), std::string::npos) << e;
            EXPECT_EQ(engine_->console().errorCount(), 1);
        } else {
            EXPECT_EQ(e, "");
            // The count must be exact: neither the scene nor a.json has objects of its own, so all
            // 4000 come from the forty copies of b.json.
            EXPECT_EQ(engine_->objects().size(), c.objects);
        }
        // The rows reuse names such as a.json, so what one row wrote must not be there for the
        // next to find. The folder itself is made again because load() writes into it without
        // creating it.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directory(dir_);
    }
}

// The objects form chains on purpose. "b" copies "a" and changes position, size and speed; "c"
// copies "b", so it must see b's speed of 2 and not a's 1. "d" copies "e", which stands further
// down and is itself a copy of "a", so likes cannot be settled in one pass from top to bottom.
TEST_F(EngineTest, AnObjectLikeAnotherIsItsCopyWithItsOwnChangesMergedIn) {
    load(R"({"objects": [
        {"id": "a", "name": "plate", "tag": "object", "active": false, "position": [1, 2], "parent": "holder",
         "sprite": {"picture": "dot", "size": [2, 3], "order": 4},
         "behaviours": [{"class": "Recorder", "fields": {"label": "A", "speed": 1, "other": "holder"}}],
         "children": [{"id": "aChild"}]},
        {"id": "b", "like": "a", "position": [5, 2], "sprite": {"size": [1, 1]},
         "behaviours": [{"class": "Recorder", "fields": {"speed": 2}}]},
        {"id": "c", "like": "b", "name": "c", "active": true},
        {"id": "d", "like": "e"},
        {"id": "e", "like": "a", "tag": "later", "children": [{"id": "eChild", "like": "aChild"}]},
        {"id": "holder"},
        {"id": "x", "name": "x", "behaviours": [{"class": "Recorder"}]},
        {"id": "y", "like": "x", "behaviours": [{"class": "Recorder", "fields": {"flag": true}}]}]})");
    // Looks objects up by their id in the scene file. Names would not do, because "a", "b", "d"
    // and "e" are all called "plate" after copying.
    auto named = [&](const std::string& id) -> GameObject& {
        for (auto& o : engine->objects())
            if (o->sceneId == id) return *o;
        // The failure is recorded, and the first object is returned so that the reference stays
        // valid and the remaining checks can run. This needs the scene to have loaded at least one
        // object.
        ADD_FAILURE() << "no object " << id;
        return *engine->objects().front();
    };
    GameObject& b = named("b");
    EXPECT_EQ(b.name, "plate");
    EXPECT_EQ(b.tag, "object");
    // `active` was false on "a" and is copied like any other key; "c" sets it back to true for
    // itself.
    EXPECT_FALSE(b.activeSelf());
    EXPECT_EQ(b.parent(), &named("holder"));
    EXPECT_EQ(b.position().x, 5.f);
    EXPECT_EQ(b.sprite->size, (Vec2{1, 1}));
    EXPECT_EQ(b.sprite->order, 4) << "the change merges into the copied sprite";
    EXPECT_EQ(b.sprite->sprite.name, "dot");
    // Exactly one Recorder means that the entry in "b" was merged into the copied one of the same
    // class, not added beside it. The next line relies on there being one to fetch.
    ASSERT_EQ(b.behaviours.size(), 1u);
    Recorder& rb = b.behaviour<Recorder>();
    EXPECT_EQ(rb.label, "A");
    EXPECT_EQ(rb.speed, 2.f);
    // A copied reference keeps its target: "b" points to the same holder as "a" does.
    EXPECT_EQ(rb.other.get(), &named("holder"));
    EXPECT_EQ(named("aChild").parent(), &named("a")) << "children are not copied";
    EXPECT_EQ(named("c").name, "c");
    EXPECT_TRUE(named("c").activeSelf());
    EXPECT_EQ(named("c").behaviour<Recorder>().speed, 2.f) << "a like of a like";
    EXPECT_EQ(named("d").tag, "later") << "a like of an object written further down";
    EXPECT_EQ(named("d").name, "plate");
    // "eChild" copies an object nested under "a", but its parent comes from where it is written,
    // inside "e".
    EXPECT_EQ(named("eChild").parent(), &named("e"));
    EXPECT_EQ(named("y").name, "y") << "a name that only repeated the copied object's id is not taken";
    // "y" changes only this flag, and the field shows that its own entry was merged in even though
    // the copied Recorder had no fields.
    EXPECT_TRUE(named("y").behaviour<Recorder>().flag);
    // Guards against merging into the original while copying: "b" set the speed to 2, and "a" must
    // still have 1.
    EXPECT_EQ(named("a").behaviour<Recorder>().speed, 1.f) << "the original is unchanged";
}

// A picture may be given as a path under the assets folder instead of a described name such as
// "dot". The path is kept as the sprite's name, and loading does not object to the .txt ending, so
// acceptance here says nothing about whether the file can be drawn.
TEST_F(EngineTest, AssetFilesInsideTheFolderAreAccepted) {
    load(R"({"objects": [{"id": "o", "name": "o", "sprite": {"picture": "files/plain.txt"}}]})");
    EXPECT_EQ(obj("o").sprite->sprite.name, "files/plain.txt");
}

}  // namespace sp::test
