// Checks a screenshot, one check per run; exit 0 when it holds, 1 with one line when not.
//   png_check FILE size W H
//   png_check FILE pixel X Y #rrggbb TOL        the pixel is that colour, each channel within TOL
//   png_check FILE colours X0 Y0 X1 Y1 N        at least N distinct colours in the box
//   png_check FILE closer NEAR FAR              FILE looks more like NEAR than like FAR
// Boxes and pixels are in the picture's own pixels; "closer" compares on a coarse grid, so
// pictures of different sizes (a window on a high-DPI screen) compare too.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

struct Picture {
    SDL_Surface* s;
    ~Picture() { SDL_FreeSurface(s); }
    SDL_Surface* operator->() const { return s; }
    operator SDL_Surface*() const { return s; }
};

SDL_Surface* load(const char* path) {
    SDL_Surface* raw = IMG_Load(path);
    if (!raw) {
        std::printf("png_check: cannot read %s (%s)\n", path, IMG_GetError());
        std::exit(1);
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    return s;
}

const Uint8* at(SDL_Surface* s, int x, int y) {
    return static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
}

double distance(SDL_Surface* a, SDL_Surface* b) {
    const int gw = 96, gh = 54;
    double sum = 0;
    for (int j = 0; j < gh; ++j)
        for (int i = 0; i < gw; ++i) {
            const Uint8* p = at(a, (2 * i + 1) * a->w / (2 * gw), (2 * j + 1) * a->h / (2 * gh));
            const Uint8* q = at(b, (2 * i + 1) * b->w / (2 * gw), (2 * j + 1) * b->h / (2 * gh));
            for (int c = 0; c < 3; ++c) sum += std::abs(int(p[c]) - int(q[c]));
        }
    return sum / (gw * gh * 3);
}

int usage() {
    std::printf(
        "usage: png_check FILE size W H | pixel X Y #rrggbb TOL | colours X0 Y0 X1 Y1 N | closer "
        "NEAR FAR\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    std::string what = argv[2];
    Picture s{load(argv[1])};
    auto num = [&](int i) { return i < argc ? std::atoi(argv[i]) : -1; };
    if (what == "size" && argc == 5) {
        if (s->w == num(3) && s->h == num(4)) return 0;
        std::printf("png_check: %s is %dx%d, expected %sx%s\n", argv[1], s->w, s->h, argv[3],
                    argv[4]);
        return 1;
    }
    if (what == "pixel" && argc == 7) {
        int x = num(3), y = num(4), tol = num(6);
        unsigned want = unsigned(std::strtoul(argv[5] + (argv[5][0] == '#'), nullptr, 16));
        if (x < 0 || y < 0 || x >= s->w || y >= s->h) {
            std::printf("png_check: %d,%d is outside %s\n", x, y, argv[1]);
            return 1;
        }
        const Uint8* p = at(s, x, y);
        int w[3] = {int(want >> 16 & 255), int(want >> 8 & 255), int(want & 255)};
        for (int c = 0; c < 3; ++c)
            if (std::abs(p[c] - w[c]) > tol) {
                std::printf("png_check: %s at %d,%d is #%02x%02x%02x, expected %s (within %d)\n",
                            argv[1], x, y, p[0], p[1], p[2], argv[5], tol);
                return 1;
            }
        return 0;
    }
    if (what == "colours" && argc == 8) {
        int x0 = num(3), y0 = num(4), x1 = num(5), y1 = num(6), n = num(7);
        std::set<unsigned> seen;
        for (int y = std::max(0, y0); y < std::min(s->h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(s->w, x1); ++x) {
                const Uint8* p = at(s, x, y);
                // Near colours count once: anti-aliasing alone must not pass a blank box.
                seen.insert(unsigned(p[0] >> 4) << 8 | unsigned(p[1] >> 4) << 4 |
                            unsigned(p[2] >> 4));
            }
        if (int(seen.size()) >= n) return 0;
        std::printf(
            "png_check: %s has %zu distinct colours in %d,%d..%d,%d, expected at least %d\n",
            argv[1], seen.size(), x0, y0, x1, y1, n);
        return 1;
    }
    if (what == "closer" && argc == 5) {
        Picture nearS{load(argv[3])};
        Picture farS{load(argv[4])};
        double dn = distance(s, nearS), df = distance(s, farS);
        if (dn < df) return 0;
        std::printf("png_check: %s differs from %s by %.1f but from %s by only %.1f\n", argv[1],
                    argv[3], dn, argv[4], df);
        return 1;
    }
    return usage();
}
