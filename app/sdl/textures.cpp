#include "app/sdl/textures.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace sp::front {

namespace {
constexpr int kMaxSide = 2048;
constexpr size_t kMaxVariants = 4;
constexpr size_t kMaxTexts = 300;
}  // namespace

Textures::Textures(SDL_Renderer* r, const AssetCatalog& catalog, Fonts& fonts,
                   std::function<void(const std::string&)> sayError)
    : r_(r), catalog_(catalog), fonts_(fonts), sayError_(std::move(sayError)) {}

Textures::~Textures() { dropAll(); }

void Textures::dropAll() {
    for (auto& [k, vs] : pictures_)
        for (auto& v : vs) SDL_DestroyTexture(v.tex);
    pictures_.clear();
    for (auto& [k, t] : files_)
        if (t) SDL_DestroyTexture(t);
    files_.clear();
    for (auto& [k, t] : texts_) SDL_DestroyTexture(t.tex);
    texts_.clear();
}

SDL_Texture* Textures::upload(const gfx::Image& img) {
    if (img.empty()) return nullptr;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(img.px.data()), img.w, img.h,
                                           32, img.w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r_, s);
    SDL_FreeSurface(s);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return t;
}

SDL_Texture* Textures::file(const std::string& name) {
    auto it = files_.find(name);
    if (it != files_.end()) return it->second;
    std::string path = (std::filesystem::path(catalog_.dir()) / name).string();
    SDL_Texture* t = nullptr;
    if (SDL_Surface* s = IMG_Load(path.c_str())) {
        t = SDL_CreateTextureFromSurface(r_, s);
        SDL_FreeSurface(s);
        if (t) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        }
    }
    if (!t && said_.insert(name).second)
        sayError_("picture '" + name + "': cannot load " + path + " (" + IMG_GetError() +
                  "); drawn as a placeholder");
    files_[name] = t;
    return t;
}

SDL_Texture* Textures::variantFor(const std::string& key, const nlohmann::json* desc,
                                  const std::string& problem, float w, float h) {
    // Sizes come from scene data: keep them finite and within what a texture can be.
    if (!(w >= 1)) w = 1;
    if (!(h >= 1)) h = 1;
    float k = std::min(1.f, float(kMaxSide) / std::max(w, h));
    int want_w = std::clamp(int(std::ceil(w * k - 0.01f)), 4, kMaxSide);
    int want_h = std::clamp(int(std::ceil(h * k - 0.01f)), 4, kMaxSide);
    auto& vs = pictures_[key];
    // Shrinking a little is sharp enough; growing is not.
    Variant* best = nullptr;
    for (auto& v : vs) {
        bool fits = exact ? (v.w == want_w && v.h == want_h)
                          : (v.w >= want_w * 0.97f && v.h >= want_h * 0.97f &&
                             v.w <= want_w * 1.45f + 2 && v.h <= want_h * 1.45f + 2);
        if (fits && (!best || v.w * v.h < best->w * best->h)) best = &v;
    }
    if (best) return best->tex;
    if (budget_ <= 0 && !vs.empty()) {
        Variant* big = &vs[0];
        for (auto& v : vs)
            if (v.w * v.h > big->w * big->h) big = &v;
        return big->tex;
    }
    --budget_;
    ++built_;
    gfx::Image img;
    if (desc && problem.empty()) {
        std::string err = gfx::drawPicture(*desc, want_w, want_h, &fonts_, img);
        if (!err.empty() && said_.insert(key).second)
            sayError_("picture '" + key + "': " + err + "; drawn as a placeholder");
    } else {
        img = gfx::placeholder(want_w, want_h);
        if (said_.insert(key).second)
            sayError_("picture '" + key + "': " + problem + "; drawn as a placeholder");
    }
    SDL_Texture* t = upload(img);
    if (!t) {
        if (said_.insert(key + "#upload").second)
            sayError_("picture '" + key + "': no texture (" + SDL_GetError() + ")");
        return vs.empty() ? nullptr : vs[0].tex;
    }
    if (vs.size() >= kMaxVariants) {
        // Drop the one least like the size asked for now.
        auto far = std::max_element(vs.begin(), vs.end(), [&](const Variant& a, const Variant& b) {
            return std::fabs(std::log(float(a.w) / float(want_w))) <
                   std::fabs(std::log(float(b.w) / float(want_w)));
        });
        SDL_DestroyTexture(far->tex);
        vs.erase(far);
    }
    vs.push_back({t, want_w, want_h});
    return t;
}

SDL_Texture* Textures::picture(const std::string& name, float w, float h) {
    if (name.find('/') != std::string::npos) {
        if (SDL_Texture* t = file(name)) return t;
        return variantFor(name, nullptr, "the file cannot be loaded", w, h);
    }
    const nlohmann::json* desc = catalog_.picture(name);
    return variantFor(name, desc, desc ? "" : "not described in assets/pictures", w, h);
}

SDL_Texture* Textures::own(const std::string& key, const nlohmann::json& desc, float w, float h) {
    return variantFor("front:" + key, &desc, "", w, h);
}

SDL_Texture* Textures::text(const std::string& text, int pixelHeight, int wrap, int& tw, int& th) {
    pixelHeight = std::clamp(pixelHeight, 4, 400);
    std::string key = std::to_string(pixelHeight) + "|" + std::to_string(wrap) + "|" + text;
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        tw = it->second.w;
        th = it->second.h;
        return it->second.tex;
    }
    // Counters and timers change their text every frame: keep the cache from growing.
    if (texts_.size() >= kMaxTexts) {
        for (auto& [k, t] : texts_) SDL_DestroyTexture(t.tex);
        texts_.clear();
    }
    SDL_Surface* s = fonts_.renderText(text, false, pixelHeight, wrap);
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r_, s);
    tw = s->w;
    th = s->h;
    SDL_FreeSurface(s);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    texts_[key] = {t, tw, th};
    return t;
}

}  // namespace sp::front
