#pragma once
// Sound through the SDL_mixer device, mixed by the game itself (media/mixdown.h): one voice
// per audio source, so playing on a source cuts off only that source and each source mutes
// on its own, and the sum is limited so nothing clips. Clips are made from their
// descriptions when a scene names them (media/clip_store.h); a source told to play one not
// made yet starts it once it is there (a one-shot only if that is soon: late is worse than
// silent).
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/audio.h"
#include "media/clip_store.h"
#include "media/mixdown.h"

namespace sp::front {

class MixerAudio : public AudioBackend {
  public:
    static constexpr double kLateOneShot = 0.3;  // seconds a one-shot may wait for its clip

    // The mixer, or null when there is no audio device (why says what happened).
    static std::unique_ptr<MixerAudio> open(const AssetCatalog& catalog,
                                            std::function<void(const std::string&)> sayError,
                                            std::string& why);
    ~MixerAudio() override;
    // At quit: the mix stops feeding the device when the mixer goes, and the device is left
    // for the process's end, since closing it waits for its last buffers to play out.
    void leaveDeviceOpen() { leaveOpen_ = true; }

    // The clips the scene can play (media/scene_sounds.h): made now, the others let go.
    void want(const std::vector<std::string>& names);
    // On the game thread, once a frame: starts what waited for its clip.
    void poll();

    int openChannel() override;
    void closeChannel(int ch) override;
    void play(int ch, const std::string& clip, bool loop, bool mute, float volume) override;
    void stop(int ch) override;
    void setMute(int ch, bool mute) override;
    bool isPlaying(int ch) const override;
    void setVolume(int ch, float volume) override;

    // The whole game's sound, on top of each source's own mute (--mute, the M key).
    void setMasterMute(bool m);
    bool masterMute() const { return masterMute_; }
    void pauseAll(bool paused);
    sfx::ClipStore& clips() { return store_; }

  private:
    MixerAudio(const AssetCatalog& catalog, std::function<void(const std::string&)> sayError,
               int rate, int channels);
    bool waitsForFile(const std::string& key) const;
    // Makes one clip (on a worker of the store): a WAV file of its own under assets/, or
    // one described in assets/sounds.
    std::string make(const std::string& key, std::vector<float>& out,
                     const std::atomic<bool>& cancel) const;
    // What the store holds a clip under: a spoken line with its language ("say-hi@ar"),
    // since each language has its own file under the same name.
    std::string keyOf(const std::string& name) const;
    void start(int ch, const sfx::Samples& clip, bool loop);
    void applyVolume(int ch);
    static double now();
    // The device's callback: the mix, limited, in the device's 16-bit frames.
    static void feed(void* self, std::uint8_t* stream, int len);

    struct Waiting {
        std::string clip;
        bool loop = false;
        double since = 0;
    };
    struct Channel {
        bool mute = false;
        float volume = 1;
        std::optional<Waiting> waiting;  // told to play a clip not made yet
    };
    const AssetCatalog& catalog_;
    std::map<int, Channel> channels_;
    std::vector<int> free_;
    int next_ = 0;
    bool masterMute_ = false;
    int deviceChannels_;
    bool leaveOpen_ = false;
    // What the device's thread reads: guarded by lock_.
    mutable std::mutex lock_;
    sfx::Mixdown mix_;
    bool paused_ = false;
    std::vector<float> block_;
    sfx::ClipStore store_;  // last: its workers stop before what they read goes
};

}  // namespace sp::front
