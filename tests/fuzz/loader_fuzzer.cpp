// libFuzzer target: every input is read five ways by the real readers: as a scene file, as
// a shared file that a scene `uses`, as an asset catalogue beside the test catalogue, and as
// a picture and a sound description drawn and synthesised. A crash, an abort, a hang or a
// broken rule (one error line per rejected file, the previous scene kept; a catalogue
// accepted or refused in one line; a description refused in one line or made whole) is a
// finding.
//
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DSTARPATH_FUZZ=ON
//   -DSTARPATH_WITH_SDL=OFF cmake --build build-fuzz --target starpath_loader_fuzzer
//   mkdir -p build-fuzz/corpus && ./build-fuzz/starpath_loader_fuzzer build-fuzz/corpus \
//       -dict=tests/fuzz/scene.dict -max_len=8192 -max_total_time=120
// An empty corpus folder is first filled with the seed scenes and the shipped descriptions.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/fuzz/desc_fuzz.h"
#include "tests/fuzz/scene_fuzz.h"

namespace {

using namespace sp;
using namespace sp::fuzz;
namespace fs = std::filesystem;

struct Harness {
    std::string dir;
    std::string assets;  // a copy of the test catalogue with one more file: the input
    std::unique_ptr<Engine> engine;
    std::unique_ptr<LoadChecker> checker;

    void start() {
        checker.reset();
        engine.reset();
        EngineOptions o;
        o.assetsDir = STARPATH_SOURCE_DIR "/tests/fixtures/assets";
        o.scenesDir = dir;
        engine = std::make_unique<Engine>(registry(), o);
        checker = std::make_unique<LoadChecker>(*engine, json::parse(seeds()[2].second), dir + "/input.json", true);
    }
};

Harness& harness() {
    static Harness h = [] {
        Harness x;
        fs::path root = fs::temp_directory_path() / ("starpath-fuzz-" + std::to_string(getpid()));
        x.dir = makeScenesDir((root / "scenes").string());
        x.assets = (root / "assets").string();
        fs::remove_all(x.assets);
        fs::copy(STARPATH_SOURCE_DIR "/tests/fixtures/assets", x.assets, fs::copy_options::recursive);
        x.start();
        return x;
    }();
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        const fs::path p = (*argv)[i];
        std::error_code ec;
        if ((*argv)[i][0] == '-' || !fs::is_directory(p, ec) || !fs::is_empty(p, ec)) continue;
        for (auto& [name, text] : seeds()) std::ofstream(p / (name + ".json")) << text;
        std::ofstream(p / "shared-file.json") << kSharedText;
        for (const char* kind : {"pictures", "sounds"})
            for (auto& f :
                 fs::directory_iterator(fs::path(STARPATH_SOURCE_DIR) / "assets" / kind)) {
                if (f.path().extension() != ".json") continue;
                std::ifstream in(f.path());
                const json all = json::parse(in);
                for (auto& [name, desc] : all.items())
                    std::ofstream(p / (std::string(kind) + "-" + name + ".json")) << desc.dump();
            }
    }
    harness();
    return 0;
}

[[noreturn]] void finding(const char* how, const std::string& why) {
    std::fprintf(stderr, "%s rule broken: %s\n", how, why.c_str());
    std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    Harness& h = harness();
    const std::string input(reinterpret_cast<const char*>(data), size);
    // A scene file.
    std::string why = h.checker->check(Mutant{"fuzz input", input, true});
    if (!why.empty()) finding("scene", why);
    // A shared file, through a scene that uses it.
    std::ofstream(h.dir + "/fuzz-shared.json", std::ios::binary | std::ios::trunc) << input;
    why = h.checker->check(Mutant{"fuzz shared file", R"({"uses": ["fuzz-shared.json"], "objects": []})", true});
    if (!why.empty()) finding("shared file", why);
    // A catalogue of pictures, then of sounds, beside the test ones.
    for (const char* kind : {"pictures", "sounds"}) {
        const std::string file = h.assets + "/" + kind + "/zz-fuzz.json";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << input;
        AssetCatalog catalog;
        std::string e = catalog.load(h.assets);
        fs::remove(file);
        if (e.find('\n') != std::string::npos) finding("catalogue", "the error spans several lines: " + e);
        if (!e.empty() && e.find("zz-fuzz.json") == std::string::npos && e.find("sound '") == std::string::npos)
            finding("catalogue", "a refusal that names neither the file nor the sound: " + e);
        if (e.empty() && (!catalog.picture("box") || !catalog.sound("beep")))
            finding("catalogue", "accepted, yet the test descriptions are gone");
    }
    // A picture description and a sound description, straight to the painter and the
    // synthesiser.
    const json desc = json::parse(input, nullptr, false);
    if (!desc.is_discarded()) {
        if (std::string w = checkPictureDescription(desc); !w.empty()) finding("picture", w);
        if (std::string w = checkSoundDescription(desc, h.assets); !w.empty()) finding("sound", w);
    }
    // Start afresh now and then, so one engine's history never decides a run.
    if (h.engine->console().errorCount() > 100000) h.start();
    return 0;
}
