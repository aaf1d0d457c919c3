/*
 * Exercises `PrefsStore` through its public calls and checks the results against the database file
 * itself, read and written over separate SQLite connections. Fixture tests work in a temporary
 * folder of their own and mostly follow one path: prepare a file, open a store, change it, destroy
 * it, then open a second store to see what reached the disk. Trouble comes from damaged or foreign
 * files, from a wrapper around SQLite's file layer that can fail writes or remove journals, from
 * an exclusive lock held by a second connection, and from a child process that is killed. A store
 * must be destroyed before its file is judged, and the file layer wrapper must outlive the stores
 * opened under it.
 */
#include "engine/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

// Copies the whole stream buffer unformatted, so zero bytes and line ends come through unchanged.
// A file that cannot be opened reads as empty, with no failure reported here.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Makes missing parent folders first, because a stream does not create them. The stream is a
// temporary, so it is flushed and closed at the end of its statement and the next open sees all
// the bytes.
void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The output of `mt19937` for a given seed is fixed by the C++ standard, so each seed gives the
// same bytes on every run and a failing damage case can be repeated. Only the low 8 bits of each
// number are used.
std::string randomBytes(size_t count, unsigned seed) {
    std::mt19937 gen(seed);
    std::string out(count, '\0');
    for (char& c : out) c = char(gen() & 0xff);
    return out;
}

// Runs SQL on a connection of its own, as another program touching the file would.
void runSql(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // A fatal assertion leaves only this function, not the test that called it, so a caller
    // carries on after a failed open.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    // SQLite allocates the message, hence the `sqlite3_free` below, which does nothing for a null
    // pointer. The test for null matters because streaming a null `char*` is not allowed.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// First column of the first row, read on a connection of its own.
std::string queryText(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out;
    sqlite3_stmt* stmt = nullptr;
    // The chain stops at the first step that fails, and a NULL column counts as a failure too. The
    // result then stays empty, so a caller sees a failed query as a mismatch with the text it
    // expected.
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0)) {
        // The text belongs to the statement and goes away with it, so it is copied into `out`
        // before the finalize.
        out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    // Finalize comes before close because `sqlite3_close` refuses a connection that still has a
    // statement. Both calls accept null, so the early failures need no path of their own.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// The message has to name the file, say that values are kept in memory only, and fit on one line.
// Each check prints the whole message when it fails.
void expectMemoryOnlyError(const sp::PrefsStore& store, const fs::path& path) {
    EXPECT_FALSE(store.persistent());
    EXPECT_NE(store.error().find(path.string()), std::string::npos) << store.error();
    EXPECT_NE(store.error().find("memory only"), std::string::npos) << store.error();
    EXPECT_EQ(store.error().find('\n'), std::string::npos) << store.error();
}

// Gives each test a new folder, so tests can reuse the name `prefs.db` without seeing each other's
// files. `TearDown` runs after the test body has ended, when the stores that are local to it are
// already closed.
class PrefsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // `mkdtemp` replaces the six X characters in place, so it needs a writable buffer and not
        // a literal. The changed string is then the folder's real name.
        std::string templ = (fs::temp_directory_path() / "starpath-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
    }
    void TearDown() override {
        // The overload with an error code does not throw, so a cleanup that fails cannot turn a
        // passing test into a failing one.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

// A store made without `open` has no file by choice, so it is not persistent and yet has no error
// to report. That sets it apart from a store that lost its file.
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

TEST_F(PrefsStoreTest, ProgressKeysSurviveReopenInCreatedFoldersOtherKeysLiveForTheRun) {
    const fs::path path = dir_ / "not" / "yet" / "there" / "prefs.db";
    // Covers the lowest and highest key, a negative value and both ends of `int`, so a value
    // narrowed or changed on its way through the file shows up after the reopen.
    const std::vector<std::pair<std::string, int>> kept = {
        {"0", 0}, {"7", 3}, {"25", -1}, {"1", INT_MAX}, {"2", INT_MIN},
    };
    // Not an activity's key as the game writes it; quotes and SQL catch a key pasted into SQL.
    const std::vector<std::string> runOnly = {
        "26", "03", "-1", " 4", "", "max", "'); DROP TABLE prefs; --"};
    {
        auto store = sp::PrefsStore::open(path.string());
        ASSERT_TRUE(store->persistent()) << store->error();
        EXPECT_EQ(store->error(), "");
        EXPECT_EQ(store->takeNewError(), "");
        // The loop below sets "7" to 3, so the reopened store must give 3. The row count of 5
        // shows that the second set replaced the row and did not add one.
        store->setInt("7", 1);  // overwritten below
        for (const auto& [key, value] : kept) store->setInt(key, value);
        for (const std::string& key : runOnly) store->setInt(key, 5);
        // Keys that are not saved still work like the others during the run. The second store's
        // exact key list then shows that none of the seven reached the file.
        for (const std::string& key : runOnly) EXPECT_EQ(store->getInt(key, 42), 5) << key;
        EXPECT_TRUE(store->persistent()) << store->error();
        // Between commits the file stands alone: no side file for anything to depend on.
        EXPECT_EQ(queryText(path, "PRAGMA journal_mode"), "delete");
        // The folder is listed while the store is still open, because a side file could be cleared
        // away on closing and would go unnoticed later.
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(path.parent_path()))
            files.push_back(entry.path().filename().string());
        EXPECT_EQ(files, std::vector<std::string>{"prefs.db"});
    }
    auto store = sp::PrefsStore::open(path.string());
    ASSERT_TRUE(store->persistent()) << store->error();
    std::vector<std::string> expected;
    for (const auto& [key, value] : kept) {
        EXPECT_EQ(store->getInt(key, 42), value) << key;
        expected.push_back(key);
    }
    // `keys()` is expected in text order, not number order: "0", "1", "2", "25", "7".
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(store->keys(), expected);
    EXPECT_EQ(queryText(path, "SELECT count(*) FROM prefs"), "5");
    EXPECT_EQ(store->getInt("missing", 42), 42);
}

TEST_F(PrefsStoreTest, RelativeAndSpecialLookingPathsAreRealFiles) {
    // SQLite reads ":memory:" and "file:..." names specially; a store given one must still
    // land in a file that survives a restart.
    struct Cwd {
        // The working directory belongs to the whole process, so it is put back even when an
        // assertion leaves the test early. This also happens before `TearDown` removes the folder.
        fs::path before = fs::current_path();
        ~Cwd() { fs::current_path(before); }
    } restoreCwd;
    fs::current_path(dir_);
    for (const std::string name : {":memory:", "file:prefs.db", "saves/../prefs.db"}) {
        SCOPED_TRACE(name);
        // The store is a temporary, destroyed at the end of this statement. The value read below
        // can therefore only come from what the first store left on disk.
        sp::PrefsStore::open(name)->setInt("9", 4);
        auto store = sp::PrefsStore::open(name);
        EXPECT_TRUE(store->persistent()) << store->error();
        EXPECT_EQ(store->getInt("9"), 4);
    }
    EXPECT_TRUE(fs::exists(dir_ / ":memory:"));
    EXPECT_TRUE(fs::exists(dir_ / "file:prefs.db"));
}

TEST_F(PrefsStoreTest, DeleteAllPersistsAndLaterSetsStillSave) {
    const fs::path path = dir_ / "prefs.db";
    {
        auto store = sp::PrefsStore::open(path.string());
        // Fills all 26 activity keys with values 1 to 26, so "3" holds 4. After the clear it is
        // set to 1, and reading 1 later shows the new value was saved, not the old row left
        // behind.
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
        // The same activity is recorded twice on purpose: the second call must neither fail nor
        // add a second record.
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
        // Dropping 3 is checked after a reopen, so the removal has to be in the file and not only
        // in memory.
        EXPECT_EQ(store->recordedCompletions(), Set{25});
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
    // The page size is fixed because the offsets below count on 4096-byte pages. The 3000 rows
    // make both the table and its key index span several pages.
    runSql(realPath,
           "PRAGMA page_size = 4096;"
           "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
           "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000)"
           " INSERT INTO prefs SELECT 'progress-key-' || x, x FROM n;");
    const std::string real = readBytes(realPath);
    // Guards the fixed offsets below. The scribble covers bytes 20000 to 22999, which is the end
    // of page 5 (16384 to 20479) and the first part of page 6.
    ASSERT_GT(real.size(), 40000u);

    std::string noPageCount = real.substr(0, real.size() / 2);
    // Bytes 28 to 31 of the SQLite header hold the database size in pages. With a count there, a
    // cut file is noticed by its size alone; zeroed, that hint is gone.
    noPageCount.replace(28, 4, 4, '\0');  // SQLite then trusts the size; only a check finds holes
    std::string scribbled = real;
    scribbled.replace(20000, 3000, randomBytes(3000, 2));
    // Reading every row never touches the key index; only a full check finds this one.
    const int indexPage =
        std::stoi(queryText(realPath,
                            "SELECT pageno FROM dbstat WHERE name = 'sqlite_autoindex_prefs_1'"
                            " AND pagetype = 'leaf' LIMIT 1"));
    std::string badIndex = real;
    // Page numbers start at 1, so page p begins at (p - 1) * 4096; page 5, for example, begins at
    // 16384 and is overwritten from 16484 to 16683. The extra 100 bytes leave the page's own
    // header intact, so the page still looks like an index leaf.
    badIndex.replace(size_t(indexPage - 1) * 4096 + 100, 200, randomBytes(200, 3));

    // Files another program made, or made to harm: refused before anything is written, and
    // nothing in them runs (the endless trigger would hang the first write).
    int made = 0;
    // Builds a real database with the given SQL and returns its bytes. The counter gives each call
    // a new file name. Reading waits until `runSql` has closed its connection, which also folds a
    // WAL back into the main file, so the bytes are complete in the WAL case too.
    auto madeBy = [&](const std::string& sql) {
        const fs::path path = dir_ / ("made" + std::to_string(made++) + ".db");
        runSql(path, sql);
        return readBytes(path);
    };
    // The tables as the store accepts them. Cases that append one more object to this text can be
    // refused only for that object.
    const std::string ours =
        "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
        "CREATE TABLE completions(activity INTEGER PRIMARY KEY);"
        "INSERT INTO prefs VALUES('3', 0);";
    // The recursive query has no end condition, so its count never finishes. If the store wrote
    // even one row with the trigger in place, the test would hang instead of failing.
    const std::string endless =
        " BEGIN SELECT count(*) FROM (WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM "
        "n)"
        " SELECT x FROM n); END;";

    // `bytes` becomes the store file and `says` is text that the error must contain.
    struct Case {
        std::string name, bytes, says;
    };
    const std::vector<Case> cases = {
        {"random bytes", randomBytes(8192, 1), "not a database"},
        {"text file", "my drawing of a cat\n", "not a database"},
        {"truncated to half", real.substr(0, real.size() / 2), "malformed"},
        {"truncated inside the header", real.substr(0, 60), ""},
        {"truncated, page count cleared", noPageCount, "malformed"},
        {"scribbled page", scribbled, "malformed"},
        {"scribbled index page", badIndex, "malformed"},
        {"prefs table of another shape",
         madeBy("CREATE TABLE prefs(a, b); INSERT INTO prefs VALUES('drawing', x'00ff');"),
         "a table 'prefs' of another shape"},
        {"prefs table with a default",
         madeBy("CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL DEFAULT 0)"),
         "a table 'prefs' of another shape"},
        {"endless triggers",
         madeBy(ours + "CREATE TRIGGER grow AFTER INSERT ON completions" + endless +
                "CREATE TRIGGER swell AFTER INSERT ON prefs" + endless),
         "trigger 'grow'"},
        {"a view", madeBy(ours + "CREATE VIEW stars AS SELECT key FROM prefs"), "view 'stars'"},
        {"another table", madeBy(ours + "CREATE TABLE notes(text)"), "table 'notes'"},
        {"another index", madeBy(ours + "CREATE INDEX byValue ON prefs(value)"), "index 'byValue'"},
        {"records without keys", madeBy("CREATE TABLE completions(activity INTEGER PRIMARY KEY)"),
         "no prefs table"},
        {"a database without tables", madeBy("PRAGMA user_version = 7"), "without its tables"},
        {"settings table of another shape",
         madeBy(ours + "CREATE TABLE settings(key TEXT PRIMARY KEY, value BLOB)"),
         "a table 'settings' of another shape"},
        {"sessions table of another shape",
         madeBy(ours + "CREATE TABLE sessions(id INTEGER PRIMARY KEY, activity)"),
         "a table 'sessions' of another shape"},
        {"someone's WAL-mode file",
         madeBy("PRAGMA journal_mode = WAL; CREATE TABLE photos(name); INSERT INTO photos "
                "VALUES('cat');"),
         "table 'photos'"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const fs::path path = dir_ / ("case" + std::to_string(i)) / "prefs.db";
        writeBytes(path, cases[i].bytes);
        // Taken before the store sees the file, to compare with the state after the store is gone.
        const size_t hashBefore = std::hash<std::string>{}(readBytes(path));
        {
            auto store = sp::PrefsStore::open(path.string());
            expectMemoryOnlyError(*store, path);
            EXPECT_NE(store->error().find(cases[i].says), std::string::npos) << store->error();
            // A raw "disk I/O" message would send the reader looking for a hardware fault, when
            // the trouble is in the file's content.
            EXPECT_EQ(store->error().find("disk I/O"), std::string::npos) << store->error();
            // `takeNewError` hands out a message once, while `error` keeps returning it. Whoever
            // polls the first can print each fault a single time.
            EXPECT_EQ(store->takeNewError(), store->error());
            EXPECT_EQ(store->takeNewError(), "");
            // From here on each kind of change is made on a store that has given up its file. All
            // of them must work in memory, and the comparison after the block shows whether any
            // leaked to disk.
            store->setInt("1", 2);
            store->recordCompletion(4);
            EXPECT_EQ(store->getInt("1"), 2);
            store->deleteAll();
            store->setInt("2", 3);
            EXPECT_EQ(store->keys(), std::vector<std::string>{"2"});
            // The time passed in is an hour ahead, so a store that was merely waiting would find
            // its next attempt due. Staying in memory shows that damage is final for the run.
            store->retry(sp::PrefsStore::Clock::now() +
                         std::chrono::hours(1));  // given up, not waiting
            EXPECT_FALSE(store->persistent());
        }
        // Checked after the block, when the store's destructor has run, so a write made on closing
        // would be caught as well.
        EXPECT_EQ(std::hash<std::string>{}(readBytes(path)), hashBefore);
        EXPECT_EQ(readBytes(path), cases[i].bytes);
    }
}

// Rows another program put in the game's own tables are not progress: only an activity's
// key as text holding an integer, and an activity's number in the records.
TEST_F(PrefsStoreTest, OnlyTheGamesOwnRowsAreReadAsProgress) {
    const fs::path path = dir_ / "prefs.db";
    // Three rows of `prefs` should be read: "3", "25" and "5". The others each break one rule: a
    // blob key, a leading zero or space, a number outside 0 to 25, a word, or a value that is
    // text, a fraction, a blob or too large. The value for "10" is 2 to the power 40, whose low 32
    // bits are all zero, so a careless narrowing to `int` would pass it off as 0.
    runSql(
        path,
        "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
        "CREATE TABLE completions(activity INTEGER PRIMARY KEY);"
        "INSERT INTO prefs VALUES('3', 0), ('25', 7), ('5', '0');"  // '0' is stored as the integer
                                                                    // 0
        "INSERT INTO prefs VALUES(x'34', 0), ('05', 0), (' 6', 0), ('26', 0), ('-1', 0), ('x', 0),"
        " ('7', 'zero'), ('8', 1.5), ('9', x'00'), ('10', 1099511627776);"
        "INSERT INTO completions VALUES(11), (0), (26), (-2), (1099511627776);");
    auto store = sp::PrefsStore::open(path.string());
    ASSERT_TRUE(store->persistent()) << store->error();
    EXPECT_EQ(store->keys(), (std::vector<std::string>{"25", "3", "5"}));
    EXPECT_EQ(store->getInt("25"), 7);
    // Of the five records only 0 and 11 are activity numbers; 26 is one past the last.
    EXPECT_EQ(store->recordedCompletions(), (std::set<int>{0, 11}));
}

TEST_F(PrefsStoreTest, SettingsAndSessionsSurviveReopenAndOutliveAProgressReset) {
    const fs::path path = dir_ / "prefs.db";
    using Session = sp::PrefsStore::Session;
    {
        auto store = sp::PrefsStore::open(path.string());
        ASSERT_TRUE(store->persistent()) << store->error();
        store->setInt("3", 0);
        store->setInt("4", 0);
        store->setSetting("volume-voice", "40");
        store->setSetting("calm", "on");
        // Quotes and SQL inside a value must come back unchanged, which fails if the value is
        // pasted into a statement instead of bound to it.
        store->setSetting("note", "it's \"quoted\"; DROP TABLE settings; --");
        EXPECT_EQ(store->getSetting("volume-voice"), "40");
        EXPECT_EQ(store->getSetting("missing", "dflt"), "dflt");
        // The handles returned here are kept across the clear below. Session `b` is updated only
        // after `deleteAll`, so its 30 arrives only if the clear left both the row and its handle
        // alone.
        const int a = store->beginSession(3, "2027-01-01", 1000);
        const int b = store->beginSession(7, "2027-01-02", 2000);
        store->updateSession(a, 95);
        store->removeKey("4");
        store->deleteAll();  // the celebration, or a grown-up's reset of all
        store->setInt("5", 0);
        store->updateSession(b, 30);
    }
    auto store = sp::PrefsStore::open(path.string());
    ASSERT_TRUE(store->persistent()) << store->error();
    // Of the progress, "4" went with `removeKey` and "3" with `deleteAll`, while "5" was set
    // afterwards. Settings and sessions are expected complete, since the clear covers progress
    // only.
    EXPECT_EQ(store->keys(), std::vector<std::string>{"5"});
    EXPECT_EQ(store->getSetting("volume-voice"), "40");
    EXPECT_EQ(store->getSetting("calm"), "on");
    EXPECT_EQ(store->getSetting("note"), "it's \"quoted\"; DROP TABLE settings; --");
    EXPECT_EQ(store->sessions(), (std::vector<Session>{{3, "2027-01-01", 1000, 95},
                                                       {7, "2027-01-02", 2000, 30}}));
    // A new session of a later run never takes an earlier one's row.
    store->updateSession(store->beginSession(1, "2027-01-03", 3000), 5);
    // Closes the file before the next store counts. Three sessions means the two earlier rows were
    // kept and the new one was added beside them.
    store.reset();
    EXPECT_EQ(sp::PrefsStore::open(path.string())->sessions().size(), 3u);

    sp::PrefsStore memory;  // without a file they live for the run
    memory.setSetting("music", "10");
    memory.updateSession(memory.beginSession(2, "2027-01-01", 5), 8);
    EXPECT_EQ(memory.getSetting("music"), "10");
    EXPECT_EQ(memory.sessions(), (std::vector<Session>{{2, "2027-01-01", 5, 8}}));
}

// A store the game wrote before the settings and sessions opens with its progress as it was
// and gains the new tables.
TEST_F(PrefsStoreTest, StoreFromBeforeSettingsIsUpgradedWithProgressKept) {
    const fs::path path = dir_ / "prefs.db";
    // Works on a copy, because opening the store changes the file and the fixture has to stay in
    // its old form for the next run.
    fs::copy_file(fs::path(STARPATH_SOURCE_DIR) / "tests/fixtures/progress/store-before-settings.db",
                  path);
    // Makes sure the copy really lacks the new table. Otherwise the upgrade below would have
    // nothing to do and the test would prove nothing.
    ASSERT_EQ(queryText(path, "SELECT count(*) FROM sqlite_schema WHERE name = 'settings'"), "0");
    {
        auto store = sp::PrefsStore::open(path.string());
        ASSERT_TRUE(store->persistent()) << store->error();
        EXPECT_EQ(store->keys(), (std::vector<std::string>{"12", "3"}));
        store->setSetting("calm", "on");
        store->beginSession(3, "2027-01-01", 1);
    }
    // Reads the rows on a separate connection between the two stores, so the progress is seen in
    // the file itself and not through the store's own loading.
    EXPECT_EQ(queryText(path, "SELECT group_concat(key) FROM (SELECT key FROM prefs ORDER BY key)"),
              "12,3");
    auto store = sp::PrefsStore::open(path.string());
    ASSERT_TRUE(store->persistent()) << store->error();
    EXPECT_EQ(store->keys(), (std::vector<std::string>{"12", "3"}));
    EXPECT_EQ(store->getSetting("calm"), "on");
    EXPECT_EQ(store->sessions().size(), 1u);
}

// Settings and sessions rows another program wrote are read only when they are the kind
// the game writes.
TEST_F(PrefsStoreTest, OnlyTheGamesOwnSettingsAndSessionsAreRead) {
    const fs::path path = dir_ / "prefs.db";
    // Lets the store create the tables, so the rows inserted next are judged on their content
    // alone and the file is not refused for its shape.
    sp::PrefsStore::open(path.string())->setSetting("ok", "yes");
    // Each bad row differs from a good one in one respect. The settings have a blob value, a blob
    // key (the letter k) and a value of 5000 characters. The sessions have an unknown activity, a
    // day that is no date, a negative or oversized last number, a start given as text and a day
    // given as a number.
    runSql(path,
           "INSERT INTO settings VALUES('n', x'35'), (x'6b', 'blob key'), ('big', '" +
               std::string(5000, 'x') +
               "');"
               "INSERT INTO sessions VALUES(1, 4, '2027-01-01', 10, 60),"
               " (2, 26, '2027-01-01', 10, 60), (3, 4, 'yesterday', 10, 60),"
               " (4, 4, '2027-01-01', 10, -5), (5, 4, '2027-01-01', 'ten', 60),"
               " (6, 4, '2027-01-01', 10, 999999), (7, 4, 20270101, 10, 60),"
               " (8, -1, '2027-01-01', 10, 30), (9, -2, '2027-01-01', 10, 30);");
    auto store = sp::PrefsStore::open(path.string());
    ASSERT_TRUE(store->persistent()) << store->error();
    EXPECT_EQ(store->getSetting("ok"), "yes");
    EXPECT_EQ(store->getSetting("n", "none"), "none");
    EXPECT_EQ(store->getSetting("k", "none"), "none");
    EXPECT_EQ(store->getSetting("big", "none"), "none");
    // Session row 1 is plain and good. Rows 8 and 9 differ only in activity, -1 and -2, and just
    // the one equal to `kHomeSession` is read.
    EXPECT_EQ(store->sessions(),
              (std::vector<sp::PrefsStore::Session>{{4, "2027-01-01", 10, 60},
                                                    {sp::PrefsStore::kHomeSession, "2027-01-01", 10, 30}}));
}

// Stores made before the rollback journal and the completion records open with all they held,
// also when the game was killed with commits still in the WAL.
TEST_F(PrefsStoreTest, OlderWalStoresOpenWithProgressKept) {
    struct Case {
        std::string name, sql;
        std::set<int> records;
    };
    const std::vector<Case> cases = {
        {"keys only", "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);", {}},
        {"keys and records",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
         "CREATE TABLE completions(activity INTEGER PRIMARY KEY);",
         {6}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const fs::path path = dir_ / ("case" + std::to_string(i)) / "prefs.db";
        fs::create_directories(path.parent_path());
        // Each case's SQL ends in a semicolon, so more statements can be appended. Closing this
        // connection moves key "4" into the main file, while "9" is added below and stays in the
        // WAL; both places must be read.
        runSql(path, cases[i].sql + "PRAGMA journal_mode = WAL; INSERT INTO prefs VALUES('4', 0);");
        // The last commits left in the WAL, as a kill leaves them.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // The last connection to close normally copies the WAL into the main file and deletes it.
        // Turning that off leaves the files as a killed process would.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        std::string sql = "INSERT INTO prefs VALUES('9', 0);";
        for (int k : cases[i].records)
            sql += "INSERT INTO completions VALUES(" + std::to_string(k) + ");";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        // Without a WAL on disk the case would only repeat an ordinary open, so the test stops
        // here if there is none.
        ASSERT_TRUE(fs::exists(path.string() + "-wal"));

        {
            auto store = sp::PrefsStore::open(path.string());
            ASSERT_TRUE(store->persistent()) << store->error();
            EXPECT_EQ(store->keys(), (std::vector<std::string>{"4", "9"}));
            EXPECT_EQ(store->recordedCompletions(), cases[i].records);
            // The first case has no completions table of its own, so this record survives only if
            // the store added one while opening the old file.
            store->recordCompletion(2);
        }
        // The store has to bring the old WAL content into the main file and switch the journal
        // mode for good, so the file carries its progress with no companion.
        EXPECT_FALSE(fs::exists(path.string() + "-wal"));
        EXPECT_EQ(queryText(path, "PRAGMA journal_mode"), "delete");
        auto store = sp::PrefsStore::open(path.string());
        EXPECT_EQ(store->keys(), (std::vector<std::string>{"4", "9"}));
        std::set<int> records = cases[i].records;
        records.insert(2);
        EXPECT_EQ(store->recordedCompletions(), records);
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
    // The attempts must leave what was in the way untouched: the file keeps its text and the
    // folder gains nothing.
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
             // The copy has the same content under the same name but is a different file. A store
             // that kept writing through its open handle would be saving to the old file, which no
             // longer has a name, and the next run would not find those values.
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
        // The first change after the trouble is where the store has to notice it. Nothing is said
        // between the two, since no call was made on the store.
        store->setInt("2", 2);
        expectMemoryOnlyError(*store, path);
        // Kept to compare with later: three more changes are made after the fault, and none of
        // them may alter the message or queue it again.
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

// The real file system with trouble on demand: a full disk (every write fails as on one),
// or a cleaner that removes each journal while its commit is under way (once it is synced,
// before the main file is written).
class DiskTrouble {
  public:
    // Builds a VFS that wraps the default one. Copying the default's structure keeps its other
    // functions, such as deleting files and resolving paths, and only opening is replaced. Files
    // opened this way get `methods_`, which passes each call on to the real file except where a
    // trouble switch is set.
    DiskTrouble() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "disk-trouble";
        // SQLite allocates this many bytes for each open file. The wrapper's `File` comes first
        // and the real handle directly after it: if `File` took 32 bytes and the real VFS asked
        // for 120, the block would be 152 bytes with the real handle at byte 32.
        vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
        vfs_.xOpen = &DiskTrouble::open;
        methods_.iVersion = 1;  // no WAL: the store needs none
        methods_.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
        methods_.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
            return real(f)->pMethods->xRead(real(f), p, n, at);
        };
        // The failure is returned before the real write, so a full disk changes no byte of the
        // file.
        methods_.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
            return full_ ? SQLITE_FULL : real(f)->pMethods->xWrite(real(f), p, n, at);
        };
        methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) {
            return real(f)->pMethods->xTruncate(real(f), n);
        };
        methods_.xSync = [](sqlite3_file* f, int flags) {
            const File* file = reinterpret_cast<File*>(f);
            // Unlinking removes only the name. The open descriptor stays usable, so the sync still
            // succeeds and SQLite goes on with the commit, finding the journal gone when it comes
            // to delete it.
            if (removeJournals_ && file->journal) ::unlink(file->name);
            return real(f)->pMethods->xSync(real(f), flags);
        };
        methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) {
            return real(f)->pMethods->xFileSize(real(f), n);
        };
        methods_.xLock = [](sqlite3_file* f, int l) {
            return real(f)->pMethods->xLock(real(f), l);
        };
        methods_.xUnlock = [](sqlite3_file* f, int l) {
            return real(f)->pMethods->xUnlock(real(f), l);
        };
        methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        methods_.xSectorSize = [](sqlite3_file* f) {
            return real(f)->pMethods->xSectorSize(real(f));
        };
        methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        // The 1 makes this the default VFS, so connections that name none use it without knowing.
        // Stores opened while this object lives therefore need no special setup.
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~DiskTrouble() {
        // The real VFS becomes the default again before the wrapper is taken out, so SQLite does
        // not have to choose a replacement itself. The switches are cleared because they are
        // static and would carry over into the next object.
        sqlite3_vfs_register(real_, 1);
        sqlite3_vfs_unregister(&vfs_);
        full_ = removeJournals_ = false;
    }
    DiskTrouble(const DiskTrouble&) = delete;
    DiskTrouble& operator=(const DiskTrouble&) = delete;
    void fill(bool full) { full_ = full; }
    void removeJournalsMidCommit(bool remove) { removeJournals_ = remove; }

  private:
    // `base` must stay the first member, because SQLite passes a `sqlite3_file*` and the callbacks
    // cast it back to `File*`.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        const char* name;  // SQLite keeps it valid while the file is open
        bool journal;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    // Passes `real_` and not the wrapper to the real open, which expects its own VFS. A temporary
    // file may have no name, so `name` is tested before the file counts as a journal.
    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags) {
        File* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        f->name = name;
        f->journal = name && (flags & SQLITE_OPEN_MAIN_JOURNAL);
        int rc = real_->xOpen(real_, name, f->real, flags, outFlags);
        // Leaving the methods null tells SQLite that nothing was opened and that it must not call
        // close on this handle.
        f->base.pMethods = rc == SQLITE_OK && f->real->pMethods ? &methods_ : nullptr;
        return rc;
    }
    // The state is static because SQLite takes plain function pointers, and the lambdas in the
    // constructor can capture nothing. All objects share it, so two must not live at once: the
    // second would take the first as the real VFS and forward to itself.
    static inline sqlite3_vfs* real_ = nullptr;
    static inline sqlite3_vfs vfs_{};
    static inline sqlite3_io_methods methods_{};
    static inline bool full_ = false;
    static inline bool removeJournals_ = false;
};

// Another program's hold on the file, as long as this lives.
struct OtherProgramsLock {
    sqlite3* db = nullptr;
    // Names the "unix" VFS so that this connection bypasses a registered `DiskTrouble` and can
    // still write when the disk plays full. SQLite keeps locks between connections of one process
    // as well, so the store is blocked just as by a separate program. BEGIN EXCLUSIVE succeeds
    // only when no one else holds a lock, so the open store must hold none between commits.
    explicit OtherProgramsLock(const fs::path& path) {
        EXPECT_EQ(
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "unix"),
            SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
    }
    ~OtherProgramsLock() {
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // A copy would close the same connection a second time.
    OtherProgramsLock(const OtherProgramsLock&) = delete;
    OtherProgramsLock& operator=(const OtherProgramsLock&) = delete;
};

// A lock or a full disk passes: what is set meanwhile waits in memory and reaches the file
// at the first retry after, with the file's earlier progress kept.
TEST_F(PrefsStoreTest, LockedOrFullStoreIsSavedOnceItIsFreeAgain) {
    // Declared first so that it is destroyed last, after the stores opened through it.
    DiskTrouble disk;
    struct Case {
        std::string name;
        bool atOpen;  // blocked before the store opens, else after its first set
        bool lock;    // another program's lock, else a full disk
        std::string says;
    };
    const std::vector<Case> cases = {
        {"locked at open", true, true, "is in use by another program"},
        {"locked at a set", false, true, "is in use by another program"},
        {"full at open", true, false, "the disk is full; free some space"},
        {"full at a set", false, false, "the disk is full; free some space"},
    };
    // Moves forward an hour before each retry and is never reset, so each attempt is due whatever
    // delay the store has set itself.
    auto later = sp::PrefsStore::Clock::now();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const fs::path path = dir_ / ("case" + std::to_string(i)) / "prefs.db";
        if (c.lock) sp::PrefsStore::open(path.string())->setInt("1", 0);  // earlier progress
        std::optional<OtherProgramsLock> lock;
        // The lock lives in an optional so that it can begin and end at chosen points in the loop,
        // not with a scope.
        auto block = [&] {
            if (c.lock)
                lock.emplace(path);
            else
                disk.fill(true);
        };
        if (c.atOpen) block();
        auto store = sp::PrefsStore::open(path.string());
        // In the cases blocked later this set is saved at once; in the cases blocked at open it is
        // the first change that has to wait.
        store->setInt("2", 0);
        if (!c.atOpen) block();
        // From here one change of each kind is made while the file is out of reach: a record, a
        // key, a setting, and a session that is begun and then updated.
        store->recordCompletion(4);
        store->setInt("3", 0);
        store->setSetting("calm", "on");
        const int session = store->beginSession(2, "2027-01-01", 50);
        store->updateSession(session, 12);

        // Waiting differs from giving up: neither store is persistent, but this one will try its
        // file again.
        EXPECT_TRUE(store->waiting());
        EXPECT_FALSE(store->persistent());
        const std::string line = store->takeNewError();
        EXPECT_NE(line.find(path.string()), std::string::npos) << line;
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
        EXPECT_EQ(line.find("disk I/O"), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        store->retry(later += std::chrono::hours(1));  // still blocked: no second line
        EXPECT_TRUE(store->waiting());
        EXPECT_EQ(store->takeNewError(), "");
        EXPECT_EQ(store->takeNewNotice(), "");

        // Both releases run in each case. The one that does not apply has no effect, because
        // resetting an empty optional and clearing a cleared switch change nothing.
        lock.reset();
        disk.fill(false);
        store->retry(later += std::chrono::hours(1));
        EXPECT_TRUE(store->persistent()) << store->error();
        EXPECT_EQ(store->error(), "");
        EXPECT_EQ(store->takeNewNotice(), "prefs: saving to " + path.string() + " again");
        EXPECT_EQ(store->takeNewNotice(), "");
        // Key "1" was saved before the lock, and the waiting store could not read it at open.
        // Finding it here shows that the retry merges with the file and does not overwrite it.
        const std::vector<std::string> keys =
            c.lock ? std::vector<std::string>{"1", "2", "3"} : std::vector<std::string>{"2", "3"};
        EXPECT_EQ(store->keys(), keys);
        // Record 4 was made while blocked and is dropped now, and 5 is new. The reopened store
        // must hold just 5, so writes after the recovery go to the file again.
        store->dropCompletion(4);  // saved at once again
        store->recordCompletion(5);
        store.reset();

        auto reopened = sp::PrefsStore::open(path.string());
        ASSERT_TRUE(reopened->persistent()) << reopened->error();
        EXPECT_EQ(reopened->keys(), keys);
        EXPECT_EQ(reopened->recordedCompletions(), std::set<int>{5});
        EXPECT_EQ(reopened->getSetting("calm"), "on");
        EXPECT_EQ(reopened->sessions(),
                  (std::vector<sp::PrefsStore::Session>{{2, "2027-01-01", 50, 12}}));
    }
}

// A session begun while the file was locked at open takes a row the file does not use yet.
TEST_F(PrefsStoreTest, SessionBegunWhileLockedKeepsTheFilesEarlierSessions) {
    const fs::path path = dir_ / "prefs.db";
    sp::PrefsStore::open(path.string())->beginSession(1, "2026-12-31", 10);
    std::optional<OtherProgramsLock> lock(std::in_place, path);
    auto store = sp::PrefsStore::open(path.string());
    // Fatal, because if the store were not waiting the session would get its row straight from the
    // file and the case would not be tested.
    ASSERT_TRUE(store->waiting());
    const int handle = store->beginSession(2, "2027-01-01", 20);
    lock.reset();
    store->retry(sp::PrefsStore::Clock::now() + std::chrono::hours(1));
    ASSERT_TRUE(store->persistent()) << store->error();
    // The handle was given out before the store could see the file's rows, and it must still lead
    // to the right one after the retry. If it pointed at the earlier session, that one would show
    // 7 instead of 0.
    store->updateSession(handle, 7);
    store.reset();
    EXPECT_EQ(sp::PrefsStore::open(path.string())->sessions(),
              (std::vector<sp::PrefsStore::Session>{{1, "2026-12-31", 10, 0},
                                                    {2, "2027-01-01", 20, 7}}));
}

// The celebration's clear while the file is locked drops what the file held too, and only
// what came before it.
TEST_F(PrefsStoreTest, ClearWhileLockedReachesTheFileInOrder) {
    const fs::path path = dir_ / "prefs.db";
    {
        auto store = sp::PrefsStore::open(path.string());
        for (int k = 0; k < 26; ++k) store->setInt(std::to_string(k), 0);
    }
    std::optional<OtherProgramsLock> lock(std::in_place, path);
    auto store = sp::PrefsStore::open(path.string());
    EXPECT_TRUE(store->waiting());
    EXPECT_NE(store->takeNewError(), "");
    // The order counts when the file is free again. Clear and then set leaves only "7"; the
    // reverse would leave no key, and a lost clear would leave all 26.
    store->deleteAll();
    store->setInt("7", 0);
    lock.reset();
    store->retry(sp::PrefsStore::Clock::now() + std::chrono::hours(1));
    ASSERT_TRUE(store->persistent()) << store->error();
    // Checked in the running store and again after a reopen, since memory and file could disagree
    // after the retry.
    EXPECT_EQ(store->keys(), std::vector<std::string>{"7"});
    store.reset();
    EXPECT_EQ(sp::PrefsStore::open(path.string())->keys(), std::vector<std::string>{"7"});
}

// A journal removed in the middle of its commit (the commit then ends with nothing to
// remove) loses no change and gives the file up for none.
TEST_F(PrefsStoreTest, JournalRemovedMidCommitLosesNothing) {
    const fs::path path = dir_ / "prefs.db";
    {
        // The block closes the store before the wrapper goes, and the checks after it read the
        // file through the real VFS.
        DiskTrouble disk;
        disk.removeJournalsMidCommit(true);
        auto store = sp::PrefsStore::open(path.string());  // the tables' commit too
        store->setInt("1", 0);
        store->recordCompletion(2);
        // A clear in the middle makes order visible as well as loss: key "1" and record 2 must be
        // gone, while key "3" and record 4 must be there.
        store->deleteAll();
        store->setInt("3", 0);
        store->recordCompletion(4);
        EXPECT_TRUE(store->persistent()) << store->error();
        EXPECT_EQ(store->takeNewError(), "");
    }
    auto store = sp::PrefsStore::open(path.string());
    ASSERT_TRUE(store->persistent()) << store->error();
    EXPECT_EQ(store->keys(), std::vector<std::string>{"3"});
    EXPECT_EQ(store->recordedCompletions(), std::set<int>{4});
    EXPECT_EQ(queryText(path, "PRAGMA integrity_check"), "ok");
}

// Wins committed before and after something removes the files beside the store (a cleaner,
// a sync tool) are all there after a SIGKILL.
TEST_F(PrefsStoreTest, WinsSurviveSideFilesRemovedAndSigkill) {
    const fs::path path = dir_ / "prefs.db";
    // `up` carries the child's reports to the parent and `down` carries the go-ahead back, so each
    // side knows which commits are done without relying on timing.
    int up[2], down[2];
    ASSERT_EQ(pipe(up), 0);
    ASSERT_EQ(pipe(down), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Each process closes the ends it does not use. A read then ends when the other side dies,
        // where a spare open end would leave it waiting forever.
        close(up[0]);
        close(down[1]);
        // The store is opened after the fork because an SQLite connection must not be carried into
        // a child process.
        auto store = sp::PrefsStore::open(path.string());
        store->setInt("0", 1);
        store->recordCompletion(3);
        char ok = store->persistent() ? '1' : '0', go = 0;
        // Reports the first two commits, then waits while the parent clears the folder. `_exit`
        // ends the child without running the test framework's cleanup, which belongs to the
        // parent.
        if (write(up[1], &ok, 1) != 1 || read(down[0], &go, 1) != 1) _exit(1);
        store->setInt("12", 7);
        store->recordCompletion(5);
        ok = store->persistent() ? '1' : '0';
        if (write(up[1], &ok, 1) != 1) _exit(1);
        // Keeps the store open until the signal comes, so its destructor never runs and nothing
        // gets saved by an orderly close.
        for (;;) pause();
    }
    close(up[1]);
    close(down[0]);
    char first = 0, second = 0, go = 'g';
    ssize_t got = read(up[0], &first, 1);  // returns 0 if the child dies before writing
    std::vector<std::string> beside;
    // Both removes the side files and remembers their names. The list is expected to be empty, as
    // the child is between commits at this moment.
    for (const auto& entry : fs::directory_iterator(dir_))
        if (entry.path() != path) {
            beside.push_back(entry.path().filename().string());
            fs::remove(entry.path());
        }
    if (got == 1 && write(down[1], &go, 1) == 1) got = read(up[0], &second, 1);
    close(up[0]);
    close(down[1]);
    // The child is killed and reaped before the results are asserted, so a failed check does not
    // leave it sleeping in the background.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(got, 1);
    ASSERT_EQ(first, '1') << "child store was not persistent";
    EXPECT_EQ(second, '1') << "child store gave up after the side files went";
    // Tells a child ended by the signal from one that left through `_exit(1)` after a broken
    // handshake.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(beside, std::vector<std::string>{}) << "a committed store needs no side file";

    auto store = sp::PrefsStore::open(path.string());
    ASSERT_TRUE(store->persistent()) << store->error();
    EXPECT_EQ(store->getInt("0", -1), 1);
    EXPECT_EQ(store->getInt("12", -1), 7);
    EXPECT_EQ(store->recordedCompletions(), (std::set<int>{3, 5}));
}

TEST(PrefsStoreDefaultPath, FollowsXdgDataHomeElseHome) {
    // Restores the variables so other tests in this process see the real environment.
    struct SavedEnv {
        // Keeps an unset variable apart from one that is set but empty, so each is restored as it
        // was. The value is copied because the pointer from `getenv` may not stay valid once the
        // variable is changed.
        std::string name;
        std::optional<std::string> value;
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

    // Pairs a value of `XDG_DATA_HOME`, or none, with the expected path. The second case shows
    // that a trailing slash is not doubled.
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
        // The variable changes on each turn while the process stays the same, so `defaultPath` has
        // to read the environment on each call and not remember its first answer.
        EXPECT_EQ(sp::PrefsStore::defaultPath(), expected);
    }
}

}  // namespace
