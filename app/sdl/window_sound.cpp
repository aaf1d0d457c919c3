/*
 * Brings a mixer that appears late into step with the engine: poll() adopts it once the device has
 * opened, and until then setPaused() only stores its value and sceneChanged() does nothing.
 */
#include "app/sdl/window_sound.h"

#include "media/scene_sounds.h"

namespace sp::front {

void WindowSound::poll(Engine& e, DeviceInput& in) {
    Console& con = e.console();
    if (audio_->poll([&](const std::string& l) { con.error(l); },
                     [&](const std::string& l) { con.write(l); }) &&
        !mixer_ && audio_->real()) {
        mixer_ = static_cast<MixerAudio*>(audio_->real());
        // Catches up on the mute, the pause and the scene's sounds, which could not reach a mixer
        // before now.
        mutedNow_ = e.allSoundOff();
        mixer_->setMasterMute(mutedNow_);
        mixer_->pauseAll(paused_);
        mixer_->want(sfx::soundsOf(e));
    }
    if (mixer_) mixer_->poll();
    // M turns all sound off and on; a speaker button in the scene may turn it on.
    if (in.takeMuteToggle()) e.setAllSoundOff(!e.allSoundOff());
    // Comparing states, not key presses, also catches a change made by a speaker button.
    if (mixer_ && e.allSoundOff() != mutedNow_) {
        mutedNow_ = e.allSoundOff();
        mixer_->setMasterMute(mutedNow_);
    }
}

void WindowSound::setPaused(bool paused) {
    paused_ = paused;
    if (mixer_) mixer_->pauseAll(paused_);
}

void WindowSound::sceneChanged(const Engine& e) {
    if (mixer_) mixer_->want(sfx::soundsOf(e));
}

void applyPause(bool paused, Engine& e, DeviceInput& in, WindowSound& sound) {
    if (paused) in.releaseAll();
    sound.setPaused(paused);
    e.setAppPaused(paused);
}

}  // namespace sp::front
