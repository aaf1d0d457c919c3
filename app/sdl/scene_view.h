#pragma once
// What a window makes of the scene it shows, for the desktop window and the browser page
// alike: the picture's logical size, when a new scene came, which pictures it can show, and
// what the overlay marks (pressed and hovered buttons, the spirit level).
#include <SDL.h>

#include <memory>
#include <vector>

#include "app/sdl/device_input.h"
#include "app/sdl/renderer.h"
#include "app/sdl/textures.h"
#include "engine/engine.h"
#include "media/frame_change.h"
#include "media/virtual_pad.h"

namespace sp::front {

Vec2 logicalSize(const Engine& e);

// Tells a new scene from the old one: every object of the old scene is gone.
class SceneMark {
  public:
    bool changed(const Engine& e);

  private:
    std::vector<std::weak_ptr<GameObject>> marks_;
    bool first_ = true;
};

// The pictures a scene can show, at the sizes they are drawn: those of its active objects
// (shown at once) into now, those of hidden objects and templates into later.
void wantsOf(const Engine& e, const Viewport& vp, std::vector<Textures::Want>& now,
             std::vector<Textures::Want>& later);
// Builds the textures a scene can show before its first frame, so play never stutters.
void prewarm(const Engine& e, Textures& tex, const Viewport& vp);

Overlay overlayFor(const Engine& e, const DeviceInput& in, const VirtualPad& pad);
// The overlay as it changes the picture, with where the on-screen controls stand.
ScreenExtras extrasOf(const Overlay& ov, const Engine& e);
bool sameViewport(const Viewport& a, const Viewport& b);

// An accelerated renderer synchronised with the screen where there is one; vsync says.
SDL_Renderer* makeRenderer(SDL_Window* w, bool& vsync);

}  // namespace sp::front
