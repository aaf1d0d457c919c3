// The functions of SDL_mixer and SDL_image that the front end asks for by name, linked into
// the browser build (the desktop opens those libraries when first needed).
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <cstring>
#include <string>

#include "app/sdl/late_library.h"

namespace sp::front {

namespace {

struct Linked {
    const char* library;
    const char* name;
    void* fn;
};

#define SP_LINKED(lib, f) \
    { lib, #f, reinterpret_cast<void*>(&f) }
const Linked kLinked[] = {
    SP_LINKED("SDL2_image", IMG_Load),      SP_LINKED("SDL2_image", IMG_SavePNG),
    SP_LINKED("SDL2_mixer", Mix_OpenAudio), SP_LINKED("SDL2_mixer", Mix_CloseAudio),
    SP_LINKED("SDL2_mixer", Mix_QuerySpec), SP_LINKED("SDL2_mixer", Mix_HookMusic),
    SP_LINKED("SDL2_mixer", Mix_LoadWAV_RW), SP_LINKED("SDL2_mixer", Mix_FreeChunk),
};
#undef SP_LINKED

}  // namespace

void* linkedFunction(const std::string& library, const char* fn) {
    for (const Linked& l : kLinked)
        if (library == l.library && std::strcmp(fn, l.name) == 0) return l.fn;
    return nullptr;
}

}  // namespace sp::front
