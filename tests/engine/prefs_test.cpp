/*
 * Runs sp::PrefsStore against real SQLite files, with a fresh temporary folder for each fixture
 * test. The persistence tests write through one store, destroy it, then open the same path again,
 * so what they read must have come from disk. The fault tests damage, block, lock or remove the
 * file and expect one line of error and a store that goes on working in memory. The helpers bypass
 * the store, using raw bytes or SQLite connections of their own, so a result never rests on the
 * store's own account of its file.
 */
#include "engine/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty string rather than a failure, so compare the result
// with content known not to be empty.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Parent folders come first because ofstream creates only the file itself. The stream is a
// temporary, so it is flushed and closed before this returns and a store can open the file
// straight away.
void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The standard fixes the mt19937 sequence for a given seed, so the same "random" damage comes back
// on each run and a failing case can be repeated.
std::string randomBytes(size_t count, unsigned seed) {
    std::mt19937 gen(seed);
    std::string out(count, '\0');
    for (char& c : out) c = char(gen() & 0xff);
    return out;
}

// Runs SQL on a connection of its own, as another program touching the file would.
void runSql(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // A fatal failure here leaves only this helper; the calling test carries on.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    // sqlite3_exec runs every statement in the string, so one call can build and fill a table. err
    // stays null on success, hence the check before printing it; sqlite3_free accepts null.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// First column of the first row, read on a connection of its own.
std::string queryText(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out;
    sqlite3_stmt* stmt = nullptr;
    // The chain stops at the first step that fails, and a SQL NULL counts as failure because
    // std::string can't be built from a null pointer. All of these cases return an empty string.
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0)) {
        out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    // The statement goes before the connection, since sqlite3_close refuses to close while one is
    // outstanding. A null statement is accepted, so a failed prepare needs no branch.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// What a store owes its caller once it has no usable file: it says it isn't persistent, and its
// error holds the path as given and the words "memory only" on a single line. These are non-fatal
// checks, so callers go on to test the store's behaviour.
void expectMemoryOnlyError(const sp::PrefsStore& store, const fs::path& path) {
    EXPECT_FALSE(store.persistent());
    EXPECT_NE(store.error().find(path.string()), std::string::npos) << store.error();
    EXPECT_NE(store.error().find("memory only"), std::string::npos) << store.error();
    EXPECT_EQ(store.error().find('\n'), std::string::npos) << store.error();
}

class PrefsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so it needs this writable string, and
        // dir_ can be set only after the call.
        std::string templ = (fs::temp_directory_path() / "starpath-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

// A store built without a path is in memory by choice, so unlike a failed open it has no error to
// report.
TEST(PrefsStoreMemory, KeepsValuesWithoutAFileOrAnError) {
    sp::PrefsStore store;
    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(store.error(), "");
    EXPECT_EQ(store.takeNewError(), "");
    store.setInt("3", 0);
    EXPECT_TRUE(store.hasKey("3"));
    EXPECT_EQ(store.getInt("3", 9), 0);  // a stored 0 is not "missing"
    EXPECT_EQ(store.getInt("4", 9), 9);
}

TEST_F(PrefsStoreTest, ValuesSurviveReopenInCreatedFolders) {
    const fs::path path = dir_ / "not" / "yet" / "there" / "prefs.db";
    // Quotes and SQL in keys catch any key pasted into SQL text.
    const std::vector<std::pair<std::string, int>> cases = {
        {"0", 0},         {"7", 3},         {"25", -1},
        {"max", INT_MAX}, {"min", INT_MIN}, {"it's", 5},
        {"", 8},          {"étoile ⭐", 4},  {"'); DROP TABLE prefs; --", 6},
    };
    {
        auto store = sp::PrefsStore::open(path.string());
        ASSERT_TRUE(store->persistent()) << store->error();
        EXPECT_EQ(store->error(), "");
        EXPECT_EQ(store->takeNewError(), "");
        store->setInt("7", 1);  // overwritten below
        for (const auto& [key, value] : cases) store->setInt(key, value);
    }
    auto store = sp::PrefsStore::open(path.string());
    ASSERT_TRUE(store->persistent()) << store->error();
    std::vector<std::string> expected;
    // The fallback 42 is none of the stored values, so a key that was lost can't pass as found.
    for (const auto& [key, value] : cases) {
        EXPECT_TRUE(store->hasKey(key)) << key;
        EXPECT_EQ(store->getInt(key, 42), value) << key;
        expected.push_back(key);
    }
    // keys() has to come back in byte order: "" first, then the key starting with a quote, then
    // "0", "25", "7", and "étoile ⭐" last because its first byte is above ASCII.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(store->keys(), expected);
    EXPECT_FALSE(store->hasKey("missing"));
    EXPECT_EQ(store->getInt("missing", 42), 42);
    // WAL mode is recorded in the database file, so a separate connection can see that the store
    // chose it.
    EXPECT_EQ(queryText(path, "PRAGMA journal_mode"), "wal");
}

TEST_F(PrefsStoreTest, RelativeAndSpecialLookingPathsAreRealFiles) {
    // SQLite reads ":memory:" and "file:..." names specially; a store given one must still
    // land in a file that survives a restart.
    struct Cwd {
        // The working directory belongs to the whole process. It is saved before the change below
        // and put back when the test body ends, even on an early return, and so before TearDown
        // removes the folder.
        fs::path before = fs::current_path();
        ~Cwd() { fs::current_path(before); }
    } restoreCwd;
    fs::current_path(dir_);
    // The third name passes through a "saves" folder that doesn't exist yet, which the system
    // would refuse to resolve as it stands.
    for (const std::string name : {":memory:", "file:prefs.db", "saves/../prefs.db"}) {
        SCOPED_TRACE(name);
        // The returned store is a temporary, destroyed at the end of this statement, so the next
        // open starts from the file.
        sp::PrefsStore::open(name)->setInt("9", 4);
        auto store = sp::PrefsStore::open(name);
        EXPECT_TRUE(store->persistent()) << store->error();
        EXPECT_EQ(store->getInt("9"), 4);
    }
    // Reading 4 back isn't enough: "file:prefs.db" taken as a URI would also save and reload, but
    // in a file called prefs.db. The literal names must exist.
    EXPECT_TRUE(fs::exists(dir_ / ":memory:"));
    EXPECT_TRUE(fs::exists(dir_ / "file:prefs.db"));
}

TEST_F(PrefsStoreTest, DeleteAllPersistsAndLaterSetsStillSave) {
    const fs::path path = dir_ / "prefs.db";
    {
        auto store = sp::PrefsStore::open(path.string());
        // Key "3" holds 4 here and is set to 1 after the wipe, so the final read tells the new
        // value from a survivor of the old ones.
        for (int i = 0; i <= 25; ++i) store->setInt(std::to_string(i), i + 1);
        store->deleteAll();
        EXPECT_TRUE(store->keys().empty());
        store->setInt("3", 1);
    }
    auto store = sp::PrefsStore::open(path.string());
    ASSERT_TRUE(store->persistent()) << store->error();
    EXPECT_EQ(store->keys(), std::vector<std::string>{"3"});
    EXPECT_EQ(store->getInt("3"), 1);
}

TEST_F(PrefsStoreTest, CompletionRecordsSurviveReopenAndGoWithDropOrDeleteAll) {
    const fs::path path = dir_ / "prefs.db";
    using Set = std::set<int>;
    {
        auto store = sp::PrefsStore::open(path.string());
        // Recording the same number twice leaves one record, so the reopened store gives {3, 25}.
        store->recordCompletion(3);
        store->recordCompletion(3);
        store->recordCompletion(25);
        store->setInt("7", 0);
    }
    {
        auto store = sp::PrefsStore::open(path.string());
        ASSERT_TRUE(store->persistent()) << store->error();
        EXPECT_EQ(store->recordedCompletions(), (Set{3, 25}));
        EXPECT_EQ(store->keys(), std::vector<std::string>{"7"});  // records are not keys
        store->dropCompletion(3);
        store->dropCompletion(4);  // never recorded: nothing happens
    }
    {
        auto store = sp::PrefsStore::open(path.string());
        EXPECT_EQ(store->recordedCompletions(), Set{25});
        // One record (25) and one key ("7") are left at this point, so this call has to clear both
        // kinds.
        store->deleteAll();
    }
    auto store = sp::PrefsStore::open(path.string());
    EXPECT_EQ(store->recordedCompletions(), Set{});
    EXPECT_TRUE(store->keys().empty());

    sp::PrefsStore memory;  // without a file the records live for the run
    memory.recordCompletion(1);
    EXPECT_EQ(memory.recordedCompletions(), Set{1});
    memory.deleteAll();
    EXPECT_EQ(memory.recordedCompletions(), Set{});
}

TEST_F(PrefsStoreTest, DamagedFileIsLeftByteIdenticalAndStoreRunsInMemory) {
    // A real multi-page store file to damage in several ways.
    const fs::path realPath = dir_ / "real.db";
    // The page size must be set before the first table is created, as it is fixed from then on,
    // and the offsets below count on 4096. The TEXT primary key gives the table a separate
    // automatic index, which one of the cases damages.
    runSql(realPath,
           "PRAGMA page_size = 4096;"
           "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
           "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000)"
           " INSERT INTO prefs SELECT 'progress-key-' || x, x FROM n;");
    const std::string real = readBytes(realPath);
    // Guards the fixed offsets below: the scribble ends at byte 23000, and half the file must
    // still hold many pages.
    ASSERT_GT(real.size(), 40000u);

    std::string noPageCount = real.substr(0, real.size() / 2);
    // Bytes 28 to 31 of a SQLite header hold the database size in pages.
    noPageCount.replace(28, 4, 4, '\0');  // SQLite then trusts the size; only a check finds holes
    std::string scribbled = real;
    // Bytes 20000 to 22999 cover the end of page 5 and more than half of page 6.
    scribbled.replace(20000, 3000, randomBytes(3000, 2));
    // Reading every row never touches the key index; only a full check finds this one.
    const int indexPage =
        std::stoi(queryText(realPath,
                            "SELECT pageno FROM dbstat WHERE name = 'sqlite_autoindex_prefs_1'"
                            " AND pagetype = 'leaf' LIMIT 1"));
    std::string badIndex = real;
    // Pages count from 1, so page n starts at (n - 1) * 4096: for page 3 the damage would start at
    // 8192 + 100 = 8292. Starting 100 bytes in leaves the page's own header whole.
    badIndex.replace(size_t(indexPage - 1) * 4096 + 100, 200, randomBytes(200, 3));

    const fs::path foreignPath = dir_ / "foreign.db";
    // This file is sound SQLite and has a table of the right name, so only a look at its columns
    // shows that it isn't a store.
    runSql(foreignPath, "CREATE TABLE prefs(a, b); INSERT INTO prefs VALUES('drawing', x'00ff');");

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"random bytes", randomBytes(8192, 1)},
        {"text file", "my drawing of a cat\n"},
        {"truncated to half", real.substr(0, real.size() / 2)},
        {"truncated inside the header", real.substr(0, 60)},
        {"truncated, page count cleared", noPageCount},
        {"scribbled page", scribbled},
        {"scribbled index page", badIndex},
        {"prefs table of another shape", readBytes(foreignPath)},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        // A folder for each case keeps SQLite's side files from one case away from the next.
        const fs::path path = dir_ / ("case" + std::to_string(i)) / "prefs.db";
        writeBytes(path, cases[i].second);
        {
            auto store = sp::PrefsStore::open(path.string());
            expectMemoryOnlyError(*store, path);
            EXPECT_EQ(store->takeNewError(), store->error());
            EXPECT_EQ(store->takeNewError(), "");
            store->setInt("1", 2);
            EXPECT_EQ(store->getInt("1"), 2);
            store->deleteAll();
            store->setInt("2", 3);
            EXPECT_EQ(store->keys(), std::vector<std::string>{"2"});
        }
        // Compared after the store is gone, so a write made while closing would show up too.
        EXPECT_EQ(readBytes(path), cases[i].second);
    }
}

TEST_F(PrefsStoreTest, UnusablePathFallsBackToMemory) {
    const fs::path blocker = dir_ / "blocker";
    writeBytes(blocker, "a regular file");
    fs::create_directories(dir_ / "a-folder");
    // Root ignores permission bits, so these block the store by the shape of the path.
    const std::vector<std::pair<std::string, fs::path>> cases = {
        {"parent is a file", blocker / "prefs.db"},
        {"grandparent is a file", blocker / "sub" / "prefs.db"},
        {"path is a folder", dir_ / "a-folder"},
    };
    for (const auto& [name, path] : cases) {
        SCOPED_TRACE(name);
        auto store = sp::PrefsStore::open(path.string());
        expectMemoryOnlyError(*store, path);
        store->setInt("5", 6);
        EXPECT_EQ(store->getInt("5"), 6);
    }
    // Falling back must leave the obstacle as it was: no overwritten file, and nothing new in the
    // folder.
    EXPECT_EQ(readBytes(blocker), "a regular file");
    EXPECT_TRUE(fs::is_empty(dir_ / "a-folder"));

    // An empty path must not end up in a throwaway file that looks persistent.
    auto store = sp::PrefsStore::open("");
    EXPECT_FALSE(store->persistent());
    EXPECT_NE(store->error(), "");
}

TEST_F(PrefsStoreTest, FileVanishingMidRunSwitchesToMemoryKeepingValues) {
    const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> cases = {
        {"file removed", [](const fs::path& p) { fs::remove(p); }},
        {"folder removed", [](const fs::path& p) { fs::remove_all(p.parent_path()); }},
        {"file replaced by a copy",
         [](const fs::path& p) {
             // The rename puts a different file with the same bytes at the path. Content can't
             // give the swap away; only the file's identity can.
             fs::copy_file(p, p.string() + ".copy");
             fs::rename(p.string() + ".copy", p);
         }},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        const fs::path path = dir_ / ("case" + std::to_string(i)) / "prefs.db";
        auto store = sp::PrefsStore::open(path.string());
        store->setInt("1", 1);
        ASSERT_TRUE(store->persistent()) << store->error();
        EXPECT_EQ(store->takeNewError(), "");

        cases[i].second(path);
        // An open file stays writable after its name is gone, so SQLite alone could report success
        // here while the value goes nowhere. The store has to notice the loss during this very
        // call.
        store->setInt("2", 2);
        expectMemoryOnlyError(*store, path);
        const std::string error = store->error();
        EXPECT_EQ(store->takeNewError(), error);
        EXPECT_EQ(store->takeNewError(), "");

        store->setInt("3", 3);
        store->deleteAll();
        store->setInt("4", 4);
        EXPECT_EQ(store->keys(), std::vector<std::string>{"4"});
        EXPECT_EQ(store->error(), error);  // one fault, one line, reported once
        EXPECT_EQ(store->takeNewError(), "");
    }
}

TEST_F(PrefsStoreTest, LockedFileAtSetTimeStopsAllLaterWrites) {
    const fs::path path = dir_ / "prefs.db";
    auto store = sp::PrefsStore::open(path.string());
    store->setInt("1", 1);
    store->setInt("2", 1);
    ASSERT_TRUE(store->persistent()) << store->error();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once without changing anything. The same thread
    // holds it during the set below, so waiting can't help and setInt has to give up.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->setInt("1", 2);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    expectMemoryOnlyError(*store, path);
    EXPECT_NE(store->takeNewError(), "");
    // Once memory-only, a later write must not reach the file even though it is free again.
    store->setInt("2", 2);
    EXPECT_EQ(store->getInt("1"), 2);
    EXPECT_EQ(store->getInt("2"), 2);
    store.reset();

    auto reopened = sp::PrefsStore::open(path.string());
    ASSERT_TRUE(reopened->persistent()) << reopened->error();
    // Memory ended with 2 and 2, the file keeps 1 and 1. Had the later write gone through, the
    // file would hold 1 and 2, a mix the running store never had.
    EXPECT_EQ(reopened->getInt("1"), 1);
    EXPECT_EQ(reopened->getInt("2"), 1);
}

TEST_F(PrefsStoreTest, SetSurvivesSigkillRightAfterItReturns) {
    const fs::path path = dir_ / "prefs.db";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Forked before any store is opened, because a SQLite connection must not be carried across a
    // fork.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        auto store = sp::PrefsStore::open(path.string());
        store->setInt("0", 1);
        store->setInt("12", 7);
        char ok = store->persistent() ? '1' : '0';
        // The byte goes out only after both sets have returned, so the parent can't kill the child
        // too early.
        if (write(fds[1], &ok, 1) != 1) _exit(1);
        // The child never leaves this loop, so the store's destructor gets no chance to finish a
        // save.
        for (;;) pause();
    }
    // While the parent held this end open, a child that died early would leave the read below
    // waiting forever.
    close(fds[1]);
    char ok = 0;
    ssize_t got = read(fds[0], &ok, 1);  // returns 0 if the child dies before writing
    close(fds[0]);
    // The child is killed and reaped before the pipe result is asserted, so a failed check doesn't
    // leave it running.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(got, 1);
    ASSERT_EQ(ok, '1') << "child store was not persistent";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    auto store = sp::PrefsStore::open(path.string());
    ASSERT_TRUE(store->persistent()) << store->error();
    EXPECT_EQ(store->getInt("0", -1), 1);
    EXPECT_EQ(store->getInt("12", -1), 7);
}

TEST(PrefsStoreDefaultPath, FollowsXdgDataHomeElseHome) {
    // Restores the variables so other tests in this process see the real environment.
    struct SavedEnv {
        std::string name;
        std::optional<std::string> value;
        // The text is copied because a later setenv may invalidate the pointer from getenv. An
        // empty optional means unset, which differs from set but empty.
        explicit SavedEnv(std::string n) : name(std::move(n)) {
            if (const char* v = std::getenv(name.c_str())) value = v;
        }
        ~SavedEnv() {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    };
    SavedEnv savedXdg("XDG_DATA_HOME"), savedHome("HOME");
    setenv("HOME", "/home/kid", 1);
    const std::string fromHome = "/home/kid/.local/share/starpath/prefs.db";

    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {"/data/xdg", "/data/xdg/starpath/prefs.db"},
        {"/data/xdg/", "/data/xdg/starpath/prefs.db"},
        {std::nullopt, fromHome},
        {"", fromHome},
        {"relative/dir", fromHome},  // relative values are to be ignored
    };
    for (const auto& [xdg, expected] : cases) {
        SCOPED_TRACE(xdg.value_or("(unset)"));
        if (xdg)
            setenv("XDG_DATA_HOME", xdg->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(sp::PrefsStore::defaultPath(), expected);
    }
}

}  // namespace
