// Every scenario's sound, headless: what the sources were told and when is traced, then
// mixed as the mixer mixes it. However the clips overlap (the win tune over a voice), no
// sample leaves the mix at full scale; and a won activity has no long silent wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/scenario.h"
#include "engine/files.h"
#include "frame/progress.h"
#include "game/game.h"
#include "media/audio_trace.h"
#include "tests/harness/vorbis_decoder.h"

namespace sp::test {
namespace {

namespace fs = std::filesystem;
const std::string kSource = STARPATH_SOURCE_DIR;

std::vector<std::string> scenarioNames() {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(kSource + "/tests/scenarios"))
        if (e.path().extension() == ".txt") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

class MixPeak : public ::testing::TestWithParam<std::string> {};

constexpr float kLongestQuiet = 6;  // seconds

TEST_P(MixPeak, NothingClipsAndNoWinIsAwaitedInSilence) {
    // Progress outlives scenes by design; each scenario starts from none, as its own run does.
    mainSceneStarsScript::completedLevels.fill(false);
    sfx::setDecoder(sp::testing::decodeVorbis);
    EngineOptions o;
    o.scenesDir = kSource + "/scenes";
    o.assetsDir = kSource + "/assets";
    Engine engine(gameRegistry(), o);
    engine.fixWallClock(1798804800);  // the fixed noon of the game's own headless runs
    engine.console().setSink(nullptr);
    auto trace = std::make_unique<sfx::AudioTrace>([&engine] { return engine.realTime(); });
    sfx::AudioTrace& traced = *trace;
    engine.setAudio(std::move(trace));

    std::string path = kSource + "/tests/scenarios/" + GetParam() + ".txt";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::ostringstream out;
    ScenarioRunner runner(engine, path, out);
    ASSERT_EQ(runner.run(text.str()), 0) << out.str();

    std::map<std::string, sfx::Samples> made;
    auto clip = [&](const std::string& name) -> sfx::Samples {
        auto [it, fresh] = made.try_emplace(name);
        if (!fresh) return it->second;
        std::vector<float> s;
        if (name.find('/') != std::string::npos) {  // a file of its own, as a language's sample
            std::string raw;
            EXPECT_EQ(readRegularFile(o.assetsDir + "/" + name, raw), "") << name;
            if (sfx::readSpeechFile(std::vector<std::uint8_t>(raw.begin(), raw.end()), s).empty())
                it->second = sfx::toClip(s);
            return it->second;
        }
        const nlohmann::json* d = engine.assets().sound(name);
        EXPECT_TRUE(d) << name;
        if (d && sfx::synthesise(*d, s, o.assetsDir).empty())
            it->second = sfx::toClip(s);
        return it->second;
    };
    sfx::MixPeaks peaks = sfx::mixTrace(traced.events(), clip);
    EXPECT_LE(peaks.out, sfx::Limiter::kCeiling + 1e-6f);
    // An activity played to its win is never silent for long: a wait for the win panel is
    // filled with music, so it never looks like a hang.
    auto& done = mainSceneStarsScript::completedLevels;
    if (std::find(done.begin(), done.end(), true) != done.end()) {
        EXPECT_LE(peaks.longestQuiet, kLongestQuiet);
    }
    // The figure the limiter saves the child's ears from, for the log.
    RecordProperty("loudest_sum", std::to_string(peaks.sum));
    std::cout << GetParam() << ": loudest sum " << peaks.sum << ", mixed " << peaks.out
              << ", longest quiet " << peaks.longestQuiet << " s\n";
}

INSTANTIATE_TEST_SUITE_P(Scenarios, MixPeak, ::testing::ValuesIn(scenarioNames()),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// The limiter itself: a sum twice too loud comes out at the ceiling with its peaks still
// round (no flat tops, which is what clipping sounds like), and the gain comes back once
// the loud part has ended.
TEST(Limiter, HoldsTheCeilingAndRecovers) {
    sfx::Mixdown mix;
    std::vector<float> samples(sfx::kRate / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.89f * std::sin(6.2831853f * 440.f * float(i) / sfx::kRate);
    sfx::Samples tone = sfx::toClip(samples);
    mix.play(0, tone, false, 1);
    mix.play(1, tone, false, 1);  // the same tone twice: a sum of 1.78
    std::vector<float> out(sfx::kRate / 2);
    mix.render(out.data(), out.size());
    float loud = 0;
    int flat = 0, flattest = 0;  // samples in a row pressed against the ceiling
    for (float v : out) {
        loud = std::max(loud, std::fabs(v));
        flat = std::fabs(v) > sfx::Limiter::kCeiling - 1e-4f ? flat + 1 : 0;
        flattest = std::max(flattest, flat);
    }
    EXPECT_LE(flattest, 2) << "the peaks are turned down, not cut flat";
    EXPECT_NEAR(mix.loudestSum(), 1.78f, 0.01f);
    EXPECT_LE(loud, sfx::Limiter::kCeiling);
    EXPECT_GT(loud, sfx::Limiter::kCeiling - 0.01f);
    EXPECT_FALSE(mix.playing(0) || mix.playing(1));  // both ended with their clip

    // Then, after a moment of silence, one quiet tone alone plays at its own level again.
    std::vector<float> silence(sfx::kRate * 3 / 2);
    mix.render(silence.data(), silence.size());
    mix.play(0, tone, false, 0.5f);
    mix.render(out.data(), out.size());
    float tail = 0;
    for (std::size_t i = out.size() / 2; i < out.size(); ++i)
        tail = std::max(tail, std::fabs(out[i]));
    EXPECT_NEAR(tail, 0.445f, 0.01f);
}

// Cutting, stopping and muting a voice, as the mixer's channels do (read well past the
// limiter's look-ahead).
TEST(Mixdown, VoicesCutStopAndMuteOnTheirOwn) {
    sfx::Mixdown mix;
    auto level = sfx::toClip(std::vector<float>(100, 0.25f));
    auto shortOne = sfx::toClip(std::vector<float>(100, 0.25f));
    mix.play(0, level, true, 1);
    mix.play(1, level, true, 1);
    std::vector<float> out(1000);
    mix.render(out.data(), out.size());
    EXPECT_FLOAT_EQ(out[900], 0.5f);
    mix.setVolume(1, 0);  // muted: unheard, still playing
    mix.render(out.data(), out.size());
    EXPECT_FLOAT_EQ(out[900], 0.25f);
    EXPECT_TRUE(mix.playing(1));
    mix.stop(0);
    mix.play(1, shortOne, false, 0.5f);  // a new clip cuts what the voice played
    mix.render(out.data(), out.size());
    EXPECT_FALSE(mix.playing(0));
    EXPECT_FALSE(mix.playing(1));  // a one-shot ends with its clip
    float heard = *std::max_element(out.begin() + 300, out.end());  // past what came before
    EXPECT_FLOAT_EQ(heard, 0.125f);
    EXPECT_FLOAT_EQ(out.back(), 0.f);
}

}  // namespace
}  // namespace sp::test
