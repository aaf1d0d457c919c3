#pragma once
// A silent audio backend that writes down what each source was told and when, so a
// headless run's sound can be mixed afterwards exactly as the mixer would have mixed it.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio.h"
#include "media/mixdown.h"

namespace sp::sfx {

class AudioTrace : public AudioBackend {
  public:
    enum class Op { Play, Stop, Mute, Volume };
    struct Event {
        double at;  // seconds, on the clock given
        Op op;
        int ch;
        std::string clip;
        bool loop = false, mute = false;
        float volume = 1;
    };
    using Clock = std::function<double()>;

    explicit AudioTrace(Clock now) : now_(std::move(now)) {}

    int openChannel() override { return next_++; }
    void closeChannel(int ch) override { stop(ch); }
    void play(int ch, const std::string& clip, bool loop, bool mute, float volume) override {
        events_.push_back({now_(), Op::Play, ch, clip, loop, mute, volume});
    }
    void stop(int ch) override { events_.push_back({now_(), Op::Stop, ch, {}}); }
    void setMute(int ch, bool mute) override {
        events_.push_back({now_(), Op::Mute, ch, {}, false, mute});
    }
    bool isPlaying(int) const override { return false; }
    void setVolume(int ch, float volume) override {
        events_.push_back({now_(), Op::Volume, ch, {}, false, false, volume});
    }

    const std::vector<Event>& events() const { return events_; }

  private:
    Clock now_;
    std::vector<Event> events_;
    int next_ = 0;
};

// What mixing a trace gave: the loudest samples before and after the limiter, and the
// longest stretch (seconds) with nothing to hear, from the first sound to the last event.
struct MixPeaks {
    float sum = 0, out = 0;
    float longestQuiet = 0;
};

// Mixes the traced sound through a Mixdown, event by event at its time, and on until the
// last clip has ended (loops for `tail` seconds more). `clip` gives a clip's samples, or
// null for a clip that stays silent.
MixPeaks mixTrace(const std::vector<AudioTrace::Event>& events,
                  const std::function<Samples(const std::string&)>& clip, double tail = 2);

}  // namespace sp::sfx
