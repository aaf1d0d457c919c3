// The sound synthesiser: lengths, loudness, loops, notes, and what bad descriptions do.
#include "media/synth.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/assets.h"
#include "tests/harness/vorbis_decoder.h"

namespace sp::sfx {
namespace {

using nlohmann::json;

// The defaults describe an empty sound: finite, with zero length, peak and loudness. Such a sound
// passes the finite check, so tests also look at length, peak or rms.
struct Stats {
    double seconds = 0, peak = 0, rms = 0;
    bool finite = true;
};

// Measures a sound in one pass. Length is the sample count over kRate, so one float is one moment
// of a single channel. The finite flag is needed beside the peak because std::max keeps its first
// argument when the second is NaN, and a NaN sample would leave the peak looking normal.
Stats stats(const std::vector<float>& s) {
    Stats st;
    st.seconds = double(s.size()) / kRate;
    double sum = 0;
    for (float v : s) {
        st.finite = st.finite && std::isfinite(v);
        st.peak = std::max(st.peak, double(std::fabs(v)));
        sum += double(v) * v;
    }
    // Without the empty check this would be 0/0, a NaN. A plain 0 fails the "loud enough"
    // comparisons clearly.
    st.rms = s.empty() ? 0 : std::sqrt(sum / double(s.size()));
    return st;
}

// Turns JSON text into samples, for descriptions that must work. The check is EXPECT because
// gtest's ASSERT macros need a function returning void, so after an error the caller still gets
// whatever the vector holds.
std::vector<float> make(const std::string& desc) {
    std::vector<float> s;
    std::string e = synthesise(json::parse(desc), s);
    EXPECT_EQ(e, "") << desc;
    return s;
}

// Each kind lasts as asked, is heard, peaks at its volume and never clips.
TEST(Synth, EveryKindHasItsLengthAndLoudness) {
    struct Case {
        const char* desc;
        double seconds, tolerance;
    };
    // The looped melody has a tight tolerance because it must fill its beats exactly: 1 + 1 + 2
    // beats at 240 a minute is 4 * 0.25 = 1.0 s, with no fade added. The mix lasts until its
    // latest part ends: the pop starts at 0.3 and runs 0.14, giving 0.44.
    const Case cases[] = {
        {R"({"kind": "tone", "freq": 440, "duration": 0.25, "volume": 0.5})", 0.25, 0.001},
        {R"({"kind": "tone", "freq": 300, "slide": 900, "duration": 0.2, "wave": "saw", "volume": 0.5})",
         0.2, 0.001},
        {R"({"kind": "chime", "duration": 0.8, "volume": 0.5})", 0.8, 0.1},
        {R"({"kind": "pop", "volume": 0.5})", 0.14, 0.001},
        {R"({"kind": "whoosh", "duration": 0.5, "volume": 0.5})", 0.5, 0.001},
        {R"({"kind": "thud", "volume": 0.5})", 0.4, 0.001},
        {R"({"kind": "sparkle", "duration": 0.6, "volume": 0.5})", 0.6, 0.001},
        {R"({"kind": "click", "volume": 0.5})", 0.05, 0.001},
        {R"({"kind": "buzz", "volume": 0.5})", 0.5, 0.001},
        {R"({"kind": "noise", "color": "pink", "duration": 0.3, "volume": 0.5})", 0.3, 0.001},
        // Four beats at 120 a minute, and the last note's short fade.
        {R"({"kind": "melody", "notes": ["C5", "E5", "G5:2"], "tempo": 120, "volume": 0.5})", 2.08,
         0.06},
        {R"({"kind": "melody", "notes": ["C5", "-", "G4+C5+E5:2"], "tempo": 240, "loop": true, "volume": 0.5})",
         1.0, 0.0001},
        {R"({"kind": "mix", "volume": 0.5, "parts": [{"kind": "tone", "duration": 0.1}, {"kind": "pop", "at": 0.3}]})",
         0.44, 0.001},
    };
    for (auto& c : cases) {
        Stats st = stats(make(c.desc));
        EXPECT_NEAR(st.seconds, c.seconds, c.tolerance) << c.desc;
        EXPECT_TRUE(st.finite) << c.desc;
        // Checked from both sides: a sound that peaks under its volume fails just as one above it
        // does.
        EXPECT_NEAR(st.peak, 0.5, 1e-4) << c.desc;
        EXPECT_GT(st.rms, 0.01) << c.desc << " is too quiet to hear";
    }
}

TEST(Synth, SoundsStartAndEndQuietlyUnlessTheyLoop) {
    // A square wave sits at full level from its first sample, so a missing fade at either end
    // would show at once.
    std::vector<float> s =
        make(R"({"kind": "tone", "freq": 440, "duration": 0.2, "wave": "square"})");
    EXPECT_LT(std::fabs(s.front()), 0.01f);
    EXPECT_LT(std::fabs(s.back()), 0.01f);
    // A loop joins its end to its start without a jump bigger than the sound's own steps.
    std::vector<float> loop = make(
        R"({"kind": "melody", "notes": ["C5", "G5", "E5", "C5"], "tempo": 200, "loop": true})");
    float biggestStep = 0;
    for (std::size_t i = 1; i < loop.size(); ++i)
        biggestStep = std::max(biggestStep, std::fabs(loop[i] - loop[i - 1]));
    // The limit is the sound's own largest step, since a fixed number would depend on pitch and
    // volume. The extra 1% leaves room for rounding.
    EXPECT_LE(std::fabs(loop.front() - loop.back()), biggestStep * 1.01f);
}

// At tempo 60 a beat is one second, so the rest covers 0 to 2 s and the A4 covers 2 to 4 s.
TEST(Synth, RestsAreSilentAndNotesHaveTheirPitch) {
    std::vector<float> s =
        make(R"({"kind": "melody", "notes": ["-:2", "A4:2"], "tempo": 60, "wave": "sine"})");
    ASSERT_GT(s.size(), std::size_t(3 * kRate));
    // Silence means exactly zero, not merely quiet. The loop stops 0.1 s short of the note, and
    // ASSERT ends the test at the first bad sample instead of reporting thousands.
    for (std::size_t i = 0; i < std::size_t(kRate * 1.9); ++i) ASSERT_EQ(s[i], 0.f) << i;
    // Count zero crossings through the middle of the note: 440 Hz crosses 880 times a second.
    int crossings = 0;
    // The window is exactly one second long and half a second clear of both ends of the note, so
    // crossings count directly as twice the frequency. The allowed 6 crossings are 3 Hz.
    for (std::size_t i = std::size_t(kRate * 2.5); i < std::size_t(kRate * 3.5); ++i)
        crossings += (s[i - 1] < 0) != (s[i] < 0);
    EXPECT_NEAR(crossings, 880, 6);
}

TEST(Synth, NoteNames) {
    struct Case {
        const char* name;
        float hz;
    };
    // A frequency of 0 is the answer for a name that is not a note. C4 is nine semitones under A4:
    // 440 * 2^(-9/12) = 261.63. C0 and B8 are accepted while C9 is not, a sharp and its matching
    // flat agree, and a lower-case letter, a missing octave or a double sharp is refused.
    const Case cases[] = {{"A4", 440.f},  {"C4", 261.63f},  {"A#4", 466.16f}, {"Bb4", 466.16f},
                          {"C0", 16.35f}, {"B8", 7902.13f}, {"H4", 0},        {"C", 0},
                          {"C9", 0},      {"c4", 0},        {"C#", 0},        {"C##4", 0}};
    for (auto& c : cases) EXPECT_NEAR(noteFrequency(c.name), c.hz, 0.01f) << c.name;
}

TEST(Synth, BadDescriptionsSayWhatIsWrong) {
    struct Case {
        const char* desc;
        const char* says;
    };
    // Each text is only a fragment of the expected message. Notes and parts are counted from 0, so
    // the bad second note is "note 1". The two 64-beat notes at tempo 60 add up to 128 s, over the
    // 60 s limit.
    const Case cases[] = {
        {R"([1, 2])", "expected a sound description"},
        {R"({"freq": 3})", "needs \"kind\""},
        {R"({"kind": "kazoo"})", "unknown kind 'kazoo'"},
        {R"({"kind": "pop", "notes": []})", "unknown key 'notes' for a pop"},
        {R"({"kind": "tone", "duration": 61})", "\"duration\" expects a number from"},
        {R"({"kind": "tone", "freq": "high"})", "\"freq\" expects a number"},
        {R"({"kind": "tone", "wave": "wobble"})", "\"wave\" expects"},
        {R"({"kind": "tone", "volume": 2})", "\"volume\" expects"},
        {R"({"kind": "melody"})", "needs \"notes\""},
        {R"({"kind": "melody", "notes": ["C5", "X9"]})", "note 1 'X9' is not a note"},
        {R"({"kind": "melody", "notes": ["C5:0"]})", "beats after ':'"},
        {R"({"kind": "melody", "notes": ["C5+"]})", "is not a note"},
        {R"({"kind": "melody", "notes": ["C5"], "loop": "yes"})", "\"loop\" expects true or false"},
        {R"({"kind": "melody", "notes": ["C5:64", "C5:64"], "tempo": 60})", "at most 60 s"},
        {R"({"kind": "noise", "color": "brown"})", "\"color\" expects white or pink"},
        {R"({"kind": "mix", "parts": []})", "a mix needs \"parts\""},
        {R"({"kind": "mix", "parts": [{"kind": "pop", "at": -1}]})", "part 0: \"at\""},
        {R"({"kind": "mix", "parts": [{"kind": "pop"}, {"kind": "nope"}]})",
         "part 1: unknown kind"},
        {R"({"kind": "speech"})", "a speech needs \"file\""},
        {R"({"kind": "speech", "file": "../secret.wav"})", "leaves assets/"},
        {R"({"kind": "speech", "file": "sounds/none.wav"})", "sounds/none.wav: cannot be read"},
        {R"({"kind": "speech", "file": "sounds/x.wav", "pitch": 2})", "unknown key 'pitch'"},
    };
    for (auto& c : cases) {
        // Starts with samples in it, so the emptiness check below proves that a failed call clears
        // the output rather than leaving it untouched.
        std::vector<float> s{1, 2, 3};
        std::string why = synthesise(json::parse(c.desc), s);
        EXPECT_NE(why.find(c.says), std::string::npos) << c.desc << " -> " << why;
        EXPECT_TRUE(s.empty()) << c.desc;
    }
}

// The work of making a sound is bounded whatever the description says: the longest sound
// of each kind is made, and what would take many times that (many long voices at once) is
// refused in one line. A sparkle made in time squared to its length would pass the bound.
TEST(Synth, TheLongestSoundsAreMadeAndTooMuchWorkIsRefused) {
    // The costliest kinds at their longest: a chime's partials, a sparkle's pings.
    for (const char* kind : {"tone", "chime", "sparkle"}) {
        const json desc = {{"kind", kind}, {"duration", kMaxSeconds}};
        Stats st = stats(make(desc.dump()));
        EXPECT_NEAR(st.seconds, kMaxSeconds, 0.5) << kind;
    }
    // Three voices for 58 beats of one second each: long, but within the limit on work. The length
    // comes out above 58 because the last note's fade follows it.
    json chord = {{"kind", "melody"}, {"tempo", 60}, {"notes", {"C4+E4+C5:58"}}};
    Stats st = stats(make(chord.dump()));
    EXPECT_GT(st.seconds, 58);
    struct Case {
        json desc;
        const char* says;
    };
    // Builds one chord of 20 notes. Held for 59 s it stays under the length limit, so only the
    // amount of work can refuse it: 20 * 59 = 1180 voice-seconds, against 3 * 58 = 174 for the
    // chord accepted above.
    std::string fat = "C4";
    for (const char* n : {"D4", "E4", "F4", "G4", "A4", "B4", "C5", "D5", "E5", "F5", "G5", "A5",
                          "B5", "C6", "D6", "E6", "F6", "G6", "A6"})
        fat += std::string("+") + n;
    // In the last two cases each length is allowed by itself and only the end time is too late: 40
    // + 21 = 61 s for the notes, and 40 + 30 = 70 s for the mix part.
    const Case cases[] = {
        {{{"kind", "melody"}, {"tempo", 60}, {"notes", {fat + ":59"}}}, "takes too long to make"},
        {{{"kind", "melody"}, {"tempo", 60}, {"notes", {"C5:40", "C5:21"}}},
         "note 1 ends after 60 s"},
        {{{"kind", "mix"}, {"parts", {{{"kind", "tone"}, {"duration", 30}, {"at", 40}}}}},
         "part 0: ends after 60 s"},
    };
    for (auto& c : cases) {
        std::vector<float> s;
        std::string why = synthesise(c.desc, s);
        EXPECT_NE(why.find(c.says), std::string::npos)
            << c.desc.dump().substr(0, 200) << " -> " << why;
        EXPECT_TRUE(s.empty());
    }
}

// The game closing stops a sound being made, at once and with nothing half made.
TEST(Synth, ClosingStopsTheMaking) {
    // Already true before the call, so the outcome doesn't depend on thread timing.
    std::atomic<bool> closing{true};
    // The last description puts the noise two mixes deep, so the stop has to work for nested parts
    // too.
    for (
        const char* desc :
        {R"({"kind": "sparkle", "duration": 60})",
         R"({"kind": "melody", "notes": ["C4+E4+G4:50"], "tempo": 60, "wave": "bell"})",
         R"({"kind": "mix", "parts": [{"kind": "mix", "parts": [{"kind": "noise", "duration": 60}]}]})"}) {
        std::vector<float> s{1, 2};
        EXPECT_NE(synthesise(json::parse(desc), s, {}, &closing).find("the game closed first"),
                  std::string::npos)
            << desc;
        EXPECT_TRUE(s.empty());
    }
}

// Spoken lines come as WAV files at another rate: read back at the mixer's rate, same sound.
TEST(Synth, WavFilesAreReadAndResampled) {
    std::vector<float> tone(2205);
    // The wave moves 0.1 radian a sample, about 63 samples a cycle. That is slow enough for 16-bit
    // rounding and resampling to stay within the 1e-3 allowed below.
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(float(i) * 0.1f);
    std::vector<std::uint8_t> w = toWav(tone);
    std::vector<float> back;
    ASSERT_EQ(readWav(w, back), "");
    ASSERT_EQ(back.size(), tone.size());
    EXPECT_NEAR(back[100], tone[100], 1e-3);
    // The same file claiming half the rate plays twice as long.
    std::uint32_t half = kRate / 2;
    // Bytes 24 to 27 of a WAV header hold the sample rate, lowest byte first. The samples stay as
    // they were.
    for (int k = 0; k < 4; ++k) w[24 + std::size_t(k)] = std::uint8_t(half >> (8 * k));
    ASSERT_EQ(readWav(w, back), "");
    EXPECT_EQ(back.size(), 2 * tone.size());
    // At half the rate each stored sample covers two output samples, so output 200 lines up with
    // input 100.
    EXPECT_NEAR(back[200], tone[100], 1e-3);
    struct Bad { std::vector<std::uint8_t> file; const char* says; };
    std::vector<std::uint8_t> eightBit = toWav(tone);
    // Byte 34 starts the header's bits-per-sample field.
    eightBit[34] = 8;
    // The 36 bytes kept in the second case are the 12-byte RIFF header and the 24-byte format
    // chunk, so the file ends just before its data chunk.
    for (const Bad& b : std::vector<Bad>{{{'R', 'I', 'F', 'F'}, "not a WAV file"},
                                         {std::vector<std::uint8_t>(w.begin(), w.begin() + 36),
                                          "no sound data"},
                                         {eightBit, "not 16-bit PCM"}}) {
        EXPECT_NE(readWav(b.file, back).find(b.says), std::string::npos) << b.says;
        // The vector still held sound from the earlier good read, so a refused file has to empty
        // it.
        EXPECT_TRUE(back.empty());
    }
}

TEST(Synth, WavHoldsTheSamples) {
    std::vector<std::uint8_t> w = toWav({0.f, 1.f, -1.f, 2.f});
    // A 44-byte header, then four samples of two bytes each.
    ASSERT_EQ(w.size(), 44u + 8u);
    EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
    // Joins low byte and high byte, and the cast to 16 bits brings back the sign.
    auto sample = [&](int i) { return std::int16_t(w[44 + 2 * i] | (w[45 + 2 * i] << 8)); };
    EXPECT_EQ(sample(0), 0);
    EXPECT_EQ(sample(1), 32767);
    // Scaling is symmetric: -1 becomes -32767, and -32768 is not used for it.
    EXPECT_EQ(sample(2), -32767);
    EXPECT_EQ(sample(3), 32767) << "out of range is clamped, never wrapped";
}

// A description loud enough to reach full scale is brought below it, keeping its shape.
TEST(Synth, LoudDescriptionsStayBelowFullScale) {
    for (const char* desc : {R"({"kind": "thud", "duration": 0.4, "volume": 1})",
                             R"({"kind": "chime", "duration": 0.3, "volume": 1})",
                             R"({"kind": "mix", "volume": 1, "parts": [{"kind": "thud", "duration": 0.3, "volume": 1},
                                                          {"kind": "pop", "duration": 0.2, "volume": 1}]})"}) {
        Stats st = stats(make(desc));
        EXPECT_LE(st.peak, kPeak) << desc;
        // The lower bound keeps the limiting from passing by simply making everything quiet.
        EXPECT_GT(st.peak, kPeak * 0.9) << desc << " (still loud)";
    }
}

// Every sound the game ships synthesises, is heard and never clips, in every language.
TEST(Synth, EveryShippedSoundSynthesises) {
    namespace fs = std::filesystem;
    // Set before the first synthesise call, since the decoder is shared state and not an argument.
    // It is cleared again at the end.
    setDecoder(sp::testing::decodeVorbis);
    std::string assets = (fs::path(STARPATH_SOURCE_DIR) / "assets").string();
    AssetCatalog catalog;
    ASSERT_EQ(catalog.load(assets), "");
    // With no languages the loop below would check nothing.
    ASSERT_FALSE(catalog.languages().empty());
    int count = 0;
    for (const Language& lang : catalog.languages()) {
        ASSERT_EQ(catalog.setLanguage(lang.code), "");
        // Asked for again after each setLanguage, so every language's own set is tested.
        for (auto& [name, desc] : catalog.sounds()) {
            ++count;
            std::vector<float> s;
            ASSERT_EQ(synthesise(desc, s, assets), "") << lang.code << ": " << name;
            Stats st = stats(s);
            EXPECT_TRUE(st.finite) << name;
            EXPECT_LE(st.peak, kPeak) << name;  // below full scale, every one
            EXPECT_GT(st.rms, 0.005) << lang.code << ": " << name;
            EXPECT_LT(st.seconds, 40) << name;
        }
    }
    // Counts a sound once per language, and fails if the catalogue loads but holds almost nothing.
    EXPECT_GE(count, 10);
    setDecoder(nullptr);
}

}  // namespace
}  // namespace sp::sfx
