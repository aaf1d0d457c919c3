#pragma once
// The console log: plain lines, no level or prefix, echoed to a sink (stdout by default).
// Recent lines are kept for readers that look back (the scenario runner, tests); a long run
// keeps a bounded number, so memory does not grow with play time.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace sp {

// The most recent entries of a long run. Readers hold positions counted from the start of
// the run (dropped() + index); past the bound the oldest entries go first.
class RecentLines {
public:
    static constexpr std::size_t kKeep = 10000;
    void push(std::string s) {
        items_.push_back(std::move(s));
        if (items_.size() >= 2 * kKeep) forgetBefore(end() - kKeep);
    }
    const std::vector<std::string>& items() const { return items_; }
    std::vector<std::string>& items() { return items_; }
    std::size_t dropped() const { return dropped_; }
    std::size_t end() const { return dropped_ + items_.size(); }
    // A reader is done with everything before `position`.
    void forgetBefore(std::size_t position) {
        if (position <= dropped_) return;
        std::size_t n = std::min(position - dropped_, items_.size());
        items_.erase(items_.begin(), items_.begin() + std::ptrdiff_t(n));
        dropped_ += n;
    }

private:
    std::vector<std::string> items_;
    std::size_t dropped_ = 0;
};

// Lines may come from the picture-drawing threads as well as the game's: writing is locked
// so two at once never tear the kept lines. Reading them is for the game's thread.
class Console {
public:
    void write(const std::string& line);
    // The kept lines, oldest first; the first of them is line number linesDropped().
    const std::vector<std::string>& lines() const { return lines_.items(); }
    std::size_t linesDropped() const { return lines_.dropped(); }
    void forgetLinesBefore(std::size_t position) { lines_.forgetBefore(position); }
    void clear() { lines_.forgetBefore(lines_.end()); }
    // Where lines go as they are written; nullptr keeps them quiet (tests).
    void setSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }
    // Lines marked as faults (broken references, bad scene files) are counted so a test
    // fixture can fail on unexpected errors.
    void error(const std::string& line);
    int errorCount() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return errors_;
    }
    const std::vector<std::string>& errors() const { return errorLines_.items(); }

private:
    RecentLines lines_;
    RecentLines errorLines_;
    int errors_ = 0;
    std::function<void(const std::string&)> sink_;
    mutable std::mutex mutex_;
};

}  // namespace sp
