#pragma once
// The seam between audio sources and whatever plays sound. Headless runs use the
// silent backend; the SDL front end plugs in a mixer.
#include <string>
#include <vector>

namespace sp {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual int openChannel() = 0;  // one per audio source
    virtual void closeChannel(int ch) = 0;
    // Starts clip on ch, cutting off what ch played.
    virtual void play(int ch, const std::string& clip, bool loop, bool mute, float volume) = 0;
    virtual void stop(int ch) = 0;
    virtual void setMute(int ch, bool mute) = 0;
    virtual bool isPlaying(int ch) const = 0;
    // The volume of what ch plays, from now on.
    virtual void setVolume(int ch, float volume) = 0;
};

// Silent: what was started is recorded by the engine (bounded), not here, so a long
// headless run keeps no history of its own.
class NullAudio : public AudioBackend {
public:
    int openChannel() override { return next_++; }
    void closeChannel(int) override {}
    void play(int, const std::string&, bool, bool, float) override {}
    void stop(int) override {}
    void setMute(int, bool) override {}
    bool isPlaying(int) const override { return false; }
    void setVolume(int, float) override {}

private:
    int next_ = 0;
};

}  // namespace sp
