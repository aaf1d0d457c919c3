#pragma once
// Textures for pictures and text, built from their descriptions when first drawn. A picture
// is rasterised at the size it is drawn on the device, so it stays crisp on high-DPI
// screens; one drawn at several sizes keeps a few variants. Pictures outlive scenes (the
// least recently used go when they pass a memory budget) and, through the picture cache,
// runs; what a scene needs is drawn on all cores at once.
#include <SDL.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/sdl/fonts.h"
#include "engine/assets.h"
#include "media/picture_cache.h"

namespace sp::front {

// The pictures shipped already drawn (see PictureCache): beside an installed program in
// PREFIX/share/starpath/pictures, else the build folder's.
std::string shippedPictures();

class Textures {
  public:
    Textures(SDL_Renderer* r, const AssetCatalog& catalog, Fonts& fonts,
             std::function<void(const std::string&)> sayError, PictureCache* cache = nullptr);
    ~Textures();
    Textures(const Textures&) = delete;
    Textures& operator=(const Textures&) = delete;

    // The picture `name` of the catalogue for drawing at w × h device pixels; never null
    // (a picture that cannot be drawn gets a placeholder, said once).
    SDL_Texture* picture(const std::string& name, float w, float h);
    bool hasPicture(const std::string& name) const { return catalog_.picture(name) != nullptr; }
    const AssetCatalog& catalog() const { return catalog_; }
    // A picture the front end describes itself (indicators, particles), by its own key.
    SDL_Texture* own(const std::string& key, const nlohmann::json& desc, float w, float h);
    // White text; null when there is no font.
    SDL_Texture* text(const std::string& text, int pixelHeight, int wrap, int& tw, int& th,
                      const std::string& script = "");

    // Builds every picture asked for that is not there yet, in parallel, before drawing.
    struct Want {
        std::string name;
        float w = 0, h = 0;
    };
    void prepare(const std::vector<Want>& wants);
    // The drawing half of prepare, which needs no renderer, so it can run while the window
    // opens: every described picture wanted (and not skipped), drawn or read from the cache.
    struct Drawn {
        std::string name;
        int w = 0, h = 0;
        gfx::Image img;
        std::string err;
    };
    // threads: at most that many drawing at once (each holds a band's canvas, 2 MB).
    using Skip = std::function<bool(const std::string& name, int w, int h)>;
    using Describe = std::function<const nlohmann::json*(const std::string& name)>;
    static std::vector<Drawn> drawAll(const Describe& describe, Fonts& fonts, PictureCache* cache,
                                      const std::vector<Want>& wants, const Skip& skip = {},
                                      unsigned threads = 4);
    static std::vector<Drawn> drawAll(const AssetCatalog& catalog, Fonts& fonts,
                                      PictureCache* cache, const std::vector<Want>& wants,
                                      const Skip& skip = {}) {
        return drawAll([&catalog](const std::string& n) { return catalog.picture(n); }, fonts,
                       cache, wants, skip);
    }
    void adopt(std::vector<Drawn> drawn);
    // wants in batches of at most maxBytes of pixels (a bigger picture alone), so each batch
    // can be drawn and taken in before the next: what waits to be uploaded stays small.
    static std::vector<std::vector<Want>> inBatches(const std::vector<Want>& wants,
                                                    std::size_t maxBytes = std::size_t(8) << 20);
    // As adopt, but each picture stays in memory until it is first drawn (or uploadWaiting):
    // the first frame of the game uploads only what it shows.
    void adoptWaiting(std::vector<Drawn> drawn);
    void uploadWaiting();
    std::size_t waiting() const;
    // Those of wants that are described and not built yet at their size.
    std::vector<Want> missing(const std::vector<Want>& wants);

    void dropAll();                // the renderer lost its textures
    void sceneChanged();           // keeps the pictures the budget allows, drops the texts
    void beginFrame(int budget) {  // pictures built this frame, at most
        budget_ = budget;
        ++frame_;
    }
    std::size_t pictureBytes() const { return bytes_; }
    // What a tablet can spare beside the scene shown: about the home map's pictures, so
    // going back to it reads nothing; the rest come back from the picture cache on disk.
    std::size_t memoryBudget = std::size_t(16) << 20;
    bool exact = false;  // build at exactly the size asked (reproducible screenshots)
    int built() const { return built_; }

  private:
    struct Variant {
        SDL_Texture* tex = nullptr;  // null while the pixels wait to be uploaded
        int w = 0, h = 0;
        std::uint64_t used = 0;  // frame it was last asked for
        gfx::Image pixels;       // waiting to be uploaded
    };
    SDL_Texture* variantFor(const std::string& key, const nlohmann::json* desc,
                            const std::string& problem, float w, float h);
    static void sizeFor(float w, float h, int& outW, int& outH);
    Variant* fitting(std::vector<Variant>& vs, int w, int h);
    SDL_Texture* keep(const std::string& key, SDL_Texture* t, int w, int h, gfx::Image pixels = {});
    void adoptAll(std::vector<Drawn> drawn, bool wait);
    // The variant's texture, uploading its waiting pixels first; null (and the variant gone)
    // when the upload fails.
    SDL_Texture* ready(const std::string& key, std::vector<Variant>& vs, Variant* v);
    static gfx::Image draw(const nlohmann::json& desc, int w, int h, Fonts& fonts,
                           PictureCache* cache, std::string& err);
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
    PictureCache* cache_;
    int budget_ = 1000;
    int built_ = 0;
    std::uint64_t frame_ = 0;
    std::size_t bytes_ = 0;
};

}  // namespace sp::front
