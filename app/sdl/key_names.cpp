// The switches' keys by SDL's names, checked before the game starts: a name no key has
// would leave the switches dead with nothing said.
#include <SDL.h>

#include <cctype>

#include "app/session.h"

namespace sp {

std::string checkAccessKeys(Options& opts) {
    std::vector<std::string> named;
    for (const std::string& given : opts.accessKeys) {
        // SDL's table, which needs no SDL_Init; the same spelling DeviceInput reports keys by.
        const SDL_Keycode k = SDL_GetKeyFromName(given.c_str());
        std::string name = k == SDLK_UNKNOWN ? "" : SDL_GetKeyName(k);
        for (char& c : name) c = char(std::tolower((unsigned char)c));
        if (name.empty())
            return "--access-keys: no key is named '" + given +
                   "' (names such as space, return, a, 1, f1, left shift, keypad 5)";
        if (!named.empty() && named.front() == name)
            return "--access-keys gives both switches the same key, '" + name + "'";
        named.push_back(name);
    }
    opts.accessKeys = named;
    return "";
}

}  // namespace sp
