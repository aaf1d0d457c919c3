#pragma once
// Whether the player is with the game: the window minimised, hidden, left for another one,
// or the app sent to the background pauses it. Coming back is taken from whatever shows it
// first: a window shown or restored, the focus, or a touch or click in the window (some
// window managers give the focus late, or never, to a window brought back).
#include <SDL.h>

namespace sp::front {

class Presence {
  public:
    void handle(const SDL_Event& e);
    bool paused() const { return minimized_ || hidden_ || unfocused_ || background_; }
    bool visible() const { return !minimized_ && !hidden_ && !background_; }

  private:
    bool minimized_ = false, hidden_ = false, unfocused_ = false, background_ = false;
};

}  // namespace sp::front
