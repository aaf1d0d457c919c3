// Placeholder until the window lands: the SDL front end replaces this file.
#include <cstdio>

#include "app/session.h"

namespace sp {

int runWindowed(const Options&) {
    std::fprintf(stderr, "starpath: the window is not built yet; use --headless\n");
    return 1;
}

}  // namespace sp
