#pragma once
// Sound through the SDL_mixer device, mixed by the game itself (media/mixdown.h): one voice
// per audio source, so playing on a source cuts off only that source and each source mutes
// on its own, and the sum is limited so nothing clips. Clips are synthesised from their
// descriptions when the mixer opens.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/audio.h"
#include "media/mixdown.h"

namespace sp::front {

class MixerAudio : public AudioBackend {
  public:
    // The mixer, or null when there is no audio device (why says what happened). Making the
    // clips stops early, leaving the rest silent, once cancel turns true.
    static std::unique_ptr<MixerAudio> open(const AssetCatalog& catalog,
                                            std::function<void(const std::string&)> sayError,
                                            std::string& why,
                                            const std::atomic<bool>* cancel = nullptr);
    ~MixerAudio() override;

    int openChannel() override;
    void closeChannel(int ch) override;
    void play(int ch, const std::string& clip, bool loop, bool mute, float volume) override;
    void stop(int ch) override;
    void setMute(int ch, bool mute) override;
    bool isPlaying(int ch) const override;

    // The whole game's sound, on top of each source's own mute (--mute, the M key).
    void setMasterMute(bool m);
    bool masterMute() const { return masterMute_; }
    void pauseAll(bool paused);
    int clipCount() const { return int(clips_.size()); }

  private:
    MixerAudio(const AssetCatalog& catalog, std::function<void(const std::string&)> sayError,
               int rate, int channels);
    sfx::Samples clip(const std::string& name);
    void synthesiseAll(const std::atomic<bool>* cancel);
    void load(const std::string& name, std::string problem, std::vector<float> samples);
    void applyVolume(int ch);
    // The device's callback: the mix, limited, in the device's 16-bit frames.
    static void feed(void* self, std::uint8_t* stream, int len);

    struct Channel {
        bool mute = false;
        float volume = 1;
    };
    const AssetCatalog& catalog_;
    std::function<void(const std::string&)> sayError_;
    std::map<std::string, sfx::Samples> clips_;  // null: said once, stays silent
    std::map<int, Channel> channels_;
    std::vector<int> free_;
    int next_ = 0;
    bool masterMute_ = false;
    std::set<std::string> said_;
    int deviceChannels_;
    // What the device's thread reads: guarded by lock_.
    mutable std::mutex lock_;
    sfx::Mixdown mix_;
    bool paused_ = false;
    std::vector<float> block_;
};

}  // namespace sp::front
