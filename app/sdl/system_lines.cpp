#include "app/sdl/system_lines.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace sp::front {

namespace {

// The sound library's error handler: (file, line, function, error, format, ...).
extern "C" void quietly(const char*, int, const char*, int, const char*, ...) {}

// X calls this when the connection to the display is lost, and exits after it returns.
extern "C" int displayGone(void*) {
    static const char line[] =
        "starpath: the display went away; the game ends (progress is already stored)\n";
    // Only what is safe here: the connection is dead and the game's state may be mid-frame.
    ssize_t n = ::write(STDERR_FILENO, line, sizeof line - 1);
    (void)n;
    ::_exit(1);
}

}  // namespace

void quietSoundLibrary() {
#if defined(__linux__) && !defined(__ANDROID__)
    // Opened here once and kept: SDL opens the same library by the same name and shares it.
    void* so = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!so) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(so, "snd_lib_error_set_handler")))
        set(quietly);
#endif
}

void sayOnceWhenTheDisplayGoes() {
#if defined(__linux__) && !defined(__ANDROID__)
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    // SDL has X loaded by now: found, not loaded again.
    void* so = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!so) return;
    using IOHandler = int (*)(void*);
    using SetIOHandler = IOHandler (*)(IOHandler);
    if (auto set = reinterpret_cast<SetIOHandler>(::dlsym(so, "XSetIOErrorHandler")))
        set(displayGone);
#endif
}

void skipUnreachableWayland() {
#if defined(__linux__) && !defined(__ANDROID__)
    if (std::getenv("SDL_VIDEODRIVER")) return;  // the player's own choice
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if ((wayland && *wayland == '/') || (runtime && *runtime)) return;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm,offscreen");
#endif
}

std::string whyNoVisibleWindow() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return SDL_GetError();
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && std::strstr(asked, driver)) return "";
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!wayland || !*wayland)) return "no display: DISPLAY is not set";
    if (x && *x) return std::string("no display answers at DISPLAY=") + x;
    return std::string("no display answers at WAYLAND_DISPLAY=") + wayland;
}

}  // namespace sp::front
