// The yardstick for the game's start-up and memory: a bare SDL program that opens the same
// window with the same renderer, clears it and shows one frame, without an audio device;
// given SECONDS, it goes on presenting at 60 frames a second for that long.
//   starpath_bare_window [SECONDS]
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280,
                                     720, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r =
        w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
          : nullptr;
    if (!r) return 1;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(r, 40, 120, 200, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    if (std::getenv("STARPATH_REPORT_FRAMES")) {
        timespec t;
        clock_gettime(CLOCK_REALTIME, &t);
        std::fprintf(stderr, "first frame at %lld\n",
                     (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
    }
    for (Uint64 end = SDL_GetTicks64() + Uint64(seconds * 1000); SDL_GetTicks64() < end;) {
        Uint64 t = SDL_GetTicks64();
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) end = 0;
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
        Uint64 spent = SDL_GetTicks64() - t;
        if (spent < 16) SDL_Delay(Uint32(16 - spent));
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
