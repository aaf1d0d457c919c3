#include "engine/prefs.h"

#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace sp {

namespace {

constexpr const char* kMemoryOnly = "; progress is kept in memory only this run";

// Long enough to ride out a brief lock, short enough not to freeze the game for long.
constexpr int kBusyTimeoutMs = 250;
// A retry runs inside a frame, so it gives up at once on a lock that is still held.
constexpr int kRetryBusyTimeoutMs = 10;
constexpr auto kRetryEvery = std::chrono::seconds(1);

// One progress key per activity.
constexpr int kProgressKeys = 26;

// Everything the game has ever made in its file, as SQLite keeps the text.
constexpr const char* kPrefsTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";
constexpr const char* kPrefsKeyIndex = "sqlite_autoindex_prefs_1";
constexpr const char* kCompletionsTable = "CREATE TABLE completions(activity INTEGER PRIMARY KEY)";
constexpr const char* kSettingsTable =
    "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT NOT NULL)";
constexpr const char* kSettingsKeyIndex = "sqlite_autoindex_settings_1";
constexpr const char* kSessionsTable =
    "CREATE TABLE sessions(id INTEGER PRIMARY KEY, activity INTEGER NOT NULL, day TEXT NOT NULL,"
    " started INTEGER NOT NULL, seconds INTEGER NOT NULL)";

// A hostile file could hold huge texts; the game's own are short.
constexpr size_t kMaxSettingText = 1024;
// A day of play, more than any session lasts.
constexpr sqlite3_int64 kMaxSessionSeconds = 24 * 3600;

// Error texts end up in a log line, so keep them on one line.
std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

// quick_check answers "ok" or a list of problems headed by "*** in database main ***".
std::string firstProblem(const std::string& report) {
    size_t start = 0;
    while (start < report.size()) {
        size_t end = report.find('\n', start);
        if (end == std::string::npos) end = report.size();
        std::string line = report.substr(start, end - start);
        if (!line.empty() && line.rfind("***", 0) != 0) return line;
        start = end + 1;
    }
    return report;
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // No HOME (e.g. started by a service): ask the user database instead.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? size_t(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir) {
        return found->pw_dir;
    }
    return {};
}

// The keys the game stores: an activity number in decimal, without leading zeros.
bool isProgressKey(const std::string& key) {
    if (key.empty() || key.size() > 2 || (key.size() == 2 && key[0] == '0')) return false;
    int k = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return false;
        k = k * 10 + (c - '0');
    }
    return k < kProgressKeys;
}

bool isActivity(sqlite3_int64 k) { return k >= 0 && k < kProgressKeys; }

// "YYYY-MM-DD", as the game writes a local day.
bool isDay(const std::string& day) {
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (day[i] < '0' || day[i] > '9') return false;
    return true;
}

// The text under a statement's column, when it is stored as text at all.
bool textColumn(sqlite3_stmt* stmt, int column) {
    return sqlite3_column_type(stmt, column) == SQLITE_TEXT &&
           size_t(sqlite3_column_bytes(stmt, column)) <= kMaxSettingText;
}

std::string columnText(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              size_t(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

// Runs a statement that returns nothing or one row; the row's first column goes to *out.
int runSql(sqlite3* db, const char* sql, std::string* out = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        if (out) *out = columnText(stmt, 0);
    // The last step of a commit removes its journal; if something removed it first (a
    // cleaner, a sync tool), the commit has landed all the same.
    if (rc == SQLITE_IOERR_DELETE_NOENT && sqlite3_get_autocommit(db)) rc = SQLITE_DONE;
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

PrefsStore::PrefsStore() = default;

std::uint64_t PrefsStore::newStamp() {
    static std::uint64_t last = 0;
    return ++last;
}

PrefsStore::~PrefsStore() { closeDb(); }

std::unique_ptr<PrefsStore> PrefsStore::open(const std::string& path) {
    auto store = std::make_unique<PrefsStore>();
    store->openFile(path);
    return store;
}

void PrefsStore::openFile(const std::string& path) {
    namespace fs = std::filesystem;
    path_ = path;
    if (path.empty()) {
        // SQLite would quietly open a throwaway temporary file for "".
        onFailure({Fault::fatal, "no path given"}, true);
        return;
    }
    // Absolute, so names like ":memory:" or "file:..." are never read as SQLite specials.
    std::error_code ec;
    fs::path file = fs::absolute(path, ec).lexically_normal();
    if (ec) {
        onFailure({Fault::fatal, ec.message()}, true);
        return;
    }
    path_ = file.string();
    if (Failure f = sync(); f.fault != Fault::none) onFailure(f, true);
}

PrefsStore::Failure PrefsStore::failure(int rc) const {
    const int primary = rc & 0xff;
    const int err = db_ ? sqlite3_system_errno(db_) : 0;
    std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return {Fault::locked, reason};
    // SQLite says "disk I/O error" when a full disk stops it outside a plain write.
    if (primary == SQLITE_FULL || err == ENOSPC || err == EDQUOT) return {Fault::full, reason};
    return {Fault::fatal, reason};
}

// Opens the file, makes sure it is the game's own, readies it for writing and, the first
// time, brings its progress into memory under what was set meanwhile.
PrefsStore::Failure PrefsStore::connect() {
    namespace fs = std::filesystem;
    const fs::path file(path_);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
        return {ec == std::errc::no_space_on_device ? Fault::full : Fault::fatal,
                "cannot create folder " + file.parent_path().string() + ": " + ec.message()};
    }
    int rc =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return failure(rc);
    sqlite3_extended_result_codes(db_, 1);
    // Nothing a file carries may run: no triggers, no views, no functions named in its
    // schema, no writes to the schema itself. And a file in WAL mode is not checkpointed
    // into when closed, so a foreign one stays as it was.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db_, waiting_ ? kRetryBusyTimeoutMs : kBusyTimeoutMs);
    // SQLite silently falls back to read-only; every set would then fail later.
    if (sqlite3_db_readonly(db_, "main") == 1) return {Fault::fatal, "file is read-only"};

    // A file swapped in while the store was waiting is not the one its progress came from.
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return {Fault::fatal, "file was removed"};
    if (loaded_ && (st.st_dev != fileDev_ || st.st_ino != fileIno_))
        return {Fault::fatal, "file was removed or replaced"};
    fileDev_ = st.st_dev;
    fileIno_ = st.st_ino;

    // Nothing is written before the file passes both checks, so a foreign file is left
    // exactly as it was, and a damaged one may still be recovered.
    if (Failure f = checkOwnSchema(); f.fault != Fault::none) return f;
    sqlite3_stmt* check = nullptr;
    if ((rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &check, nullptr)) != SQLITE_OK)
        return failure(rc);
    rc = sqlite3_step(check);
    const std::string report = rc == SQLITE_ROW ? columnText(check, 0) : "";
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return failure(rc);
    if (report != "ok")
        return {Fault::fatal, "database disk image is malformed: " + firstProblem(report)};

    // Ours. A rollback journal exists only while a commit is under way, so no commit depends
    // on a side file after it returns (a WAL file can be removed under a running game, and
    // every commit after it is lost). EXTRA also syncs the folder once the journal is gone,
    // so a power cut cannot bring the journal back and undo the commit. Older stores in WAL
    // mode are brought over here, their WAL taken in.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    std::string mode;
    if ((rc = runSql(db_, "PRAGMA journal_mode=DELETE", &mode)) != SQLITE_OK) return failure(rc);
    if (mode != "delete")
        return {Fault::locked, "still in WAL mode while another program has it open"};
    if ((rc = runSql(db_, "PRAGMA synchronous=EXTRA")) != SQLITE_OK ||
        (rc = runSql(
             db_,
             "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)")) !=
            SQLITE_OK ||
        // Older stores lack the later tables; adding them leaves the progress as it was.
        (rc =
             runSql(db_, "CREATE TABLE IF NOT EXISTS completions(activity INTEGER PRIMARY KEY)")) !=
            SQLITE_OK ||
        (rc = runSql(db_,
                     "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT NOT "
                     "NULL)")) != SQLITE_OK ||
        (rc = runSql(db_,
                     "CREATE TABLE IF NOT EXISTS sessions(id INTEGER PRIMARY KEY, activity "
                     "INTEGER NOT NULL, day TEXT NOT NULL, started INTEGER NOT NULL, seconds "
                     "INTEGER NOT NULL)")) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &removeStmt_,
                                 nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)",
                                 -1, &settingStmt_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db_,
                                 "INSERT OR REPLACE INTO sessions(id, activity, day, started, "
                                 "seconds) VALUES(?1, ?2, ?3, ?4, ?5)",
                                 -1, &sessionStmt_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1,
                                 &setStmt_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db_, "DELETE FROM prefs", -1, &clearStmt_, nullptr)) !=
            SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db_, "INSERT OR IGNORE INTO completions(activity) VALUES(?1)", -1,
                                 &recordStmt_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db_, "DELETE FROM completions WHERE activity = ?1", -1, &dropStmt_,
                                 nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db_, "DELETE FROM completions", -1, &clearCompletionsStmt_,
                                 nullptr)) != SQLITE_OK) {
        return failure(rc);
    }
    return loaded_ ? Failure{} : loadRows();
}

// The file is the game's own when it is empty or holds the tables the game makes and
// nothing else. Anything more (a trigger, a view, another table or index) is someone
// else's, and a table of another shape may hold anything.
PrefsStore::Failure PrefsStore::checkOwnSchema() {
    sqlite3_stmt* stmt = nullptr;
    int rc =
        sqlite3_prepare_v2(db_, "SELECT type, name, sql FROM sqlite_schema", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return failure(rc);
    bool hasPrefs = false;
    int objects = 0;
    std::string foreign;
    while (foreign.empty() && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++objects;
        const std::string type = columnText(stmt, 0), name = columnText(stmt, 1);
        const bool noSql = sqlite3_column_type(stmt, 2) == SQLITE_NULL;
        const std::string sql = columnText(stmt, 2);
        if (type == "table" && name == "prefs" && sql == kPrefsTable)
            hasPrefs = true;
        else if (type == "table" && name == "completions" && sql == kCompletionsTable)
            continue;
        else if (type == "table" && name == "settings" && sql == kSettingsTable)
            continue;
        else if (type == "table" && name == "sessions" && sql == kSessionsTable)
            continue;
        else if (type == "index" && (name == kPrefsKeyIndex || name == kSettingsKeyIndex) && noSql)
            continue;
        else if (type == "table" && (name == "prefs" || name == "completions" ||
                                     name == "settings" || name == "sessions"))
            foreign = "a table '" + name + "' of another shape";
        else
            foreign = "a " + type + " '" + name + "'";
    }
    sqlite3_finalize(stmt);
    if (foreign.empty() && rc != SQLITE_DONE) return failure(rc);
    if (!foreign.empty())
        return {Fault::fatal, "not this game's progress store: it holds " + foreign};
    if (objects > 0 && !hasPrefs)
        return {Fault::fatal, "not this game's progress store: it has no prefs table"};
    if (objects == 0) {
        // A new store is an empty file; a database without tables is someone else's.
        std::string pages;
        if ((rc = runSql(db_, "PRAGMA page_count", &pages)) != SQLITE_OK) return failure(rc);
        if (pages != "0")
            return {Fault::fatal, "not this game's progress store: a database without its tables"};
    }
    return {};
}

// Only what the game itself writes is progress: an activity's key as text holding an
// integer, an activity's number in the records, a setting as short text, a session of an
// activity on a day. Whatever else a row holds is left alone.
PrefsStore::Failure PrefsStore::loadRows() {
    Rows rows;
    auto& values = rows.values;
    auto& completions = rows.completions;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return failure(rc);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT ||
            sqlite3_column_type(stmt, 1) != SQLITE_INTEGER)
            continue;
        const std::string key = columnText(stmt, 0);
        const sqlite3_int64 value = sqlite3_column_int64(stmt, 1);
        if (isProgressKey(key) && value >= INT_MIN && value <= INT_MAX) values[key] = int(value);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return failure(rc);
    if ((rc = sqlite3_prepare_v2(db_, "SELECT activity FROM completions", -1, &stmt, nullptr)) !=
        SQLITE_OK)
        return failure(rc);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (sqlite3_column_type(stmt, 0) == SQLITE_INTEGER &&
            isActivity(sqlite3_column_int64(stmt, 0)))
            completions.insert(int(sqlite3_column_int64(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return failure(rc);
    if ((rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM settings", -1, &stmt, nullptr)) !=
        SQLITE_OK)
        return failure(rc);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (textColumn(stmt, 0) && textColumn(stmt, 1))
            rows.settings[columnText(stmt, 0)] = columnText(stmt, 1);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return failure(rc);
    if ((rc = sqlite3_prepare_v2(db_, "SELECT id, activity, day, started, seconds FROM sessions",
                                 -1, &stmt, nullptr)) != SQLITE_OK)
        return failure(rc);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        bool ints = true;
        for (int col : {0, 1, 3, 4}) ints = ints && sqlite3_column_type(stmt, col) == SQLITE_INTEGER;
        if (!ints || !textColumn(stmt, 2)) continue;
        Session s{int(0), columnText(stmt, 2), sqlite3_column_int64(stmt, 3), 0};
        const sqlite3_int64 activity = sqlite3_column_int64(stmt, 1);
        const sqlite3_int64 seconds = sqlite3_column_int64(stmt, 4);
        if ((!isActivity(activity) && activity != kHomeSession) || !isDay(s.day) || seconds < 0 ||
            seconds > kMaxSessionSeconds)
            continue;
        s.activity = int(activity);
        s.seconds = int(seconds);
        rows.sessions[sqlite3_column_int64(stmt, 0)] = s;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return failure(rc);

    // Sessions begun before the file could be read are new rows: any whose id the file
    // already uses takes a fresh one.
    std::set<int> begun;
    for (const Change& c : pending_)
        if (c.kind == Change::session) begun.insert(c.handle);
    for (int h : begun) {
        if (!rows.sessions.count(sessionIds_[size_t(h)])) continue;
        std::int64_t fresh = rows.sessions.rbegin()->first + 1;
        if (!rows_.sessions.empty()) fresh = std::max(fresh, rows_.sessions.rbegin()->first + 1);
        for (std::int64_t id : sessionIds_) fresh = std::max(fresh, id + 1);
        sessionIds_[size_t(h)] = fresh;
    }

    // What was set while the file could not be read goes over what it holds, as if the
    // changes had been made on it; keys that never reach the file stay as they are.
    for (const Change& c : pending_) apply(c, rows);
    for (const auto& [key, value] : rows_.values)
        if (!isProgressKey(key)) values[key] = value;
    rows_ = std::move(rows);
    settingsStamp_ = newStamp();
    loaded_ = true;
    return {};
}

void PrefsStore::apply(const Change& c, Rows& rows) const {
    switch (c.kind) {
        case Change::set:
            rows.values[c.key] = c.value;
            break;
        case Change::remove:
            rows.values.erase(c.key);
            break;
        case Change::record:
            rows.completions.insert(c.value);
            break;
        case Change::drop:
            rows.completions.erase(c.value);
            break;
        case Change::clear:
            // Progress only: the settings and what was played outlive a fresh start.
            rows.values.clear();
            rows.completions.clear();
            break;
        case Change::setting:
            rows.settings[c.key] = c.text;
            break;
        case Change::session:
            rows.sessions[sessionIds_[size_t(c.handle)]] = c.row;
            break;
    }
}

void PrefsStore::change(const Change& c) {
    apply(c, rows_);
    if (c.kind == Change::setting) settingsStamp_ = newStamp();
    if (!db_ && !waiting_) return;  // memory-only
    if (c.kind == Change::clear) {
        // No earlier change to progress matters any more; settings and sessions still do.
        std::erase_if(pending_, [](const Change& p) {
            return p.kind != Change::setting && p.kind != Change::session;
        });
    }
    pending_.push_back(c);
    if (waiting_) return;  // the next retry writes it
    if (Failure f = sync(); f.fault != Fault::none) onFailure(f, false);
}

// Connects when needed and writes what the file lacks.
PrefsStore::Failure PrefsStore::sync() {
    Failure f;
    if (!db_) f = connect();
    return f.fault == Fault::none ? flush() : f;
}

// Writes the changes not yet in the file, in one transaction.
PrefsStore::Failure PrefsStore::flush() {
    if (pending_.empty()) return {};
    // SQLite keeps writing to a deleted or replaced file without complaint, and everything
    // written there is gone at the next start.
    int moved = 0;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved);
    if (moved) return {Fault::fatal, "file was removed or replaced"};
    int rc = runSql(db_, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return failure(rc);
    auto step = [&](sqlite3_stmt* stmt) {
        if (rc == SQLITE_OK && sqlite3_step(stmt) != SQLITE_DONE) rc = sqlite3_errcode(db_);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    };
    for (const Change& c : pending_) {
        switch (c.kind) {
            case Change::set:
                sqlite3_bind_text(setStmt_, 1, c.key.data(), int(c.key.size()), SQLITE_STATIC);
                sqlite3_bind_int(setStmt_, 2, c.value);
                step(setStmt_);
                break;
            case Change::remove:
                sqlite3_bind_text(removeStmt_, 1, c.key.data(), int(c.key.size()), SQLITE_STATIC);
                step(removeStmt_);
                break;
            case Change::record:
                sqlite3_bind_int(recordStmt_, 1, c.value);
                step(recordStmt_);
                break;
            case Change::setting:
                sqlite3_bind_text(settingStmt_, 1, c.key.data(), int(c.key.size()), SQLITE_STATIC);
                sqlite3_bind_text(settingStmt_, 2, c.text.data(), int(c.text.size()),
                                  SQLITE_STATIC);
                step(settingStmt_);
                break;
            case Change::session:
                sqlite3_bind_int64(sessionStmt_, 1, sessionIds_[size_t(c.handle)]);
                sqlite3_bind_int(sessionStmt_, 2, c.row.activity);
                sqlite3_bind_text(sessionStmt_, 3, c.row.day.data(), int(c.row.day.size()),
                                  SQLITE_STATIC);
                sqlite3_bind_int64(sessionStmt_, 4, c.row.started);
                sqlite3_bind_int(sessionStmt_, 5, c.row.seconds);
                step(sessionStmt_);
                break;
            case Change::drop:
                sqlite3_bind_int(dropStmt_, 1, c.value);
                step(dropStmt_);
                break;
            case Change::clear:
                // Records first: should the order ever matter, a crash leaves keys without
                // records, never records that would bring back keys just cleared.
                step(clearCompletionsStmt_);
                step(clearStmt_);
                break;
        }
    }
    if (rc == SQLITE_OK) rc = runSql(db_, "COMMIT");
    if (rc != SQLITE_OK) {
        Failure f = failure(rc);
        if (!sqlite3_get_autocommit(db_)) runSql(db_, "ROLLBACK");
        return f;
    }
    pending_.clear();
    return {};
}

// A lock or a full disk passes: the store waits and tries again. Anything else gives the
// file up for the run.
void PrefsStore::onFailure(const Failure& f, bool opening) {
    closeDb();
    if (f.fault == Fault::fatal) {
        std::string shown = path_.empty() ? "\"\"" : path_;
        fallBackToMemory("prefs: cannot " + std::string(opening ? "open " : "save to ") + shown +
                         " (" + f.reason + ")" + kMemoryOnly);
        return;
    }
    const bool sameAsBefore = waiting_ && waitingFor_ == f.fault;
    waiting_ = true;
    waitingFor_ = f.fault;
    nextTry_ = Clock::now() + kRetryEvery;
    if (sameAsBefore) return;  // one line while it lasts
    error_ = oneLine(f.fault == Fault::locked
                         ? "prefs: " + path_ + " is in use by another program (" + f.reason +
                               "); progress is kept in memory and saved once it is free"
                         : "prefs: cannot save to " + path_ +
                               ": the disk is full; free some space and "
                               "progress is saved again (kept in memory until then)");
    errorTaken_ = false;
}

void PrefsStore::retry(Clock::time_point now) {
    if (!waiting_ || now < nextTry_) return;
    nextTry_ = now + kRetryEvery;
    if (Failure f = sync(); f.fault != Fault::none) {
        onFailure(f, !loaded_);
        return;
    }
    waiting_ = false;
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    error_.clear();
    errorTaken_ = true;
    notice_ = "prefs: saving to " + path_ + " again";
}

// The mirror keeps every value; only the file is given up for the rest of the run.
void PrefsStore::fallBackToMemory(const std::string& message) {
    closeDb();
    waiting_ = false;
    pending_.clear();
    error_ = oneLine(message);
    errorTaken_ = false;
}

void PrefsStore::closeDb() {
    sqlite3_finalize(setStmt_);
    sqlite3_finalize(clearStmt_);
    sqlite3_finalize(recordStmt_);
    sqlite3_finalize(dropStmt_);
    sqlite3_finalize(clearCompletionsStmt_);
    sqlite3_finalize(removeStmt_);
    sqlite3_finalize(settingStmt_);
    sqlite3_finalize(sessionStmt_);
    setStmt_ = clearStmt_ = recordStmt_ = dropStmt_ = clearCompletionsStmt_ = nullptr;
    removeStmt_ = settingStmt_ = sessionStmt_ = nullptr;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

std::string PrefsStore::takeNewError() {
    if (errorTaken_) return {};
    errorTaken_ = true;
    return error_;
}

std::string PrefsStore::takeNewNotice() { return std::exchange(notice_, std::string()); }

bool PrefsStore::hasKey(const std::string& key) const { return rows_.values.count(key) > 0; }

void PrefsStore::setInt(const std::string& key, int value) {
    auto it = rows_.values.find(key);
    if (it != rows_.values.end() && it->second == value) return;  // spare the disk a synced commit
    if (!isProgressKey(key)) {
        rows_.values[key] = value;  // lives for the run only
        return;
    }
    change({Change::set, key, value});
}

int PrefsStore::getInt(const std::string& key, int fallback) const {
    auto it = rows_.values.find(key);
    return it == rows_.values.end() ? fallback : it->second;
}

void PrefsStore::removeKey(const std::string& key) {
    if (!rows_.values.count(key)) return;
    if (!isProgressKey(key)) {
        rows_.values.erase(key);
        return;
    }
    change({Change::remove, key});
}

std::string PrefsStore::getSetting(const std::string& key, const std::string& fallback) const {
    auto it = rows_.settings.find(key);
    return it == rows_.settings.end() ? fallback : it->second;
}

void PrefsStore::setSetting(const std::string& key, const std::string& value) {
    auto it = rows_.settings.find(key);
    if (it != rows_.settings.end() && it->second == value) return;
    Change c{Change::setting, key};
    c.text = value;
    change(c);
}

int PrefsStore::beginSession(int activity, const std::string& day, std::int64_t started) {
    std::int64_t id = rows_.sessions.empty() ? 1 : rows_.sessions.rbegin()->first + 1;
    for (std::int64_t taken : sessionIds_) id = std::max(id, taken + 1);
    const int handle = int(sessionIds_.size());
    sessionIds_.push_back(id);
    Change c{Change::session};
    c.handle = handle;
    c.row = {activity, day, started, 0};
    change(c);
    return handle;
}

void PrefsStore::updateSession(int handle, int seconds) {
    if (handle < 0 || size_t(handle) >= sessionIds_.size()) return;
    auto it = rows_.sessions.find(sessionIds_[size_t(handle)]);
    if (it == rows_.sessions.end() || it->second.seconds == seconds) return;
    Change c{Change::session};
    c.handle = handle;
    c.row = it->second;
    c.row.seconds = std::clamp(seconds, 0, int(kMaxSessionSeconds));
    change(c);
}

std::vector<PrefsStore::Session> PrefsStore::sessions() const {
    std::vector<Session> out;
    out.reserve(rows_.sessions.size());
    for (const auto& [id, s] : rows_.sessions) out.push_back(s);
    return out;
}

void PrefsStore::deleteAll() { change({Change::clear, {}, 0}); }

void PrefsStore::recordCompletion(int activity) {
    if (rows_.completions.count(activity)) return;
    if (!isActivity(activity)) {
        rows_.completions.insert(activity);  // lives for the run only
        return;
    }
    change({Change::record, {}, activity});
}

void PrefsStore::dropCompletion(int activity) {
    if (!rows_.completions.count(activity)) return;
    if (!isActivity(activity)) {
        rows_.completions.erase(activity);
        return;
    }
    change({Change::drop, {}, activity});
}

std::vector<std::string> PrefsStore::keys() const {
    std::vector<std::string> out;
    out.reserve(rows_.values.size());
    for (const auto& [key, value] : rows_.values) out.push_back(key);
    return out;
}

std::string PrefsStore::defaultPath() {
    namespace fs = std::filesystem;
    // Relative values are invalid for XDG variables and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return (fs::path(xdg) / "starpath" / "prefs.db").string();
    }
    std::string home = homeFolder();
    if (home.empty()) return {};  // open("") then reports that there is nowhere to save
    return (fs::path(home) / ".local" / "share" / "starpath" / "prefs.db").string();
}

}  // namespace sp
