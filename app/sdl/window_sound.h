#pragma once
// The sound a window follows, for the desktop window and the browser page alike: the mixer
// once the deferred device has opened, the game's pauses, M and the speaker buttons, and the
// sounds each new scene names.
#include "app/deferred_audio.h"
#include "app/sdl/device_input.h"
#include "app/sdl/mixer.h"
#include "engine/engine.h"

namespace sp::front {

class WindowSound {
  public:
    // audio: the engine's backend, owned by the engine.
    void follow(DeferredAudio* audio, bool muted) {
        audio_ = audio;
        mutedNow_ = muted;
    }
    // Once a frame, on the game thread.
    void poll(Engine& e, DeviceInput& in);
    void setPaused(bool paused);
    void sceneChanged(const Engine& e);
    MixerAudio* mixer() const { return mixer_; }

  private:
    DeferredAudio* audio_ = nullptr;
    MixerAudio* mixer_ = nullptr;  // once the sound device is open
    bool mutedNow_ = false;        // all sound off, as the mixer has it
    bool paused_ = false;
};

// A pause taken or left: fingers and keys let go, the sound held, the engine told.
void applyPause(bool paused, Engine& e, DeviceInput& in, WindowSound& sound);

}  // namespace sp::front
