// Draws the pictures a first start shows into the folder the game ships beside its picture
// cache (read-only, same format and keys): every picture of the scenes named, in every
// language, for each window size, as the window would ask for them (those it shows at once,
// those it may show later, and what its first frames draw besides). A size or scene not
// there is only drawn at start, as with an empty cache.
//   starpath_pictures [--fonts DIR] [--data DIR] [--lang CODES] OUT_DIR SCENES WxH...
// SCENES: build indexes, "0,1"; CODES: the languages, "en,fr" (default all shipped).
// OUT_DIR is emptied first, so no stale entry stays in it.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/sdl/fonts.h"
#include "app/sdl/renderer.h"
#include "app/sdl/scene_view.h"
#include "app/sdl/textures.h"
#include "app/session.h"
#include "media/draw_list.h"
#include "media/picture_cache.h"
#include "media/virtual_pad.h"

namespace {

using namespace sp;
using namespace sp::front;

int failed = 0;
void say(const std::string& l) {
    std::fprintf(stderr, "starpath_pictures: %s\n", l.c_str());
    failed = 1;
}

// The window's start on scene n at w × h device pixels: the first wants drawn at once, the
// later ones, then a few frames drawn as the window draws them (its own pictures too).
void drawStart(Engine& engine, int scene, int w, int h, Fonts& fonts, PictureCache& cache) {
    if (!engine.loadScene(scene).empty()) {
        failed = 1;
        return;
    }
    Vec2 logical = logicalSize(engine);
    engine.setScreenSize(logical);
    Viewport vp = Viewport::fit(w, h, logical);
    std::vector<Textures::Want> now, later;
    wantsOf(engine, vp, now, later);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!r) {
        say(std::string("cannot draw (") + SDL_GetError() + ")");
        if (surface) SDL_FreeSurface(surface);
        return;
    }
    {
        Textures tex(r, engine.assets(), fonts, say, &cache);
        tex.adopt(Textures::drawAll(engine.assets(), fonts, &cache, now));
        Renderer painter(r, tex);
        VirtualPad pad;
        for (int frame = 0; frame < 3; ++frame) {
            engine.setInput(RawInput{});
            engine.tick(1.0f / 60.0f);
            std::vector<Textures::Want> shown, rest;
            wantsOf(engine, vp, shown, rest);
            tex.beginFrame(1 << 20);
            tex.prepare(shown);
            pad.update(VirtualPad::controlsOf(engine), {});
            Overlay ov;
            ov.pad = &pad;
            painter.draw(buildDrawList(engine), vp, ov, 1.0f / 60.0f);
            if (frame == 0) later.insert(later.end(), rest.begin(), rest.end());
        }
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
    for (auto& batch : Textures::inBatches(later))
        Textures::drawAll(engine.assets(), fonts, &cache, batch);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string fontDir = Fonts::defaultFolder(), data = dataDir(), langs;
    while (args.size() >= 2 &&
           (args[0] == "--fonts" || args[0] == "--data" || args[0] == "--lang")) {
        (args[0] == "--fonts" ? fontDir : args[0] == "--data" ? data : langs) = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    std::vector<int> scenes;
    std::vector<std::pair<int, int>> sizes;
    if (args.size() >= 3) {
        std::stringstream list(args[1]);
        for (std::string n; std::getline(list, n, ',');) scenes.push_back(std::atoi(n.c_str()));
        for (std::size_t i = 2; i < args.size(); ++i) {
            int w = 0, h = 0;
            if (std::sscanf(args[i].c_str(), "%dx%d", &w, &h) != 2 || w < 16 || h < 16 ||
                w > 8192 || h > 8192) {
                std::fprintf(stderr, "starpath_pictures: size %s is not WxH, 16 to 8192\n",
                             args[i].c_str());
                return 2;
            }
            sizes.push_back({w, h});
        }
    }
    if (scenes.empty() || sizes.empty()) {
        std::fprintf(
            stderr,
            "usage: starpath_pictures [--fonts DIR] [--data DIR] [--lang CODES] OUT_DIR SCENES "
            "WxH...\n");
        return 2;
    }
    const std::filesystem::path out = args[0];
    std::error_code ec;
    std::filesystem::remove_all(out, ec);
    if (ec) {
        say("cannot empty " + out.string() + " (" + ec.message() + ")");
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");  // as the window draws
    Options opts;
    opts.headless = true;
    opts.scenesDir = data + "/scenes";
    opts.assetsDir = data + "/assets";
    auto engine = makeEngine(opts);
    if (!engine->startupError().empty()) return 1;
    Fonts fonts(say, fontDir);
    PictureCache cache(out.string(), say, PictureCache::fontStamp(fonts.files()));
    if (cache.dir().empty()) return 1;
    std::vector<std::string> codes;
    std::stringstream asked(langs);
    for (std::string code; std::getline(asked, code, ',');) codes.push_back(code);
    if (codes.empty())
        for (auto& lang : engine->assets().languages()) codes.push_back(lang.code);
    if (codes.empty()) codes.push_back("");
    // Pictures alike in every language are drawn once: the next language reads them back.
    for (const std::string& code : codes) {
        if (!code.empty()) {
            std::string why = engine->assets().setLanguage(code);
            if (!why.empty()) {
                say(why);
                continue;
            }
        }
        for (int scene : scenes)
            for (auto [w, h] : sizes) drawStart(*engine, scene, w, h, fonts, cache);
        fonts.dropGlyphs();
    }
    std::uintmax_t bytes = 0;
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(out, ec)) {
        bytes += e.file_size(ec);
        ++n;
    }
    std::printf("starpath_pictures: %d pictures, %.1f MB in %s\n", n, double(bytes) / 1048576,
                out.c_str());
    return failed;
}
