#pragma once
// Persistent store of the child's progress, the grown-ups' settings and what was played.
// Backed by one SQLite file with a rollback journal and every commit fully synced: between
// commits the file holds everything and no side file exists that a cleaner could remove
// unseen. Every set is committed before it returns.
// Only a file that is the game's own (the tables it makes, nothing else) is ever written
// to; a damaged, foreign or hostile file, an unwritable folder, or a file removed while in
// use drops the store to memory-only for the rest of the run, the values kept. A file
// locked by another program or on a full disk is tried again every second meanwhile.
// Only the progress keys "0" to "25" reach the file; other integer keys live for the run.
// Settings (text values) and play sessions always reach it.
// Use from one thread only.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sp {

class PrefsStore {
  public:
    using Clock = std::chrono::steady_clock;

    // One visit to an activity: its local day ("YYYY-MM-DD"), when it began (seconds since
    // the epoch) and how long it has been played so far.
    struct Session {
        int activity = 0;  // 0 to 25, or kHomeSession
        std::string day;
        std::int64_t started = 0;
        int seconds = 0;
        bool operator==(const Session&) const = default;
    };

    PrefsStore();  // memory-only, no file
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Opens (creating the folder and the file if needed) the store at path. On failure the
    // store still works but lives in memory, and error() holds one line naming the path.
    // Never returns null.
    static std::unique_ptr<PrefsStore> open(const std::string& path);

    // True while the file holds every value.
    bool persistent() const { return db_ != nullptr && !waiting_; }
    // True while a locked or full store waits for retry() to try it again.
    bool waiting() const { return waiting_; }
    const std::string& error() const { return error_; }  // empty when fine
    // The current error the first time it is asked for (including one from open()), empty
    // afterwards, so the engine can log each fault exactly once.
    std::string takeNewError();
    // One line once a waiting store has taken every value after all; empty otherwise.
    std::string takeNewNotice();
    // Tries a waiting store again, at most once a second; does nothing otherwise. Called
    // every frame.
    void retry(Clock::time_point now = Clock::now());

    bool hasKey(const std::string& key) const;
    void setInt(const std::string& key, int value);
    int getInt(const std::string& key, int fallback = 0) const;
    void removeKey(const std::string& key);
    void deleteAll();                       // the keys and the completion records
    std::vector<std::string> keys() const;  // sorted, for debugging dumps

    // Completions recorded the moment they happen, in a table of their own beside the keys,
    // so a win survives the app being closed before its key is written. Each record is
    // committed before recordCompletion returns.
    void recordCompletion(int activity);
    void dropCompletion(int activity);
    const std::set<int>& recordedCompletions() const { return rows_.completions; }

    // Grown-ups' settings, text under a text key. Each set is committed before it returns.
    std::string getSetting(const std::string& key, const std::string& fallback = "") const;
    void setSetting(const std::string& key, const std::string& value);
    // Moves on whenever the settings may have changed, and differs between any two stores,
    // so what is worked out from them can be kept while it stays.
    std::uint64_t settingsStamp() const { return settingsStamp_; }

    // Play sessions, kept across resets of progress. beginSession returns a handle for this
    // run; updateSession sets how long that session has lasted. Each is committed at once.
    // A visit to the home map, whose time counts in the day's totals as in the daily limit.
    static constexpr int kHomeSession = -1;
    int beginSession(int activity, const std::string& day, std::int64_t started);
    void updateSession(int handle, int seconds);
    // Every session the store holds, oldest first.
    std::vector<Session> sessions() const;

    // $XDG_DATA_HOME/starpath/prefs.db, else ~/.local/share/starpath/prefs.db
    static std::string defaultPath();

  private:
    enum class Fault { none, locked, full, fatal };
    struct Failure {
        Fault fault = Fault::none;
        std::string reason;
    };
    // One change to the file, kept until it is committed.
    struct Change {
        enum Kind { set, remove, record, drop, clear, setting, session } kind;
        Change(Kind k, std::string key = {}, int value = 0)
            : kind(k), key(std::move(key)), value(value) {}
        std::string key;
        int value = 0;      // the key's value, or the activity recorded or dropped
        std::string text;   // a setting's value
        int handle = -1;    // a session's handle
        Session row{};      // a session's row
    };
    // Everything the store holds, as in memory and as read from the file.
    struct Rows {
        std::map<std::string, int> values;
        std::set<int> completions;
        std::map<std::string, std::string> settings;
        std::map<std::int64_t, Session> sessions;  // by row id
    };

    void openFile(const std::string& path);
    Failure connect();
    Failure checkOwnSchema();
    Failure loadRows();
    Failure flush();
    Failure sync();
    Failure failure(int rc) const;
    void change(const Change& c);
    void apply(const Change& c, Rows& rows) const;
    void onFailure(const Failure& f, bool opening);
    void fallBackToMemory(const std::string& message);
    void closeDb();

    static std::uint64_t newStamp();
    Rows rows_;  // always complete, so reads never touch the disk
    std::uint64_t settingsStamp_ = newStamp();
    std::vector<std::int64_t> sessionIds_;  // row id of each session handle of this run
    std::string path_;
    std::string error_;
    bool errorTaken_ = true;
    std::string notice_;

    // A locked or full store: the values in memory are ahead of the file until a retry.
    bool waiting_ = false;
    Fault waitingFor_ = Fault::none;
    Clock::time_point nextTry_{};
    std::vector<Change> pending_;              // not yet in the file
    bool loaded_ = false;                      // the file's rows have been brought into memory
    std::uint64_t fileDev_ = 0, fileIno_ = 0;  // which file they came from

    sqlite3* db_ = nullptr;
    sqlite3_stmt* setStmt_ = nullptr;
    sqlite3_stmt* clearStmt_ = nullptr;
    sqlite3_stmt* recordStmt_ = nullptr;
    sqlite3_stmt* dropStmt_ = nullptr;
    sqlite3_stmt* clearCompletionsStmt_ = nullptr;
    sqlite3_stmt* removeStmt_ = nullptr;
    sqlite3_stmt* settingStmt_ = nullptr;
    sqlite3_stmt* sessionStmt_ = nullptr;
};

}  // namespace sp
