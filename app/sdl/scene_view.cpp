/*
 * Reads the engine's scene and the input state and turns them into what the textures and the
 * renderer work from. wantsOf works out picture sizes in device pixels, and prewarm hands them to
 * Textures before the first drawing. overlayFor gathers one frame's marks from input and scene;
 * extrasOf copies values from that overlay and adds the state of the on-screen controls. Only
 * SceneMark remembers anything between calls.
 */
#include "app/sdl/scene_view.h"

#include <algorithm>
#include <cmath>

namespace sp::front {

namespace {

const char* const kKnob = "ui-joystick-knob";
const Vec2 kLandscape{1280, 720};
const Vec2 kPortrait{720, 1280};

}  // namespace

Vec2 logicalSize(const Engine& e) { return e.orientation() == "portrait" ? kPortrait : kLandscape; }

// While one marked object lives the answer is no, so losing a few objects in play does not count
// as a new scene. Once all have expired, up to six new ones are marked, templates first; the
// pointers are weak, so marking keeps no object alive.
bool SceneMark::changed(const Engine& e) {
    for (auto& m : marks_)
        if (!m.expired()) return false;
    marks_.clear();
    for (auto* list : {&e.templates(), &e.objects()})
        for (auto& o : *list)
            if (marks_.size() < 6) marks_.push_back(o);
    // A scene with nothing in it yet is no reason to build everything again each frame.
    bool first = first_;
    first_ = false;
    return first || !marks_.empty();
}

void wantsOf(const Engine& e, const Viewport& vp, std::vector<Textures::Want>& now,
             std::vector<Textures::Want>& later) {
    // World sizes are in units and need both factors: 2 units at 100 pixels per unit and a
    // viewport scale of 1.5 make 300 device pixels. UI sizes are canvas pixels and take vp.scale
    // alone.
    float ppu = e.pixelsPerUnit() * vp.scale;
    for (auto* list : {&e.objects(), &e.templates()})
        for (auto& sp : *list) {
            const GameObject& o = *sp;
            auto& wants = list == &e.objects() && o.activeInHierarchy() ? now : later;
            Vec3 sc = o.lossyScale();
            if (!o.isUI && o.sprite) {
                // A mirrored object has a negative scale, hence fabs.
                float w = std::fabs(o.sprite->size.x * sc.x) * ppu,
                      h = std::fabs(o.sprite->size.y * sc.y) * ppu;
                if (w >= 1 && h >= 1) {
                    if (!o.sprite->sprite.empty()) wants.push_back({o.sprite->sprite.name, w, h});
                    if (o.animator)
                        for (auto& c : o.animator->clips)
                            for (auto& f : c.frames) wants.push_back({f.name, w, h});
                }
            }
            if (o.isUI && o.image && !o.image->sprite.empty()) {
                float w = std::fabs(o.image->size.x * sc.x) * vp.scale,
                      h = std::fabs(o.image->size.y * sc.y) * vp.scale;
                if (w >= 1 && h >= 1) wants.push_back({o.image->sprite.name, w, h});
                // The on-screen joystick's knob, at the size the renderer draws it.
                if (o.image->virtualControl == "joystick" && e.assets().picture(kKnob))
                    wants.push_back({kKnob, std::min(w, h) * 0.5f, std::min(w, h) * 0.5f});
            }
        }
}

void prewarm(const Engine& e, Textures& tex, const Viewport& vp) {
    std::vector<Textures::Want> wants;
    // The same list serves as now and later, so hidden objects and templates are prepared too.
    wantsOf(e, vp, wants, wants);
    tex.prepare(wants);
}

Overlay overlayFor(const Engine& e, const DeviceInput& in, const VirtualPad& pad) {
    Overlay ov;
    ov.pad = &pad;
    if (in.pointerHeld()) {
        GameObject* at = e.uiObjectAt(in.pressStart());
        // Sliding off the button clears the mark, and sliding back onto it sets it again while the
        // press lasts.
        if (at && at->button && at->button->interactable && e.uiObjectAt(in.pointer()) == at)
            ov.pressedButton = at->serial;
    } else if (in.mouseInside()) {
        GameObject* at = e.uiObjectAt(in.mouse());
        if (at && at->button && at->button->interactable) ov.hoverButton = at->serial;
    }
    ov.tiltAlpha = in.indicatorAlpha();
    if (const GameObject* place = e.find("tiltLevel"); place && place->isUI) {
        ov.tiltAt = place->position().xy();
        if (place->image) ov.tiltSide = place->image->size.x;
    }
    ov.acceleration = in.acceleration();
    ov.shaking = in.shaking();
    return ov;
}

ScreenExtras extrasOf(const Overlay& ov, const Engine& e) {
    ScreenExtras x;
    x.pressedButton = ov.pressedButton;
    x.hoverButton = ov.hoverButton;
    x.tiltAlpha = ov.tiltAlpha;
    x.acceleration = ov.acceleration;
    x.shaking = ov.shaking;
    if (ov.pad)
        for (const PadControl& c : VirtualPad::controlsOf(e))
            x.controls.push_back({c.serial, ov.pad->held(c.serial), ov.pad->knob(c.serial)});
    return x;
}

bool sameViewport(const Viewport& a, const Viewport& b) {
    return a.scale == b.scale && a.ox == b.ox && a.oy == b.oy && a.outW == b.outW &&
           a.outH == b.outH && a.logical == b.logical;
}

SDL_Renderer* makeRenderer(SDL_Window* w, bool& vsync) {
    SDL_Renderer* r =
        SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(w, -1, 0);
    if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    vsync = false;
    SDL_RendererInfo info;
    // The flags are read back from the renderer obtained, since a fallback may lack the vsync
    // first asked for. With no renderer, vsync stays false and null is returned.
    if (r && SDL_GetRendererInfo(r, &info) == 0)
        vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    return r;
}

}  // namespace sp::front
