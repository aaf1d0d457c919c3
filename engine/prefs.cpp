#include "engine/prefs.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace sp {

namespace {

constexpr const char* kMemoryOnly = "; progress is kept in memory only this run";

// Long enough to ride out a brief lock, short enough not to freeze the game for long.
constexpr int kBusyTimeoutMs = 250;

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

}  // namespace

PrefsStore::PrefsStore() = default;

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
        failOpen("no path given");
        return;
    }
    // Absolute, so names like ":memory:" or "file:..." are never read as SQLite specials.
    std::error_code ec;
    fs::path file = fs::absolute(path, ec).lexically_normal();
    if (ec) {
        failOpen(ec.message());
        return;
    }
    path_ = file.string();
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
        failOpen("cannot create folder " + file.parent_path().string() + ": " + ec.message());
        return;
    }

    int rc =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        failOpen(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        return;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // SQLite silently falls back to read-only; every set would then fail later.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        failOpen("file is read-only");
        return;
    }

    // Nothing is written before the file passes this check, so a damaged file is left exactly
    // as it was: it may still hold progress someone wants to recover.
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &check, nullptr) != SQLITE_OK) {
        failOpen(sqlite3_errmsg(db_));
        return;
    }
    rc = sqlite3_step(check);
    std::string report;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        report = text ? reinterpret_cast<const char*>(text) : "";
    } else {
        report = sqlite3_errmsg(db_);
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) {
        failOpen(report);
        return;
    }
    if (report != "ok") {
        failOpen("database disk image is malformed: " + firstProblem(report));
        return;
    }

    // A no-op when the table exists, so it cannot alter a file that already has one.
    const char* create =
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";
    if (sqlite3_exec(db_, create, nullptr, nullptr, nullptr) != SQLITE_OK) {
        failOpen(sqlite3_errmsg(db_));
        return;
    }
    sqlite3_stmt* load = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &load, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1,
                           &setStmt_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM prefs", -1, &clearStmt_, nullptr) != SQLITE_OK) {
        // A prefs table of another shape: leave it to whoever made it.
        std::string reason = sqlite3_errmsg(db_);
        sqlite3_finalize(load);
        failOpen(reason);
        return;
    }
    while ((rc = sqlite3_step(load)) == SQLITE_ROW) {
        const unsigned char* key = sqlite3_column_text(load, 0);
        if (!key) continue;  // SQLite allows NULL in a TEXT primary key; nothing to map it to
        sqlite3_int64 value = sqlite3_column_int64(load, 1);
        values_[std::string(reinterpret_cast<const char*>(key), sqlite3_column_bytes(load, 0))] =
            int(std::clamp<sqlite3_int64>(value, INT_MIN, INT_MAX));
    }
    if (rc != SQLITE_DONE) {
        std::string reason = sqlite3_errmsg(db_);
        sqlite3_finalize(load);
        failOpen(reason);
        return;
    }
    sqlite3_finalize(load);
    if (!loadCompletions()) return;

    // WAL appends commits instead of rewriting pages; FULL syncs every commit to disk.
    // If the file system cannot do WAL, SQLite keeps a rollback journal, which with FULL is
    // just as durable, so only an outright error counts as a failure.
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        failOpen(sqlite3_errmsg(db_));
        return;
    }
}

// Only once the prefs table is known to be ours, so a foreign file is never altered.
bool PrefsStore::loadCompletions() {
    sqlite3_stmt* load = nullptr;
    if (sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS completions(activity INTEGER PRIMARY KEY)",
                     nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "INSERT OR IGNORE INTO completions(activity) VALUES(?1)", -1,
                           &recordStmt_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM completions WHERE activity = ?1", -1, &dropStmt_,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM completions", -1, &clearCompletionsStmt_, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db_, "SELECT activity FROM completions", -1, &load, nullptr) != SQLITE_OK) {
        failOpen(sqlite3_errmsg(db_));
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(load)) == SQLITE_ROW)
        if (sqlite3_column_type(load, 0) == SQLITE_INTEGER)
            completions_.insert(int(std::clamp<sqlite3_int64>(sqlite3_column_int64(load, 0), INT_MIN, INT_MAX)));
    std::string reason = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
    sqlite3_finalize(load);
    if (!reason.empty()) {
        failOpen(reason);
        return false;
    }
    return true;
}

void PrefsStore::failOpen(const std::string& reason) {
    std::string shown = path_.empty() ? "\"\"" : path_;
    fallBackToMemory("prefs: cannot open " + shown + " (" + reason + ")" + kMemoryOnly);
}

// The mirror keeps every value; only the file is given up for the rest of the run.
void PrefsStore::fallBackToMemory(const std::string& message) {
    closeDb();
    error_ = oneLine(message);
    errorTaken_ = false;
}

void PrefsStore::closeDb() {
    sqlite3_finalize(setStmt_);
    sqlite3_finalize(clearStmt_);
    sqlite3_finalize(recordStmt_);
    sqlite3_finalize(dropStmt_);
    sqlite3_finalize(clearCompletionsStmt_);
    setStmt_ = clearStmt_ = recordStmt_ = dropStmt_ = clearCompletionsStmt_ = nullptr;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

std::string PrefsStore::takeNewError() {
    if (errorTaken_) return {};
    errorTaken_ = true;
    return error_;
}

void PrefsStore::writeStep(sqlite3_stmt* stmt) {
    // In WAL mode SQLite keeps writing to a deleted or replaced file without complaint, and
    // everything written there is gone at the next start.
    int moved = 0;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved);
    std::string reason;
    if (moved) {
        reason = "file was removed or replaced";
    } else if (sqlite3_step(stmt) != SQLITE_DONE) {
        reason = sqlite3_errmsg(db_);
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!reason.empty()) {
        fallBackToMemory("prefs: cannot save to " + path_ + " (" + reason + ")" + kMemoryOnly);
    }
}

bool PrefsStore::hasKey(const std::string& key) const { return values_.count(key) > 0; }

void PrefsStore::setInt(const std::string& key, int value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;  // spare the disk a synced commit
    values_[key] = value;
    if (!db_) return;
    sqlite3_bind_text(setStmt_, 1, key.data(), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(setStmt_, 2, value);
    writeStep(setStmt_);
}

int PrefsStore::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void PrefsStore::deleteAll() {
    // Records first: a crash in between leaves keys without records, never records that
    // would bring back keys the celebration has just cleared.
    completions_.clear();
    if (db_) writeStep(clearCompletionsStmt_);
    values_.clear();
    if (db_) writeStep(clearStmt_);
}

void PrefsStore::recordCompletion(int activity) {
    if (!completions_.insert(activity).second || !db_) return;
    sqlite3_bind_int(recordStmt_, 1, activity);
    writeStep(recordStmt_);
}

void PrefsStore::dropCompletion(int activity) {
    if (!completions_.erase(activity) || !db_) return;
    sqlite3_bind_int(dropStmt_, 1, activity);
    writeStep(dropStmt_);
}

std::vector<std::string> PrefsStore::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_) out.push_back(key);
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
