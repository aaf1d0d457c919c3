#include "frame/slide_show.h"

#include <algorithm>
#include <cmath>

#include "frame/frame_common.h"

namespace sp {

namespace {
// How far a picture drifts closer while it leads: enough to feel alive, not to crop it.
constexpr float kDrift = 0.03f;

float smooth(float x) {
    x = std::clamp(x, 0.f, 1.f);
    return x * x * (3 - 2 * x);
}
}  // namespace

void slideShowScript::describe(ClassInfo<slideShowScript>& c) {
    using T = slideShowScript;
    c.field(SP_MEMBER(T, slides))
        .field(SP_MEMBER(T, slideTime), FieldBound::Positive)
        .field(SP_MEMBER(T, fadeTime))
        .field(SP_MEMBER(T, loop))
        .field(SP_MEMBER(T, below))
        .field(SP_MEMBER(T, above))
        .field(SP_MEMBER(T, audios))
        .field(SP_MEMBER(T, music))
        .field(SP_MEMBER(T, musicDelay))
        .field(SP_MEMBER(T, musicLoops))
        .field(SP_MEMBER(T, shown))
        .field(SP_MEMBER(T, clock));
}

void slideShowScript::sceneStart() {
    if (slides.empty()) throw BrokenRef("slides", "no pictures to show");
    if (!(slideTime > 0)) throw BrokenRef("slideTime", "must be more than 0 seconds");
    audios = ownComponent<AudioSource>(*this, "audios");
    clock = 0;
    shown = -1;
    below->enabled = false;  // nothing behind the first picture but the backdrop
    show(0);
    draw();
    musicStarted_ = false;
    if (musicDelay <= 0) startMusic();
}

void slideShowScript::frameTick() {
    clock += deltaTime();
    if (!musicStarted_ && clock >= musicDelay) startMusic();
    int n = int(slides.size());
    int k = int(std::floor(clock / slideTime));
    k = loop ? k % n : std::min(k, n - 1);
    if (k != shown) show(k);
    draw();
}

void slideShowScript::startMusic() {
    musicStarted_ = true;
    if (music.empty()) return;
    audios->loop = musicLoops;
    playClip(audios, music);
}

void slideShowScript::show(int index) {
    if (shown >= 0) {
        // The picture that led goes behind, as it was, and the next one fades in over it.
        below->sprite = above->sprite;
        below->enabled = true;
        below.object()->setScale(above.object()->localScale);
    }
    shown = index;
    above->sprite = slides[size_t(index)];
    above->enabled = true;
}

void slideShowScript::draw() {
    // Time since the picture in front came, also after a loop back to the first.
    float since = clock - slideTime * std::floor(clock / slideTime);
    if (!loop && shown == int(slides.size()) - 1) since = clock - slideTime * float(shown);
    float a = fadeTime > 0 ? smooth(since / fadeTime) : 1.f;
    above->tint.a = (unsigned char)std::lround(255 * a);
    float s = 1 + kDrift * std::min(since / slideTime, 1.f);
    above.object()->setScale(Vec3{s, s, 1});
}

}  // namespace sp
