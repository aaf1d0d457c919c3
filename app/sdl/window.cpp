// The desktop front end: a window running the engine's frame loop, drawing the scene,
// playing its sounds and feeding it the player's input. It adds no rule of the game.
#include <SDL.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "app/deferred_audio.h"
#include "app/sdl/device_input.h"
#include "app/sdl/fonts.h"
#include "app/sdl/image_files.h"
#include "app/sdl/mixer.h"
#include "app/sdl/presence.h"
#include "app/sdl/renderer.h"
#include "app/sdl/scene_view.h"
#include "app/sdl/system_lines.h"
#include "app/sdl/textures.h"
#include "app/sdl/window_sound.h"
#include "app/session.h"
#include "media/draw_list.h"
#include "media/frame_change.h"
#include "media/virtual_pad.h"

namespace sp {

namespace {

using namespace sp::front;

// Pictures are drawn on many threads: each would keep an allocator arena of its own, and
// what a scene's pictures used stays counted against the game once they are uploaded.
// Two arenas, and the free pages handed back once a scene's pictures are in.
void fewArenas() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 2);
    // A picture's pixels get a mapping of their own, gone when they are freed, instead of
    // a share of a heap that keeps its size.
    mallopt(M_MMAP_THRESHOLD, 256 << 10);
#endif
}
void giveBackFreed() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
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
        if (job_.valid()) job_.wait();
        takeReady(tex);
        wants = tex.missing(wants);
        if (wants.empty()) return;
        // With a cache on disk they are only drawn into it: one shown later is read back in
        // a moment, and none is held before it is shown. Without one they are taken in batch
        // by batch as each is there, so the pixels waiting to be uploaded stay a few megabytes.
        const bool cacheOnly = cache_ && !cache_->dir().empty();
        // Their descriptions are copied here: a language picked meanwhile replaces the
        // catalogue's pictures while this job still draws.
        std::map<std::string, nlohmann::json> descs;
        for (const auto& w : wants)
            if (const nlohmann::json* d = catalog_.picture(w.name)) descs.emplace(w.name, *d);
        job_ = std::async(std::launch::async, [this, cacheOnly, wants = std::move(wants),
                                               descs = std::move(descs)] {
            auto describe = [&descs](const std::string& n) -> const nlohmann::json* {
                auto it = descs.find(n);
                return it == descs.end() ? nullptr : &it->second;
            };
            // Into the cache alone, one at a time on this thread: nothing waits for them, and
            // what is drawn at once stays one picture and one band's canvas. One
            // the cache holds already is not read just to be let go.
            Textures::Skip kept;
            if (cacheOnly)
                kept = [this, &describe](const std::string& n, int w, int h) {
                    const nlohmann::json* d = describe(n);
                    return d && cache_->has(cache_->key(*d, w, h), w, h);
                };
            for (auto& batch : Textures::inBatches(wants, cacheOnly ? 1 : std::size_t(8) << 20)) {
                auto drawn =
                    Textures::drawAll(describe, fonts_, cache_, batch, kept, cacheOnly ? 1 : 4);
                if (cacheOnly) continue;
                std::lock_guard<std::mutex> hold(lock_);
                ready_.push_back(std::move(drawn));
            }
            fonts_.dropGlyphs();
            giveBackFreed();
        });
    }
    void takeReady(Textures& tex) {
        std::vector<std::vector<Textures::Drawn>> ready;
        {
            std::lock_guard<std::mutex> hold(lock_);
            ready.swap(ready_);
        }
        for (auto& drawn : ready) tex.adopt(std::move(drawn));
        if (!ready.empty()) giveBackFreed();
    }

  private:
    const AssetCatalog& catalog_;
    Fonts& fonts_;
    PictureCache* cache_;
    std::future<void> job_;
    std::mutex lock_;
    std::vector<std::vector<Textures::Drawn>> ready_;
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

// The default window fits the screen it opens on (usable: its bounds less the panels),
// keeping the canvas's shape.
void windowSizeFor(Vec2 logical, const SDL_Rect& usable, int& w, int& h) {
    float k =
        std::min({1.f, float(usable.w) * 0.95f / logical.x, float(usable.h) * 0.92f / logical.y});
    w = int(logical.x * k);
    h = int(logical.y * k);
}

// SDL's own objects, let go of with SDL's own calls.
template <class T, void (*Free)(T*)>
struct SdlFree {
    void operator()(T* p) const { Free(p); }
};
using WindowPtr = std::unique_ptr<SDL_Window, SdlFree<SDL_Window, SDL_DestroyWindow>>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlFree<SDL_Renderer, SDL_DestroyRenderer>>;
using CursorPtr = std::unique_ptr<SDL_Cursor, SdlFree<SDL_Cursor, SDL_FreeCursor>>;

struct SdlUp {
    bool up = false;
    bool soundLeftOpen = false;  // the sound device goes with the process
    ~SdlUp() {
        if (!up) return;
        // Quitting the sound subsystem would wait for the device's last buffers to play.
        if (soundLeftOpen)
            SDL_QuitSubSystem(SDL_WasInit(0) & ~Uint32(SDL_INIT_AUDIO));
        else
            SDL_Quit();
    }
};

// The game takes no typed text, so X's table of compose keys (half a megabyte, read a
// character at a time while SDL starts) is left unread, unless the player has their own.
// Set before any thread starts, as the environment is no place for races.
void leaveComposeTableUnread() {
#if defined(__linux__) && !defined(__ANDROID__)
    if (std::getenv("XCOMPOSEFILE")) return;
    const char* home = std::getenv("HOME");
    std::error_code ec;
    if (!home || !std::filesystem::exists(std::string(home) + "/.XCompose", ec))
        setenv("XCOMPOSEFILE", "/dev/null", 0);
#endif
}

// --run and --screenshot: the engine plays without a window, then the end is drawn.
int runOffscreen(const Options& opts) {
    int failed = 0;
    auto engine = makeRunEngine(opts, failed);
    if (!engine) return failed;
    if (opts.runFile.empty()) {
        if (!engine->loadScene(startSceneOf(opts, *engine)).empty()) return 1;
        return runScreenshot(*engine, opts);
    }
    int played = playScenario(*engine, opts);
    if (played == 2) return 2;
    Options once = opts;
    once.frames = 0;
    int shot = runScreenshot(*engine, once);
    return played ? 1 : shot;
}

// The game in a window: open() once, then each frame events(), step() and present() until
// the player leaves, then close(). Members are declared in the order they are made, so they
// go in the reverse: what draws before the renderer, the engine's sound sources before the
// mixer (the engine owns it), the window before SDL.
class GameWindow {
  public:
    explicit GameWindow(const Options& opts) : opts_(opts) {}
    int open();     // 0, or the exit code once the reason is said
    bool events();  // false once the window is closed or the game has ended
    void step();
    void present();
    void close();

  private:
    Viewport viewport() const {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh);
        return Viewport::fit(ow, oh, logical_);
    }
    float devicePerPoint() const {
        int ow = 0, oh = 0, pw = 0, ph = 0;
        SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh);
        SDL_GetWindowSize(window_.get(), &pw, &ph);
        return pw > 0 ? float(ow) / float(pw) : 1.f;
    }
    void windowEvent(const SDL_WindowEvent& e);
    void followPause();
    void followOrientation();
    void saveScreenshot();
    void firstFrameShown();
    void pace();
    void startLater();
    void say(const std::string& l) { engine_->console().error(l); }

    const Options& opts_;
    SdlUp sdl_;
    std::unique_ptr<Fonts> fonts_;
    std::unique_ptr<PictureCache> cache_;
    WindowPtr window_;
    RendererPtr renderer_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Textures> tex_;
    std::unique_ptr<LaterPictures> later_;
    std::unique_ptr<Renderer> painter_;
    std::unique_ptr<DeviceInput> input_;
    VirtualPad pad_;
    SceneMark mark_;
    LastFrame shown_;  // what the window shows now
    Viewport shownVp_;
    int builtSeen_ = -1;  // textures built when it was drawn; -1 if some came in meanwhile
    CursorPtr arrow_, hand_;

    DeferredAudio* audio_ = nullptr;
    WindowSound sound_;
    Vec2 logical_;
    Viewport vp_;
    float dpp_ = 1;
    bool fullscreen_ = false;
    Presence presence_;
    bool paused_ = false;
    bool redraw_ = true;  // while paused, only what uncovers the window is drawn
    bool running_ = true;
    bool screensaverOff_ = true;
    bool switched_ = false;
    long drawn_ = 0, frames_ = 0;
    double freq_ = 0;
    Uint64 last_ = 0, frameStart_ = 0;
    float dt_ = 0;
    std::vector<Textures::Want> laterWants_;
    int sinceSwitch_ = 0;  // frames played since the scene came
};

int GameWindow::open() {
    // The game is made, its first scene loaded, the fonts opened and the first scene's
    // pictures drawn (or read from the cache) on another thread while SDL starts and the
    // window and its renderer open: the window takes the most of a start, and needs only
    // the screen's size, given over once SDL knows it.
    struct Made {
        std::unique_ptr<Engine> engine;
        std::unique_ptr<Fonts> fonts;
        std::unique_ptr<PictureCache> cache;
        std::vector<Textures::Drawn> drawn;
        Vec2 drawnFor;  // the logical size they were drawn for
    };
    std::promise<SDL_Rect> screen;  // w 0: no window
    std::string missing;
    auto made = std::async(
        std::launch::async, [this, &missing, screenAt = screen.get_future()]() mutable -> Made {
            auto e = makeEngine(opts_);
            if (!e->startupError().empty()) return {};
            missing = missingStartScene(opts_, *e);
            if (!missing.empty() || !e->loadScene(startSceneOf(opts_, *e)).empty()) return {};
            auto say = [&con = e->console()](const std::string& l) { con.error(l); };
            auto fonts = std::make_unique<Fonts>(say);
            auto cache = std::make_unique<PictureCache>(PictureCache::defaultDir(), say,
                                                        PictureCache::fontStamp(fonts->files()),
                                                        shippedPictures());
            Made m{std::move(e), std::move(fonts), std::move(cache), {}, {}};
            SDL_Rect usable = screenAt.get();
            if (usable.w <= 0) return m;
            m.drawnFor = logicalSize(*m.engine);
            int ww, wh;
            windowSizeFor(m.drawnFor, usable, ww, wh);
            std::vector<Textures::Want> now, later;
            wantsOf(*m.engine, Viewport::fit(ww, wh, m.drawnFor), now, later);
            m.drawn = Textures::drawAll(m.engine->assets(), *m.fonts, m.cache.get(), now);
            return m;
        });
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches are fingers, not a mouse
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // and the mouse is finger 0, once
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // The click that brings the window back is a click in the game too: a child taps ready
    // once, not once to focus and again to play.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Landscape with the home button on the left, which Android calls reverse landscape.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft");
    skipUnreachableWayland();
    sdl_.up = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    std::string sdlWhy = sdl_.up ? whyNoVisibleWindow() : SDL_GetError();
    if (sdl_.up && !sdlWhy.empty()) {
        // A window nobody sees would run until killed.
        SDL_Quit();
        sdl_.up = false;
    }
    SDL_Rect usable{0, 0, 0, 0};
    if (sdl_.up && (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0))
        usable = {0, 0, 1 << 16, 1 << 16};  // no bounds: the canvas's own size
    screen.set_value(usable);
    // Opened in the usual landscape (a scene that turns the device turns the window after)
    // and shown at once: one made hidden and shown once the game was there presented only
    // about twice a second under Xvfb.
    const Vec2 landscape{1280, 720};  // logicalSize's, unless a scene turns the device
    int ww = 0, wh = 0;
    bool vsync = false;
    if (sdl_.up) {
        windowSizeFor(landscape, usable, ww, wh);
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (opts_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_.reset(SDL_CreateWindow("Starpath", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       ww, wh, flags));
        if (window_) renderer_.reset(makeRenderer(window_.get(), vsync));
    }
    Made m = made.get();
    engine_ = std::move(m.engine);
    if (!missing.empty()) {
        std::fprintf(stderr, "starpath: %s\n", missing.c_str());
        return 2;
    }
    if (!engine_) return 1;
    if (!sdl_.up) {
        std::fprintf(stderr, "starpath: cannot open a window (%s); --headless runs without one\n",
                     sdlWhy.c_str());
        return 1;
    }
    if (!renderer_) {
        std::fprintf(stderr, "starpath: cannot open a window (%s); --headless runs without one\n",
                     SDL_GetError());
        return 1;
    }
    fonts_ = std::move(m.fonts);
    cache_ = std::move(m.cache);
    logical_ = logicalSize(*engine_);
    engine_->setScreenSize(logical_);
    if (logical_ != landscape && !opts_.fullscreen) {
        windowSizeFor(logical_, usable, ww, wh);
        SDL_SetWindowSize(window_.get(), ww, wh);
        SDL_SetWindowPosition(window_.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    SDL_SetWindowMinimumSize(window_.get(), 320, 320);
    sayOnceWhenTheDisplayGoes();

    // The sound device opens and the clips are made once the first frame is shown.
    engine_->setAllSoundOff(opts_.mute);
    const AssetCatalog& catalog = engine_->assets();
    auto deferred = std::make_unique<DeferredAudio>(
        [&catalog](DeferredAudio::Say say, std::string& why,
                   const std::atomic<bool>& cancelled) -> std::unique_ptr<AudioBackend> {
            quietSoundLibrary();
            (void)cancelled;  // opening the device is quick: the clips are made later
            return MixerAudio::open(catalog, std::move(say), why);
        });
    audio_ = deferred.get();
    sound_.follow(audio_, opts_.mute);
    engine_->setAudio(std::move(deferred));

    auto sayError = [this](const std::string& l) { say(l); };
    tex_ = std::make_unique<Textures>(renderer_.get(), catalog, *fonts_, sayError, cache_.get());
    // Drawn for another shape, they are drawn again at the first frame's sizes.
    if (m.drawnFor == logical_) tex_->adoptWaiting(std::move(m.drawn));
    later_ = std::make_unique<LaterPictures>(catalog, *fonts_, cache_.get());
    painter_ = std::make_unique<Renderer>(renderer_.get(), *tex_);
    input_ = std::make_unique<DeviceInput>();
    fullscreen_ = opts_.fullscreen;
    freq_ = double(SDL_GetPerformanceFrequency());
    last_ = SDL_GetPerformanceCounter();
    return 0;
}

void GameWindow::windowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
            redraw_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            redraw_ = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            vp_ = viewport();
            dpp_ = devicePerPoint();
            redraw_ = true;
            break;
        default:
            break;
    }
}

bool GameWindow::events() {
    if (!running_) return false;
    vp_ = viewport();
    dpp_ = devicePerPoint();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                running_ = false;
                break;
            case SDL_RENDER_DEVICE_RESET:
            case SDL_RENDER_TARGETS_RESET:
                tex_->dropAll();
                painter_->lost(e.type == SDL_RENDER_DEVICE_RESET);
                redraw_ = true;
                break;
            case SDL_WINDOWEVENT:
                windowEvent(e.window);
                break;
            default:
                break;
        }
        presence_.handle(e);
        input_->handle(e, vp_, dpp_);
    }
    return running_;
}

void GameWindow::followPause() {
    bool nowPaused = presence_.paused();
    if (nowPaused == paused_) return;
    paused_ = nowPaused;
    redraw_ = true;
    applyPause(paused_, *engine_, *input_, sound_);
    last_ = SDL_GetPerformanceCounter();  // time away is not game time
}

void GameWindow::followOrientation() {
    Vec2 want = logicalSize(*engine_);
    if (want == logical_) return;
    logical_ = want;
    engine_->setScreenSize(logical_);
    SDL_SetHint(SDL_HINT_ORIENTATIONS, logical_.y > logical_.x ? "Portrait" : "LandscapeLeft");
    if (!fullscreen_) {
        int nw, nh;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
            usable = {0, 0, 1 << 16, 1 << 16};
        windowSizeFor(logical_, usable, nw, nh);
        SDL_SetWindowSize(window_.get(), nw, nh);
        SDL_SetWindowPosition(window_.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    vp_ = viewport();
}

void GameWindow::step() {
    startLater();
    followPause();
    if (input_->takeFullscreenToggle()) {
        fullscreen_ = !fullscreen_;
        SDL_SetWindowFullscreen(window_.get(), fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        redraw_ = true;
    }
    sound_.poll(*engine_, *input_);

    frameStart_ = SDL_GetPerformanceCounter();
    dt_ = float(double(frameStart_ - last_) / freq_);
    last_ = frameStart_;
    if (!paused_) {
        RawInput raw = input_->frame(pad_, VirtualPad::controlsOf(*engine_), dt_);
        engine_->setInput(raw);
        engine_->tick(dt_);
        input_->setSceneReadsTilt(engine_->input().accelerationRead());
        ++frames_;
        ++sinceSwitch_;
        if (engine_->quitRequested()) running_ = false;
        if (opts_.frames >= 0 && frames_ >= opts_.frames) running_ = false;
    }
    bool noSleep = engine_->sleepTimeout() < 0;
    if (noSleep != screensaverOff_) {
        screensaverOff_ = noSleep;
        noSleep ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
    }
    followOrientation();
    switched_ = mark_.changed(*engine_);
    if (switched_) {
        tex_->sceneChanged();
        tex_->beginFrame(1 << 20);
        std::vector<Textures::Want> now, rest;
        wantsOf(*engine_, vp_, now, rest);
        tex_->prepare(now);
        fonts_->dropGlyphs();
        giveBackFreed();
        // Made on the other cores once this frame is shown, not while it is drawn.
        laterWants_ = std::move(rest);
        sound_.sceneChanged(*engine_);
        sinceSwitch_ = 0;
    }
    later_->takeReady(*tex_);
}

// The pictures a scene may show later, once its first frame is shown and its clips are made
// (or a second on, without sound): their buffers and the clips' are not held at once.
void GameWindow::startLater() {
    MixerAudio* mixer = sound_.mixer();
    if (!laterWants_.empty() && drawn_ > 0 &&
        ((mixer && mixer->clips().idle()) || sinceSwitch_ > 60))
        later_->start(*tex_, std::exchange(laterWants_, {}));
}

void GameWindow::saveScreenshot() {
    char stamp[32];
    std::time_t t = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
    std::string name = std::string("starpath-") + stamp + ".png";
    for (int k = 2; std::filesystem::exists(name); ++k)
        name = std::string("starpath-") + stamp + "-" + std::to_string(k) + ".png";
    std::string err = savePng(renderer_.get(), name);
    engine_->console().write(err.empty() ? std::string("screenshot saved to ") + name
                                         : "screenshot: " + err);
}

// What the first frame does not show waits until it is up.
void GameWindow::firstFrameShown() {
    if (reportFrames) reportFirstFrameNow();
    tex_->uploadWaiting();
    fonts_->dropGlyphs();
    giveBackFreed();
    setIcon(window_.get(), *engine_, *fonts_);
    arrow_.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW));
    hand_.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND));
    input_->openControllers();
    audio_->start();
}

void GameWindow::present() {
    // Paused, the picture stands still: it is drawn again only when uncovered, and never
    // while nobody can see it.
    bool visible = presence_.visible();
    if (paused_ && !(redraw_ && visible)) {
        SDL_WaitEventTimeout(nullptr, 1000);
        return;
    }
    // At most a few new pictures a frame once the scene is up, so a big one never stalls play.
    tex_->beginFrame(6);
    Overlay ov = overlayFor(*engine_, *input_, pad_);
    if (arrow_) SDL_SetCursor(ov.hoverButton ? hand_.get() : arrow_.get());
    bool shot = input_->takeScreenshot();
    DrawList list = buildDrawList(*engine_);
    // A frame that shows what the window already shows is neither drawn nor presented: a
    // still scene costs next to nothing. What the list does not hold forces a drawing: the
    // window uncovered or resized, pictures that came in since, an easing not yet settled.
    if (redraw_ || shot || !painter_->still() || tex_->built() != builtSeen_ ||
        !sameViewport(vp_, shownVp_))
        shown_.forget();
    redraw_ = false;
    if (shown_.unchanged(list, extrasOf(ov, *engine_))) {
        pace();
        return;
    }
    int built = tex_->built();
    painter_->draw(list, vp_, ov, dt_);
    // One drawn in this frame may stand in for another size: the next frame draws again.
    builtSeen_ = tex_->built() == built ? built : -1;
    shownVp_ = vp_;
    if (shot) saveScreenshot();
    SDL_RenderPresent(renderer_.get());
    if (++drawn_ == 1) firstFrameShown();
    if (switched_ && drawn_ > 1 && reportFrames)
        std::fprintf(stderr, "scene switch: %.1f ms\n",
                     double(SDL_GetPerformanceCounter() - frameStart_) / freq_ * 1000);
    pace();
}

// At most 60 frames a second on any screen (rules count frames): vsync on a 60 Hz screen
// already waits in the present, a faster screen, none, or a frame not presented waits here.
void GameWindow::pace() {
    if (paused_) return;
    double spent = double(SDL_GetPerformanceCounter() - frameStart_) / freq_;
    if (spent < 1.0 / 60.0)
        std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / 60.0 - spent));
}

void GameWindow::close() {
    if (reportFrames) {
        std::fprintf(stderr, "frames: %ld drawn, %ld played\n", drawn_, frames_);
        std::fprintf(stderr, "pictures: %.1f MB; %d read from the cache, %d from the shipped one\n",
                     double(tex_->pictureBytes()) / 1048576, cache_->readOwn(),
                     cache_->readShipped());
    }
    cache_->trim(std::uintmax_t(256) << 20);
    // Nothing is waited for at quit: the sound stops now and its device is left for the
    // process's end to close, as closing it would play out what it still holds.
    if (MixerAudio* mixer = sound_.mixer()) {
        mixer->leaveDeviceOpen();
        sdl_.soundLeftOpen = true;
    }
}

}  // namespace

int runWindowed(const Options& opts) {
    if (!opts.runFile.empty() || !opts.screenshot.empty()) return runOffscreen(opts);
    leaveComposeTableUnread();
    fewArenas();
    GameWindow window(opts);
    if (int failed = window.open()) return failed;
    while (window.events()) {
        window.step();
        window.present();
    }
    window.close();
    return 0;
}

}  // namespace sp
