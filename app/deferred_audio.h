#pragma once
// Audio that opens in the background, so the first frame never waits for the sound device
// or for the clips to be made. Until the real backend is there, channels are handed out and
// their state is kept; then each channel's mute and what it should be playing move over:
// loops always, one-shots only if they started a moment ago (late is worse than silent).
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio.h"

namespace sp {

class DeferredAudio : public AudioBackend {
  public:
    using Say = std::function<void(const std::string&)>;
    // Runs on the background thread: the backend, or null with why. It should give up soon
    // once cancelled turns true (the game is closing).
    using Open = std::function<std::unique_ptr<AudioBackend>(Say say, std::string& why,
                                                             const std::atomic<bool>& cancelled)>;
    using Clock = std::function<double()>;  // seconds

    static constexpr double kLateOneShot = 0.3;  // seconds a one-shot may wait for the device

    // Nothing opens before start(), so the opening can wait until the first frame is shown.
    // A one-shot started more than lateOneShot seconds before the backend came is dropped.
    explicit DeferredAudio(Open open, Clock now = {}, double lateOneShot = kLateOneShot);
    ~DeferredAudio() override;
    void start();
    // As start, on the calling thread (the browser build has no other).
    void startHere();

    // On the game thread, once a frame: hands over to the real backend once it is open, and
    // says what the backend had to say (its troubles through error, a missing device through
    // note: the game then plays silently). True once the opening has ended.
    bool poll(const Say& error, const Say& note);
    AudioBackend* real() const { return real_.get(); }

    int openChannel() override;
    void closeChannel(int ch) override;
    void play(int ch, const std::string& clip, bool loop, bool mute, float volume) override;
    void stop(int ch) override;
    void setMute(int ch, bool mute) override;
    void setVolume(int ch, float volume) override;
    bool isPlaying(int ch) const override;

  private:
    struct Channel {
        int real = -1;
        bool mute = false;
        bool playing = false, loop = false;
        std::string clip;
        float volume = 1;
        double startedAt = 0;
    };
    Clock now_;
    double lateOneShot_;
    Open open_;
    std::atomic<bool> cancelled_{false};
    bool started_ = false;
    std::thread opener_;
    std::mutex lock_;  // guards what the opener hands back
    bool done_ = false, polledDone_ = false;
    std::unique_ptr<AudioBackend> opened_;
    std::string why_;
    std::vector<std::string> said_;
    std::unique_ptr<AudioBackend> real_;
    std::map<int, Channel> channels_;
    int next_ = 0;
};

}  // namespace sp
