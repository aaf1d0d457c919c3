#pragma once
// The game's own mix: every source's clip summed into one stream, then held under full
// scale by a limiter, so the win tune over a voice never clips. Nothing here touches SDL:
// the mixer feeds the sound device from it, and the headless audio check mixes every
// scenario's sound through it the same way.
#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "media/synth.h"

namespace sp::sfx {

using Samples = std::shared_ptr<const std::vector<float>>;  // mono, at kRate

// A peak limiter: a sum louder than the ceiling is turned down at once, by just as much as
// it needs, and the gain comes back over a fraction of a second.
class Limiter {
  public:
    static constexpr float kCeiling = 0.97f;   // the loudest a sample leaves
    static constexpr float kRecovery = 0.25f;  // seconds for the gain to come most of the way back

    explicit Limiter(int rate = kRate);
    float process(float x);
    float gain() const { return gain_; }

  private:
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
