#pragma once
// The clips the current scene can play, made when it first asks for them rather than all at
// start-up. A few workers make them, each one clip at a time, and keep only the 16-bit mono
// clip the mix reads: a float buffer lives only while its clip is being made. Clips the next
// scene does not name are let go (a voice still playing one keeps it to its end). Nothing
// here touches SDL.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "media/mixdown.h"

namespace sp::sfx {

class ClipStore {
  public:
    // Makes one clip: fills out and returns "", or returns why not. It should stop soon once
    // cancel turns true.
    using Make = std::function<std::string(const std::string& name, std::vector<float>& out,
                                           const std::atomic<bool>& cancel)>;
    using Say = std::function<void(const std::string&)>;  // called from the workers
    // Whether a clip that could not be made waits for a file still to come (the browser's
    // spoken lines): it is then silent without a word until retryLater().
    using NotYet = std::function<bool(const std::string& name)>;

    // With no workers (the browser build has no threads) clips are made by makeOne().
    ClipStore(Make make, Say sayError, unsigned workers = 2, NotYet notYet = nullptr);
    // Stops what is being made and waits only for the workers to notice.
    ~ClipStore();
    ClipStore(const ClipStore&) = delete;
    ClipStore& operator=(const ClipStore&) = delete;

    // The clips the scene can play, the first to be played first: those not held are queued,
    // held ones not named are let go.
    void want(const std::vector<std::string>& names);

    enum class State { Ready, Making, Silent };
    // Ready: out holds the clip. Making: not made yet (queued ahead of the rest when nothing
    // had asked for it). Silent: it cannot be made; that was said once.
    State get(const std::string& name, Samples& out);

    // Makes the first queued clip on the calling thread; false when none was queued.
    bool makeOne();
    // The files clips waited for came: the wanted ones among them are made again.
    void retryLater();

    std::size_t heldBytes() const;
    std::size_t held() const;
    // Until nothing is queued or being made (for tests and benchmarks).
    void waitIdle();
    // Nothing queued or being made now: the float buffers are gone.
    bool idle() const;

  private:
    void work();
    // Makes the queue's first clip, the lock held on entry and on return; false if cancelled
    // meanwhile (the lock then let go).
    bool makeFront(std::unique_lock<std::mutex>& hold);
    bool wanted(const std::string& name) const { return wanted_.count(name) != 0; }

    Make make_;
    Say say_;
    std::atomic<bool> cancel_{false};
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;
    std::set<std::string> making_;
    std::set<std::string> wanted_;
    std::map<std::string, Samples> held_;
    std::set<std::string> silent_;
    std::set<std::string> later_;  // waiting for their files, unsaid
    NotYet notYet_;
    bool closing_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace sp::sfx
