#pragma once
// The slide show some activities end with: pictures that follow each other, each fading in
// over the one before while it drifts a little closer, with music under them if the scene
// asks for it. It runs on game time, so the win panel (time scale 0) holds it still.
#include <vector>

#include "engine/engine.h"

namespace sp {

class slideShowScript : public Behaviour {
  public:
    std::vector<Sprite> slides;  // in the order shown
    float slideTime = 2.5f;      // seconds each picture leads
    float fadeTime = 0.8f;       // seconds a picture takes to fade in over the last one
    bool loop = false;           // after the last picture start again, else keep it
    UIImageRef below;            // the picture being covered
    UIImageRef above;            // the picture fading in
    AudioSourceRef audios;       // own audio source
    AudioClip music;             // played as the show starts, or musicDelay later; none: silence
    float musicDelay = 0;        // so a tune playing as the show starts can end first
    bool musicLoops = false;     // the music goes on for as long as the show is up
    int shown = -1;              // index of the picture in front
    float clock = 0;             // game seconds since the show started

    void sceneStart() override;
    void frameTick() override;

    static void describe(ClassInfo<slideShowScript>& c);

  private:
    bool musicStarted_ = false;
    void show(int index);
    void draw();
    void startMusic();
};

}  // namespace sp
