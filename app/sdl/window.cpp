// The desktop front end: a window running the engine's frame loop, drawing the scene,
// playing its sounds and feeding it the player's input. It adds no rule of the game.
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "app/deferred_audio.h"
#include "app/scenario.h"
#include "app/sdl/device_input.h"
#include "app/sdl/fonts.h"
#include "app/sdl/image_files.h"
#include "app/sdl/mixer.h"
#include "app/sdl/renderer.h"
#include "app/sdl/textures.h"
#include "app/session.h"
#include "media/draw_list.h"
#include "media/virtual_pad.h"

namespace sp {

namespace {

using namespace sp::front;

const Vec2 kLandscape{1280, 720};
const Vec2 kPortrait{720, 1280};

Vec2 logicalSize(const Engine& e) { return e.orientation() == "portrait" ? kPortrait : kLandscape; }

// Tells a new scene from the old one: every object of the old scene is gone.
class SceneMark {
  public:
    bool changed(const Engine& e) {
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

  private:
    std::vector<std::weak_ptr<GameObject>> marks_;
    bool first_ = true;
};

const char* const kKnob = "ui-joystick-knob";

// The pictures a scene can show, at the sizes they are drawn: those of its active objects
// (shown at once) into now, those of hidden objects and templates into later.
void wantsOf(const Engine& e, const Viewport& vp, std::vector<Textures::Want>& now,
             std::vector<Textures::Want>& later) {
    float ppu = e.pixelsPerUnit() * vp.scale;
    for (auto* list : {&e.objects(), &e.templates()})
        for (auto& sp : *list) {
            const GameObject& o = *sp;
            auto& wants = list == &e.objects() && o.activeInHierarchy() ? now : later;
            Vec3 sc = o.lossyScale();
            if (!o.isUI && o.sprite) {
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

// Builds the textures a scene can show before its first frame, so play never stutters.
void prewarm(const Engine& e, Textures& tex, const Viewport& vp) {
    std::vector<Textures::Want> wants;
    wantsOf(e, vp, wants, wants);
    tex.prepare(wants);
}

// In the window a new scene waits only for the pictures it shows at once; the ones it may
// show later are made on other cores meanwhile and taken in when they are ready (one
// needed before that is made on the spot, as any other).
class LaterPictures {
  public:
    LaterPictures(const AssetCatalog& catalog, Fonts& fonts, PictureCache* cache)
        : catalog_(catalog), fonts_(fonts), cache_(cache) {}
    ~LaterPictures() {
        if (job_.valid()) job_.wait();
    }
    void start(Textures& tex, std::vector<Textures::Want> wants) {
        if (job_.valid()) tex.adopt(job_.get());
        wants = tex.missing(wants);
        if (wants.empty()) return;
        job_ = std::async(std::launch::async, [this, wants = std::move(wants)] {
            return Textures::drawAll(catalog_, fonts_, cache_, wants);
        });
    }
    void takeReady(Textures& tex) {
        if (job_.valid() && job_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            tex.adopt(job_.get());
    }

  private:
    const AssetCatalog& catalog_;
    Fonts& fonts_;
    PictureCache* cache_;
    std::future<std::vector<Textures::Drawn>> job_;
};

SDL_Surface* readPixels(SDL_Renderer* r) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(r, &w, &h) != 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

std::string savePng(SDL_Renderer* r, const std::string& path) {
    SDL_Surface* s = readPixels(r);
    if (!s) return std::string("cannot read the picture back (") + SDL_GetError() + ")";
    // Written beside and renamed, so no one ever reads a half-written picture.
    std::string part = path + ".part";
    int rc = savePngFile(s, part.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        std::remove(part.c_str());
        return "cannot write " + path + " (" + SDL_GetError() + ")";
    }
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    if (ec) {
        std::remove(part.c_str());
        return "cannot write " + path + " (" + ec.message() + ")";
    }
    return "";
}

Overlay overlayFor(const Engine& e, const DeviceInput& in, const VirtualPad& pad) {
    Overlay ov;
    ov.pad = &pad;
    if (in.pointerHeld()) {
        GameObject* at = e.uiObjectAt(in.pressStart());
        if (at && at->button && at->button->interactable && e.uiObjectAt(in.pointer()) == at)
            ov.pressedButton = at->serial;
    } else if (in.mouseInside()) {
        GameObject* at = e.uiObjectAt(in.mouse());
        if (at && at->button && at->button->interactable) ov.hoverButton = at->serial;
    }
    ov.tiltAlpha = in.indicatorAlpha();
    ov.acceleration = in.acceleration();
    ov.shaking = in.shaking();
    return ov;
}

// --screenshot: fixed steps, no window and no sound, drawn by the software renderer so the
// same scene always gives the same picture.
int runScreenshot(Engine& engine, const Options& opts) {
    auto sayError = [&](const std::string& l) { engine.console().error(l); };
    Fonts fonts(sayError);
    int frames = opts.frames >= 0 ? opts.frames : 30;
    Vec2 logical{0, 0};
    SDL_Surface* surface = nullptr;
    SDL_Renderer* r = nullptr;
    std::unique_ptr<Textures> tex;
    std::unique_ptr<Renderer> painter;
    VirtualPad pad;
    SceneMark mark;
    auto cleanup = [&] {
        painter.reset();
        tex.reset();
        if (r) SDL_DestroyRenderer(r);
        if (surface) SDL_FreeSurface(surface);
        r = nullptr;
        surface = nullptr;
    };
    auto draw = [&](float dt) -> bool {
        Vec2 want = logicalSize(engine);
        if (want != logical || !r) {
            cleanup();
            logical = want;
            engine.setScreenSize(logical);
            surface = SDL_CreateRGBSurfaceWithFormat(0, int(logical.x), int(logical.y), 32,
                                                     SDL_PIXELFORMAT_ARGB8888);
            r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
            if (!r) return false;
            tex = std::make_unique<Textures>(r, engine.assets(), fonts, sayError);
            tex->exact = true;
            painter = std::make_unique<Renderer>(r, *tex);
        }
        Viewport vp = Viewport::fit(int(logical.x), int(logical.y), logical);
        if (mark.changed(engine)) {
            tex->sceneChanged();
            prewarm(engine, *tex, vp);
        }
        pad.update(VirtualPad::controlsOf(engine), {});
        Overlay ov;
        ov.pad = &pad;
        painter->draw(buildDrawList(engine), vp, ov, dt);
        return true;
    };
    engine.setScreenSize(logicalSize(engine));
    const float step = 1.0f / 60.0f;
    bool ok = true;
    for (int i = 0; i < frames && ok; ++i) {
        engine.setInput(RawInput{});
        engine.tick(step);
        ok = draw(step);
        if (engine.quitRequested()) break;
    }
    if (ok && frames == 0) ok = draw(0);
    if (!ok) {
        std::fprintf(stderr, "starpath: cannot draw the screenshot (%s)\n", SDL_GetError());
        cleanup();
        return 1;
    }
    std::string e = savePng(r, opts.screenshot);
    cleanup();
    if (!e.empty()) {
        std::fprintf(stderr, "starpath: screenshot: %s\n", e.c_str());
        return 1;
    }
    return 0;
}

SDL_Renderer* makeRenderer(SDL_Window* w, bool& vsync) {
    SDL_Renderer* r =
        SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(w, -1, 0);
    if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    vsync = false;
    SDL_RendererInfo info;
    if (r && SDL_GetRendererInfo(r, &info) == 0)
        vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    return r;
}

void setIcon(SDL_Window* w, Engine& e, Fonts& fonts) {
    const nlohmann::json* desc = e.assets().picture("app-icon");
    if (!desc) return;
    gfx::Image img;
    if (!gfx::drawPicture(*desc, 64, 64, &fonts, img).empty()) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img.px.data(), img.w, img.h, 32, img.w * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) return;
    SDL_SetWindowIcon(w, s);
    SDL_FreeSurface(s);
}

// The scripts of bench/startup/ read when the first frame is shown (not when the program
// has finished, so closing does not count) and how many frames were drawn.
const bool reportFrames = std::getenv("STARPATH_REPORT_FRAMES") != nullptr;
void reportFirstFrameNow() {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    std::fprintf(stderr, "first frame at %lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
}

// The default window fits the screen it opens on, keeping the canvas's shape.
void windowSizeFor(Vec2 logical, int& w, int& h) {
    w = int(logical.x);
    h = int(logical.y);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    float k =
        std::min({1.f, float(usable.w) * 0.95f / logical.x, float(usable.h) * 0.92f / logical.y});
    w = int(logical.x * k);
    h = int(logical.y * k);
}

}  // namespace

int runWindowed(const Options& opts) {
    if (!opts.runFile.empty() || !opts.screenshot.empty()) {
        auto engine = makeEngine(opts);
        if (!engine->startupError().empty()) return 1;
        if (std::string m = missingStartScene(opts, *engine); !m.empty()) {
            std::fprintf(stderr, "starpath: %s\n", m.c_str());
            return 2;
        }
        if (opts.runFile.empty()) {
            if (!engine->loadScene(opts.scene).empty()) return 1;
            return runScreenshot(*engine, opts);
        }
        // Play the scenario headless, then draw the state it ends in.
        std::string text, why = readScenario(opts.runFile, text);
        if (!why.empty()) {
            std::fprintf(stderr, "starpath: %s\n", why.c_str());
            return 2;
        }
        ScenarioRunner runner(*engine, opts.runFile, std::cout);
        runner.startScene = opts.scene;
        int failed = runner.run(text);
        Options once = opts;
        once.frames = 0;
        int shot = runScreenshot(*engine, once);
        return failed ? 1 : shot;
    }

#if defined(__linux__) && !defined(__ANDROID__)
    // The game takes no typed text, so X's table of compose keys (half a megabyte, read a
    // character at a time while SDL starts) is left unread, unless the player has their own.
    // Set before any thread starts, as the environment is no place for races.
    if (!std::getenv("XCOMPOSEFILE")) {
        const char* home = std::getenv("HOME");
        std::error_code ec;
        if (!home || !std::filesystem::exists(std::string(home) + "/.XCompose", ec))
            setenv("XCOMPOSEFILE", "/dev/null", 0);
    }
#endif
    // The game is made, its first scene loaded and the fonts opened while SDL starts.
    struct Made {
        std::unique_ptr<Engine> engine;
        std::unique_ptr<Fonts> fonts;
        std::unique_ptr<PictureCache> cache;
    };
    std::string missing;
    auto made = std::async(std::launch::async, [&opts, &missing]() -> Made {
        auto e = makeEngine(opts);
        if (!e->startupError().empty()) return {};
        missing = missingStartScene(opts, *e);
        if (!missing.empty() || !e->loadScene(opts.scene).empty()) return {};
        auto say = [&con = e->console()](const std::string& l) { con.error(l); };
        auto fonts = std::make_unique<Fonts>(say);
        auto cache = std::make_unique<PictureCache>(PictureCache::defaultDir(), say);
        return {std::move(e), std::move(fonts), std::move(cache)};
    });
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches are fingers, not a mouse
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // and the mouse is finger 0, once
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Landscape with the home button on the left, which Android calls reverse landscape.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft");
    bool sdlUp = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    std::string sdlWhy = sdlUp ? "" : SDL_GetError();
    Made m = made.get();
    std::unique_ptr<Engine> engine = std::move(m.engine);
    if (!missing.empty()) {
        if (sdlUp) SDL_Quit();
        std::fprintf(stderr, "starpath: %s\n", missing.c_str());
        return 2;
    }
    if (!engine || !sdlUp) {
        if (sdlUp) SDL_Quit();
        if (!sdlUp && engine)
            std::fprintf(stderr,
                         "starpath: cannot open a window (%s); --headless runs without one\n",
                         sdlWhy.c_str());
        return 1;
    }
    Console& con = engine->console();
    auto sayError = [&](const std::string& l) { con.error(l); };

    {
        Vec2 logical = logicalSize(*engine);
        engine->setScreenSize(logical);
        int ww, wh;
        windowSizeFor(logical, ww, wh);
        // The first scene's pictures are drawn (or read from the cache) while the window opens.
        std::unique_ptr<Fonts> fontsKept = std::move(m.fonts);
        std::unique_ptr<PictureCache> cacheKept = std::move(m.cache);
        Fonts& fonts = *fontsKept;
        PictureCache& cache = *cacheKept;
        std::vector<Textures::Want> firstNow, firstLater;
        wantsOf(*engine, Viewport::fit(ww, wh, logical), firstNow, firstLater);
        auto early = std::async(std::launch::async, [&engine, &fonts, &cache, &firstNow] {
            return Textures::drawAll(engine->assets(), fonts, &cache, firstNow);
        });
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (opts.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_Window* window = SDL_CreateWindow("Starpath", SDL_WINDOWPOS_CENTERED,
                                              SDL_WINDOWPOS_CENTERED, ww, wh, flags);
        bool vsync = false;
        SDL_Renderer* r = window ? makeRenderer(window, vsync) : nullptr;
        if (!r) {
            std::fprintf(stderr,
                         "starpath: cannot open a window (%s); --headless runs without one\n",
                         SDL_GetError());
            if (window) SDL_DestroyWindow(window);
            early.wait();
            engine.reset();
            SDL_Quit();
            return 1;
        }
        SDL_SetWindowMinimumSize(window, 320, 320);

        // The sound device opens and the clips are made once the first frame is shown.
        MixerAudio* mixer = nullptr;
        bool wantMute = opts.mute;
        const AssetCatalog& catalog = engine->assets();
        auto deferred = std::make_unique<DeferredAudio>(
            [&catalog](DeferredAudio::Say say, std::string& why,
                       const std::atomic<bool>& cancelled) -> std::unique_ptr<AudioBackend> {
                return MixerAudio::open(catalog, std::move(say), why, &cancelled);
            });
        DeferredAudio* audio = deferred.get();
        engine->setAudio(std::move(deferred));

        {
            Textures tex(r, engine->assets(), fonts, sayError, &cache);
            tex.adoptWaiting(early.get());
            LaterPictures later(engine->assets(), fonts, &cache);
            Renderer painter(r, tex);
            DeviceInput input;
            VirtualPad pad;
            SceneMark mark;
            std::vector<Textures::Want> laterWants;

            auto viewport = [&] {
                int ow = 0, oh = 0;
                SDL_GetRendererOutputSize(r, &ow, &oh);
                return Viewport::fit(ow, oh, logical);
            };
            auto devicePerPoint = [&] {
                int ow = 0, oh = 0, pw = 0, ph = 0;
                SDL_GetRendererOutputSize(r, &ow, &oh);
                SDL_GetWindowSize(window, &pw, &ph);
                return pw > 0 ? float(ow) / float(pw) : 1.f;
            };
            bool fullscreen = opts.fullscreen;
            bool minimized = false, hidden = false, unfocused = false, background = false,
                 paused = false;
            bool redraw = true;  // while paused, only what uncovers the window is drawn
            long drawn = 0;
            bool running = true;
            long frames = 0;
            const double freq = double(SDL_GetPerformanceFrequency());
            Uint64 last = SDL_GetPerformanceCounter();
            bool screensaverOff = true;
            SDL_Cursor *arrow = nullptr, *hand = nullptr;

            while (running) {
                Viewport vp = viewport();
                float dpp = devicePerPoint();
                SDL_Event e;
                while (SDL_PollEvent(&e)) {
                    switch (e.type) {
                        case SDL_QUIT:
                            running = false;
                            break;
                        case SDL_APP_WILLENTERBACKGROUND:
                            background = true;
                            break;
                        case SDL_APP_DIDENTERFOREGROUND:
                            background = false;
                            break;
                        case SDL_RENDER_DEVICE_RESET:
                        case SDL_RENDER_TARGETS_RESET:
                            tex.dropAll();
                            break;
                        case SDL_WINDOWEVENT:
                            switch (e.window.event) {
                                case SDL_WINDOWEVENT_MINIMIZED:
                                    minimized = true;
                                    break;
                                case SDL_WINDOWEVENT_HIDDEN:
                                    hidden = true;
                                    break;
                                case SDL_WINDOWEVENT_RESTORED:
                                case SDL_WINDOWEVENT_MAXIMIZED:
                                case SDL_WINDOWEVENT_SHOWN:
                                    minimized = hidden = false;
                                    redraw = true;
                                    break;
                                case SDL_WINDOWEVENT_EXPOSED:
                                    redraw = true;
                                    break;
                                case SDL_WINDOWEVENT_FOCUS_LOST:
                                    unfocused = true;
                                    break;
                                case SDL_WINDOWEVENT_FOCUS_GAINED:
                                    unfocused = false;
                                    break;
                                case SDL_WINDOWEVENT_SIZE_CHANGED:
                                    vp = viewport();
                                    dpp = devicePerPoint();
                                    redraw = true;
                                    break;
                                default:
                                    break;
                            }
                            break;
                        default:
                            break;
                    }
                    input.handle(e, vp, dpp);
                }
                if (!running) break;

                bool nowPaused = minimized || hidden || unfocused || background;
                if (nowPaused != paused) {
                    paused = nowPaused;
                    redraw = true;
                    if (paused) input.releaseAll();
                    if (mixer) mixer->pauseAll(paused);
                    engine->setAppPaused(paused);
                    last = SDL_GetPerformanceCounter();  // time away is not game time
                }
                if (input.takeFullscreenToggle()) {
                    fullscreen = !fullscreen;
                    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                }
                if (audio->poll(sayError, [&](const std::string& l) { con.write(l); }) && !mixer &&
                    audio->real()) {
                    mixer = static_cast<MixerAudio*>(audio->real());
                    mixer->setMasterMute(wantMute);
                    mixer->pauseAll(paused);
                }
                if (input.takeMuteToggle()) {
                    wantMute = !wantMute;
                    if (mixer) mixer->setMasterMute(wantMute);
                }

                Uint64 now = SDL_GetPerformanceCounter();
                float dt = float(double(now - last) / freq);
                last = now;
                if (!paused) {
                    RawInput raw = input.frame(pad, VirtualPad::controlsOf(*engine), dt);
                    engine->setInput(raw);
                    engine->tick(dt);
                    input.setSceneReadsTilt(engine->input().accelerationRead());
                    ++frames;
                    if (engine->quitRequested()) running = false;
                    if (opts.frames >= 0 && frames >= opts.frames) running = false;
                }
                bool noSleep = engine->sleepTimeout() < 0;
                if (noSleep != screensaverOff) {
                    screensaverOff = noSleep;
                    noSleep ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
                }
                Vec2 want = logicalSize(*engine);
                if (want != logical) {
                    logical = want;
                    engine->setScreenSize(logical);
                    SDL_SetHint(SDL_HINT_ORIENTATIONS,
                                logical.y > logical.x ? "Portrait" : "LandscapeLeft");
                    if (!fullscreen) {
                        int nw, nh;
                        windowSizeFor(logical, nw, nh);
                        SDL_SetWindowSize(window, nw, nh);
                        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED,
                                              SDL_WINDOWPOS_CENTERED);
                    }
                    vp = viewport();
                }
                bool switched = mark.changed(*engine);
                if (switched) {
                    tex.sceneChanged();
                    tex.beginFrame(1 << 20);
                    std::vector<Textures::Want> now, rest;
                    wantsOf(*engine, vp, now, rest);
                    tex.prepare(now);
                    // Made on the other cores once this frame is shown, not while it is drawn.
                    laterWants = std::move(rest);
                }
                later.takeReady(tex);
                // Paused, the picture stands still: it is drawn again only when uncovered, and
                // never while nobody can see it.
                bool visible = !minimized && !hidden && !background;
                if (paused && !(redraw && visible)) {
                    SDL_WaitEventTimeout(nullptr, 1000);
                    continue;
                }
                redraw = false;
                // At most a few new pictures a frame once the scene is up, so a big one never
                // stalls play.
                tex.beginFrame(6);
                Overlay ov = overlayFor(*engine, input, pad);
                if (arrow) SDL_SetCursor(ov.hoverButton ? hand : arrow);
                painter.draw(buildDrawList(*engine), vp, ov, dt);
                if (input.takeScreenshot()) {
                    char stamp[32];
                    std::time_t t = std::time(nullptr);
                    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
                    std::string name = std::string("starpath-") + stamp + ".png";
                    for (int k = 2; std::filesystem::exists(name); ++k)
                        name = std::string("starpath-") + stamp + "-" + std::to_string(k) + ".png";
                    std::string err = savePng(r, name);
                    con.write(err.empty() ? std::string("screenshot saved to ") + name
                                          : "screenshot: " + err);
                }
                SDL_RenderPresent(r);
                if (++drawn == 1) {
                    if (reportFrames) reportFirstFrameNow();
                    // What the first frame does not show waits until it is up.
                    tex.uploadWaiting();
                    setIcon(window, *engine, fonts);
                    arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
                    hand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
                    input.openControllers();
                    audio->start();
                }
                if (!laterWants.empty()) later.start(tex, std::exchange(laterWants, {}));
                if (switched && drawn > 1 && reportFrames)
                    std::fprintf(stderr, "scene switch: %.1f ms\n",
                                 double(SDL_GetPerformanceCounter() - now) / freq * 1000);

                // At most 60 frames a second on any screen (rules count frames); vsync on a
                // 60 Hz screen already waits, a faster one or none waits here.
                double spent = double(SDL_GetPerformanceCounter() - now) / freq;
                if (!paused && spent < 1.0 / 60.0) SDL_Delay(Uint32((1.0 / 60.0 - spent) * 1000.0));
            }
            if (reportFrames)
                std::fprintf(stderr, "frames: %ld drawn, %ld played\n", drawn, frames);
            SDL_FreeCursor(hand);
            SDL_FreeCursor(arrow);
            cache.trim(std::uintmax_t(256) << 20);
        }
        // The engine's sources close their channels before the mixer goes.
        engine.reset();
        SDL_DestroyRenderer(r);
        SDL_DestroyWindow(window);
    }
    SDL_Quit();
    return 0;
}

}  // namespace sp
