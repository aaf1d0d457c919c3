// Scene files: everything is checked before the scene replaces the current one, and each
// fault is one line naming file, object, field and what was expected.
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "tests/engine/engine_fixture.h"

namespace sp::test {

// One row of the table: a scene that must be refused. The what text labels a failure and also
// becomes the test's name, so no two rows may share it, even once spaces have turned into
// underscores.
struct BadScene {
    const char* what;
    const char* json;
    const char* message;  // a part of the one line
};

class LoaderErrors : public EngineTest, public ::testing::WithParamInterface<BadScene> {};

// Puts a good scene at index 5 first, so that a refused load has something to damage. The row
// passes only if the error is a single line, is counted once on the console and leaves that first
// scene active.
TEST_P(LoaderErrors, OneClearLineAndTheCurrentSceneStays) {
    load(R"({"objects": [{"id": "keep", "name": "keep"}]})", 5);
    const BadScene& bad = GetParam();
    // Read after the good scene is in, so the difference counts the bad load alone.
    int before = engine->console().errorCount();
    std::string e = loadError(bad.json);
    // A search rather than an equality, because rows quote just the part of the line that matters
    // to them.
    EXPECT_NE(e.find(bad.message), std::string::npos) << bad.what << ": " << e;
    EXPECT_EQ(e.find('\n'), std::string::npos);
    EXPECT_EQ(engine->console().errorCount(), before + 1);
    // rfind with position 0 can match only at the very start, which makes this a starts-with test.
    EXPECT_EQ(e.rfind("test.json", 0), 0u) << "starts with the file: " << e;
    EXPECT_EQ(engine->activeSceneIndex(), 5);
    EXPECT_NE(engine->find("keep"), nullptr);
}

// Each row is written to hold one fault, so the message can be tied to it. The list ["o", "x"]
// starts with an id that exists, which is why the error names index 1 and not 0. The duration
// 1e-40 is above zero and would pass a plain sign check, yet one divided by it is 1e40, beyond
// what a float can hold. Names such as 'unicorn' are looked up among described pictures, while
// 'files/none.png' is looked for as a file.
INSTANTIATE_TEST_SUITE_P(
    Table, LoaderErrors,
    ::testing::Values(
        BadScene{"unknown class", R"({"objects": [{"id": "o", "behaviours": [{"class": "Nope"}]}]})",
                 "object 'o': behaviours[0]: unknown behaviour class 'Nope'"},
        BadScene{"unknown field", R"({"objects": [{"id": "o", "behaviours": [{"class": "Recorder", "fields": {"spede": 1}}]}]})",
                 "object 'o': Recorder.spede: unknown field"},
        BadScene{"wrong type", R"({"objects": [{"id": "o", "behaviours": [{"class": "Recorder", "fields": {"speed": "fast"}}]}]})",
                 "Recorder.speed: expected a number, got string"},
        BadScene{"dangling id", R"({"objects": [{"id": "o", "behaviours": [{"class": "Recorder", "fields": {"other": "ghost"}}]}]})",
                 "Recorder.other: refers to object 'ghost', which is not in the scene"},
        BadScene{"dangling id in an array", R"({"objects": [{"id": "o", "behaviours": [{"class": "Recorder", "fields": {"list": ["o", "x"]}}]}]})",
                 "Recorder.list[1]: refers to object 'x'"},
        BadScene{"component missing", R"({"objects": [{"id": "o", "behaviours": [{"class": "Recorder", "fields": {"sound": "o"}}]}]})",
                 "object 'o' has no audio source"},
        BadScene{"path leaving assets", R"({"objects": [{"id": "o", "sprite": {"picture": "../secret/x.png"}}]})",
                 "leaves assets/"},
        BadScene{"absolute path", R"({"objects": [{"id": "o", "sprite": {"picture": "/etc/passwd"}}]})",
                 "must be relative to assets/"},
        BadScene{"missing picture", R"({"objects": [{"id": "o", "sprite": {"picture": "unicorn"}}]})",
                 "picture 'unicorn' is not described"},
        BadScene{"missing sound", R"({"objects": [{"id": "o", "audio": {"clip": "roar"}}]})",
                 "sound 'roar' is not described"},
        BadScene{"missing file", R"({"objects": [{"id": "o", "sprite": {"picture": "files/none.png"}}]})",
                 "asset file 'files/none.png' is missing"},
        BadScene{"duplicate id", R"({"objects": [{"id": "o"}, {"id": "o"}]})", "the id 'o' is used twice"},
        BadScene{"unknown object key", R"({"objects": [{"id": "o", "postion": [1, 2]}]})", "unknown object key 'postion'"},
        BadScene{"unknown scene key", R"({"objets": []})", "unknown scene key 'objets'"},
        BadScene{"bad vector", R"({"objects": [{"id": "o", "position": [1, "a"]}]})", "object.position: expected a number"},
        BadScene{"button without operation target", R"({"objects": [{"id": "o", "ui": true, "button": {"target": "o", "operation": "fly"}}]})",
                 "target 'o' has no behaviour with operation fly"},
        BadScene{"button to an unknown method", R"({"objects": [{"id": "o", "behaviours": [{"class": "Recorder"}], "ui": true,
                    "button": {"target": "o", "behaviour": "Recorder", "operation": "fly"}}]})",
                 "Recorder has no operation 'fly'"},
        BadScene{"own ancestor", R"({"objects": [{"id": "a", "parent": "b"}, {"id": "b", "parent": "a"}]})",
                 "cannot be its own ancestor"},
        BadScene{"shared file outside", R"({"uses": ["../../etc/passwd"], "objects": []})", "leaves assets/"},
        BadScene{"clip too short for a finite step",
                 R"({"objects": [{"id": "o", "animator": {"clips": [{"path": [[0, 0], [1, 0]], "duration": 1e-40}]}}]})",
                 "animator.clips[0].duration: expected a duration from 0.001 to 1000000 seconds"},
        BadScene{"clip turning without bound",
                 R"({"objects": [{"id": "o", "animator": {"clips": [{"rotate": 1e30}]}}]})",
                 "animator.clips[0].rotate: expected a value within"},
        BadScene{"clip path far away",
                 R"({"objects": [{"id": "o", "animator": {"clips": [{"path": [[0, 0], [1e30, 0]]}]}}]})",
                 "animator.clips[0].path: expected a value within"},
        BadScene{"darkness without light", R"({"objects": [{"id": "o", "darkness": {"radius": 0}}]})",
                 "darkness.radius: expected a radius above 0"},
        BadScene{"darkness too soft", R"({"objects": [{"id": "o", "darkness": {"soft": 1.5}}]})",
                 "darkness.soft: expected 0 to 1"},
        BadScene{"not an object", R"([1, 2, 3])", "expected a JSON object"}),
    [](const auto& info) {
        // A copy, so the row keeps its readable text. GoogleTest takes only letters, digits and
        // underscores in a name: "duplicate id" becomes "duplicate_id".
        std::string n = info.param.what;
        // The cast below is needed because isalnum is undefined for negative values, which a plain
        // char can hold.
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// Goes through a real file, unlike the table, so that reading and parsing fail in the way they
// would for a half-written scene.
TEST_F(EngineTest, TruncatedFileIsOneLineAndNoCrash) {
    // The process id keeps test processes running side by side from writing to the same file.
    std::string path = ::testing::TempDir() + "starpath-" + std::to_string(getpid()) + "-truncated.json";
    {
        // The inner scope closes the stream, which flushes the text to disk before the engine
        // opens the file.
        std::ofstream out(path);
        // Cut off inside a string, with several arrays and objects still open.
        out << R"({"objects": [{"id": "o", "name": "o", "behaviours": [{"class": "Rec)";
    }
    std::string e = engine->loadSceneFile(path, 3);
    EXPECT_NE(e.find("not valid JSON"), std::string::npos) << e;
    EXPECT_EQ(e.find('\n'), std::string::npos);
}

// The JSON here is shallow; the depth lies in the parent links. Object o0 is the root and every
// later one names the one before it, so o4999 sits 4999 links down, far past the limit of 64.
TEST_F(EngineTest, LongParentChainsAreRefusedQuickly) {
    nlohmann::json objs = nlohmann::json::array();
    for (int i = 0; i < 5000; ++i) {
        nlohmann::json o = {{"id", "o" + std::to_string(i)}};
        if (i > 0) o["parent"] = "o" + std::to_string(i - 1);
        objs.push_back(o);
    }
    std::string e = engine->loadSceneJson({{"objects", objs}}, "chain.json", 3);
    EXPECT_NE(e.find("objects nest more than 64 levels deep"), std::string::npos) << e;
    std::reverse(objs.begin(), objs.end());  // children listed before their parents
    // The same chain must be refused in either order, so the depth check cannot count on a parent
    // having been read before its child.
    e = engine->loadSceneJson({{"objects", objs}}, "chain.json", 3);
    EXPECT_NE(e.find("objects nest more than 64 levels deep"), std::string::npos) << e;
}

// The scene is handed over as a built value and not as text, so the limit has to hold without any
// help from the parser.
TEST_F(EngineTest, DeeplyNestedSceneInMemoryIsRefused) {
    nlohmann::json deep = nlohmann::json::array();
    // Every pass wraps the previous value once: 200 passes around the empty array give 201 levels.
    // The array call is spelled out because bare braces around one json value may be taken as a
    // copy of it.
    for (int i = 0; i < 200; ++i) deep = nlohmann::json::array({deep});
    nlohmann::json scene = {{"objects", deep}};
    std::string e = engine->loadSceneJson(scene, "deep.json", 3);
    EXPECT_EQ(e, "deep.json: nested more than 64 levels deep");
}

// The objects left and right are not declared in this scene, so they can only come from the shared
// file. The override changes left, and mine is added beside them.
TEST_F(EngineTest, SharedFilesAndOverridesCompose) {
    load(R"({"uses": ["shared/pair.json"],
             "overrides": {"left": {"position": [-3, 0],
                                    "behaviours": [{"class": "Recorder", "fields": {"speed": 9}}]}},
             "objects": [{"id": "mine", "name": "mine"}]})");
    EXPECT_EQ(obj("left").position().x, -3.f);
    EXPECT_FLOAT_EQ(rec("left").speed, 9.f);
    EXPECT_EQ(rec("left").label, "L") << "fields not overridden keep the shared value";
    // Compares addresses: the id stored in the shared file has been resolved to the live object of
    // this scene.
    EXPECT_EQ(rec("left").other.get(), &obj("right"));
    EXPECT_NE(engine->find("mine"), nullptr);
}

// The counterpart of the path rows in the table: a relative path to a file that exists is
// accepted, and the sprite keeps the path as its name, exactly as written.
TEST_F(EngineTest, AssetFilesInsideTheFolderAreAccepted) {
    load(R"({"objects": [{"id": "o", "name": "o", "sprite": {"picture": "files/plain.txt"}}]})");
    EXPECT_EQ(obj("o").sprite->sprite.name, "files/plain.txt");
}

}  // namespace sp::test
