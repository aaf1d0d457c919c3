#pragma once
// Sound through SDL_mixer: one mixer channel per audio source, so playing on a source cuts
// off only that source, and each source mutes on its own. Clips are synthesised from their
// descriptions when the mixer opens.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/audio.h"

struct Mix_Chunk;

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
    int clipCount() const { return int(chunks_.size()); }

  private:
    MixerAudio(const AssetCatalog& catalog, std::function<void(const std::string&)> sayError);
    Mix_Chunk* chunk(const std::string& clip);
    void synthesiseAll(const std::atomic<bool>* cancel);
    void load(const std::string& clip, std::string problem, const std::vector<float>& samples);
    void applyVolume(int ch);

    struct Channel {
        bool mute = false;
        float volume = 1;
    };
    const AssetCatalog& catalog_;
    std::function<void(const std::string&)> sayError_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<int, Channel> channels_;
    std::vector<int> free_;
    int allocated_ = 0;
    int next_ = 0;
    bool masterMute_ = false;
    std::set<std::string> said_;
};

}  // namespace sp::front
