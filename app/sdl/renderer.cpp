#include "app/sdl/renderer.h"

#include <algorithm>
#include <cmath>

namespace sp::front {

namespace {

// Parsed once, at the first call, and kept for the life of the program, so the reference stays
// valid. at() throws for a name that is not in the table.
const nlohmann::json& ownPicture(const char* which) {
    static const std::map<std::string, nlohmann::json> pics{
        {"dot", nlohmann::json::parse(R"({"layers": [
            {"shape": "circle", "fill": "#ffffff55"},
            {"shape": "circle", "fill": "#ffffff", "scale": 0.7}]})")},
        {"twinkle", nlohmann::json::parse(
                        R"({"shape": "star", "spikes": 4, "inner": 0.38, "fill": "#ffffff"})")},
        {"knob", nlohmann::json::parse(R"({"layers": [
            {"shape": "circle", "fill": "#00000040", "offset": [0, 0.04], "scale": 0.96},
            {"shape": "circle", "fill": "#ffffff", "gradient": "#dfe6f5", "outline": "#5b6b9a", "outlineWidth": 10, "scale": 0.92}]})")},
        {"tilt-panel", nlohmann::json::parse(R"({"layers": [
            {"shape": "roundbox", "radius": 0.22, "fill": "#1d2440c0"},
            {"shape": "circle", "scale": 0.78, "fill": "#ffffff22", "outline": "#ffffffcc", "outlineWidth": 6},
            {"shape": "line", "points": [[0.5, 0.2], [0.5, 0.8]], "width": 3, "fill": "#ffffff55"},
            {"shape": "line", "points": [[0.2, 0.5], [0.8, 0.5]], "width": 3, "fill": "#ffffff55"}]})")},
        {"tilt-dot",
         nlohmann::json::parse(
             R"({"shape": "circle", "fill": "#ffd23f", "outline": "#ffffff", "outlineWidth": 24})")},
        {"shake", nlohmann::json::parse(R"({"emoji": "📳"})")},
    };
    return pics.at(which);
}

SDL_FRect rectAt(Vec2 centreDevice, float w, float h) {
    return {centreDevice.x - w / 2, centreDevice.y - h / 2, w, h};
}

Vec2 toDevice(const Viewport& vp, Vec2 c) {
    return {vp.ox + c.x * vp.scale, vp.oy + c.y * vp.scale};
}

// Nothing of it can show: off the output, or too big to be anything but a mistake.
bool unseen(const Viewport& vp, Vec2 c, float w, float h) {
    // Written as a negated test so that a NaN size also counts as unseen.
    if (!(w > 0.5f && h > 0.5f) || !std::isfinite(c.x) || !std::isfinite(c.y)) return true;
    // Half the diagonal reaches the corners at whatever angle the item is turned: 30 × 40 pixels
    // gives r = 25.
    float r = 0.5f * std::sqrt(w * w + h * h);
    if (c.x + r < 0 || c.y + r < 0 || c.x - r > float(vp.outW) || c.y - r > float(vp.outH))
        return true;
    return w * h > 64.f * float(vp.outW) * float(vp.outH);
}

SDL_RendererFlip flips(const DrawItem& d) {
    int f = SDL_FLIP_NONE;
    if (d.flipX) f |= SDL_FLIP_HORIZONTAL;
    if (d.flipY) f |= SDL_FLIP_VERTICAL;
    return SDL_RendererFlip(f);
}

std::uint8_t mul(std::uint8_t c, float k) {
    // Clamped before the cast, as converting an out-of-range float to a byte is undefined. The
    // fraction is dropped: 255 at 0.84 gives 214.
    return std::uint8_t(std::clamp(float(c) * k, 0.f, 255.f));
}

}  // namespace

Viewport Viewport::fit(int outW, int outH, Vec2 logical) {
    Viewport v;
    // At least one pixel each way, so a window of zero size still yields a positive scale for
    // toCanvas() to divide by.
    v.outW = std::max(1, outW);
    v.outH = std::max(1, outH);
    v.logical = logical;
    // The smaller ratio lets the whole canvas fit. A 1280 × 720 canvas in 1920 × 1200 takes
    // min(1.5, 1.67) = 1.5, becomes 1920 × 1080 and gets ox = 0, oy = 60.
    v.scale = std::min(float(v.outW) / logical.x, float(v.outH) / logical.y);
    v.ox = std::floor((float(v.outW) - logical.x * v.scale) / 2);
    v.oy = std::floor((float(v.outH) - logical.y * v.scale) / 2);
    return v;
}

float Renderer::ease(std::uint64_t serial, float target, float dt,
                     std::map<std::uint64_t, float>& m) {
    float& v = m[serial];
    // About 80 ms to settle: quick enough to feel the press, soft enough to see it.
    float k = 1 - std::exp(-dt * 28);
    v += (target - v) * k;
    if (std::fabs(v - target) < 0.01f) v = target;
    if (v != target) still_ = false;
    return v;
}

void Renderer::picture(const DrawItem& d, const Viewport& vp, float scale, float dim, bool copy) {
    if (d.fill <= 0 || d.size.x <= 0 || d.size.y <= 0) return;
    float w = d.size.x * vp.scale * scale, h = d.size.y * vp.scale * scale;
    Vec2 c = toDevice(vp, d.centre);
    if (unseen(vp, c, w, h)) return;
    SDL_Texture* t = tex_.picture(d.picture, w, h);
    if (!t) return;
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    SDL_SetTextureColorMod(t, mul(d.tint.r, dim), mul(d.tint.g, dim), mul(d.tint.b, dim));
    SDL_SetTextureAlphaMod(t, d.tint.a);
    // Opaque all over: the same pixels without reading what is under them.
    SDL_SetTextureBlendMode(t, copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_FRect dst = rectAt(c, w, h);
    if (d.fill >= 1) {
        SDL_RenderCopyExF(r_, t, nullptr, &dst, d.angle, nullptr, flips(d));
        return;
    }
    // A partly filled bar: the filled part of the picture, turning about the whole one's centre.
    SDL_Rect src{0, 0, tw, th};
    SDL_FPoint pivot{w / 2, h / 2};
    if (d.horizontalFill) {
        src.w = std::max(1, int(std::lround(float(tw) * d.fill)));
        dst.w = w * d.fill;
    } else {
        int keep = std::max(1, int(std::lround(float(th) * d.fill)));
        src.y = th - keep;
        src.h = keep;
        float cut = h * (1 - d.fill);
        dst.y += cut;
        dst.h = h - cut;
        pivot.y = h / 2 - cut;
    }
    SDL_RenderCopyExF(r_, t, &src, &dst, d.angle, &pivot, flips(d));
}

void Renderer::text(const DrawItem& d, const Viewport& vp) {
    int px = int(std::lround(d.textSize * vp.scale));
    if (px < 3) return;
    int wrap = d.wrap > 0 ? int(std::min(d.wrap * vp.scale, 1e6f)) : 0;
    int tw = 0, th = 0;
    SDL_Texture* t = tex_.text(d.text, px, wrap, tw, th, d.script);
    if (!t) return;
    SDL_SetTextureColorMod(t, d.tint.r, d.tint.g, d.tint.b);
    SDL_SetTextureAlphaMod(t, d.tint.a);
    SDL_FRect dst = rectAt(toDevice(vp, d.centre), float(tw), float(th));
    SDL_RenderCopyExF(r_, t, nullptr, &dst, d.angle, nullptr, SDL_FLIP_NONE);
}

Renderer::Renderer(SDL_Renderer* r, Textures& t) : r_(r), tex_(t), opaque_(t.catalog()) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
        raster_ = Raster::Rounded;
}

Renderer::~Renderer() {
    for (auto& [soft, t] : lights_) SDL_DestroyTexture(t);
    if (keptTex_) SDL_DestroyTexture(keptTex_);
}

// A white disc of light on a clear square, opaque at its rim: tinted with the darkness's
// colour and drawn over the light's place, it is the dark with a soft hole in it.
SDL_Texture* Renderer::light(float soft) {
    // Rounding to 64ths bounds the cache at 65 textures. A softness of 0.5 gives key 32, and the
    // clear core then reaches half the radius.
    int key = int(std::lround(std::clamp(soft, 0.f, 1.f) * 64));
    if (auto it = lights_.find(key); it != lights_.end()) return it->second;
    const int n = 128;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    float inner = 1 - float(key) / 64;
    for (int y = 0; y < n; ++y) {
        auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < n; ++x) {
            float dx = (float(x) + 0.5f) / (n / 2.f) - 1, dy = (float(y) + 0.5f) / (n / 2.f) - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            // The order of the tests matters: at softness 0 inner is 1, and r is settled by one of
            // the first two before the division by zero could be reached.
            float t = r >= 1 ? 1 : (r <= inner ? 0 : (r - inner) / (1 - inner));
            // Smoothstep: the slope is zero at both ends, so no ring shows where the fade begins
            // or stops.
            float a = t * t * (3 - 2 * t);
            row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 255;
            row[4 * x + 3] = std::uint8_t(std::lround(a * 255));
        }
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(r_, s);
    SDL_FreeSurface(s);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    lights_[key] = t;
    return t;
}

void Renderer::darkness(const DrawItem& d, const Viewport& vp) {
    // Whole pixels throughout, so the disc and the dark around it meet without a seam.
    SDL_FRect f = rectAt(toDevice(vp, d.centre), d.size.x * vp.scale, d.size.y * vp.scale);
    // The clamp keeps far-off values within what an int holds, also after the sums below.
    auto px = [](float v) { return int(std::lround(std::clamp(v, -1e6f, 1e6f))); };
    // The size is the difference of the rounded edges, not a rounded size: x = 10.4 and w = 5.2
    // give edges 10 and 16, hence 6 wide, where rounding w would give 5 and leave a gap.
    SDL_Rect disc{px(f.x), px(f.y), px(f.x + f.w) - px(f.x), px(f.y + f.h) - px(f.y)};
    // A pixel past the canvas on every side (the clip keeps it in), so no edge stays lit.
    SDL_Rect canvas{px(vp.ox) - 1, px(vp.oy) - 1, px(vp.logical.x * vp.scale) + 2,
                    px(vp.logical.y * vp.scale) + 2};
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, d.tint.r, d.tint.g, d.tint.b, d.tint.a);
    // The dark around the disc: the bands above and below it, then beside it.
    int top = std::clamp(disc.y, canvas.y, canvas.y + canvas.h);
    int bottom = std::clamp(disc.y + disc.h, canvas.y, canvas.y + canvas.h);
    int left = std::clamp(disc.x, canvas.x, canvas.x + canvas.w);
    int right = std::clamp(disc.x + disc.w, canvas.x, canvas.x + canvas.w);
    // The four bands do not overlap, since a translucent colour laid twice would show darker. A
    // disc wholly above the canvas clamps to top = bottom = canvas.y, and the second band then
    // covers the whole canvas.
    SDL_Rect bands[4] = {{canvas.x, canvas.y, canvas.w, top - canvas.y},
                         {canvas.x, bottom, canvas.w, canvas.y + canvas.h - bottom},
                         {canvas.x, top, left - canvas.x, bottom - top},
                         {right, top, canvas.x + canvas.w - right, bottom - top}};
    for (const SDL_Rect& band : bands)
        if (band.w > 0 && band.h > 0) SDL_RenderFillRect(r_, &band);
    if (bottom <= top || right <= left) return;
    if (SDL_Texture* t = light(d.fill)) {
        SDL_SetTextureColorMod(t, d.tint.r, d.tint.g, d.tint.b);
        SDL_SetTextureAlphaMod(t, d.tint.a);
        SDL_RenderCopy(r_, t, nullptr, &disc);
    }
}

void Renderer::particle(const DrawItem& d, const Viewport& vp) {
    float s = d.size.x * vp.scale;
    if (s < 0.5f) return;
    // One in three twinkles: bursts read as sparkles, not as dust.
    bool star = d.variant == 0;
    float drawn = star ? s * 1.6f : s;
    if (unseen(vp, toDevice(vp, d.centre), drawn, drawn)) return;
    // Sizes change every frame as particles shrink: textures come in a few fixed sizes.
    float tex = 8;
    while (tex < drawn && tex < 128) tex *= 2;
    // drawn = 20 picks the 32 pixel texture; past 128 the largest one is stretched.
    SDL_Texture* t =
        tex_.own(star ? "twinkle" : "dot", ownPicture(star ? "twinkle" : "dot"), tex, tex);
    if (!t) return;
    SDL_SetTextureColorMod(t, d.tint.r, d.tint.g, d.tint.b);
    SDL_SetTextureAlphaMod(t, d.tint.a);
    SDL_FRect dst = rectAt(toDevice(vp, d.centre), drawn, drawn);
    SDL_RenderCopyExF(r_, t, nullptr, &dst, star ? d.angle : 0, nullptr, SDL_FLIP_NONE);
}

void Renderer::knob(const DrawItem& d, const Viewport& vp, Vec2 offset, float dim) {
    float base = std::min(d.size.x, d.size.y);
    float size = base * 0.5f * vp.scale;
    // Moved in canvas units, before scaling. On a 200 × 160 stick base is 160, the knob is 80
    // across, and an offset of (1, 0) shifts it 48 to the right.
    Vec2 c = d.centre + offset * (base * 0.3f);
    SDL_Texture* t = tex_.hasPicture("ui-joystick-knob")
                         ? tex_.picture("ui-joystick-knob", size, size)
                         : tex_.own("knob", ownPicture("knob"), size, size);
    if (!t) return;
    SDL_SetTextureColorMod(t, mul(255, dim), mul(255, dim), mul(255, dim));
    SDL_SetTextureAlphaMod(t, d.tint.a);
    SDL_FRect dst = rectAt(toDevice(vp, c), size, size);
    SDL_RenderCopyF(r_, t, nullptr, &dst);
}

// The access focus: a thick yellow frame edged in dark blue, so it reads on any picture.
void Renderer::ring(const DrawItem& d, const Viewport& vp) {
    Vec2 c = toDevice(vp, d.centre);
    auto frame = [&](float grow, float width, Color col) {
        float w = (d.size.x + 2 * grow) * vp.scale, h = (d.size.y + 2 * grow) * vp.scale, t = width * vp.scale;
        SDL_FRect sides[4] = {{c.x - w / 2, c.y - h / 2, w, t},
                              {c.x - w / 2, c.y + h / 2 - t, w, t},
                              {c.x - w / 2, c.y - h / 2, t, h},
                              {c.x + w / 2 - t, c.y - h / 2, t, h}};
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r_, col.r, col.g, col.b, 255);
        SDL_RenderFillRectsF(r_, sides, 4);
    };
    frame(4, 12, {20, 30, 90, 255});
    frame(0, 6, d.tint);
}

void Renderer::tiltIndicator(const Viewport& vp, const Overlay& ov) {
    if (ov.tiltAlpha <= 0) return;
    auto alpha = std::uint8_t(std::clamp(ov.tiltAlpha, 0.f, 1.f) * 255);
    const float side = ov.tiltSide;
    // Bottom middle unless the scene gives a place: the corners are where scenes put their
    // own controls.
    Vec2 centre = ov.tiltAt ? *ov.tiltAt : Vec2{vp.logical.x / 2, vp.logical.y - 24 - side / 2};
    float ds = side * vp.scale;
    Vec2 dc = toDevice(vp, centre);
    if (SDL_Texture* t = tex_.own("tilt-panel", ownPicture("tilt-panel"), ds, ds)) {
        SDL_SetTextureAlphaMod(t, alpha);
        SDL_FRect dst = rectAt(dc, ds, ds);
        SDL_RenderCopyF(r_, t, nullptr, &dst);
    }
    if (ov.shaking) {
        still_ = false;  // the shake sign wobbles
        float wob = std::sin(time_ * 60) * 18;
        float es = ds * 0.6f;
        if (SDL_Texture* t = tex_.own("shake", ownPicture("shake"), es, es)) {
            SDL_SetTextureAlphaMod(t, alpha);
            SDL_FRect dst = rectAt(dc, es, es);
            SDL_RenderCopyExF(r_, t, nullptr, &dst, wob, nullptr, SDL_FLIP_NONE);
        }
        return;
    }
    // A spirit level: the dot runs to where the device is tipped.
    float x = std::clamp(ov.acceleration.x, -1.f, 1.f),
          y = std::clamp(ov.acceleration.y, -1.f, 1.f);
    float reach = side * 0.39f - side * 0.09f;
    Vec2 dot = centre + Vec2{x, -y} * reach;
    float dsz = side * 0.18f * vp.scale;
    if (SDL_Texture* t = tex_.own("tilt-dot", ownPicture("tilt-dot"), dsz, dsz)) {
        SDL_SetTextureAlphaMod(t, alpha);
        SDL_FRect dst = rectAt(toDevice(vp, dot), dsz, dsz);
        SDL_RenderCopyF(r_, t, nullptr, &dst);
    }
}

void Renderer::shade(const DrawItem& d, const Viewport& vp, const CanvasRect& hole) {
    SDL_FRect r = rectAt(toDevice(vp, d.centre), d.size.x * vp.scale, d.size.y * vp.scale);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, d.tint.r, d.tint.g, d.tint.b, d.tint.a);
    if (hole.empty()) {
        SDL_RenderFillRectF(r_, &r);
        return;
    }
    // Around the hole, in whole pixels inside it, so the bands meet the hole without a seam
    // and cover the pixels the whole rectangle would.
    float l = std::ceil(vp.ox + hole.l * vp.scale), t = std::ceil(vp.oy + hole.t * vp.scale);
    float rr = std::floor(vp.ox + hole.r * vp.scale), b = std::floor(vp.oy + hole.b * vp.scale);
    l = std::max(l, r.x), t = std::max(t, r.y);
    rr = std::min(rr, r.x + r.w), b = std::min(b, r.y + r.h);
    if (rr <= l || b <= t) {
        SDL_RenderFillRectF(r_, &r);
        return;
    }
    SDL_FRect bands[4] = {{r.x, r.y, r.w, t - r.y},
                          {r.x, b, r.w, r.y + r.h - b},
                          {r.x, t, l - r.x, b - t},
                          {rr, t, r.x + r.w - rr, b - t}};
    for (const SDL_FRect& band : bands)
        if (band.w > 0 && band.h > 0) SDL_RenderFillRectF(r_, &band);
}

void Renderer::background(const DrawList& list, const Viewport& vp, const SDL_Rect& area,
                          const DrawPlan& plan) {
    const bool clear = plan.clear;
    const float edge = plan.edge;
    const std::vector<CanvasRect>& holes = plan.clearParts;
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    const bool fills =
        area.x <= 0 && area.y <= 0 && area.x + area.w >= vp.outW && area.y + area.h >= vp.outH;
    if (fills && clear) {
        // The canvas fills the output: clearing to its colour is the same picture, and a
        // software GL compiles no extra shader for it on the first frame.
        SDL_SetRenderDrawColor(r_, list.background.r, list.background.g, list.background.b, 255);
        SDL_RenderClear(r_);
        return;
    }
    // Letterbox bars in a deep night blue, so they read as a frame and not as a fault.
    SDL_SetRenderDrawColor(r_, 24, 26, 40, 255);
    if (clear) {
        SDL_RenderClear(r_);
    } else if (!fills) {
        const int right = area.x + area.w, bottom = area.y + area.h;
        SDL_Rect bars[4] = {{0, 0, vp.outW, area.y},
                            {0, bottom, vp.outW, vp.outH - bottom},
                            {0, area.y, area.x, area.h},
                            {right, area.y, vp.outW - right, area.h}};
        for (const SDL_Rect& b : bars)
            if (b.w > 0 && b.h > 0) SDL_RenderFillRect(r_, &b);
    }
    SDL_SetRenderDrawColor(r_, list.background.r, list.background.g, list.background.b, 255);
    if (clear) {
        SDL_RenderFillRect(r_, &area);
        return;
    }
    // An opaque picture covers the canvas but for what its edges may leave: a frame of the
    // background along them.
    const int e = std::min({int(std::ceil(edge * vp.scale)), area.w, area.h});
    SDL_Rect frame[4] = {{area.x, area.y, area.w, e},
                         {area.x, area.y + area.h - e, area.w, e},
                         {area.x, area.y + e, e, area.h - 2 * e},
                         {area.x + area.w - e, area.y + e, e, area.h - 2 * e}};
    for (const SDL_Rect& f : frame)
        if (f.w > 0 && f.h > 0) SDL_RenderFillRect(r_, &f);
    // And what the holes of the picture over it all let through.
    for (const CanvasRect& c : holes) {
        int l = std::max(area.x, int(std::floor(vp.ox + c.l * vp.scale)));
        int t = std::max(area.y, int(std::floor(vp.oy + c.t * vp.scale)));
        int r = std::min(area.x + area.w, int(std::ceil(vp.ox + c.r * vp.scale)));
        int b = std::min(area.y + area.h, int(std::ceil(vp.oy + c.b * vp.scale)));
        SDL_Rect h{l, t, r - l, b - t};
        if (h.w > 0 && h.h > 0) SDL_RenderFillRect(r_, &h);
    }
}

void Renderer::draw(const DrawList& list, const Viewport& vp, const Overlay& ov, float dt) {
    time_ += dt;
    still_ = true;
    SDL_Rect area{int(vp.ox), int(vp.oy), int(std::lround(vp.logical.x * vp.scale)),
                  int(std::lround(vp.logical.y * vp.scale))};
    auto opacity = [this](const std::string& p) { return opaque_(p); };
    const DrawPlan plan = planDrawing(list, vp.logical, opacity, vp.scale, raster_);
    // The kept picture holds the spirit level and the presses of what is under the panel too,
    // and pictures that may stand in for others still being built.
    const std::vector<double> extra{double(tex_.built()),
                                    double(vp.outW),
                                    double(vp.outH),
                                    vp.scale,
                                    vp.ox,
                                    vp.oy,
                                    ov.tiltAlpha,
                                    ov.acceleration.x,
                                    ov.acceleration.y,
                                    ov.shaking ? 1. : 0.,
                                    ov.tiltAt ? 1. : 0.,
                                    ov.tiltAt ? ov.tiltAt->x : 0.,
                                    ov.tiltAt ? ov.tiltAt->y : 0.,
                                    ov.tiltSide,
                                    double(ov.pressedButton),
                                    double(ov.hoverButton)};
    const Planner planOf = [&](const DrawList& l) {
        return planDrawing(l, vp.logical, opacity, vp.scale, raster_);
    };
    // Pictures moving over the kept ones are painted again in their places, clipped: only a
    // renderer whose clip leaves the pixels inside it as they were can do that.
    KeptLayers::Frame k =
        kept_.next(list, plan, planOf, raster_ == Raster::PixelCentres || exactClips_, extra);
    if (k.use == KeptLayers::Use::Make && !keep(vp)) {
        kept_.spoil();
        k.use = KeptLayers::Use::Paint;
    }
    const bool panel = plan.panel < list.items.size();

    Frame f{list, vp, ov, dt, area, {}, {}, false};
    switch (k.use) {
        case KeptLayers::Use::Paint:
            background(list, vp, area, plan);
            SDL_RenderSetClipRect(r_, &area);
            items(f, plan, 0, list.items.size());
            break;
        case KeptLayers::Use::Make: {
            // Painted as if nothing were over it, so the panel may move on it.
            SDL_SetRenderTarget(r_, keptTex_);
            Frame made{k.kept, vp, ov, dt, area, {}, {}, false};
            background(k.kept, vp, area, k.keptPlan);
            SDL_RenderSetClipRect(r_, &area);
            items(made, k.keptPlan, 0, k.kept.items.size());
            SDL_RenderSetClipRect(r_, nullptr);
            SDL_SetRenderTarget(r_, nullptr);
            f.press = std::move(made.press);
            f.hover = std::move(made.hover);
            // A press still easing would change it in the next frame.
            if (!still_) kept_.spoil();
            [[fallthrough]];
        }
        case KeptLayers::Use::Copy:
            if (k.use == KeptLayers::Use::Copy) {
                // The kept layers keep their presses as they were when they were kept.
                for (std::size_t i = 0; i < k.end; ++i)
                    if (const GameObject* o = list.items[i].object) {
                        if (auto p = press_.find(o->serial); p != press_.end())
                            f.press[o->serial] = p->second;
                        if (auto h = hover_.find(o->serial); h != hover_.end())
                            f.hover[o->serial] = h->second;
                    }
            }
            SDL_RenderCopy(r_, keptTex_, nullptr, nullptr);
            // Where the movers are, everything of the kept layers again, they among them.
            for (const CanvasRect& b : k.boxes) {
                const int l = std::max(area.x, int(std::floor(vp.ox + b.l * vp.scale)));
                const int t = std::max(area.y, int(std::floor(vp.oy + b.t * vp.scale)));
                const int r = std::min(area.x + area.w, int(std::ceil(vp.ox + b.r * vp.scale)));
                const int bottom =
                    std::min(area.y + area.h, int(std::ceil(vp.oy + b.b * vp.scale)));
                if (r <= l || bottom <= t) continue;
                const SDL_Rect box{l, t, r - l, bottom - t};
                SDL_RenderSetClipRect(r_, &box);
                SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(r_, list.background.r, list.background.g, list.background.b,
                                       255);
                SDL_RenderFillRect(r_, &box);
                // Nothing eases here: the presses are as they were kept.
                Frame again{list, vp, ov, 0, box, {}, {}, false};
                items(again, k.layersPlan, 0, k.end, &b);
                f.press.insert(again.press.begin(), again.press.end());
                f.hover.insert(again.hover.begin(), again.hover.end());
            }
            SDL_RenderSetClipRect(r_, &area);
            // The spirit level is under a shown panel, in the kept picture.
            f.levelDrawn = panel;
            items(f, plan, k.end, list.items.size());
            break;
    }
    // Only what is on screen now keeps its animation state.
    press_ = std::move(f.press);
    hover_ = std::move(f.hover);
    if (!f.levelDrawn) tiltIndicator(vp, ov);
    SDL_RenderSetClipRect(r_, nullptr);
}

void Renderer::lost(bool textures) {
    kept_.spoil();
    if (!textures) return;
    // The device's textures are gone: made anew when next needed.
    for (auto& [soft, t] : lights_) SDL_DestroyTexture(t);
    lights_.clear();
    if (keptTex_) SDL_DestroyTexture(keptTex_);
    keptTex_ = nullptr;
    keptW_ = keptH_ = 0;
}

bool Renderer::keep(const Viewport& vp) {
    if (keptTex_ && keptW_ == vp.outW && keptH_ == vp.outH) return true;
    if (keptTex_) SDL_DestroyTexture(keptTex_);
    // The window's own format, so the kept pixels blend as the window's would.
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    if (SDL_Window* w = SDL_RenderGetWindow(r_)) {
        Uint32 own = SDL_GetWindowPixelFormat(w);
        if (own != SDL_PIXELFORMAT_UNKNOWN) format = own;
    }
    keptTex_ = SDL_CreateTexture(r_, format, SDL_TEXTUREACCESS_TARGET, vp.outW, vp.outH);
    if (!keptTex_)
        keptTex_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                     vp.outW, vp.outH);
    keptW_ = vp.outW, keptH_ = vp.outH;
    if (!keptTex_) return false;
    // Copied pixel for pixel over the whole output: without blending, and without filtering,
    // which would only cost.
    SDL_SetTextureBlendMode(keptTex_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(keptTex_, SDL_ScaleModeNearest);
    return true;
}

void Renderer::items(Frame& f, const DrawPlan& plan, std::size_t from, std::size_t to,
                     const CanvasRect* within) {
    const DrawList& list = f.list;
    const Viewport& vp = f.vp;
    const Overlay& ov = f.ov;
    const float dt = f.dt;
    const SDL_Rect& area = f.area;
    auto& press = f.press;
    auto& hover = f.hover;
    bool& levelDrawn = f.levelDrawn;
    for (std::size_t i = from; i < to; ++i) {
        const DrawItem& d = list.items[i];
        // A shown panel comes over the spirit level too: its shade is where panels begin.
        if (d.kind == DrawItem::Kind::Shade && d.ui && !levelDrawn) {
            tiltIndicator(vp, ov);
            levelDrawn = true;
        }
        // Nothing of a skipped item would show, nor of one outside what is painted again; a
        // button's press still eases.
        const bool skip =
            plan.skip[i] != 0 ||
            (within && d.kind != DrawItem::Kind::Text &&
             (std::max(plan.shows[i].l, within->l) >= std::min(plan.shows[i].r, within->r) ||
              std::max(plan.shows[i].t, within->t) >= std::min(plan.shows[i].b, within->b)));
        // Parts that meet edge to edge round each edge to the nearest pixel edge, so the pixel
        // an edge crosses is painted by one of them alone.
        const bool meet = plan.meet[i] != 0;
        auto lo = [&](float v) { return int(meet ? std::floor(v + 0.5f) : std::floor(v)); };
        auto hi = [&](float v) { return int(meet ? std::floor(v + 0.5f) : std::ceil(v)); };
        // A picture cut to the part that shows: the GPU leaves the pixels inside the clip as
        // the whole picture paints them.
        auto clippedTo = [&](const CanvasRect& c, const DrawItem& item, float scale, float dim) {
            int l = lo(vp.ox + c.l * vp.scale);
            int t = lo(vp.oy + c.t * vp.scale);
            int r = hi(vp.ox + c.r * vp.scale);
            int b = hi(vp.oy + c.b * vp.scale);
            SDL_Rect part{std::max(l, area.x), std::max(t, area.y), 0, 0};
            part.w = std::min(r, area.x + area.w) - part.x;
            part.h = std::min(b, area.y + area.h) - part.y;
            if (part.w <= 0 || part.h <= 0) return;
            SDL_RenderSetClipRect(r_, &part);
            picture(item, vp, scale, dim, plan.copy[i] != 0);
            SDL_RenderSetClipRect(r_, &area);
        };
        auto paint = [&](const DrawItem& item, float scale, float dim) {
            if (!plan.parts[i].empty()) {
                for (const CanvasRect& c : plan.parts[i]) clippedTo(c, item, scale, dim);
            } else if (!plan.only[i].empty()) {
                clippedTo(plan.only[i], item, scale, dim);
            } else {
                picture(item, vp, scale, dim, plan.copy[i] != 0);
            }
        };
        if (skip && d.kind != DrawItem::Kind::Picture) continue;
        switch (d.kind) {
            case DrawItem::Kind::Particle:
                particle(d, vp);
                break;
            case DrawItem::Kind::Text:
                text(d, vp);
                break;
            case DrawItem::Kind::Shade:
                shade(d, vp, plan.hole[i]);
                break;
            case DrawItem::Kind::Darkness:
                darkness(d, vp);
                break;
            case DrawItem::Kind::Ring:
                ring(d, vp);
                break;
            case DrawItem::Kind::Picture: {
                const GameObject* o = d.object;
                float scale = 1, dim = 1;
                DrawItem item = d;
                if (d.ui && o) {
                    const std::string& vc = o->image ? o->image->virtualControl : std::string();
                    bool isButton = o->button != nullptr;
                    bool held =
                        ov.pad && !vc.empty() && vc != "joystick" && ov.pad->held(o->serial);
                    if (isButton || (!vc.empty() && vc != "joystick")) {
                        float p =
                            ease(o->serial,
                                 (isButton && ov.pressedButton == o->serial) || held ? 1.f : 0.f,
                                 dt, press_);
                        float h =
                            ease(o->serial, isButton && ov.hoverButton == o->serial ? 1.f : 0.f, dt,
                                 hover_);
                        press[o->serial] = p;
                        hover[o->serial] = h;
                        scale = 1 - 0.08f * p + 0.04f * h;
                        dim = 1 - 0.16f * p;
                    }
                    if (isButton && !o->button->interactable) item.tint.a = mul(item.tint.a, 0.55f);
                    if (skip) break;
                    paint(item, scale, dim);
                    if (vc == "joystick") {
                        Vec2 k = ov.pad ? ov.pad->knob(o->serial) : Vec2{};
                        bool grabbed = ov.pad && ov.pad->held(o->serial);
                        knob(item, vp, k, grabbed ? 0.9f : 1.f);
                    }
                } else if (!skip) {
                    paint(item, scale, dim);
                }
                break;
            }
        }
    }
}

}  // namespace sp::front
