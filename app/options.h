#pragma once
// The command line.
#include <optional>
#include <string>
#include <vector>

namespace sp {

// The most frames one --frames or one scenario command may ask for.
constexpr int kMaxFrames = 100000000;

struct Options {
    bool headless = false;
    std::string runFile;
    long soak = 0;  // events of random input to play headless (0: no soak)
    int scene = 0;
    bool sceneGiven = false;  // --scene was on the command line
    int frames = -1;  // -1: run until quit (windowed) / 0 frames (headless without script)
    std::optional<unsigned> seed;
    std::string prefsPath;
    std::string scenesDir;
    std::string assetsDir;
    std::string screenshot;
    std::string lang;           // --lang: the language to play in, before any stored choice
    bool checkDrawing = false;  // with --run: the draw-list check after every frame
    std::string access;               // "" : the stored choice, else touch
    std::optional<float> accessStep;  // seconds
    std::vector<std::string> accessKeys;  // switch 1, switch 2
    std::optional<int> accessSpeed;          // per cent; unset: the stored choice, else 100
    std::optional<std::string> accessTimers;  // unset: the stored choice, else "double"
    bool fullscreen = false;
    bool mute = false;
    bool help = false;
    bool helpScript = false;
};

// Returns "" or the one line that says what is wrong with the command line.
std::string parseOptions(const std::vector<std::string>& args, Options& out);
const char* usage();

}  // namespace sp
