// Files that are not what they seem, wherever the game opens them (scene files, shared
// `uses` files, asset catalogues, asset files): one line naming the file, the current scene
// kept, never a crash, a hang or all the memory.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/engine_fixture.h"

namespace sp::test {
namespace {

namespace fs = std::filesystem;

// How the entry at a case's path is created; BadFiles::make() turns each value into something real
// on disk. Plain is valid JSON, used where the fault lies in the file's name and not in what it
// holds.
enum class Make { Directory, Fifo, DevZero, Huge, Deep, LinkOut, Plain };

// One row of the table at the end of the file. The text in what also becomes the test's name, so
// two rows must differ in more than punctuation.
struct BadFile {
    const char* what;
    const char* path;   // under the scratch folder, which holds scenes/ and assets/
    Make make;
    const char* scene;  // scenes/03-x.json, unless the case makes it
    const char* line;   // a part of the one line
};

// The scene around the reference is valid, so a load that fails can be blamed on the shared file
// alone.
constexpr const char* kUses = R"({"uses": ["shared/bad.json"], "objects": []})";
constexpr const char* kPlain = R"({"objects": []})";

class BadFiles : public ::testing::TestWithParam<BadFile> {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs a writable, null-terminated buffer. root_
        // is taken from templ afterwards, once it holds the real folder name.
        std::string templ = (fs::temp_directory_path() / "starpath-bad-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(templ.data()));
        root_ = templ;
        fs::create_directories(root_ / "scenes" / "shared");
        // Copied, because the catalogue cases plant a bad file among the assets.
        fs::copy(fs::path(STARPATH_SOURCE_DIR) / "tests/fixtures/assets", root_ / "assets", fs::copy_options::recursive);
        // Lies beside scenes/ and assets/, so a link to it leads out of either folder. Its content
        // is valid: only its place can be refused.
        std::ofstream(root_ / "outside.json") << kPlain;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failed cleanup without throwing. remove_all deletes a
        // symlink and not its target, so /dev/zero is left alone.
        fs::remove_all(root_, ec);
    }
    // Must stay void: a failing ASSERT_EQ leaves the function with a plain return.
    void make(const fs::path& p, Make m) {
        switch (m) {
            case Make::Directory: fs::create_directories(p); break;
            // Opening a FIFO to read blocks until a writer comes, and none comes here, so a loader
            // that just opened it would hang.
            case Make::Fifo: ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); break;
            // Reading /dev/zero meets no end of file, so a loader that read to the end would fill
            // the memory.
            case Make::DevZero: fs::create_symlink("/dev/zero", p); break;
            case Make::Huge:
                // The temporary stream is closed at the end of this statement, so the bracket is
                // on disk before the file is resized.
                std::ofstream(p) << "[";
                // 16u << 20 is 16,777,216 bytes; one byte more is just past the limit.
                fs::resize_file(p, (16u << 20) + 1);  // sparse: costs no disk
                break;
            case Make::Deep: std::ofstream(p) << std::string(100000, '['); break;
            case Make::LinkOut: fs::create_symlink(root_ / "outside.json", p); break;
            case Make::Plain: std::ofstream(p) << kPlain; break;
        }
    }
    fs::path root_;
};

// The message comes from one of two places: startupError() when a catalogue is at fault, otherwise
// loadScene(3). In the second case a good scene with index 5 is loaded first, so the failed load
// has something to leave in place.
TEST_P(BadFiles, OneLineAndTheCurrentSceneStays) {
    const BadFile& c = GetParam();
    make(root_ / c.path, c.make);
    if (c.scene) std::ofstream(root_ / "scenes/03-x.json") << c.scene;
    EngineOptions o;
    o.scenesDir = (root_ / "scenes").string();
    o.assetsDir = (root_ / "assets").string();
    Engine engine(testRegistry(), o);
    engine.console().setSink(nullptr);
    std::string line = engine.startupError();
    if (engine.assetsError().empty()) {
        // A fault of the scenes folder is found at start-up and again at the load itself.
        ASSERT_EQ(engine.loadSceneJson(nlohmann::json::parse(R"({"objects": [{"id": "keep"}]})"), "keep.json", 5), "");
        // Some scene faults show up only at the load, so an empty start-up error is accepted; one
        // that is there must already name the same fault.
        if (!line.empty()) {
            EXPECT_NE(line.find(c.line), std::string::npos) << c.what << ": " << line;
        }
        line = engine.loadScene(3);
        EXPECT_EQ(engine.activeSceneIndex(), 5);
        EXPECT_NE(engine.find("keep"), nullptr);
    }
    EXPECT_NE(line.find(c.line), std::string::npos) << c.what << ": " << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_FALSE(engine.console().errors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadFiles,
    ::testing::Values(
        BadFile{"scene directory", "scenes/03-x.json", Make::Directory, nullptr, "03-x.json: a directory, not a file"},
        BadFile{"scene FIFO", "scenes/03-x.json", Make::Fifo, nullptr, "03-x.json: not a regular file"},
        BadFile{"scene linked to dev zero", "scenes/03-x.json", Make::DevZero, nullptr, "03-x.json: not a regular file"},
        BadFile{"scene over 16 MB", "scenes/03-x.json", Make::Huge, nullptr, "03-x.json: larger than 16 MB"},
        BadFile{"scene too deep", "scenes/03-x.json", Make::Deep, nullptr, "03-x.json: nested more than 64 levels deep"},
        BadFile{"uses directory", "scenes/shared/bad.json", Make::Directory, kUses,
                "uses: shared file 'shared/bad.json': a directory, not a file"},
        BadFile{"uses FIFO", "scenes/shared/bad.json", Make::Fifo, kUses, "shared file 'shared/bad.json': not a regular file"},
        BadFile{"uses linked to dev zero", "scenes/shared/bad.json", Make::DevZero, kUses,
                "shared file 'shared/bad.json' leaves the scenes folder"},
        BadFile{"uses over 16 MB", "scenes/shared/bad.json", Make::Huge, kUses,
                "shared file 'shared/bad.json': larger than 16 MB"},
        BadFile{"uses too deep", "scenes/shared/bad.json", Make::Deep, kUses,
                "shared file 'shared/bad.json': nested more than 64 levels deep"},
        BadFile{"uses linked out of the folder", "scenes/shared/bad.json", Make::LinkOut, kUses,
                "shared file 'shared/bad.json' leaves the scenes folder"},
        BadFile{"catalogue directory", "assets/pictures/bad.json", Make::Directory, nullptr,
                "pictures/bad.json: a directory, not a file"},
        BadFile{"catalogue FIFO", "assets/sounds/bad.json", Make::Fifo, nullptr, "sounds/bad.json: not a regular file"},
        BadFile{"catalogue linked to dev zero", "assets/pictures/bad.json", Make::DevZero, nullptr,
                "pictures/bad.json: not a regular file"},
        BadFile{"catalogue over 16 MB", "assets/pictures/bad.json", Make::Huge, nullptr,
                "pictures/bad.json: larger than 16 MB"},
        BadFile{"catalogue too deep", "assets/sounds/bad.json", Make::Deep, nullptr,
                "sounds/bad.json: nested more than 64 levels deep"},
        BadFile{"asset file linked out of the folder", "assets/files/out.json", Make::LinkOut,
                R"({"objects": [{"id": "o", "sprite": {"picture": "files/out.json"}}]})",
                "asset path 'files/out.json' leaves assets/"},
        BadFile{"two files for one build index", "scenes/03-zzz.json", Make::Plain, kPlain,
                "build index 3 has two scene files, 03-x.json and 03-zzz.json"}),
    [](const auto& info) {
        std::string n = info.param.what;
        // gtest takes only letters, digits and underscores in a test name: "scene over 16 MB"
        // becomes "scene_over_16_MB". The cast is needed because isalnum is undefined for negative
        // char values.
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

}  // namespace
}  // namespace sp::test
