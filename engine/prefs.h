#pragma once
// Persistent integer key-value store that keeps the child's progress across restarts.
// Backed by one SQLite file; every set is committed before it returns. Any fault (damaged
// file, unwritable folder, write failure) drops the store to memory-only for the rest of the
// run instead of losing the values or touching a file that may still be recovered.
// Use from one thread only.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sp {

class PrefsStore {
  public:
    PrefsStore();  // memory-only, no file
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Opens (creating the folder and the file if needed) the store at path. On failure the
    // store still works but lives in memory only and error() holds one line naming the path.
    // Never returns null.
    static std::unique_ptr<PrefsStore> open(const std::string& path);

    bool persistent() const { return db_ != nullptr; }
    const std::string& error() const { return error_; }  // empty when fine
    // The current error the first time it is asked for (including one from open()), empty
    // afterwards, so the engine can log each fault exactly once.
    std::string takeNewError();

    bool hasKey(const std::string& key) const;
    void setInt(const std::string& key, int value);
    int getInt(const std::string& key, int fallback = 0) const;
    void deleteAll();  // the keys and the completion records
    std::vector<std::string> keys() const;  // sorted, for debugging dumps

    // Completions recorded the moment they happen, in a table of their own beside the keys,
    // so a win survives the app being closed before its key is written. Each record is
    // committed before recordCompletion returns.
    void recordCompletion(int activity);
    void dropCompletion(int activity);
    const std::set<int>& recordedCompletions() const { return completions_; }

    // $XDG_DATA_HOME/starpath/prefs.db, else ~/.local/share/starpath/prefs.db
    static std::string defaultPath();

  private:
    void openFile(const std::string& path);
    bool loadCompletions();
    void failOpen(const std::string& reason);
    void writeStep(sqlite3_stmt* stmt);
    void fallBackToMemory(const std::string& message);
    void closeDb();

    std::map<std::string, int> values_;  // always complete, so reads never touch the disk
    std::string path_;
    std::string error_;
    bool errorTaken_ = true;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* setStmt_ = nullptr;
    sqlite3_stmt* clearStmt_ = nullptr;
    std::set<int> completions_;  // mirror of the completions table
    sqlite3_stmt* recordStmt_ = nullptr;
    sqlite3_stmt* dropStmt_ = nullptr;
    sqlite3_stmt* clearCompletionsStmt_ = nullptr;
};

}  // namespace sp
