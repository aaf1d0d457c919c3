#include "app/sdl/mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/sdl/late_library.h"
#include "media/synth.h"

namespace sp::front {

namespace {

// SDL_mixer is loaded when the sound device opens, on the opener's thread: with the few
// dozen codec libraries it brings, linking it would cost every start a few milliseconds
// before the first frame.
struct MixerLibrary {
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&Mix_HookMusic) HookMusic = nullptr;
    std::string why;  // empty once every function is there
};

// Loaded once, by the first open(); a MixerAudio exists only once it was found whole.
const MixerLibrary& mix() {
    static const MixerLibrary lib = [] {
        MixerLibrary m;
        LateLibrary so("SDL2_mixer");
        so.get(m.OpenAudio, "Mix_OpenAudio");
        so.get(m.CloseAudio, "Mix_CloseAudio");
        so.get(m.QuerySpec, "Mix_QuerySpec");
        so.get(m.HookMusic, "Mix_HookMusic");
        m.why = so.why();
        return m;
    }();
    return lib;
}

}  // namespace

MixerAudio::MixerAudio(const AssetCatalog& catalog,
                       std::function<void(const std::string&)> sayError, int rate, int channels)
    : catalog_(catalog),
      sayError_(std::move(sayError)),
      deviceChannels_(std::max(1, channels)),
      mix_(rate) {}

std::unique_ptr<MixerAudio> MixerAudio::open(const AssetCatalog& catalog,
                                             std::function<void(const std::string&)> sayError,
                                             std::string& why, const std::atomic<bool>* cancel) {
    if (!mix().why.empty()) {
        why = mix().why;
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    if (mix().OpenAudio(sfx::kRate, AUDIO_S16SYS, 2, 1024) != 0) {
        why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The device may run at its own rate and width; the format stays 16-bit as asked.
    int rate = sfx::kRate, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    mix().QuerySpec(&rate, &format, &channels);
    std::unique_ptr<MixerAudio> m(new MixerAudio(catalog, std::move(sayError), rate, channels));
    m->synthesiseAll(cancel);
    // The whole sound goes through the game's own mix: SDL_mixer's channels, which would
    // add up and clip, stay unused.
    mix().HookMusic(&MixerAudio::feed, m.get());
    return m;
}

MixerAudio::~MixerAudio() {
    mix().HookMusic(nullptr, nullptr);  // waits for a callback under way
    mix().CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::feed(void* self, std::uint8_t* stream, int len) {
    auto* m = static_cast<MixerAudio*>(self);
    auto* out = reinterpret_cast<Sint16*>(stream);
    std::size_t frames = std::size_t(len) / (sizeof(Sint16) * std::size_t(m->deviceChannels_));
    std::lock_guard<std::mutex> hold(m->lock_);
    if (m->paused_) {
        std::fill(out, out + frames * std::size_t(m->deviceChannels_), Sint16(0));
        return;
    }
    m->block_.resize(frames);
    m->mix_.render(m->block_.data(), frames);
    float master = m->masterMute_ ? 0.f : 1.f;
    for (std::size_t i = 0; i < frames; ++i) {
        auto v = Sint16(std::lround(std::clamp(m->block_[i] * master, -1.f, 1.f) * 32767.f));
        for (int c = 0; c < m->deviceChannels_; ++c) *out++ = v;
    }
}

// Every described sound, made on all cores at once: start-up waits only for the longest.
void MixerAudio::synthesiseAll(const std::atomic<bool>* cancel) {
    std::vector<std::pair<std::string, const nlohmann::json*>> todo;
    for (auto& [name, desc] : catalog_.sounds()) todo.push_back({name, &desc});
    std::vector<std::vector<float>> samples(todo.size());
    std::vector<std::string> problems(todo.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < todo.size();) {
            if (cancel && *cancel) {
                problems[i] = "the game closed first";
                continue;
            }
            problems[i] = sfx::synthesise(*todo[i].second, samples[i], catalog_.dir(), cancel);
        }
    };
    unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < n; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    if (cancel && *cancel) return;
    for (std::size_t i = 0; i < todo.size(); ++i)
        load(todo[i].first, problems[i], std::move(samples[i]));
}

void MixerAudio::load(const std::string& name, std::string problem, std::vector<float> samples) {
    if (!problem.empty() && said_.insert(name).second)
        sayError_("sound '" + name + "': " + problem + "; it stays silent");
    clips_[name] =
        problem.empty() ? std::make_shared<const std::vector<float>>(std::move(samples)) : nullptr;
}

sfx::Samples MixerAudio::clip(const std::string& name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second;
    std::vector<float> samples;
    std::string problem;
    if (name.find('/') != std::string::npos) {
        // A WAV file of its own under assets/, read once.
        std::string why = AssetCatalog::checkPath(name);
        std::string path = (std::filesystem::path(catalog_.dir()) / name).string();
        std::ifstream in;
        if (why.empty()) in.open(path, std::ios::binary);
        if (!why.empty()) {
            problem = why;
        } else if (!in) {
            problem = "cannot read " + path;
        } else {
            std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
            if (std::string bad = sfx::readWav(file, samples); !bad.empty())
                problem = path + ": " + bad;
        }
    } else if (const nlohmann::json* desc = catalog_.sound(name)) {
        problem = sfx::synthesise(*desc, samples, catalog_.dir());
    } else {
        problem = "not described in assets/sounds";
    }
    load(name, problem, std::move(samples));
    return clips_[name];
}

int MixerAudio::openChannel() {
    int ch;
    if (!free_.empty()) {
        ch = free_.back();
        free_.pop_back();
    } else {
        ch = next_++;
    }
    channels_[ch] = Channel{};
    return ch;
}

void MixerAudio::closeChannel(int ch) {
    if (!channels_.count(ch)) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        mix_.stop(ch);
    }
    channels_.erase(ch);
    free_.push_back(ch);
}

void MixerAudio::applyVolume(int ch) {
    auto it = channels_.find(ch);
    if (it == channels_.end()) return;
    float v = it->second.mute ? 0.f : std::clamp(it->second.volume, 0.f, 1.f);
    std::lock_guard<std::mutex> hold(lock_);
    mix_.setVolume(ch, v);
}

void MixerAudio::play(int ch, const std::string& name, bool loop, bool mute, float volume) {
    if (!channels_.count(ch)) return;
    channels_[ch].mute = mute;
    channels_[ch].volume = volume;
    sfx::Samples c = clip(name);
    float v = mute ? 0.f : std::clamp(volume, 0.f, 1.f);
    std::lock_guard<std::mutex> hold(lock_);
    mix_.play(ch, std::move(c), loop, v);
}

void MixerAudio::stop(int ch) {
    if (!channels_.count(ch)) return;
    std::lock_guard<std::mutex> hold(lock_);
    mix_.stop(ch);
}

void MixerAudio::setMute(int ch, bool mute) {
    auto it = channels_.find(ch);
    if (it == channels_.end()) return;
    // A muted source keeps playing unheard, so unmuting a loop picks it up where it is.
    it->second.mute = mute;
    applyVolume(ch);
}

bool MixerAudio::isPlaying(int ch) const {
    if (!channels_.count(ch)) return false;
    std::lock_guard<std::mutex> hold(lock_);
    return mix_.playing(ch);
}

void MixerAudio::setMasterMute(bool m) {
    std::lock_guard<std::mutex> hold(lock_);
    masterMute_ = m;
}

void MixerAudio::pauseAll(bool paused) {
    std::lock_guard<std::mutex> hold(lock_);
    paused_ = paused;
}

}  // namespace sp::front
