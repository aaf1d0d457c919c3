/*
 * Turns a JSON sound description into mono float samples, and reads or writes such samples as WAV
 * bytes. synthesise sends a speech to a file reader and the other kinds to synthOne, which checks
 * the keys, reads the common numbers, picks the maker from kKinds, then fades and scales the
 * result. A mix calls synthOne again for its parts, and they share one Budget, so the limit holds
 * over the whole tree. Errors travel back as text, with an empty string for success. The Ogg
 * decoder is shared state behind a lock and must be set before such a file is read.
 */
#include "media/synth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include "engine/assets.h"
#include "engine/fields.h"
#include "engine/files.h"
#include "media/desc_reader.h"

namespace sp::sfx {

namespace {

using json = nlohmann::json;
constexpr float kPi = 3.14159265358979f;
constexpr float kTau = 2 * kPi;

// Same noise on every run: sounds are part of the game's look and feel, not random.
struct Noise {
    std::uint32_t s;
    // A state of 0 would stay 0 through the shifts below, so it is replaced by 1.
    explicit Noise(std::uint32_t seed) : s(seed ? seed : 1) {}
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // The 32-bit state over 2^31 runs from 0 to 2, so the result lies from -1 to 1.
        return float(s) / 2147483648.f - 1.f;
    }
};

enum class Wave { Sine, Square, Triangle, Saw, Soft, Bell };

float waveAt(Wave w, float phase) {
    // Phase counts whole turns, not radians; only the fraction matters, so 2.25 reads as 0.25.
    float p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine:
            return std::sin(kTau * p);
        case Wave::Square:
            // tanh rounds the corners of the square, and the division brings its top back to 1.
            return std::tanh(4 * std::sin(kTau * p)) / std::tanh(4.f);
        case Wave::Triangle:
            // Starts at its lowest point: p = 0 gives -1, 0.25 gives 0 and 0.5 gives 1.
            return 1 - 4 * std::fabs(p - 0.5f);
        case Wave::Saw:
            return 2 * p - 1;
        case Wave::Soft:
            return (std::sin(kTau * p) + 0.25f * std::sin(2 * kTau * p) +
                    0.1f * std::sin(3 * kTau * p)) /
                   1.2f;
        case Wave::Bell:
            // Reached by a tone; a melody sends its bell notes to addBell instead.
            return std::sin(kTau * p);
    }
    return 0;
}

struct Reader : DescReader {
    // A missing key quietly gives the fallback. A wrong value gives it too but records an error,
    // so callers must test err before using the result.
    Wave wave(const json& j, Wave fallback) {
        auto it = j.find("wave");
        if (it == j.end()) return fallback;
        static const std::map<std::string, Wave> names{
            {"sine", Wave::Sine}, {"square", Wave::Square}, {"triangle", Wave::Triangle},
            {"saw", Wave::Saw},   {"soft", Wave::Soft},     {"bell", Wave::Bell}};
        if (it->is_string()) {
            auto n = names.find(it->get<std::string>());
            if (n != names.end()) return n->second;
        }
        fail("\"wave\" expects sine, square, triangle, saw, soft or bell, got " + it->dump());
        return fallback;
    }
};

const std::set<std::string> kCommon{"kind", "volume", "attack", "release", "comment"};

float peakOf(const std::vector<float>& out) {
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    return peak;
}

// Every sound ends with its loudest sample at `peak`, so volumes compare across sounds.
void scaleToPeak(std::vector<float>& out, float peak) {
    float now = peakOf(out);
    // Near silence is left alone, as dividing by a peak close to 0 would blow up rounding noise. A
    // peak of 0.5 scaled to 0.8 multiplies the samples by 1.6.
    if (now > 1e-6f)
        for (float& v : out) v *= peak / now;
}

std::size_t samplesFor(float seconds) { return std::size_t(std::lround(double(seconds) * kRate)); }

// What making one sound may spend: the samples written in all its voices. A chord of many
// notes or a mix of long parts is refused instead of keeping start-up (and closing) waiting;
// the game's own sounds use a small part of it. Closing the game stops it too.
struct Budget {
    static constexpr std::size_t kMaxVoiceSeconds = 12 * std::size_t(kMaxSeconds);
    std::size_t left = kMaxVoiceSeconds * kRate;
    // Not owned; null means the work cannot be cancelled. It must outlive the Budget.
    const std::atomic<bool>* cancel = nullptr;
    // Called before a voice is written, so cancelling takes effect between voices, not inside one.
    // A refusal leaves the budget as it was.
    std::string spend(std::size_t samples) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return "the game closed first";
        // Compared before subtracting, since left is unsigned and would wrap round to a huge
        // allowance.
        if (samples > left)
            return "takes too long to make: more than " + std::to_string(kMaxVoiceSeconds) +
                   " s of voices in all";
        left -= samples;
        return "";
    }
};

// Adds a decaying bell partial set at freq, starting at sample `at`.
std::string addBell(std::vector<float>& out, std::size_t at, float freq, float seconds, float gain,
                    Budget& budget) {
    // The upper partials sit slightly off whole multiples, which makes the sum sound like struck
    // metal rather than a plain tone.
    static const float ratio[] = {1.f, 2.f, 3.01f, 4.16f, 5.43f};
    static const float amp[] = {1.f, 0.45f, 0.25f, 0.12f, 0.06f};
    std::size_t n = samplesFor(seconds);
    // Only ever grows the buffer and keeps what it holds, so bells can overlap notes already
    // written.
    if (out.size() < at + n) out.resize(at + n, 0.f);
    for (int k = 0; k < 5; ++k) {
        float f = freq * ratio[k];
        // Partials near half the sample rate would fold back as false lower tones. The ratios
        // rise, so once one is too high the rest are too.
        if (f > kRate * 0.45f) break;
        // Each partial is charged for its full length, so one bell can cost five times its
        // samples.
        if (std::string e = budget.spend(n); !e.empty()) return e;
        // Higher partials fade faster: over a 1 s bell the rates run from 2.5 to 12.5, leaving the
        // lowest at about 0.08 by the end. Bells under 0.2 s keep the rate of a 0.2 s one.
        float decay = (2.5f + 2.5f * float(k)) / std::max(0.2f, seconds);
        for (std::size_t i = 0; i < n; ++i) {
            float t = float(i) / kRate;
            // The second factor ramps up over 2.5 ms, so the strike does not begin with a click.
            float env = std::exp(-decay * t) * std::min(1.f, t * 400.f);
            out[at + i] += gain * amp[k] * env * std::sin(kTau * f * t);
        }
    }
    return "";
}

// What each kind of sound is made from: its description, its pitch and length (the
// defaults of its kind unless set), and the budget it draws on.
struct Voice {
    // These references point at what synthOne and its caller hold, so a Voice must not be kept
    // after the make call.
    const json& d;
    Reader& r;
    float freq, dur;
    std::size_t n;  // samples of dur
    Noise noise;
    Budget& budget;
    int depth;  // of mixes within mixes
};

std::string synthOne(const json& d, std::vector<float>& out, int depth, Budget& budget);

// A looping melody, or a mix of nothing but looping melodies: its ends must meet.
bool isLoop(const json& d) {
    // value throws when kind is not a string, so synthOne asks this only after make has succeeded,
    // when the description and its parts have been checked.
    std::string kind = d.value("kind", "");
    if (kind == "melody")
        return d.contains("loop") && d["loop"].is_boolean() && d["loop"].get<bool>();
    if (kind != "mix" || !d.contains("parts") || !d["parts"].is_array() || d["parts"].empty())
        return false;
    // One part that does not loop makes the whole mix an ordinary sound, with faded ends.
    for (auto& p : d["parts"])
        if (!p.is_object() || !isLoop(p)) return false;
    return true;
}

std::string tone(Voice& v, std::vector<float>& out) {
    Wave w = v.r.wave(v.d, Wave::Sine);
    // Without a slide the target is the starting pitch, so the tone stays level.
    float slide = v.r.number(v.d, "slide", 20, 16000, v.freq);
    if (!v.r.err.empty()) return v.r.err;
    if (std::string e = v.budget.spend(v.n); !e.empty()) return e;
    out.resize(v.n);
    double phase = 0;
    for (std::size_t i = 0; i < v.n; ++i) {
        // The pitch moves in a straight line: from 440 to 880 it passes 660 half way.
        float f = v.freq + (slide - v.freq) * float(i) / float(std::max<std::size_t>(1, v.n));
        out[i] = waveAt(w, float(phase));
        // Phase is summed step by step rather than computed as pitch times time, which would make
        // the wave jump as the pitch changes. Dropping whole turns keeps it precise when cast to
        // float.
        phase += f / kRate;
        phase -= std::floor(phase);
    }
    return "";
}

std::string chime(Voice& v, std::vector<float>& out) {
    // Two bells, the second a fifth higher, softer and a little later. addBell extends the buffer,
    // so a short chime outlasts its duration: at 0.2 s the second starts at 0.05 s, rings 0.18 s
    // and ends at 0.23 s.
    std::string e = addBell(out, 0, v.freq, v.dur, 1.f, v.budget);
    if (e.empty())
        e = addBell(out, samplesFor(std::min(0.09f, v.dur / 4)), v.freq * 1.5f, v.dur * 0.9f, 0.7f,
                    v.budget);
    return e;
}

std::string pop(Voice& v, std::vector<float>& out) {
    if (std::string e = v.budget.spend(v.n); !e.empty()) return e;
    out.resize(v.n);
    double phase = 0;
    for (std::size_t i = 0; i < v.n; ++i) {
        float t = float(i) / float(v.n);
        // The pitch rises quickly, then more slowly, from 0.55 to 1.65 times freq: 286 to 858 for
        // the default 520.
        float f = v.freq * (0.55f + 1.1f * std::sqrt(t));
        float env = std::exp(-t * 5.f) * std::min(1.f, float(i) / 40.f);
        // The burst of noise over the first 200 samples is added outside env, so it is at full
        // strength from the first sample while the tone is still ramping up.
        out[i] = env * std::sin(float(kTau * phase)) +
                 (i < 200 ? 0.3f * v.noise.next() * (1 - float(i) / 200) : 0);
        phase += f / kRate;
    }
    return "";
}

std::string whoosh(Voice& v, std::vector<float>& out) {
    if (std::string e = v.budget.spend(v.n); !e.empty()) return e;
    out.resize(v.n);
    // The filter's memory, carried from sample to sample; resetting it inside the loop would undo
    // the filtering.
    float low = 0, band = 0;
    for (std::size_t i = 0; i < v.n; ++i) {
        float t = float(i) / float(v.n);
        float hump = std::sin(kPi * t);
        // The centre sweeps up and back with the hump: a freq of 1200 goes from 300 to 2100 and
        // returns.
        float fc = v.freq * (0.25f + 1.5f * hump);
        // Capped at a fifth of the sample rate, because this form of filter becomes unstable when
        // its coefficient grows too large.
        float f = 2 * std::sin(kPi * std::min(fc, kRate * 0.2f) / kRate);
        float in = v.noise.next();
        // The order matters: low takes the band of the previous sample, high needs the new low,
        // and band needs the new high. The 0.35 is the damping; less would ring more.
        low += f * band;
        float high = in - low - 0.35f * band;
        band += f * high;
        out[i] = band * hump * hump;
    }
    return "";
}

std::string thud(Voice& v, std::vector<float>& out) {
    if (std::string e = v.budget.spend(v.n); !e.empty()) return e;
    out.resize(v.n);
    double phase = 0;
    float lp = 0;
    for (std::size_t i = 0; i < v.n; ++i) {
        float t = float(i) / kRate;
        // Falls from freq towards half of it, 85 to 42.5 by default, fast at first.
        float f = v.freq * (0.5f + 0.5f * std::exp(-t * 18));
        // A one-pole low-pass: moving 8% of the way to each new noise value leaves only a dull
        // rumble.
        lp += 0.08f * (v.noise.next() - lp);
        // The noise fades well before the body: after 0.1 s the two factors are about 0.02 and
        // 0.33.
        out[i] = std::exp(-t * 11) * std::sin(float(kTau * phase)) + 1.5f * std::exp(-t * 40) * lp;
        phase += f / kRate;
    }
    return "";
}

// Pings spread over the first part of the sound. Each rings for a fixed time only: by then
// it has faded below what a 16-bit sample holds, so a long sparkle costs in proportion to
// its length, not to its length squared.
std::string sparkle(Voice& v, std::vector<float>& out) {
    static const float steps[] = {1.f, 1.125f, 1.25f, 1.5f, 1.667f, 2.f, 2.25f, 2.5f, 3.f};
    const std::size_t ring = samplesFor(0.75f);  // e^(-16 t) is below 1e-5 by then
    out.assign(v.n, 0.f);
    // At least three pings, however short the sound; the default 0.8 s gives 8.
    int pings = std::max(3, int(v.dur * 11));
    for (int k = 0; k < pings; ++k) {
        float at = v.dur * 0.7f * float(k) / float(pings);
        // 5 and 9 share no factor, so nine pings in a row use each step once, in a leaping order:
        // 2, 7, 3, 8, 4 and so on.
        float f = v.freq * steps[(k * 5 + 2) % 9];
        std::size_t s0 = samplesFor(at), s1 = std::min(v.n, s0 + ring);
        // The inner min keeps the unsigned difference at 0 should a ping start past the end.
        if (std::string e = v.budget.spend(s1 - std::min(s0, s1)); !e.empty()) return e;
        for (std::size_t i = s0; i < s1; ++i) {
            float t = float(i - s0) / kRate;
            float env = std::exp(-t * 16) * std::min(1.f, t * 2000);
            // Later pings are softer, from 0.8 down towards 0.4.
            out[i] += (0.8f - 0.4f * float(k) / float(pings)) * env *
                      (std::sin(kTau * f * t) + 0.3f * std::sin(kTau * 2 * f * t));
        }
    }
    return "";
}

std::string click(Voice& v, std::vector<float>& out) {
    if (std::string e = v.budget.spend(v.n); !e.empty()) return e;
    out.resize(v.n);
    for (std::size_t i = 0; i < v.n; ++i) {
        float t = float(i) / kRate;
        // A short ring with a still shorter tick of noise: after 10 ms they are down to about 0.2
        // and 0.0005.
        out[i] = std::exp(-t * 160) * std::sin(kTau * v.freq * t) +
                 0.5f * std::exp(-t * 700) * v.noise.next();
    }
    return "";
}

std::string buzz(Voice& v, std::vector<float>& out) {
    if (std::string e = v.budget.spend(v.n); !e.empty()) return e;
    out.resize(v.n);
    double phase = 0;
    float lp = 0;
    for (std::size_t i = 0; i < v.n; ++i) {
        float t = float(i) / float(v.n);
        bool second = t >= 0.5f;
        // Runs from 0 to 1 within each half, so both buzzes get the same envelope.
        float local = second ? (t - 0.5f) * 2 : t * 2;
        // Up over the first 4% of a buzz, level, then down over its last 15%; the gap this leaves
        // separates the two.
        float env = local < 0.85f ? std::min(1.f, local * 25) : std::max(0.f, (1 - local) / 0.15f);
        // The second buzz is lower, 120 after 150 by default, and both waver by 2% 28 times a
        // second.
        float f =
            v.freq * (second ? 0.8f : 1.f) * (1 + 0.02f * std::sin(kTau * 28 * float(i) / kRate));
        float raw =
            waveAt(Wave::Saw, float(phase)) * 0.6f + waveAt(Wave::Square, float(phase)) * 0.4f;
        // Smooths the hard edges of the saw and square.
        lp += 0.25f * (raw - lp);
        out[i] = env * lp;
        phase += f / kRate;
    }
    return "";
}

std::string noise(Voice& v, std::vector<float>& out) {
    std::string color = "white";
    if (v.d.contains("color")) {
        if (!v.d["color"].is_string() || (v.d["color"] != "white" && v.d["color"] != "pink"))
            return "\"color\" expects white or pink";
        color = v.d["color"].get<std::string>();
    }
    if (std::string e = v.budget.spend(v.n); !e.empty()) return e;
    out.resize(v.n);
    float b0 = 0, b1 = 0, b2 = 0;
    for (std::size_t i = 0; i < v.n; ++i) {
        float w = v.noise.next();
        if (color == "pink") {
            // Three low-passes of different speeds, summed, give roughly the falling spectrum of
            // pink noise. Their state must carry over between samples.
            b0 = 0.99765f * b0 + w * 0.0990460f;
            b1 = 0.96300f * b1 + w * 0.2965164f;
            b2 = 0.57000f * b2 + w * 1.0526913f;
            w = (b0 + b1 + b2 + w * 0.1848f) * 0.25f;
        }
        out[i] = w;
    }
    return "";
}

std::string melody(Voice& v, std::vector<float>& out) {
    const json& d = v.d;
    Reader& r = v.r;
    float tempo = r.number(d, "tempo", 20, 400, 120);
    Wave wave = r.wave(d, Wave::Soft);
    bool loop = false;
    if (d.contains("loop")) {
        if (!d["loop"].is_boolean())
            r.fail("\"loop\" expects true or false");
        else
            loop = d["loop"].get<bool>();
    }
    if (!r.err.empty()) return r.err;
    if (!d.contains("notes") || !d["notes"].is_array() || d["notes"].empty())
        return "a melody needs \"notes\", for example [\"C5\", \"E5:2\", \"-\"]";
    float beat = 60.f / tempo;
    // One note or chord: its start and length in seconds, and the pitches sounding together.
    struct Ev {
        double at;
        float len;
        std::vector<float> freqs;
    };
    std::vector<Ev> evs;
    double t = 0;
    int i = 0;
    for (auto& nj : d["notes"]) {
        std::string where = "note " + std::to_string(i++) + " ";
        if (!nj.is_string())
            return where + "expects a string such as \"C5\", \"G4:2\", \"C4+E4\" or \"-\"";
        std::string tok = nj.get<std::string>();
        float beats = 1;
        auto colon = tok.find(':');
        if (colon != std::string::npos) {
            std::string b = tok.substr(colon + 1);
            char* end = nullptr;
            beats = std::strtof(b.c_str(), &end);
            // Written as a negated range so that NaN fails as well; *end refuses trailing text
            // such as "2x".
            if (b.empty() || !end || *end || !(beats > 0 && beats <= 64))
                return where + "'" + tok + "': beats after ':' must be from 0 to 64";
            tok = tok.substr(0, colon);
        }
        Ev ev{t, beats * beat, {}};
        if (tok != "-") {
            std::size_t pos = 0;
            // <= rather than < lets "C4+" reach an empty last name, which noteFrequency refuses;
            // with < the stray plus would pass unnoticed.
            while (pos <= tok.size()) {
                std::size_t plus = tok.find('+', pos);
                std::string one =
                    tok.substr(pos, plus == std::string::npos ? std::string::npos : plus - pos);
                float f = noteFrequency(one);
                if (f <= 0)
                    return where + "'" + nj.get<std::string>() +
                           "' is not a note like C5, F#4, Bb3 or -";
                ev.freqs.push_back(f);
                if (plus == std::string::npos) break;
                pos = plus + 1;
            }
            evs.push_back(ev);
        }
        // Rests move the time on too, though they add no event.
        t += double(ev.len);
        // Checked note by note, before the buffer is sized from t.
        if (t > kMaxSeconds) return where + "ends after 60 s; a sound lasts at most 60 s";
    }
    // Closing rests count here, so a loop keeps its last pause; other melodies lose it when
    // trailing silence is trimmed below.
    std::size_t length = samplesFor(float(t));
    float tail = wave == Wave::Bell ? 0.6f : 0.08f;
    out.assign(length + samplesFor(tail + 1.2f), 0.f);
    for (auto& ev : evs) {
        std::size_t at = samplesFor(float(ev.at));
        // Four notes get 0.5 each, so a chord sounds about as loud as a single note instead of
        // four times its level.
        float g = 1.f / std::sqrt(float(ev.freqs.size()));
        for (float f : ev.freqs) {
            if (wave == Wave::Bell) {
                if (std::string e =
                        addBell(out, at, f, std::max(ev.len, 0.15f) + tail, g, v.budget);
                    !e.empty())
                    return e;
                continue;
            }
            // Slightly detached notes: a short gap lets repeated notes be heard as two.
            float held = std::max(0.02f, ev.len - std::min(0.03f, ev.len * 0.15f));
            // The release runs past the held part and overlaps the next note. A 0.5 s note is held
            // for 0.47 s and ends at 0.55 s.
            std::size_t n = samplesFor(held + tail);
            if (std::string e = v.budget.spend(n); !e.empty()) return e;
            for (std::size_t k = 0; k < n && at + k < out.size(); ++k) {
                float tt = float(k) / kRate;
                float env = std::min(1.f, tt / 0.012f);
                // Settles from full level to three quarters, so the start of a note stands out.
                env *= 0.75f + 0.25f * std::exp(-tt * 10.f);
                // Straight down to 0 over the tail, so the note ends without a step.
                if (tt > held) env *= std::max(0.f, 1.f - (tt - held) / tail);
                float vib = 1 + 0.003f * std::sin(kTau * 5.5f * tt) * std::min(1.f, tt * 4);
                out[at + k] += g * env * waveAt(wave, f * tt * vib);
            }
        }
    }
    if (loop) {
        // The tail past the end wraps to the start, so the loop joins without a click.
        for (std::size_t k = length; k < out.size(); ++k)
            out[k % std::max<std::size_t>(1, length)] += out[k];
        // Cut only after the wrapping has read the tail. The loop then lasts exactly its beats:
        // four at 120 make 2 s.
        out.resize(length);
    } else {
        while (!out.empty() && std::fabs(out.back()) < 1e-5f) out.pop_back();
    }
    return "";
}

std::string mix(Voice& v, std::vector<float>& out) {
    // The outermost sound has depth 0, so five mixes may sit inside one another and a sixth is
    // refused.
    if (v.depth > 4) return "mixes nest too deeply";
    const json& parts = v.d.contains("parts") ? v.d["parts"] : json();
    if (!parts.is_array() || parts.empty())
        return "a mix needs \"parts\": an array of sounds, each with \"at\" (s)";
    out.clear();
    int i = 0;
    for (auto& p : parts) {
        std::string where = "part " + std::to_string(i++) + ": ";
        if (!p.is_object()) return where + "expects a sound description";
        // Copied because "at" belongs to the mix and is removed below: synthOne would refuse it as
        // an unknown key.
        json one = p;
        float at = 0;
        if (one.contains("at")) {
            if (!one["at"].is_number() ||
                !(one["at"].get<double>() >= 0 && one["at"].get<double>() <= kMaxSeconds))
                return where + "\"at\" expects seconds from 0 to 60";
            at = one["at"].get<float>();
            one.erase("at");
        }
        std::vector<float> s;
        // A part comes back already faded and scaled to its own volume, so the parts' volumes set
        // their balance; the mix's volume then scales the sum.
        std::string e = synthOne(one, s, v.depth + 1, v.budget);
        if (!e.empty()) return where + e;
        std::size_t off = samplesFor(at);
        // Tested before the buffer grows, so a late part cannot enlarge it past the limit.
        if (off + s.size() > samplesFor(kMaxSeconds))
            return where + "ends after 60 s; a sound lasts at most 60 s";
        if (out.size() < off + s.size()) out.resize(off + s.size(), 0.f);
        for (std::size_t k = 0; k < s.size(); ++k) out[off + k] += s[k];
    }
    return "";
}

// Each kind: the keys it takes besides the common ones, its default pitch and length (where
// it has them), and what makes it.
struct Kind {
    std::set<std::string> keys;
    // True when freq and duration are read. Noise sets it for its duration; having no "freq" among
    // its keys, it refuses one.
    bool pitched;
    float freq, dur;
    std::string (*make)(Voice&, std::vector<float>&);
};

// speech is absent because synthesise handles it before this table is used, so a speech given as a
// part of a mix is refused as an unknown kind.
const std::map<std::string, Kind> kKinds{
    {"tone", {{"freq", "duration", "wave", "slide"}, true, 440, 0.3f, tone}},
    {"chime", {{"freq", "duration"}, true, 880, 1.0f, chime}},
    {"pop", {{"freq", "duration"}, true, 520, 0.14f, pop}},
    {"whoosh", {{"freq", "duration"}, true, 1200, 0.5f, whoosh}},
    {"thud", {{"freq", "duration"}, true, 85, 0.4f, thud}},
    {"sparkle", {{"freq", "duration"}, true, 1568, 0.8f, sparkle}},
    {"click", {{"freq", "duration"}, true, 1900, 0.05f, click}},
    {"buzz", {{"freq", "duration"}, true, 150, 0.5f, buzz}},
    {"noise", {{"duration", "color"}, true, 0, 0.5f, noise}},
    {"melody", {{"notes", "tempo", "wave", "loop"}, false, 0, 0, melody}},
    {"mix", {{"parts"}, false, 0, 0, mix}},
};

std::string synthOne(const json& d, std::vector<float>& out, int depth, Budget& budget) {
    out.clear();
    if (!d.is_object())
        return "expected a sound description (an object), got " + std::string(d.type_name());
    if (!d.contains("kind") || !d["kind"].is_string())
        return "needs \"kind\" (tone, chime, pop, whoosh, thud, sparkle, click, buzz, melody, "
               "noise, mix or speech)";
    std::string kindName = d["kind"].get<std::string>();
    auto kind = kKinds.find(kindName);
    if (kind == kKinds.end()) return "unknown kind '" + kindName + "'";
    // A misspelt key is refused, not ignored, so the default it would have left in place does not
    // go unnoticed.
    for (auto& [k, v] : d.items())
        if (!kCommon.count(k) && !kind->second.keys.count(k))
            return "unknown key '" + k + "' for a " + kindName;
    Reader r;
    float volume = r.number(d, "volume", 0, 1, 0.8f);
    float attack = r.number(d, "attack", 0, 10, 0.004f);
    float release = r.number(d, "release", 0, 10, 0.015f);
    float freq = 0, dur = 0;
    if (kind->second.pitched) {
        freq = r.number(d, "freq", 20, 16000, kind->second.freq);
        dur = r.number(d, "duration", 0.005f, kMaxSeconds, kind->second.dur);
    }
    if (!r.err.empty()) return r.err;
    // The noise seed comes from pitch and length, so the same description gives the same samples
    // each time.
    Voice v{d,
            r,
            freq,
            dur,
            samplesFor(dur),
            Noise(0x9e3779b9u ^ std::uint32_t(freq * 131 + dur * 7919)),
            budget,
            depth};
    if (std::string e = kind->second.make(v, out); !e.empty()) return e;
    // Still needed after the makers' own checks: a melody's beats may fit while its last note
    // rings on past the end.
    if (out.size() > samplesFor(kMaxSeconds)) return "the sound lasts longer than 60 s";
    // A melody of nothing but rests ends here, once its silence has been trimmed, unless it loops.
    if (out.empty()) return "the sound is empty";

    // Fades at both ends keep the speaker from clicking; a loop of music keeps its ends.
    if (!isLoop(d)) {
        // Each fade is cut to the length of the sound. A time of 0 skips its loop, so nothing is
        // divided by 0.
        std::size_t a = std::min(out.size(), samplesFor(attack)),
                    z = std::min(out.size(), samplesFor(release));
        for (std::size_t i = 0; i < a; ++i) out[i] *= float(i) / float(a);
        for (std::size_t i = 0; i < z; ++i) out[out.size() - 1 - i] *= float(i) / float(z);
    }
    // After the fades, since they may have lowered the loudest sample.
    scaleToPeak(out, volume);
    return "";
}
}  // namespace

// Takes a capital letter, an optional # or b, and an octave from 0 to 8; anything else gives 0,
// which callers treat as not a note.
float noteFrequency(const std::string& name) {
    if (name.size() < 2 || name.size() > 3) return 0;
    static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    char l = name[0];
    if (l < 'A' || l > 'G') return 0;
    int semi = semis[l - 'A'];
    std::size_t i = 1;
    if (name[i] == '#')
        ++semi, ++i;
    else if (name[i] == 'b')
        --semi, ++i;
    // The octave must be the last character. For "C#" i is already 2, so the first test returns
    // before name[i] is looked at.
    if (i != name.size() - 1 || name[i] < '0' || name[i] > '8') return 0;
    int octave = name[i] - '0';
    // Counts semitones so that A4 is 69, tuned to 440. Bb3 gives 12 * 4 + 10 = 58, 11 semitones
    // lower, about 233.
    int midi = 12 * (octave + 1) + semi;
    return 440.f * std::pow(2.f, float(midi - 69) / 12.f);
}

// Makes the whole sound and drops it, so it reports the errors that only appear while making it,
// at the full cost of doing so.
std::string checkSound(const nlohmann::json& desc, const std::string& assetsDir) {
    std::vector<float> s;
    return synthesise(desc, s, assetsDir);
}

// Resamples by drawing straight lines between neighbours; rate must be above 0. From half the
// game's rate, output sample 3 falls at 1.5, midway between inputs 1 and 2.
std::vector<float> toGameRate(const std::vector<float>& in, double rate) {
    std::size_t frames = in.size();
    std::vector<float> out(frames ? std::size_t(double(frames) * kRate / rate) : 0);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double x = double(i) * rate / kRate;
        std::size_t k = std::size_t(x);
        float t = float(x - double(k));
        // Past the last sample its value is repeated. frames - 1 is not reached for empty input,
        // because out is then empty too.
        float a = in[std::min(k, frames - 1)], b = in[std::min(k + 1, frames - 1)];
        out[i] = a + (b - a) * t;
    }
    return out;
}

std::string readWav(const std::vector<std::uint8_t>& f, std::vector<float>& out) {
    out.clear();
    // Neither reader checks bounds; the callers must have made sure the bytes exist. Low byte
    // first, as WAV stores them.
    auto u16 = [&](std::size_t at) { return std::uint32_t(f[at] | f[at + 1] << 8); };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) || std::memcmp(f.data() + 8, "WAVE", 4))
        return "not a WAV file";
    std::uint32_t channels = 0, rate = 0, bits = 0, format = 0;
    for (std::size_t at = 12; at + 8 <= f.size();) {
        std::uint32_t size = u32(at + 4);
        std::size_t body = at + 8;
        if (size > f.size() - body) size = std::uint32_t(f.size() - body);  // streamed files
        // size has been clipped to the file, so 16 bytes here cover the last field read, at body +
        // 14.
        if (!std::memcmp(f.data() + at, "fmt ", 4) && size >= 16) {
            format = u16(body), channels = u16(body + 2), rate = u32(body + 4), bits = u16(body + 14);
        } else if (!std::memcmp(f.data() + at, "data", 4)) {
            // The format must come before the data: if no "fmt " chunk has been read, format is
            // still 0 and the file is refused.
            if (format != 1 || bits != 16 || channels < 1 || channels > 8 || rate < 4000 ||
                rate > 192000)
                return "WAV is not 16-bit PCM at a usable rate";
            // Rounds down, so an incomplete frame at the end is dropped.
            std::size_t frames = size / (2 * channels);
            if (double(frames) / rate > kMaxSeconds) return "WAV is longer than 60 s";
            std::vector<float> in(frames);
            for (std::size_t i = 0; i < frames; ++i) {
                // Channels are averaged rather than summed, which keeps the result within -1 to 1.
                float sum = 0;
                for (std::uint32_t c = 0; c < channels; ++c)
                    sum += float(std::int16_t(u16(body + 2 * (i * channels + c)))) / 32768.f;
                in[i] = sum / float(channels);
            }
            out = toGameRate(in, rate);
            return frames ? "" : "WAV holds no sound";
        }
        // Chunks are padded to an even length: one of 5 bytes is followed by a spare byte.
        at = body + size + (size & 1);
    }
    return "WAV has no sound data";
}

namespace {

std::mutex decoderLock;
Decoder decoder;

}  // namespace

void setDecoder(Decoder decode) {
    std::lock_guard<std::mutex> hold(decoderLock);
    decoder = std::move(decode);
}

std::string readSpeechFile(const std::vector<std::uint8_t>& file, std::vector<float>& out) {
    // Whatever does not start as Ogg goes to readWav, which reports it if it is not WAV either.
    if (file.size() < 4 || std::memcmp(file.data(), "OggS", 4) != 0) return readWav(file, out);
    // Held through the whole decoding, so Ogg files are decoded one at a time and setDecoder
    // waits. The decoder must not call back into either function for this lock, as that would
    // deadlock.
    std::lock_guard<std::mutex> hold(decoderLock);
    if (!decoder) return "an Ogg file needs the sound device's decoder";
    std::string why = decoder(file, out);
    if (why.empty() && out.empty()) why = "Ogg file holds no sound";
    if (why.empty() && double(out.size()) / kRate > kMaxSeconds)
        why = "Ogg file is longer than 60 s";
    // A failed or overlong decoding leaves no samples behind.
    if (!why.empty()) out.clear();
    return why;
}

namespace {

// A spoken line, made at asset time (scripts/speak) and kept as an Ogg (or WAV) file.
std::string speech(const json& d, std::vector<float>& out, const std::string& assetsDir) {
    for (auto& [k, v] : d.items())
        if (k != "kind" && k != "file" && k != "text" && k != "volume" && k != "comment")
            return "unknown key '" + k + "' for a speech";
    if (!d.contains("file") || !d["file"].is_string()) return "a speech needs \"file\"";
    std::string file = d["file"].get<std::string>();
    // Must come before the join below, where an absolute path would replace assetsDir altogether.
    std::string why = AssetCatalog::checkPath(file);
    if (!why.empty()) return why;
    std::string raw;
    if (std::string bad = readRegularFile((std::filesystem::path(assetsDir) / file).string(), raw); !bad.empty())
        return file + ": " + bad;
    std::vector<std::uint8_t> bytes(raw.begin(), raw.end());
    why = readSpeechFile(bytes, out);
    if (!why.empty()) return file + ": " + why;
    Reader r;
    float volume = r.number(d, "volume", 0, 1, 0.9f);
    if (!r.err.empty()) return r.err;
    scaleToPeak(out, volume);
    return "";
}

}  // namespace

std::string synthesise(const nlohmann::json& desc, std::vector<float>& out,
                       const std::string& assetsDir, const std::atomic<bool>* cancel) {
    bool spoken = desc.is_object() && desc.contains("kind") && desc["kind"] == "speech";
    // New for each call, so one costly sound does not use up the allowance of the next.
    Budget budget;
    budget.cancel = cancel;
    std::string e = spoken ? speech(desc, out, assetsDir) : synthOne(desc, out, 0, budget);
    if (!e.empty()) {
        out.clear();
        return oneLine(e);  // keys and notes quoted from the file may hold line breaks
    }
    // Whatever a description asks for, a clip stays below full scale (a thud with a loud
    // volume would otherwise hit it and crackle).
    if (peakOf(out) > kPeak) scaleToPeak(out, kPeak);
    return "";
}

// A 44-byte header, then two bytes a sample: 3 samples give 50 bytes.
std::vector<std::uint8_t> toWav(const std::vector<float>& samples) {
    std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    std::vector<std::uint8_t> w(44 + dataBytes);
    // Written byte by byte, so the file is the same whatever the machine's byte order.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) w[at + std::size_t(k)] = std::uint8_t(v >> (8 * k));
    };
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        w[at] = std::uint8_t(v);
        w[at + 1] = std::uint8_t(v >> 8);
    };
    std::memcpy(&w[0], "RIFF", 4);
    // Counts everything after the first 8 bytes: 42 for a file of 50.
    put32(4, 36 + dataBytes);
    std::memcpy(&w[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);  // PCM
    put16(22, 1);  // mono
    put32(24, kRate);
    put32(28, kRate * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(&w[36], "data", 4);
    put32(40, dataBytes);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Without the clamp, a sample above 1 would wrap round to a negative value in 16 bits and
        // crackle.
        float s = std::clamp(samples[i], -1.f, 1.f);
        put16(44 + 2 * i, std::uint16_t(std::int16_t(std::lround(s * 32767))));
    }
    return w;
}

}  // namespace sp::sfx
