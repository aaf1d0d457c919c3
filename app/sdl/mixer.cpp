#include "app/sdl/mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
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
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&Mix_LoadWAV) LoadWAV = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    decltype(&Mix_MasterVolume) MasterVolume = nullptr;
    decltype(&Mix_Pause) Pause = nullptr;
    decltype(&Mix_Resume) Resume = nullptr;
    std::string why;  // empty once every function is there
};

// Loaded once, by the first open(); a MixerAudio exists only once it was found whole.
const MixerLibrary& mix() {
    static const MixerLibrary lib = [] {
        MixerLibrary m;
        LateLibrary so("SDL2_mixer");
        so.get(m.OpenAudio, "Mix_OpenAudio");
        so.get(m.CloseAudio, "Mix_CloseAudio");
        so.get(m.AllocateChannels, "Mix_AllocateChannels");
        so.get(m.LoadWAV_RW, "Mix_LoadWAV_RW");
        so.get(m.LoadWAV, "Mix_LoadWAV");
        so.get(m.FreeChunk, "Mix_FreeChunk");
        so.get(m.PlayChannel, "Mix_PlayChannel");
        so.get(m.HaltChannel, "Mix_HaltChannel");
        so.get(m.Playing, "Mix_Playing");
        so.get(m.Volume, "Mix_Volume");
        so.get(m.MasterVolume, "Mix_MasterVolume");
        so.get(m.Pause, "Mix_Pause");
        so.get(m.Resume, "Mix_Resume");
        m.why = so.why();
        return m;
    }();
    return lib;
}

}  // namespace

MixerAudio::MixerAudio(const AssetCatalog& catalog,
                       std::function<void(const std::string&)> sayError)
    : catalog_(catalog), sayError_(std::move(sayError)) {}

std::unique_ptr<MixerAudio> MixerAudio::open(const AssetCatalog& catalog,
                                             std::function<void(const std::string&)> sayError,
                                             std::string& why,
                                             const std::atomic<bool>* cancel) {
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
    std::unique_ptr<MixerAudio> m(new MixerAudio(catalog, std::move(sayError)));
    mix().AllocateChannels(16);
    m->allocated_ = 16;
    m->synthesiseAll(cancel);
    return m;
}

MixerAudio::~MixerAudio() {
    mix().HaltChannel(-1);
    for (auto& [k, c] : chunks_)
        if (c) mix().FreeChunk(c);
    mix().CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
            problems[i] = sfx::synthesise(*todo[i].second, samples[i], catalog_.dir());
        }
    };
    unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < n; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    if (cancel && *cancel) return;
    for (std::size_t i = 0; i < todo.size(); ++i) load(todo[i].first, problems[i], samples[i]);
}

void MixerAudio::load(const std::string& clip, std::string problem,
                      const std::vector<float>& samples) {
    Mix_Chunk* c = nullptr;
    if (problem.empty()) {
        std::vector<std::uint8_t> wav = sfx::toWav(samples);
        // The mixer converts to the device's format while loading.
        c = mix().LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1);
        if (!c) problem = std::string("the mixer refuses it (") + Mix_GetError() + ")";
    }
    if (!problem.empty() && said_.insert(clip).second)
        sayError_("sound '" + clip + "': " + problem + "; it stays silent");
    chunks_[clip] = c;
}

Mix_Chunk* MixerAudio::chunk(const std::string& clip) {
    auto it = chunks_.find(clip);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    std::string problem;
    if (clip.find('/') != std::string::npos) {
        std::string why = AssetCatalog::checkPath(clip);
        std::string path = (std::filesystem::path(catalog_.dir()) / clip).string();
        if (!why.empty())
            problem = why;
        else if (!(c = mix().LoadWAV(path.c_str())))
            problem = std::string("cannot load ") + path + " (" + Mix_GetError() + ")";
    } else if (const nlohmann::json* desc = catalog_.sound(clip)) {
        std::vector<float> samples;
        load(clip, sfx::synthesise(*desc, samples, catalog_.dir()), samples);
        return chunks_[clip];
    } else {
        problem = "not described in assets/sounds";
    }
    if (!problem.empty() && said_.insert(clip).second)
        sayError_("sound '" + clip + "': " + problem + "; it stays silent");
    chunks_[clip] = c;
    return c;
}

int MixerAudio::openChannel() {
    int ch;
    if (!free_.empty()) {
        ch = free_.back();
        free_.pop_back();
    } else {
        ch = next_++;
    }
    if (ch >= allocated_) {
        allocated_ = std::max(ch + 1, allocated_ * 2);
        mix().AllocateChannels(allocated_);
    }
    channels_[ch] = Channel{};
    return ch;
}

void MixerAudio::closeChannel(int ch) {
    if (!channels_.count(ch)) return;
    mix().HaltChannel(ch);
    channels_.erase(ch);
    free_.push_back(ch);
}

void MixerAudio::applyVolume(int ch) {
    auto it = channels_.find(ch);
    if (it == channels_.end()) return;
    float v = it->second.mute ? 0.f : std::clamp(it->second.volume, 0.f, 1.f);
    mix().Volume(ch, int(std::lround(v * MIX_MAX_VOLUME)));
}

void MixerAudio::play(int ch, const std::string& clip, bool loop, bool mute, float volume) {
    if (!channels_.count(ch)) return;
    channels_[ch].mute = mute;
    channels_[ch].volume = volume;
    mix().HaltChannel(ch);
    Mix_Chunk* c = chunk(clip);
    if (!c) return;
    applyVolume(ch);
    mix().PlayChannel(ch, c, loop ? -1 : 0);
}

void MixerAudio::stop(int ch) {
    if (channels_.count(ch)) mix().HaltChannel(ch);
}

void MixerAudio::setMute(int ch, bool mute) {
    auto it = channels_.find(ch);
    if (it == channels_.end()) return;
    // A muted source keeps playing unheard, so unmuting a loop picks it up where it is.
    it->second.mute = mute;
    applyVolume(ch);
}

bool MixerAudio::isPlaying(int ch) const { return channels_.count(ch) && mix().Playing(ch) != 0; }

void MixerAudio::setMasterMute(bool m) {
    masterMute_ = m;
    mix().MasterVolume(m ? 0 : MIX_MAX_VOLUME);
}

void MixerAudio::pauseAll(bool paused) {
    if (paused)
        mix().Pause(-1);
    else
        mix().Resume(-1);
}

}  // namespace sp::front
