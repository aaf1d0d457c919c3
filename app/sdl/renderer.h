#pragma once
// Paints a draw list with SDL: letterboxed into the output, UI above the world, with the
// front end's own touches (button press feedback, joystick knobs, the tilt indicator).
#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>

#include "app/sdl/textures.h"
#include "media/draw_list.h"
#include "media/draw_plan.h"
#include "media/virtual_pad.h"

namespace sp::front {

// Where the logical canvas lands in the output: device = offset + canvas × scale.
struct Viewport {
    float scale = 1, ox = 0, oy = 0;
    int outW = 1280, outH = 720;
    Vec2 logical{1280, 720};
    static Viewport fit(int outW, int outH, Vec2 logical);
    Vec2 toCanvas(Vec2 device) const { return {(device.x - ox) / scale, (device.y - oy) / scale}; }
};

struct Overlay {
    const VirtualPad* pad = nullptr;
    std::uint64_t pressedButton = 0;  // the UI button under a press that began on it
    std::uint64_t hoverButton = 0;    // the button under the mouse
    bool tiltShown = false;
    float tiltAlpha = 0;  // 0..1, fades out after use
    // Where the spirit level sits, canvas pixels: the scene's "tiltLevel" place, so it hides
    // nothing of the play; without one, the bottom middle.
    std::optional<Vec2> tiltAt;
    float tiltSide = 150;  // canvas pixels
    Vec3 acceleration{0, 0, -1};
    bool shaking = false;
};

class Renderer {
  public:
    Renderer(SDL_Renderer* r, Textures& t);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    void draw(const DrawList& list, const Viewport& vp, const Overlay& ov, float dt);
    // False while the last frame drawn was in the middle of an animation of the front
    // end's own (a press easing in, the shake sign), so the next one differs.
    bool still() const { return still_; }
    // The render targets' pixels were lost (SDL_RENDER_TARGETS_RESET), or all textures with
    // them (SDL_RENDER_DEVICE_RESET, `textures`): nothing kept is shown again.
    void lost(bool textures);
    // For tests on the software renderer, with pictures on whole pixels: its clip then leaves
    // the pixels inside as they were, as a GPU's does.
    void assumeExactClips() { exactClips_ = true; }
    SDL_Texture* keptPicture() const { return keptTex_; }  // for tests

  private:
    // One frame's painting, as items() goes through its list.
    struct Frame {
        const DrawList& list;
        const Viewport& vp;
        const Overlay& ov;
        float dt;
        SDL_Rect area;
        std::map<std::uint64_t, float> press, hover;
        bool levelDrawn = false;
    };
    // `within`: only what paints there (canvas pixels).
    void items(Frame& f, const DrawPlan& plan, std::size_t from, std::size_t to,
               const CanvasRect* within = nullptr);
    // The kept picture of the still layers, the output's size; false if none.
    bool keep(const Viewport& vp);
    void picture(const DrawItem& d, const Viewport& vp, float scale, float dim, bool copy = false);
    void shade(const DrawItem& d, const Viewport& vp, const CanvasRect& hole);
    void background(const DrawList& list, const Viewport& vp, const SDL_Rect& area,
                    const DrawPlan& plan);
    void text(const DrawItem& d, const Viewport& vp);
    void particle(const DrawItem& d, const Viewport& vp);
    void knob(const DrawItem& d, const Viewport& vp, Vec2 offset, float dim);
    void tiltIndicator(const Viewport& vp, const Overlay& ov);
    void ring(const DrawItem& d, const Viewport& vp);
    void darkness(const DrawItem& d, const Viewport& vp);
    SDL_Texture* light(float soft);
    float ease(std::uint64_t serial, float target, float dt, std::map<std::uint64_t, float>& m);

    SDL_Renderer* r_;
    Textures& tex_;
    OpaquePictures opaque_;
    Raster raster_ = Raster::PixelCentres;
    std::map<std::uint64_t, float> press_, hover_;
    std::map<int, SDL_Texture*> lights_;  // discs of light by softness, in 64ths
    KeptLayers kept_;
    SDL_Texture* keptTex_ = nullptr;
    int keptW_ = 0, keptH_ = 0;
    bool exactClips_ = false;
    float time_ = 0;
    bool still_ = true;
};

}  // namespace sp::front
