// starpath: the game, windowed or headless.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/options.h"
#include "app/scenario.h"
#include "app/session.h"

// Exit code 2 means a refused command line, 0 a printed help text; otherwise the code is what the
// run returns. Key names are checked after parsing has succeeded, and both help texts come before
// a game is started.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    sp::Options opts;
    std::string err = sp::parseOptions(args, opts);
    if (err.empty()) err = sp::checkAccessKeys(opts);
    if (!err.empty()) {
        std::fprintf(stderr, "starpath: %s\n", err.c_str());
        return 2;
    }
    if (opts.help) {
        std::fputs(sp::usage(), stdout);
        return 0;
    }
    if (opts.helpScript) {
        std::fputs(sp::ScenarioRunner::help(), stdout);
        return 0;
    }
    if (opts.headless) return sp::runHeadless(opts);
    return sp::runWindowed(opts);
}
