#include "app/sdl/presence.h"

namespace sp::front {

void Presence::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_APP_WILLENTERBACKGROUND:
            background_ = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            background_ = unfocused_ = false;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_FINGERDOWN:
            // A press in the window is the player back, focused or not.
            unfocused_ = false;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimized_ = true;
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                    hidden_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    // Brought back on purpose: play goes on before the focus comes, if ever.
                    minimized_ = hidden_ = unfocused_ = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    unfocused_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    unfocused_ = false;
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

}  // namespace sp::front
