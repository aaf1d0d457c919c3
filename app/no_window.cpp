// A build without the SDL front end: the game runs headless only.
#include <cstdio>

#include "app/session.h"

namespace sp {

int runWindowed(const Options&) {
    std::fprintf(stderr, "starpath: this build has no window; use --headless\n");
    return 1;
}

// Without the front end no keyboard is read: the names are only the scenario's words.
std::string checkAccessKeys(Options&) { return ""; }

}  // namespace sp
