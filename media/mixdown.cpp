#include "media/mixdown.h"

#include <algorithm>
#include <cmath>

namespace sp::sfx {

Limiter::Limiter(int rate) : recover_(1 - std::exp(-1.f / (kRecovery * float(rate)))) {}

float Limiter::process(float x) {
    gain_ += (1 - gain_) * recover_;
    float a = std::fabs(x);
    if (a * gain_ > kCeiling) gain_ = kCeiling / a;
    return std::clamp(x * gain_, -kCeiling, kCeiling);  // rounding never lifts it past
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
        const std::vector<float>& s = *v.clip;
        double len = double(s.size());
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
            float next = k + 1 < s.size() ? s[k + 1] : (v.loop ? s[0] : 0.f);
            out[i] += v.volume * (s[k] + (next - s[k]) * f);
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
