// The asset catalogue: spoken lines must name a WAV file that is there, inside assets/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets.h"

namespace sp {
namespace {

namespace fs = std::filesystem;

// An empty answer from load() means success. The last case shows that a kind that is not a string
// is let through.
TEST(Catalog, SpeechNamesAFileInsideAssets) {
    // The process id keeps two runs at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("starpath-catalog-" + std::to_string(::getpid()));
    fs::create_directories(dir / "pictures");
    fs::create_directories(dir / "sounds" / "speech");
    std::ofstream(dir / "sounds" / "speech" / "hi.wav") << "RIFF";
    struct Case { const char* sounds; const char* says; };
    for (const Case& c : std::vector<Case>{
             {R"({"hi": {"kind": "speech", "file": "sounds/speech/hi.wav"}})", ""},
             {R"({"bye": {"kind": "speech", "file": "sounds/speech/bye.wav"}})",
              "sound 'bye': asset file 'sounds/speech/bye.wav' is missing from assets/"},
             {R"({"out": {"kind": "speech", "file": "../hi.wav"}})", "sound 'out': asset path '../hi.wav' leaves assets/"},
             {R"({"no": {"kind": "speech"}})", "sound 'no': a speech needs \"file\""},
             {R"({"odd": {"kind": 3}})", ""}}) {
        // Opening the file drops the previous case's text, and the temporary stream closes at the
        // semicolon, so load() reads the new text in full.
        std::ofstream(dir / "sounds" / "all.json") << c.sounds;
        AssetCatalog cat;
        EXPECT_EQ(cat.load(dir.string()), c.says) << c.sounds;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sp
