#include "app/sdl/mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/sdl/late_library.h"
#include "media/synth.h"

namespace sp::front {

namespace {

// The browser build has no threads: its clips are made on the game's, in poll().
#if defined(__EMSCRIPTEN__)
constexpr unsigned kClipWorkers = 0;
#else
constexpr unsigned kClipWorkers = 2;
#endif
constexpr double kMakeSeconds = 0.004;

// SDL_mixer is loaded when the sound device opens, on the opener's thread: with the few
// dozen codec libraries it brings, linking it would cost every start a few milliseconds
// before the first frame.
struct MixerLibrary {
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&Mix_HookMusic) HookMusic = nullptr;
    decltype(&Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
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
        so.get(m.LoadWAV_RW, "Mix_LoadWAV_RW");
        so.get(m.FreeChunk, "Mix_FreeChunk");
        m.why = so.why();
        return m;
    }();
    return lib;
}

// A compressed spoken line through SDL_mixer's own decoders: it hands back the device's
// rate and channels, 16-bit as the device was opened, which is brought to kRate mono here.
std::string decodeWithMixer(const std::vector<std::uint8_t>& file, std::vector<float>& out) {
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), int(file.size()));
    Mix_Chunk* chunk = rw ? mix().LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) return std::string("cannot be decoded (") + Mix_GetError() + ")";
    int rate = sfx::kRate, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    mix().QuerySpec(&rate, &format, &channels);
    channels = std::max(1, channels);
    const auto* pcm = reinterpret_cast<const Sint16*>(chunk->abuf);
    std::size_t frames = chunk->alen / (sizeof(Sint16) * std::size_t(channels));
    std::vector<float> in(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += float(pcm[i * std::size_t(channels) + std::size_t(c)]) / 32768.f;
        in[i] = sum / float(channels);
    }
    mix().FreeChunk(chunk);
    out = sfx::toGameRate(in, rate);
    return "";
}

}  // namespace

MixerAudio::MixerAudio(const AssetCatalog& catalog,
                       std::function<void(const std::string&)> sayError, int rate, int channels)
    : catalog_(catalog),
      deviceChannels_(std::max(1, channels)),
      mix_(rate),
      store_([this](const std::string& name, std::vector<float>& out,
                    const std::atomic<bool>& cancel) { return make(name, out, cancel); },
             std::move(sayError), kClipWorkers,
             [this](const std::string& key) { return waitsForFile(key); }) {}

std::unique_ptr<MixerAudio> MixerAudio::open(const AssetCatalog& catalog,
                                             std::function<void(const std::string&)> sayError,
                                             std::string& why) {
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
    if (format == AUDIO_S16SYS) sfx::setDecoder(decodeWithMixer);
    // The whole sound goes through the game's own mix: SDL_mixer's channels, which would
    // add up and clip, stay unused.
    mix().HookMusic(&MixerAudio::feed, m.get());
    return m;
}

MixerAudio::~MixerAudio() {
    sfx::setDecoder(nullptr);
    mix().HookMusic(nullptr, nullptr);  // waits for a callback under way
    if (leaveOpen_) return;
    mix().CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double MixerAudio::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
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

std::string MixerAudio::keyOf(const std::string& name) const {
    return catalog_.speechFile(name, "").empty() ? name : name + "@" + catalog_.language();
}

void MixerAudio::want(const std::vector<std::string>& names) {
    std::vector<std::string> keys;
    for (auto& n : names) keys.push_back(keyOf(n));
    store_.want(keys);
}

// On a worker: reads only what the catalogue never changes after loading, as the language
// may change on the game thread meanwhile.
std::string MixerAudio::make(const std::string& key, std::vector<float>& out,
                             const std::atomic<bool>& cancel) const {
    std::string name = key.substr(0, key.find('@'));
    if (name.size() < key.size()) {
        nlohmann::json desc = *catalog_.rawSound(name);
        desc["file"] = catalog_.speechFile(name, key.substr(name.size() + 1));
        return sfx::synthesise(desc, out, catalog_.dir(), &cancel);
    }
    if (name.find('/') == std::string::npos) {
        const nlohmann::json* desc = catalog_.sound(name);
        if (!desc) return "not described in assets/sounds";
        return sfx::synthesise(*desc, out, catalog_.dir(), &cancel);
    }
    std::string why = AssetCatalog::checkPath(name);
    if (!why.empty()) return why;
    std::string path = (std::filesystem::path(catalog_.dir()) / name).string();
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read " + path;
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    if (std::string bad = sfx::readSpeechFile(file, out); !bad.empty()) return path + ": " + bad;
    return "";
}

// A spoken line whose file is still on its way (the browser fetches a language's lines
// after the first frame) is no fault yet.
bool MixerAudio::waitsForFile(const std::string& key) const {
    std::string name = key.substr(0, key.find('@'));
    std::string file = name.size() < key.size()
                           ? catalog_.speechFile(name, key.substr(name.size() + 1))
                       : name.find('/') != std::string::npos ? name
                                                             : "";
    std::error_code ec;
    return !file.empty() && catalog_.arrivesLater(file) &&
           !std::filesystem::exists(std::filesystem::path(catalog_.dir()) / file, ec);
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
    channels_[ch].waiting.reset();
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

void MixerAudio::start(int ch, const sfx::Samples& clip, bool loop) {
    const Channel& c = channels_[ch];
    float v = c.mute ? 0.f : std::clamp(c.volume, 0.f, 1.f);
    std::lock_guard<std::mutex> hold(lock_);
    mix_.play(ch, clip, loop, v);
}

void MixerAudio::play(int ch, const std::string& name, bool loop, bool mute, float volume) {
    auto it = channels_.find(ch);
    if (it == channels_.end()) return;
    Channel& c = it->second;
    c.mute = mute;
    c.volume = volume;
    c.waiting.reset();
    sfx::Samples clip;
    std::string key = keyOf(name);
    if (store_.get(key, clip) == sfx::ClipStore::State::Making)
        c.waiting = Waiting{key, loop, now()};
    // Cuts off what the source played, whether its new clip is there or not.
    start(ch, clip, loop);
}

void MixerAudio::poll() {
    // Without workers the clips are made here, a few milliseconds' worth a frame (at least
    // one), the ones waiting to be played first.
    if (kClipWorkers == 0)
        for (double until = now() + kMakeSeconds; store_.makeOne() && now() < until;) {
        }
    double t = now();
    for (auto& [ch, c] : channels_) {
        if (!c.waiting) continue;
        // A loop waits as long as its clip takes; a one-shot only a moment.
        bool late = !c.waiting->loop && t - c.waiting->since > kLateOneShot;
        sfx::Samples clip;
        auto state = store_.get(c.waiting->clip, clip);
        if (state == sfx::ClipStore::State::Making && !late) continue;
        if (state == sfx::ClipStore::State::Ready && !late) start(ch, clip, c.waiting->loop);
        c.waiting.reset();
    }
}

void MixerAudio::stop(int ch) {
    auto it = channels_.find(ch);
    if (it == channels_.end()) return;
    it->second.waiting.reset();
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

void MixerAudio::setVolume(int ch, float volume) {
    auto it = channels_.find(ch);
    if (it == channels_.end()) return;
    it->second.volume = volume;
    applyVolume(ch);
}

bool MixerAudio::isPlaying(int ch) const {
    auto it = channels_.find(ch);
    if (it == channels_.end()) return false;
    if (it->second.waiting) return true;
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
