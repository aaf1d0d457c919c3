// Draws the application icon from the game's own picture description, at the sizes desktops
// use: starpath_icon [--fonts DIR] ASSETS_DIR PICTURE OUT_DIR SIZE...  writes OUT_DIR/SIZE.png
// for each; --fonts: the build's cut-down faces, where the program's own place is not.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "app/sdl/fonts.h"
#include "app/sdl/image_files.h"
#include "engine/assets.h"
#include "media/picture.h"

int main(int argc, char** argv) {
    std::string fontDir = sp::front::Fonts::defaultFolder();
    if (argc > 2 && std::string(argv[1]) == "--fonts") {
        fontDir = argv[2];
        // Moves the program name up so that the shifted argv reads as if the option was never
        // given: with --fonts D A P O 64, argc goes from 7 to 5 and argv[1] is A.
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    if (argc < 5) {
        std::fprintf(stderr, "usage: starpath_icon [--fonts DIR] ASSETS_DIR PICTURE OUT_DIR SIZE...\n");
        return 2;
    }
    sp::AssetCatalog catalog;
    std::string e = catalog.load(argv[1]);
    // The picture is looked up only after a clean load, so a null desc covers both failures and e
    // tells them apart below.
    const nlohmann::json* desc = e.empty() ? catalog.picture(argv[2]) : nullptr;
    if (!desc) {
        std::fprintf(stderr, "starpath_icon: %s\n",
                     e.empty() ? (std::string("no picture ") + argv[2]).c_str() : e.c_str());
        return 1;
    }
    int failed = 0;
    sp::front::Fonts fonts(
        [&](const std::string& l) {
            std::fprintf(stderr, "starpath_icon: %s\n", l.c_str());
            // A font complaint does not stop the drawing, but the exit code becomes 1.
            failed = 1;
        },
        fontDir);
    for (int i = 4; i < argc; ++i) {
        int n = std::atoi(argv[i]);
        // atoi gives 0 for text that is no number, so this refuses it too; sizes before it are
        // already written.
        if (n < 8 || n > 1024) {
            std::fprintf(stderr, "starpath_icon: size %s is not from 8 to 1024\n", argv[i]);
            return 2;
        }
        sp::gfx::Image img;
        std::string why = sp::gfx::drawPicture(*desc, n, n, &fonts, img);
        // The surface borrows img's pixels without copying them, so img must outlive it. A row is
        // n * 4 bytes, 256 for size 64.
        SDL_Surface* s = why.empty() ? SDL_CreateRGBSurfaceWithFormatFrom(
                                           img.px.data(), n, n, 32, n * 4, SDL_PIXELFORMAT_RGBA32)
                                     : nullptr;
        std::string out = std::string(argv[3]) + "/" + std::to_string(n) + ".png";
        if (!s || sp::front::savePngFile(s, out.c_str()) != 0) {
            std::fprintf(stderr, "starpath_icon: cannot write %s (%s)\n", out.c_str(),
                         why.empty() ? SDL_GetError() : why.c_str());
            // The remaining sizes are still tried.
            failed = 1;
        }
        if (s) SDL_FreeSurface(s);
    }
    return failed;
}
