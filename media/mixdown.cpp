#include "media/mixdown.h"

#include <algorithm>
#include <cmath>

namespace sp::sfx {

Limiter::Limiter(int rate)
    : n_(std::max<std::size_t>(1, std::size_t(kLookAhead * float(rate)))),
      delay_(n_, 0.f),
      lows_(n_ + 1, 1.f),
      lowSum_(double(n_ + 1)),
      recover_(1 - std::exp(-1.f / (kRecovery * float(rate)))) {}

// The gain for the sample going out is the average, over the look-ahead, of the least gain
// any sample within the look-ahead needs: each of those minima already counts the sample
// going out, so the average never lets it past the ceiling, and it slides down smoothly.
float Limiter::process(float x) {
    float a = std::fabs(x);
    float need = a > kCeiling ? kCeiling / a : 1.f;
    while (!window_.empty() && window_.back().second >= need) window_.pop_back();
    window_.emplace_back(i_, need);
    while (window_.front().first < i_ - (long long)n_) window_.pop_front();
    std::size_t k = std::size_t(i_ % (long long)(n_ + 1));
    lowSum_ += double(window_.front().second) - double(lows_[k]);
    lows_[k] = window_.front().second;
    float smooth = float(lowSum_ / double(n_ + 1));
    gain_ = std::min(smooth, gain_ + (1 - gain_) * recover_);
    std::size_t d = std::size_t(i_ % (long long)n_);
    float out = delay_[d];
    delay_[d] = x;
    ++i_;
    return std::clamp(out * gain_, -kCeiling, kCeiling);  // rounding never lifts it past
}

Samples toClip(const std::vector<float>& samples) {
    auto pcm = std::make_shared<std::vector<std::int16_t>>(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        (*pcm)[i] = std::int16_t(std::clamp(std::lround(samples[i] * kPcmScale), -32768L, 32767L));
    return pcm;
}

Mixdown::Mixdown(int outRate) : limiter_(outRate), step_(double(kRate) / double(outRate)) {}

void Mixdown::play(int ch, Samples clip, bool loop, float volume) {
    voices_.erase(ch);
    if (!clip || clip->empty()) return;
    voices_[ch] = Voice{std::move(clip), 0, loop, volume};
}

void Mixdown::stop(int ch) { voices_.erase(ch); }

void Mixdown::setVolume(int ch, float volume) {
    auto it = voices_.find(ch);
    if (it != voices_.end()) it->second.volume = volume;
}

void Mixdown::render(float* out, std::size_t n) {
    std::fill(out, out + n, 0.f);
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        const std::vector<std::int16_t>& s = *v.clip;
        double len = double(s.size());
        const float gain = v.volume / kPcmScale;
        bool ended = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (v.pos >= len) {
                if (!v.loop) {
                    ended = true;
                    break;
                }
                v.pos -= len;
            }
            // Linear between neighbours: the device may run at another rate than the clips.
            auto k = std::size_t(v.pos);
            float f = float(v.pos - double(k));
            float here = float(s[k]);
            float next = k + 1 < s.size() ? float(s[k + 1]) : (v.loop ? float(s[0]) : 0.f);
            out[i] += gain * (here + (next - here) * f);
            v.pos += step_;
        }
        if (!v.loop && v.pos >= len) ended = true;
        it = ended ? voices_.erase(it) : std::next(it);
    }
    for (std::size_t i = 0; i < n; ++i) {
        loudest_ = std::max(loudest_, std::fabs(out[i]));
        out[i] = limiter_.process(out[i]);
    }
}

}  // namespace sp::sfx
