// What one committed progress write costs (wall time: it is the disk's syncs), the store as
// it is beside the other ways it could keep its file:
//   Store              the prefs store itself: rollback journal, synchronous=EXTRA
//   RollbackFull       rollback journal, synchronous=FULL
//   WalFull            WAL, synchronous=FULL: a commit then lives in the -wal file
//   WalFullCheckpoint  the same, checkpointed into the main file after every commit
// The files go in the temporary folder (TMPDIR), so on the disk that holds it.
//   ./build/starpath_bench --benchmark_filter=Prefs
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/prefs.h"

namespace {

namespace fs = std::filesystem;

fs::path scratchFolder() {
    std::string templ = (fs::temp_directory_path() / "starpath-prefs-bench-XXXXXX").string();
    if (!mkdtemp(templ.data())) return {};
    return templ;
}

void PrefsCommit_Store(benchmark::State& state) {
    const fs::path dir = scratchFolder();
    {
        auto store = sp::PrefsStore::open((dir / "prefs.db").string());
        if (!store->persistent()) state.SkipWithError(store->error().c_str());
        int value = 0;
        for (auto _ : state) store->setInt("3", ++value);  // a new value each time, so each one commits
    }
    fs::remove_all(dir);
}

void rawCommits(benchmark::State& state, const char* setup, bool checkpoint) {
    const fs::path dir = scratchFolder();
    sqlite3* db = nullptr;
    sqlite3_stmt* set = nullptr;
    if (sqlite3_open((dir / "prefs.db").c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)", nullptr, nullptr,
                     nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES('3', ?1)", -1, &set, nullptr) !=
            SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
    }
    int value = 0;
    for (auto _ : state) {
        sqlite3_bind_int(set, 1, ++value);
        if (sqlite3_step(set) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_reset(set);
        if (checkpoint) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    sqlite3_finalize(set);
    sqlite3_close(db);
    fs::remove_all(dir);
}

void PrefsCommit_RollbackFull(benchmark::State& state) {
    rawCommits(state, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", false);
}
void PrefsCommit_WalFull(benchmark::State& state) {
    rawCommits(state, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", false);
}
void PrefsCommit_WalFullCheckpoint(benchmark::State& state) {
    rawCommits(state, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", true);
}

// A few hundred syncs each: enough for a steady figure, few enough not to wear a disk.
BENCHMARK(PrefsCommit_Store)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(PrefsCommit_RollbackFull)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(PrefsCommit_WalFull)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(PrefsCommit_WalFullCheckpoint)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
