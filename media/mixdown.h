#pragma once
// The game's own mix: every source's clip summed into one stream, then held under full
// scale by a limiter, so the win tune over a voice never clips. Nothing here touches SDL:
// the mixer feeds the sound device from it, and the headless audio check mixes every
// scenario's sound through it the same way.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "media/synth.h"

namespace sp::sfx {

// A clip as the mix reads it: 16-bit mono at kRate, half the memory of the float samples
// it was made from, which is all a 16-bit device hears anyway.
using Samples = std::shared_ptr<const std::vector<std::int16_t>>;
constexpr float kPcmScale = 32768.f;  // a power of two: 0.25 is held exactly
Samples toClip(const std::vector<float>& samples);

// A look-ahead peak limiter: the mix comes out a few milliseconds late, so the gain can
// come down smoothly before a loud moment instead of flattening its first peaks, and it
// comes back over a fraction of a second once the moment has passed.
class Limiter {
  public:
    static constexpr float kCeiling = 0.97f;     // the loudest a sample leaves
    static constexpr float kLookAhead = 0.005f;  // seconds the mix is held back
    static constexpr float kRecovery = 0.25f;  // seconds for the gain to come most of the way back

    explicit Limiter(int rate = kRate);
    // Takes the next sample of the sum; gives the one of kLookAhead ago, turned down as needed.
    float process(float x);
    float gain() const { return gain_; }

  private:
    std::size_t n_;             // look-ahead, in samples
    std::vector<float> delay_;  // the last n_ samples in, by index modulo n_
    std::vector<float> lows_;   // the last n_ + 1 window minima, for their average
    double lowSum_;
    std::deque<std::pair<long long, float>> window_;  // gains each sample needs, rising
    long long i_ = 0;
    float gain_ = 1;
    float recover_;  // the share of the way back to 1 taken each sample
};

class Mixdown {
  public:
    explicit Mixdown(int outRate = kRate);

    // Starts clip on ch, cutting off what ch played; volume 0 plays unheard (a muted source).
    void play(int ch, Samples clip, bool loop, float volume);
    void stop(int ch);
    void setVolume(int ch, float volume);
    bool playing(int ch) const { return voices_.count(ch) != 0; }
    // The next n samples of the mix, mono, at the output rate.
    void render(float* out, std::size_t n);
    // The loudest sum before the limiter since the mix was made.
    float loudestSum() const { return loudest_; }

  private:
    struct Voice {
        Samples clip;
        double pos = 0;  // in samples of the clip
        bool loop = false;
        float volume = 1;
    };
    std::map<int, Voice> voices_;
    Limiter limiter_;
    double step_;  // clip samples per output sample
    float loudest_ = 0;
};

}  // namespace sp::sfx
