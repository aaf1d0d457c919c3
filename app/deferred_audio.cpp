/*
 * Stands in for an audio backend while the real one is opened, on another thread or on the
 * caller's. The opener leaves its result and its messages behind a mutex, and poll, called from
 * the game thread, picks them up and makes the real backend current. Until then the channel calls
 * record what was asked under ids of this class's own; afterwards the same ids lead to the real
 * backend's channels.
 */
#include "app/deferred_audio.h"

namespace sp {

DeferredAudio::DeferredAudio(Open open, Clock now, double lateOneShot)
    : now_(std::move(now)), lateOneShot_(lateOneShot), open_(std::move(open)) {
    if (!now_) {
        auto start = std::chrono::steady_clock::now();
        now_ = [start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
    }
}

void DeferredAudio::start() {
    if (started_) return;
    started_ = true;
    opener_ = std::thread([this] {
        std::string why;
        auto say = [this](const std::string& line) {
            std::lock_guard<std::mutex> hold(lock_);
            said_.push_back(line);
        };
        // The opening runs without the lock, so poll can fetch messages meanwhile; the lock is
        // taken just to publish the result.
        std::unique_ptr<AudioBackend> b = open_(say, why, cancelled_);
        std::lock_guard<std::mutex> hold(lock_);
        opened_ = std::move(b);
        why_ = why;
        done_ = true;
    });
}

void DeferredAudio::startHere() {
    if (started_) return;
    started_ = true;
    std::string why;
    auto say = [this](const std::string& line) { said_.push_back(line); };
    opened_ = open_(say, why, cancelled_);
    why_ = why;
    done_ = true;
}

DeferredAudio::~DeferredAudio() {
    // Set before the join, so an opener that watches the flag can give up and closing does not
    // wait for the full opening.
    cancelled_ = true;
    if (opener_.joinable()) opener_.join();
    // The real backend's channels close before it goes.
    if (real_)
        for (auto& [id, c] : channels_) real_->closeChannel(c.real);
}

bool DeferredAudio::poll(const Say& error, const Say& note) {
    // The backend keeps its say for later troubles too (a clip that cannot load).
    std::vector<std::string> lines;
    bool done;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Swapped out so that the callback below runs with the lock released.
        lines.swap(said_);
        done = done_;
    }
    for (auto& l : lines) error(l);
    if (polledDone_) return true;
    if (!done) return false;
    // After the join no other thread touches opened_ and why_, so they are read without the lock.
    if (opener_.joinable()) opener_.join();
    polledDone_ = true;
    if (!opened_) {
        note("no audio device (" + why_ + "); the game plays silently");
        return true;
    }
    real_ = std::move(opened_);
    double t = now_();
    for (auto& [id, c] : channels_) {
        c.real = real_->openChannel();
        if (c.mute) real_->setMute(c.real, true);
        // With a limit of 0.3, a one-shot started at 9.8 still plays at 10.0, having waited 0.2 s;
        // one from 9.5 is dropped.
        if (c.playing && (c.loop || t - c.startedAt <= lateOneShot_))
            real_->play(c.real, c.clip, c.loop, c.mute, c.volume);
    }
    return true;
}

int DeferredAudio::openChannel() {
    int id = next_++;
    Channel& c = channels_[id];
    if (real_) c.real = real_->openChannel();
    return id;
}

void DeferredAudio::closeChannel(int ch) {
    auto it = channels_.find(ch);
    if (it == channels_.end()) return;
    if (real_) real_->closeChannel(it->second.real);
    channels_.erase(it);
}

void DeferredAudio::play(int ch, const std::string& clip, bool loop, bool mute, float volume) {
    auto it = channels_.find(ch);
    if (it == channels_.end()) return;
    if (real_) return real_->play(it->second.real, clip, loop, mute, volume);
    it->second = Channel{-1, mute, true, loop, clip, volume, now_()};
}

void DeferredAudio::stop(int ch) {
    auto it = channels_.find(ch);
    if (it == channels_.end()) return;
    if (real_) return real_->stop(it->second.real);
    it->second.playing = false;
}

void DeferredAudio::setMute(int ch, bool mute) {
    auto it = channels_.find(ch);
    if (it == channels_.end()) return;
    if (real_) return real_->setMute(it->second.real, mute);
    it->second.mute = mute;
}

void DeferredAudio::setVolume(int ch, float volume) {
    auto it = channels_.find(ch);
    if (it == channels_.end()) return;
    if (real_) return real_->setVolume(it->second.real, volume);
    it->second.volume = volume;
}

bool DeferredAudio::isPlaying(int ch) const {
    auto it = channels_.find(ch);
    if (it == channels_.end()) return false;
    if (real_) return real_->isPlaying(it->second.real);
    // Before the hand-over nothing tells when a clip would have ended, so a one-shot counts as
    // playing until stop.
    return it->second.playing;
}

}  // namespace sp
