// The browser front end: the page's canvas runs the engine's frame loop, one step for each
// frame the browser draws, with the desktop window's drawing, sound and input. The page
// (app/web/site/) shows the loading, unlocks the sound and reads the motion sensor; this side
// reads what it left in Module. The browser gives no threads here, so what the desktop
// makes on other cores is made on the spot.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "app/deferred_audio.h"
#include "app/sdl/device_input.h"
#include "app/sdl/fonts.h"
#include "app/sdl/mixer.h"
#include "app/sdl/presence.h"
#include "app/sdl/renderer.h"
#include "app/sdl/scene_view.h"
#include "app/sdl/textures.h"
#include "app/sdl/window_sound.h"
#include "app/session.h"
#include "app/web/lasting_file.h"
#include "media/draw_list.h"
#include "media/frame_change.h"
#include "media/virtual_pad.h"

namespace sp {

namespace {

using namespace sp::front;

constexpr double kStep = 1.0 / 60.0;
constexpr double kEarly = 0.002;  // a frame this much early still steps (the browser's jitter)
// Once a scene is up, the pictures not made yet are made here, on the only thread: one a
// frame keeps each frame short.
constexpr int kPicturesPerFrame = 1;

// clang-format off
// The device's push against gravity in m/s², device axes (as SDL's sensors read it), left
// by the page's motion listeners once a real reading came; 0 while there is none.
EM_JS(int, pageMotion, (float* out), {
    var m = Module['motion'];
    if (!m) return 0;
    HEAPF32[(out >> 2) + 0] = m[0];
    HEAPF32[(out >> 2) + 1] = m[1];
    HEAPF32[(out >> 2) + 2] = m[2];
    return 1;
});

// How far the screen is turned from the device's natural way up, in degrees.
EM_JS(int, pageScreenAngle, (), {
    var o = screen.orientation;
    var a = o && typeof o.angle === 'number' ? o.angle : (window.orientation || 0);
    return ((a % 360) + 360) % 360;
});

EM_JS(void, pageSay, (const char* what, const char* line), {
    var f = Module[UTF8ToString(what)];
    if (f) f(UTF8ToString(line));
});

// A named moment of the start, for the page's timeline (bench/web/bench.js reads them).
EM_JS(void, pageMark, (const char* what), {
    if (typeof performance === 'object' && performance.mark) performance.mark(UTF8ToString(what));
});

// The next folder of files that came after the start (app/web/pre.js), 0 when none came.
EM_JS(int, pageNextArrived, (char* out, int size), {
    var a = Module['arrived'];
    if (!a || !a.length) return 0;
    stringToUTF8(a.shift(), out, size);
    return 1;
});
// clang-format on

bool readPageMotion(float ms2[3], SDL_DisplayOrientation& screen) {
    if (!pageMotion(ms2)) return false;
    switch (pageScreenAngle()) {
        case 90:
            screen = SDL_ORIENTATION_LANDSCAPE;
            break;
        case 180:
            screen = SDL_ORIENTATION_PORTRAIT_FLIPPED;
            break;
        case 270:
            screen = SDL_ORIENTATION_LANDSCAPE_FLIPPED;
            break;
        default:
            screen = SDL_ORIENTATION_PORTRAIT;
            break;
    }
    return true;
}

class PageGame {
  public:
    explicit PageGame(const Options& opts) : opts_(opts) {}
    int open();  // 0, or the exit code once the reason is said
    void frame();

  private:
    Viewport viewport() const {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        return Viewport::fit(ow, oh, logical_);
    }
    float devicePerPoint() const {
        int ow = 0, oh = 0, pw = 0, ph = 0;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        SDL_GetWindowSize(window_, &pw, &ph);
        return pw > 0 ? float(ow) / float(pw) : 1.f;
    }
    // A tab sent away stops the browser's frames at once, so its pause is taken when it
    // happens, not at a next frame that only comes once the tab is back.
    static int watchWindow(void* self, SDL_Event* e);
    void followPause();
    void followOrientation();
    void followLaterFiles();
    void firstFrameShown();
    void present();
    void say(const std::string& l) { engine_->console().error(l); }

    Options opts_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Fonts> fonts_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Textures> tex_;
    std::unique_ptr<Renderer> painter_;
    std::unique_ptr<DeviceInput> input_;
    VirtualPad pad_;
    SceneMark mark_;
    LastFrame shown_;
    Viewport shownVp_;
    int builtSeen_ = -1;
    Presence presence_;
    DeferredAudio* audio_ = nullptr;
    WindowSound sound_;
    std::string filesAskedFor_;  // the language whose later files the page was asked for
    Vec2 logical_;
    Viewport vp_;
    float dpp_ = 1;
    bool paused_ = false, redraw_ = true, ended_ = false;
    long drawn_ = 0;
    double freq_ = 0;
    Uint64 last_ = 0;
    double due_ = 0;  // seconds on the counter when the next step is due
    float dt_ = 0;
};

int PageGame::open() {
    // The store's file is put back from the page's storage before the store opens it.
    Options withStore = opts_;
    if (withStore.prefsPath.empty()) withStore.prefsPath = PrefsStore::defaultPath();
    std::string kept = web::keepFileOnPage(withStore.prefsPath);
    pageMark("starpath: main");
    engine_ = makeEngine(withStore);
    if (!kept.empty()) engine_->console().write(kept);
    if (!engine_->startupError().empty()) return 1;
    if (std::string m = missingStartScene(opts_, *engine_); !m.empty()) {
        std::fprintf(stderr, "starpath: %s\n", m.c_str());
        return 2;
    }
    // The language comes first: from the address, the store or the browser, else the picker.
    if (!engine_->loadScene(startSceneOf(opts_, *engine_)).empty()) return 1;
    pageMark("starpath: scene loaded");
    auto sayError = [this](const std::string& l) { say(l); };
    fonts_ = std::make_unique<Fonts>(sayError);

    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches are fingers, not a mouse
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // and the mouse is finger 0, once
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "starpath: cannot draw on the page (%s)\n", SDL_GetError());
        return 1;
    }
    logical_ = logicalSize(*engine_);
    engine_->setScreenSize(logical_);
    // The canvas's size is the page's (its style fills the page); SDL follows it.
    window_ = SDL_CreateWindow("Starpath", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               int(logical_.x), int(logical_.y),
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    bool vsync = false;
    if (window_) renderer_ = makeRenderer(window_, vsync);
    if (!renderer_) {
        std::string why = SDL_GetError();
        pageSay("cannotDraw", why.c_str());
        std::fprintf(stderr, "starpath: cannot draw on the page (%s)\n", why.c_str());
        return 1;
    }
    engine_->setAllSoundOff(opts_.mute);
    // The sound opens once the first frame is shown; what the scene plays before is kept.
    // The browser then holds it silent until the first touch (the page resumes it there):
    // the mixer is not asked for samples meanwhile, so the cover's music and its first
    // instruction wait, and play from their start once unlocked. Every one-shot still
    // playing is kept, however long the wait.
    const AssetCatalog& catalog = engine_->assets();
    auto deferred = std::make_unique<DeferredAudio>(
        [&catalog](DeferredAudio::Say say, std::string& why,
                   const std::atomic<bool>&) -> std::unique_ptr<AudioBackend> {
            return MixerAudio::open(catalog, std::move(say), why);
        },
        DeferredAudio::Clock{}, std::numeric_limits<double>::infinity());
    audio_ = deferred.get();
    sound_.follow(audio_, opts_.mute);
    engine_->setAudio(std::move(deferred));
    tex_ = std::make_unique<Textures>(renderer_, engine_->assets(), *fonts_, sayError, nullptr);
    painter_ = std::make_unique<Renderer>(renderer_, *tex_);
    input_ = std::make_unique<DeviceInput>();
    input_->setOuterSensor(readPageMotion);
    freq_ = double(SDL_GetPerformanceFrequency());
    last_ = SDL_GetPerformanceCounter();
    SDL_AddEventWatch(watchWindow, this);
    pageMark("starpath: window open");
    return 0;
}

int PageGame::watchWindow(void* self, SDL_Event* e) {
    auto* game = static_cast<PageGame*>(self);
    if (e->type == SDL_WINDOWEVENT) {
        game->presence_.handle(*e);
        game->followPause();
    }
    return 1;
}

void PageGame::followPause() {
    // A tab out of sight pauses the game, as a phone sending the app away does; a page in
    // sight plays whether or not it has the focus.
    bool nowPaused = !presence_.visible();
    if (nowPaused == paused_) return;
    paused_ = nowPaused;
    redraw_ = true;
    applyPause(paused_, *engine_, *input_, sound_);
    last_ = SDL_GetPerformanceCounter();  // time away is not game time
}

void PageGame::followOrientation() {
    Vec2 want = logicalSize(*engine_);
    if (want == logical_) return;
    logical_ = want;
    engine_->setScreenSize(logical_);
    pageSay("orientationWanted", logical_.y > logical_.x ? "portrait" : "landscape");
    vp_ = viewport();
}

// A language's spoken lines come after the first frame: the page is asked for the chosen
// one's once the frame is up and again at each change, and says when they are in; clips
// that waited for them are made then.
void PageGame::followLaterFiles() {
    AssetCatalog& assets = engine_->assets();
    if (drawn_ > 0 && assets.language() != filesAskedFor_) {
        filesAskedFor_ = assets.language();
        std::string mine = "lang/" + filesAskedFor_ + "/";
        for (const std::string& folder : assets.laterFolders())
            if (folder.compare(0, mine.size(), mine) == 0) pageSay("filesWanted", folder.c_str());
    }
    char folder[512];
    while (pageNextArrived(folder, int(sizeof folder))) {
        assets.arrived(folder);
        if (MixerAudio* m = sound_.mixer()) m->clips().retryLater();
    }
}

// What the first frame does not show waits until it is up.
void PageGame::firstFrameShown() {
    tex_->uploadWaiting();
    input_->openControllers();
    pageSay("firstFrameShown", "");
}

void PageGame::present() {
    tex_->beginFrame(kPicturesPerFrame);
    Overlay ov = overlayFor(*engine_, *input_, pad_);
    DrawList list = buildDrawList(*engine_);
    // A frame that shows what the canvas already shows is not drawn again.
    if (redraw_ || !painter_->still() || tex_->built() != builtSeen_ ||
        !sameViewport(vp_, shownVp_))
        shown_.forget();
    redraw_ = false;
    if (shown_.unchanged(list, extrasOf(ov, *engine_))) return;
    int built = tex_->built();
    painter_->draw(list, vp_, ov, dt_);
    builtSeen_ = tex_->built() == built ? built : -1;
    shownVp_ = vp_;
    SDL_RenderPresent(renderer_);
    if (++drawn_ == 1) firstFrameShown();
}

void PageGame::frame() {
    if (ended_) return;
    vp_ = viewport();
    dpp_ = devicePerPoint();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_RENDER_DEVICE_RESET || e.type == SDL_RENDER_TARGETS_RESET) {
            tex_->dropAll();
            painter_->lost(e.type == SDL_RENDER_DEVICE_RESET);
            redraw_ = true;
        }
        if (e.type == SDL_WINDOWEVENT) redraw_ = true;
        presence_.handle(e);
        input_->handle(e, vp_, dpp_);
    }
    // The sound opens in the frame after the first one, which the page has shown by then.
    if (drawn_ > 0) audio_->startHere();
    followPause();
    followLaterFiles();
    sound_.poll(*engine_, *input_);
    // At most 60 steps a second, as on the desktop (rules count frames): a faster screen's
    // extra frames are let go, a slower one's steps are as long as its frames.
    Uint64 now = SDL_GetPerformanceCounter();
    double t = double(now) / freq_;
    if (t < due_ - kEarly) return;
    due_ = std::max(due_ + kStep, t + kStep - kEarly);
    dt_ = float(double(now - last_) / freq_);
    last_ = now;
    if (paused_) return;
    engine_->setInput(input_->frame(pad_, VirtualPad::controlsOf(*engine_), dt_));
    engine_->tick(dt_);
    input_->setSceneReadsTilt(engine_->input().accelerationRead());
    if (engine_->quitRequested()) {
        // A page cannot close itself: the game says goodbye and the page shows it.
        ended_ = true;
        pageSay("gameEnded", "");
        return;
    }
    followOrientation();
    if (mark_.changed(*engine_)) {
        tex_->sceneChanged();
        tex_->beginFrame(1 << 20);
        std::vector<Textures::Want> shown, rest;
        wantsOf(*engine_, vp_, shown, rest);
        tex_->prepare(shown);
        if (drawn_ == 0) pageMark("starpath: pictures drawn");
        sound_.sceneChanged(*engine_);
    }
    present();
}

}  // namespace

int runWindowed(const Options& opts) {
    if (!opts.runFile.empty() || !opts.screenshot.empty()) {
        std::fprintf(stderr, "starpath: the page plays, it runs no scenario; --headless does\n");
        return 2;
    }
    // Lives as long as the page: the browser calls its frames after main has returned.
    static PageGame game(opts);
    if (int failed = game.open()) return failed;
    emscripten_set_main_loop_arg([](void* g) { static_cast<PageGame*>(g)->frame(); }, &game, 0,
                                 true);
    return 0;
}

}  // namespace sp
