// Damaged picture and sound descriptions against the real painter and synthesiser: each is
// refused in one line or made whole, never a crash, a hang or a sample out of range. Every
// shipped description is damaged in many ways; the cases run in a child process, so that a
// crash becomes a failure naming its input.
#include "tests/fuzz/desc_fuzz.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "tests/fuzz/scene_fuzz.h"

namespace sp::fuzz {
namespace {

namespace fs = std::filesystem;

const std::string kAssets = std::string(STARPATH_SOURCE_DIR) + "/assets";

// Each description of a catalogue folder on its own, damaged up to perDescription ways.
std::vector<Mutant> damaged(const std::string& kind, size_t perDescription) {
    std::vector<Mutant> out;
    for (auto& f : fs::directory_iterator(kAssets + "/" + kind)) {
        if (f.path().extension() != ".json") continue;
        std::ifstream in(f.path());
        const json all = json::parse(in);
        for (auto& [name, desc] : all.items())
            for (auto& m : mutants(kind + "/" + name, desc.dump(), perDescription))
                out.push_back(std::move(m));
    }
    return out;
}

// Hand-made ones at the edges: huge numbers where a number goes, long and deep nests.
std::vector<Mutant> edges() {
    std::vector<Mutant> out;
    for (
        const char* t : {
            R"({"shape": "polygon", "points": [[0, 0], [5.1e307, 1], [0, 1]]})",
            R"({"shape": "circle", "scale": 1e308, "offset": [-1e308, 1e308]})",
            R"({"px": [4096, 4096], "shape": "star", "spikes": 24, "soft": 1000, "outlineWidth": 1000})",
            R"({"kind": "sparkle", "duration": 60})",
            R"({"kind": "chime", "duration": 60, "freq": 16000})",
            R"({"kind": "melody", "tempo": 20, "notes": ["C0+C8+G4+A4+B4+C5+D5+E5+F5+G5+A5:64"]})",
            R"({"kind": "mix", "parts": [{"kind": "mix", "parts": [{"kind": "mix", "parts": [{"kind": "noise", "duration": 60, "at": 0}]}]}]})",
            R"({"kind": "tone", "duration": 1e-300, "freq": 1e300})",
        })
        out.push_back({std::string("edge: ") + t, t, false});
    return out;
}

TEST(DescriptionFuzz, DamagedPicturesAndSoundsAreRefusedInOneLineOrMadeWhole) {
    std::vector<Mutant> cases = edges();
    for (auto& m : damaged("pictures", 16)) cases.push_back(std::move(m));
    for (auto& m : damaged("sounds", 10)) cases.push_back(std::move(m));
    ASSERT_GT(cases.size(), 5000u);

    auto* at = static_cast<long*>(
        mmap(nullptr, sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(at, MAP_FAILED);
    const std::string failures =
        testing::TempDir() + "starpath-desc-fuzz-" + std::to_string(getpid()) + ".txt";
    std::map<size_t, int> crashed;  // case, signal or status
    for (size_t from = 0; from < cases.size() && crashed.size() < 20;) {
        *at = -1;
        std::fflush(nullptr);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            std::FILE* out = std::fopen(failures.c_str(), "a");
            if (!out) _exit(3);
            for (size_t i = from; i < cases.size(); ++i) {
                *at = long(i);
                const json d = json::parse(cases[i].text, nullptr, false);
                if (d.is_discarded()) continue;  // the catalogue reader refuses it first
                for (std::string why :
                     {checkPictureDescription(d), checkSoundDescription(d, kAssets)}) {
                    why = why.substr(0, 300);
                    for (char& c : why)
                        if (c == '\n') c = '|';  // one record per line
                    if (!why.empty()) std::fprintf(out, "%zu\t%s\n", i, why.c_str());
                }
            }
            std::fclose(out);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) break;
        if (*at < 0) {
            ADD_FAILURE() << "the fuzz child died before its first case";
            break;
        }
        crashed[size_t(*at)] = WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status);
        from = size_t(*at) + 1;
    }
    munmap(at, sizeof(long));
    for (auto& [i, how] : crashed)
        ADD_FAILURE() << "crashed (" << how << ") on " << cases[i].label
                      << "\n  input: " << cases[i].text.substr(0, 300);
    std::ifstream in(failures);
    std::map<std::string, int> kinds;  // one report per broken rule
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        const size_t i = std::stoul(line.substr(0, tab));
        const std::string why = line.substr(tab + 1);
        if (kinds[why.substr(0, why.find(':', why.find(':') + 1))]++ == 0)
            ADD_FAILURE() << why << "\n  from " << cases[i].label
                          << "\n  input: " << cases[i].text.substr(0, 300);
    }
    fs::remove(failures);
}

}  // namespace
}  // namespace sp::fuzz
