#include "app/sdl/image_files.h"

#include <SDL_image.h>

#include <string>
#include <type_traits>

namespace sp::front {

namespace {

#if defined(_WIN32)
const char* const kImageFile = "SDL2_image.dll";
#elif defined(__APPLE__)
const char* const kImageFile = "libSDL2_image-2.0.0.dylib";
#elif defined(__ANDROID__)
const char* const kImageFile = "libSDL2_image.so";
#else
const char* const kImageFile = "libSDL2_image-2.0.so.0";
#endif

struct ImageLibrary {
    decltype(&IMG_Load) Load = nullptr;
    decltype(&IMG_SavePNG) SavePNG = nullptr;
    std::string why;  // empty once every function is there
};

const ImageLibrary& image() {
    static const ImageLibrary lib = [] {
        ImageLibrary m;
        void* so = SDL_LoadObject(kImageFile);
        if (!so) {
            m.why = std::string("cannot load ") + kImageFile + ": " + SDL_GetError();
            return m;
        }
        auto get = [&](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(SDL_LoadFunction(so, name));
            if (!f && m.why.empty()) m.why = std::string(kImageFile) + " has no " + name;
        };
        get(m.Load, "IMG_Load");
        get(m.SavePNG, "IMG_SavePNG");
        return m;
    }();
    return lib;
}

}  // namespace

SDL_Surface* loadImageFile(const char* path) {
    if (!image().why.empty()) {
        SDL_SetError("%s", image().why.c_str());
        return nullptr;
    }
    return image().Load(path);
}

int savePngFile(SDL_Surface* s, const char* path) {
    if (!image().why.empty()) {
        SDL_SetError("%s", image().why.c_str());
        return -1;
    }
    return image().SavePNG(s, path);
}

}  // namespace sp::front
