#include "media/audio_trace.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace sp::sfx {

MixPeaks mixTrace(const std::vector<AudioTrace::Event>& events,
                  const std::function<Samples(const std::string&)>& clip, double tail) {
    Mixdown mix;
    std::map<int, float> volume;  // each source's own, kept while it is muted
    std::map<int, bool> looping, muted;
    std::vector<float> block(1024);
    MixPeaks peaks;
    long long done = 0;  // samples mixed so far
    // Silence is measured from the first sound to the last thing a source was told.
    constexpr float kHeard = 0.003f;  // about -50 dBFS
    long long quiet = 0, longest = 0;
    bool counting = false;
    auto mixUntil = [&](long long end) {
        while (done < end) {
            auto n =
                std::size_t(std::min<long long>(end - done, static_cast<long long>(block.size())));
            mix.render(block.data(), n);
            for (std::size_t i = 0; i < n; ++i) {
                float a = std::fabs(block[i]);
                peaks.out = std::max(peaks.out, a);
                quiet = a < kHeard ? quiet + 1 : 0;
                if (counting) longest = std::max(longest, quiet);
            }
            done += static_cast<long long>(n);
        }
    };
    auto playing = [&] {
        for (auto& [ch, v] : volume)
            if (mix.playing(ch)) return true;
        return false;
    };
    for (const AudioTrace::Event& e : events) {
        mixUntil(std::llround(e.at * kRate));
        if (e.op == AudioTrace::Op::Play && !counting) counting = true, quiet = 0;
        switch (e.op) {
            case AudioTrace::Op::Play:
                volume[e.ch] = std::clamp(e.volume, 0.f, 1.f);
                muted[e.ch] = e.mute;
                looping[e.ch] = e.loop;
                mix.play(e.ch, clip(e.clip), e.loop, e.mute ? 0.f : volume[e.ch]);
                break;
            case AudioTrace::Op::Stop:
                mix.stop(e.ch);
                break;
            case AudioTrace::Op::Mute:
                muted[e.ch] = e.mute;
                mix.setVolume(e.ch, e.mute ? 0.f : volume[e.ch]);
                break;
            case AudioTrace::Op::Volume:
                volume[e.ch] = std::clamp(e.volume, 0.f, 1.f);
                mix.setVolume(e.ch, muted[e.ch] ? 0.f : volume[e.ch]);
                break;
        }
    }
    counting = false;
    peaks.longestQuiet = float(double(longest) / kRate);
    // After the last event: everything a while longer, then the loops stop and the
    // one-shots still sounding play to their end.
    mixUntil(done + std::llround(tail * kRate));
    for (auto& [ch, loops] : looping)
        if (loops) mix.stop(ch);
    long long limit = done + std::llround(kMaxSeconds * kRate);
    while (playing() && done < limit) mixUntil(done + static_cast<long long>(block.size()));
    peaks.sum = mix.loudestSum();
    return peaks;
}

}  // namespace sp::sfx
