// The asset catalogue: spoken lines must name a WAV file that is there, inside assets/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets.h"

namespace sp {
namespace {

namespace fs = std::filesystem;

TEST(Catalog, SpeechNamesAFileInsideAssets) {
    // The process number keeps test programs running at the same time out of each other's folders.
    fs::path dir = fs::temp_directory_path() / ("starpath-catalog-" + std::to_string(::getpid()));
    fs::create_directories(dir / "pictures");
    fs::create_directories(dir / "sounds" / "speech");
    // Four letters are enough, since loading checks that the file is there and not that it can be
    // played. The unnamed stream closes at the end of the statement, so the file is on disk before
    // the catalogue looks for it.
    std::ofstream(dir / "sounds" / "speech" / "hi.wav") << "RIFF";
    struct Case { const char* sounds; const char* says; };
    // An empty text means the catalogue loads. The last case does so too: a "kind" that isn't a
    // string is not treated as a speech, so no file is asked for.
    for (const Case& c : std::vector<Case>{
             {R"({"hi": {"kind": "speech", "file": "sounds/speech/hi.wav"}})", ""},
             {R"({"bye": {"kind": "speech", "file": "sounds/speech/bye.wav"}})",
              "sound 'bye': asset file 'sounds/speech/bye.wav' is missing from assets/"},
             {R"({"out": {"kind": "speech", "file": "../hi.wav"}})", "sound 'out': asset path '../hi.wav' leaves assets/"},
             {R"({"no": {"kind": "speech"}})", "sound 'no': a speech needs \"file\""},
             {R"({"odd": {"kind": 3}})", ""}}) {
        std::ofstream(dir / "sounds" / "all.json") << c.sounds;
        AssetCatalog cat;
        EXPECT_EQ(cat.load(dir.string()), c.says) << c.sounds;
    }
    fs::remove_all(dir);
}

// The browser build's later.json: files of its folders may be absent at load, but a scene
// that names one still gets the missing file, and so does everything once its folder came.
TEST(Catalog, FilesThatComeLaterAreMissingOnlyAtLoad) {
    fs::path dir = fs::temp_directory_path() / ("starpath-later-" + std::to_string(::getpid()));
    fs::create_directories(dir / "pictures");
    fs::create_directories(dir / "sounds");
    // The WAV file is not created anywhere in this test, so whether it is reported depends just on
    // later.json and on arrived().
    std::ofstream(dir / "sounds" / "all.json")
        << R"({"bye": {"kind": "speech", "file": "lang/en/speech/bye.wav"}})";
    std::ofstream(dir / "later.json") << R"({"folders": ["lang/en/speech/"]})";
    AssetCatalog cat;
    ASSERT_EQ(cat.load(dir.string()), "");
    EXPECT_TRUE(cat.arrivesLater("lang/en/speech/bye.wav"));
    // This path begins with the same letters as the folder but isn't inside it, so the match has
    // to stop at the slash.
    EXPECT_FALSE(cat.arrivesLater("lang/en/speechless.wav"));
    EXPECT_EQ(cat.checkSound("lang/en/speech/bye.wav"),
              "asset file 'lang/en/speech/bye.wav' is missing from assets/ (it comes after the "
              "start and has not come yet)");
    // The folder is written without its closing slash here and with one in later.json; both must
    // mean the same folder.
    cat.arrived("lang/en/speech");
    EXPECT_FALSE(cat.arrivesLater("lang/en/speech/bye.wav"));
    EXPECT_EQ(cat.checkSound("lang/en/speech/bye.wav"),
              "asset file 'lang/en/speech/bye.wav' is missing from assets/");

    // Only the folders named: a missing file elsewhere is refused at load as always.
    std::ofstream(dir / "later.json") << R"({"folders": ["lang/fr/speech"]})";
    // Loading again on the same catalogue reads the list afresh. It now names the French folder
    // alone, so the English file is refused.
    EXPECT_EQ(cat.load(dir.string()),
              "sound 'bye': asset file 'lang/en/speech/bye.wav' is missing from assets/");

    struct Case { const char* later; const char* says; };
    for (const Case& c : std::vector<Case>{
             {R"({"folders": "lang"})", "\"folders\" must be a list of folders inside assets/"},
             {R"([])", "\"folders\" must be a list of folders inside assets/"},
             {R"({"folders": [3]})", "\"folders\" holds a number, not a folder"},
             {R"({"folders": ["../lang"]})", "asset path '../lang' leaves assets/"},
             {R"({"folders": ["/lang"]})", "asset path '/lang' must be relative to assets/"}}) {
        std::ofstream(dir / "later.json") << c.later;
        // A mistake in the list is reported with the path of later.json in front, whereas a
        // missing file is reported under the name of its sound. A file without "folders" gets the
        // same words as one where it isn't a list.
        EXPECT_EQ(cat.load(dir.string()), (dir / "later.json").string() + ": " + c.says) << c.later;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sp
