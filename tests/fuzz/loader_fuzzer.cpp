// libFuzzer target: every input is a scene file for the real loader. A crash, an abort or
// a broken rule (one error line per rejected file, the previous scene kept) is a finding.
//
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DSTARPATH_FUZZ=ON -DSTARPATH_WITH_SDL=OFF
//   cmake --build build-fuzz --target starpath_loader_fuzzer
//   mkdir -p build-fuzz/corpus && ./build-fuzz/starpath_loader_fuzzer build-fuzz/corpus \
//       -dict=tests/fuzz/scene.dict -max_len=8192 -max_total_time=120
// An empty corpus folder is first filled with the seed scenes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/fuzz/scene_fuzz.h"

namespace {

using namespace sp;
using namespace sp::fuzz;
namespace fs = std::filesystem;

struct Harness {
    std::string dir;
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
        x.dir = makeScenesDir((fs::temp_directory_path() / ("starpath-fuzz-" + std::to_string(getpid()))).string());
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
    }
    harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    Harness& h = harness();
    Mutant m{"fuzz input", std::string(reinterpret_cast<const char*>(data), size), true};
    std::string why = h.checker->check(m);
    if (!why.empty()) {
        std::fprintf(stderr, "loader rule broken: %s\n", why.c_str());
        std::abort();
    }
    // The console keeps every line; start afresh now and then so memory stays flat.
    if (h.engine->console().errors().size() > 100000) h.start();
    return 0;
}
