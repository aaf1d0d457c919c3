/*
 * Reads and writes picture files through SDL_image, whose two functions are looked up on the first
 * call to either one and kept for the run; a failed lookup is kept too, and later calls report it
 * through SDL_SetError.
 */
#include "app/sdl/image_files.h"

#include <SDL_image.h>

#include <string>

#include "app/sdl/late_library.h"

namespace sp::front {

namespace {

struct ImageLibrary {
    decltype(&IMG_Load) Load = nullptr;
    decltype(&IMG_SavePNG) SavePNG = nullptr;
    std::string why;  // empty once every function is there
};

// The pointers outlive the LateLibrary object, which never unloads its library.
const ImageLibrary& image() {
    static const ImageLibrary lib = [] {
        ImageLibrary m;
        LateLibrary so("SDL2_image");
        so.get(m.Load, "IMG_Load");
        so.get(m.SavePNG, "IMG_SavePNG");
        m.why = so.why();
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
