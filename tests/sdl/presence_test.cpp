// When the game pauses for the player's absence and when it is back: a window brought back
// plays before the window manager gives it the focus, and a press in it counts as back.
#include "app/sdl/presence.h"

#include <gtest/gtest.h>

namespace sp::test {
namespace {

using front::Presence;

// The braces zero the whole event, so the window ID and data fields are 0 and only the type and
// the window event code carry meaning.
SDL_Event window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event of(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

TEST(Presence, ComesBackWithTheWindowOrAPressWithoutWaitingForTheFocus) {
    struct Case {
        const char* what;
        // Both lists are fed in order. Only the last case's `back` holds FOCUS_GAINED; in the
        // others the focus stays lost, so something else must end the pause.
        std::vector<SDL_Event> away, back;
    };
    const Case cases[] = {
        {"minimised, then restored with no focus given",
         {window(SDL_WINDOWEVENT_FOCUS_LOST), window(SDL_WINDOWEVENT_MINIMIZED)},
         {window(SDL_WINDOWEVENT_RESTORED)}},
        {"hidden, then shown", {window(SDL_WINDOWEVENT_FOCUS_LOST), window(SDL_WINDOWEVENT_HIDDEN)},
         {window(SDL_WINDOWEVENT_SHOWN)}},
        {"the app in the background, then back",
         {window(SDL_WINDOWEVENT_FOCUS_LOST), of(SDL_APP_WILLENTERBACKGROUND)},
         {of(SDL_APP_DIDENTERFOREGROUND)}},
        {"another window in front, then a click on this one",
         {window(SDL_WINDOWEVENT_FOCUS_LOST)}, {of(SDL_MOUSEBUTTONDOWN)}},
        {"another window in front, then a touch", {window(SDL_WINDOWEVENT_FOCUS_LOST)},
         {of(SDL_FINGERDOWN)}},
        {"another window in front, then the focus back", {window(SDL_WINDOWEVENT_FOCUS_LOST)},
         {window(SDL_WINDOWEVENT_FOCUS_GAINED)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Presence for each case, so that a focus lost in one does not leak into the next.
        Presence p;
        EXPECT_FALSE(p.paused());
        for (const SDL_Event& e : c.away) p.handle(e);
        // Without this check, a Presence that never pauses would pass the two checks after the
        // return.
        EXPECT_TRUE(p.paused());
        for (const SDL_Event& e : c.back) p.handle(e);
        EXPECT_FALSE(p.paused());
        EXPECT_TRUE(p.visible());
    }
}

TEST(Presence, APressDoesNotBringBackAWindowNobodySees) {
    Presence p;
    // No FOCUS_LOST comes first: minimising must pause by itself, and the press that ends a mere
    // loss of focus must not end this.
    p.handle(window(SDL_WINDOWEVENT_MINIMIZED));
    p.handle(of(SDL_FINGERDOWN));
    EXPECT_TRUE(p.paused());
    EXPECT_FALSE(p.visible());
    // A separate Presence, so the pause seen here comes from the background event and not from the
    // minimised window above.
    Presence bg;
    bg.handle(of(SDL_APP_WILLENTERBACKGROUND));
    bg.handle(of(SDL_MOUSEBUTTONDOWN));
    EXPECT_TRUE(bg.paused());
}

}  // namespace
}  // namespace sp::test
