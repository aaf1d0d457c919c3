/*
 * Keeps the clips a scene names, with no name made twice at once. want() and get() put names in
 * queue_; makeFront() moves one to making_ and files the outcome in held_, silent_ or later_, or
 * drops a clip that is no longer wanted. retryLater() sends the wanted names of later_ back to the
 * queue. lock_ guards these containers, wanted_ and closing_, while make_, say_ and notYet_ are
 * called without it.
 */
#include "media/clip_store.h"

#include <algorithm>

namespace sp::sfx {

ClipStore::ClipStore(Make make, Say sayError, unsigned workers, NotYet notYet)
    : make_(std::move(make)), say_(std::move(sayError)), notYet_(std::move(notYet)) {
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

ClipStore::~ClipStore() {
    {
        // closing_ is set under the lock so that a worker that has just tested its wait condition,
        // but is not asleep yet, cannot miss the change and leave join() hanging.
        std::lock_guard<std::mutex> hold(lock_);
        closing_ = true;
        queue_.clear();
    }
    cancel_ = true;
    changed_.notify_all();
    for (auto& t : workers_) t.join();
}

void ClipStore::want(const std::vector<std::string>& names) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        wanted_ = std::set<std::string>(names.begin(), names.end());
        for (auto it = held_.begin(); it != held_.end();)
            it = wanted(it->first) ? std::next(it) : held_.erase(it);
        std::deque<std::string> queue;
        // The queue is rebuilt in the order of names, so what the last scene left in it is
        // dropped. With b held, {a, b, a} queues only a.
        for (const std::string& n : names)
            if (!held_.count(n) && !silent_.count(n) && !later_.count(n) && !making_.count(n) &&
                std::find(queue.begin(), queue.end(), n) == queue.end())
                queue.push_back(n);
        queue_.swap(queue);
    }
    changed_.notify_all();
}

ClipStore::State ClipStore::get(const std::string& name, Samples& out) {
    std::unique_lock<std::mutex> hold(lock_);
    if (auto it = held_.find(name); it != held_.end()) {
        out = it->second;
        return State::Ready;
    }
    if (later_.count(name)) {
        wanted_.insert(name);  // so that retryLater() makes it
        return State::Silent;
    }
    if (silent_.count(name)) return State::Silent;
    // Without this, makeFront() would throw the finished clip away whenever the last want() had
    // not named it.
    wanted_.insert(name);
    if (!making_.count(name)) {
        auto q = std::find(queue_.begin(), queue_.end(), name);
        if (q != queue_.end()) queue_.erase(q);
        queue_.push_front(name);  // played now: it goes before the ones that may come later
        hold.unlock();
        changed_.notify_one();
    }
    return State::Making;
}

void ClipStore::work() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        changed_.wait(hold, [this] { return closing_ || !queue_.empty(); });
        if (closing_ || !makeFront(hold)) return;
    }
}

bool ClipStore::makeOne() {
    std::unique_lock<std::mutex> hold(lock_);
    if (closing_ || queue_.empty()) return false;
    makeFront(hold);
    return true;
}

bool ClipStore::makeFront(std::unique_lock<std::mutex>& hold) {
    std::string name = std::move(queue_.front());
    queue_.pop_front();
    // From here until the erase below, making_ stands for the name, so neither want() nor get()
    // queues it a second time while the lock is open.
    making_.insert(name);
    hold.unlock();
    Samples clip;
    std::string problem;
    {
        std::vector<float> samples;  // gone as soon as its clip is made
        problem = make_(name, samples, cancel_);
        if (problem.empty()) clip = toClip(samples);
    }
    // Only the destructor sets cancel_, so the name may stay in making_ and the lock open: work()
    // ends on false without touching shared state again.
    if (cancel_) return false;
    bool waits = !problem.empty() && notYet_ && notYet_(name);
    if (!problem.empty() && !waits) say_("sound '" + name + "': " + problem + "; it stays silent");
    hold.lock();
    making_.erase(name);
    if (waits)
        later_.insert(name);
    else if (!problem.empty())
        silent_.insert(name);
    else if (wanted(name))  // the scene may have changed meanwhile
        held_[name] = std::move(clip);
    changed_.notify_all();
    return true;
}

void ClipStore::retryLater() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Names no longer wanted are just forgotten here; as they leave later_ too, a later want()
        // or get() can queue them afresh.
        for (const std::string& n : later_)
            if (wanted(n) && !making_.count(n) &&
                std::find(queue_.begin(), queue_.end(), n) == queue_.end())
                queue_.push_back(n);
        later_.clear();
    }
    changed_.notify_all();
}

std::size_t ClipStore::heldBytes() const {
    std::lock_guard<std::mutex> hold(lock_);
    std::size_t n = 0;
    for (auto& [name, clip] : held_) n += clip->size() * sizeof(std::int16_t);
    return n;
}

std::size_t ClipStore::held() const {
    std::lock_guard<std::mutex> hold(lock_);
    return held_.size();
}

bool ClipStore::idle() const {
    std::lock_guard<std::mutex> hold(lock_);
    return queue_.empty() && making_.empty();
}

void ClipStore::waitIdle() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return closing_ || (queue_.empty() && making_.empty()); });
}

}  // namespace sp::sfx
