#pragma once
// Textures for pictures and text, built from their descriptions when first drawn and kept
// for the scene. A picture is rasterised at the size it is drawn on the device, so it stays
// crisp on high-DPI screens; one drawn at several sizes keeps a few variants.
#include <SDL.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/sdl/fonts.h"
#include "engine/assets.h"

namespace sp::front {

class Textures {
  public:
    Textures(SDL_Renderer* r, const AssetCatalog& catalog, Fonts& fonts,
             std::function<void(const std::string&)> sayError);
    ~Textures();
    Textures(const Textures&) = delete;
    Textures& operator=(const Textures&) = delete;

    // The picture `name` of the catalogue for drawing at w × h device pixels; never null
    // (a picture that cannot be drawn gets a placeholder, said once).
    SDL_Texture* picture(const std::string& name, float w, float h);
    bool hasPicture(const std::string& name) const { return catalog_.picture(name) != nullptr; }
    // A picture the front end describes itself (indicators, particles), by its own key.
    SDL_Texture* own(const std::string& key, const nlohmann::json& desc, float w, float h);
    // White text; null when there is no font.
    SDL_Texture* text(const std::string& text, int pixelHeight, int wrap, int& tw, int& th);

    void dropAll();                                    // a new scene
    void beginFrame(int budget) { budget_ = budget; }  // pictures built this frame, at most
    bool exact = false;  // build at exactly the size asked (reproducible screenshots)
    int built() const { return built_; }

  private:
    struct Variant {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
    };
    SDL_Texture* variantFor(const std::string& key, const nlohmann::json* desc,
                            const std::string& problem, float w, float h);
    SDL_Texture* upload(const gfx::Image& img);
    SDL_Texture* file(const std::string& name);

    SDL_Renderer* r_;
    const AssetCatalog& catalog_;
    Fonts& fonts_;
    std::function<void(const std::string&)> sayError_;
    std::map<std::string, std::vector<Variant>> pictures_;
    std::map<std::string, SDL_Texture*> files_;
    struct TextEntry {
        SDL_Texture* tex;
        int w, h;
    };
    std::map<std::string, TextEntry> texts_;
    std::set<std::string> said_;
    int budget_ = 1000;
    int built_ = 0;
};

}  // namespace sp::front
