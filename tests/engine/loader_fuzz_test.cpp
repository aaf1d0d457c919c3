// Damaged scene files against the real loader: no crash, one error line per rejected file,
// and the previous scene left in place. The corpus runs in a child process so that a
// crash becomes a failure naming its input instead of killing the whole test binary.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "game/game.h"
#include "tests/fuzz/scene_fuzz.h"

namespace sp::fuzz {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string excerpt(const std::string& text) {
    std::string s = text.size() > 400 ? text.substr(0, 400) + "... (" + std::to_string(text.size()) + " bytes)" : text;
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n') c = '?';
    return s;
}

// What a dead child said last on stderr, with the varying parts blanked, so that many
// inputs hitting one fault read as one fault.
std::string crashSignature(const std::string& stderrText, int status) {
    std::string sig;
    std::istringstream lines(stderrText);
    for (std::string line; std::getline(lines, line);)
        if (line.find("Assertion") != std::string::npos || line.find("what():") != std::string::npos ||
            line.find("ERROR: AddressSanitizer") != std::string::npos ||
            line.find("runtime error") != std::string::npos)
            sig = line;
    // Blank quoted values, folders, line numbers and addresses.
    std::string plain;
    for (size_t i = 0; i < sig.size(); ++i) {
        const char c = sig[i];
        if (c == '\'' && (i == 0 || sig[i - 1] == ' ')) {
            const size_t close = sig.find('\'', i + 1);
            i = close == std::string::npos ? sig.size() : close;
        } else if (c == '/') {
            while (!plain.empty() && plain.back() != ' ') plain.pop_back();
        } else if (c == ':' && i + 1 < sig.size() && std::isdigit(static_cast<unsigned char>(sig[i + 1]))) {
            while (i + 1 < sig.size() && std::isdigit(static_cast<unsigned char>(sig[i + 1]))) ++i;
        } else if (c == '0' && i + 1 < sig.size() && sig[i + 1] == 'x') {
            ++i;
            while (i + 1 < sig.size() && std::isxdigit(static_cast<unsigned char>(sig[i + 1]))) ++i;
        } else {
            plain += c;
        }
    }
    if (!plain.empty()) return plain;
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "exited with status " + std::to_string(WEXITSTATUS(status));
}

struct Corpus {
    const Registry* registry;
    std::string assetsDir, scenesDir;
    std::string baseText;
    std::vector<Mutant> mutants;
    bool tickAccepted;
};

struct Crash {
    std::string signature;
    size_t count = 0;
    const Mutant* smallest = nullptr;
};

// Runs the corpus, restarting a fresh child after each crash, and reports every fault.
void runIsolated(const Corpus& corpus) {
    const fs::path work = fs::path(testing::TempDir()) /
                          ("starpath-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                           "-" + std::to_string(getpid()));
    fs::create_directories(work);
    const std::string failuresFile = (work / "failures.txt").string();
    const std::string stderrFile = (work / "stderr.txt").string();
    // The child publishes the case it is on; after a crash that is the culprit.
    auto* current = static_cast<long*>(mmap(nullptr, sizeof(long), PROT_READ | PROT_WRITE,
                                            MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(current, MAP_FAILED);

    std::map<std::string, Crash> crashes;
    std::vector<std::string> failures;
    size_t from = 0;
    const size_t maxRestarts = 2000;
    for (size_t restarts = 0; from < corpus.mutants.size() && restarts < maxRestarts; ++restarts) {
        *current = -1;
        std::fflush(nullptr);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const rlimit noCore{0, 0};  // a crash here is expected and reported; no core files
            setrlimit(RLIMIT_CORE, &noCore);
            std::FILE* err = std::freopen(stderrFile.c_str(), "w", stderr);
            std::FILE* out = std::fopen(failuresFile.c_str(), "a");
            if (!err || !out) _exit(3);
            EngineOptions o;
            o.assetsDir = corpus.assetsDir;
            o.scenesDir = corpus.scenesDir;
            Engine e(*corpus.registry, o);
            LoadChecker checker(e, json::parse(corpus.baseText), (work / "mutant.json").string(),
                                corpus.tickAccepted);
            // An exception out of the loader would end the game as surely as a signal.
            try {
                for (size_t i = from; i < corpus.mutants.size(); ++i) {
                    *current = long(i);
                    std::string why = checker.check(corpus.mutants[i]).substr(0, 300);
                    for (char& c : why)
                        if (c == '\n') c = '|';  // one record per line
                    if (!why.empty()) std::fprintf(out, "%zu\t%s\n", i, why.c_str());
                }
            } catch (const std::exception& ex) {
                std::fprintf(stderr, "uncaught exception, what(): %s\n", ex.what());
                std::fflush(stderr);
                _exit(4);
            } catch (...) {
                _exit(5);
            }
            std::fclose(out);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) break;
        if (*current < 0) {
            ADD_FAILURE() << "the fuzz child died before its first case: " << readAll(stderrFile);
            break;
        }
        const size_t at = size_t(*current);
        Crash& c = crashes[crashSignature(readAll(stderrFile), status)];
        c.count++;
        if (!c.smallest || corpus.mutants[at].text.size() < c.smallest->text.size()) c.smallest = &corpus.mutants[at];
        from = at + 1;
    }
    munmap(current, sizeof(long));

    std::ifstream in(failuresFile);
    for (std::string line; std::getline(in, line);) failures.push_back(line);
    std::map<std::string, std::pair<size_t, std::string>> byKind;  // one report per kind of fault
    for (const std::string& line : failures) {
        const size_t tab = line.find('\t');
        const size_t i = std::stoul(line.substr(0, tab));
        const std::string why = line.substr(tab + 1);
        const std::string kind = why.substr(0, why.find(':'));
        auto& k = byKind[kind];
        if (k.first++ == 0) k.second = corpus.mutants[i].label + "\n  " + why + "\n  input: " + excerpt(corpus.mutants[i].text);
    }
    for (auto& [kind, k] : byKind) ADD_FAILURE() << k.first << " inputs: " << kind << "; first:\n  " << k.second;

    int n = 0;
    for (auto& [sig, c] : crashes) {
        const fs::path repro = work / ("crash-" + std::to_string(++n) + ".json");
        std::ofstream(repro, std::ios::binary) << c.smallest->text;
        ADD_FAILURE() << "the loader crashed on " << c.count << " inputs: " << sig << "\n  smallest: "
                      << c.smallest->label << (c.smallest->viaFile ? " (loadSceneFile)" : " (loadSceneJson)")
                      << "\n  input: " << excerpt(c.smallest->text) << "\n  saved as " << repro.string();
    }
    if (crashes.empty() && failures.empty()) fs::remove_all(work);
}

const std::string kSource = STARPATH_SOURCE_DIR;

TEST(LoaderFuzz, DamagedScenesAreRejectedCleanly) {
    const std::string scenes = makeScenesDir(testing::TempDir() + "/starpath-fuzz-scenes-" + std::to_string(getpid()));
    Corpus c{&registry(), kSource + "/tests/fixtures/assets", scenes, seeds()[2].second, {}, true};
    {
        // Every seed must load as it is, or its variants test nothing.
        EngineOptions o;
        o.assetsDir = c.assetsDir;
        o.scenesDir = c.scenesDir;
        Engine e(registry(), o);
        for (auto& [name, text] : seeds()) {
            EXPECT_EQ(e.loadSceneJson(json::parse(text), name + ".json", 2), "") << name;
            e.tick(0.02f);
        }
        EXPECT_EQ(e.console().errorCount(), 0);
    }
    for (auto& [name, text] : seeds())
        for (auto& m : mutants(name, text)) c.mutants.push_back(std::move(m));
    for (auto& m : nestingMutants()) c.mutants.push_back(std::move(m));
    runIsolated(c);
    fs::remove_all(scenes);
}

TEST(LoaderFuzz, DamagedGameScenesAreRejectedCleanly) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto& f : fs::directory_iterator(kSource + "/scenes", ec))
        if (f.path().extension() == ".json") files.push_back(f.path());
    if (files.empty()) GTEST_SKIP() << "no scenes/*.json yet";
    std::sort(files.begin(), files.end());
    // A sample per scene keeps the run short once all the scenes exist.
    const size_t perScene = std::max<size_t>(30, 900 / files.size());
    // The scene the game was on when a bad file came; any valid one does.
    Corpus c{&gameRegistry(), kSource + "/assets", kSource + "/scenes", R"({"objects": [{"id": "keep"}]})", {},
             false};
    for (auto& f : files) {
        const std::string text = readAll(f);
        if (json::parse(text, nullptr, false).is_discarded()) {
            ADD_FAILURE() << f << " is not valid JSON";
            continue;
        }
        for (auto& m : mutants(f.filename().string(), text, perScene)) c.mutants.push_back(std::move(m));
    }
    runIsolated(c);
}

}  // namespace
}  // namespace sp::fuzz
