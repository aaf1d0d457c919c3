// The real binary: options, exit codes, scenario files and bad scene files at start-up.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

// What one run of the program left behind: its exit code and everything it printed, with both
// output streams merged.
struct Outcome {
    int code;
    std::string out;
};

// Per process: other builds on the machine may run these tests at the same moment.
std::string scratch(const std::string& name) {
    return ::testing::TempDir() + "starpath-" + std::to_string(getpid()) + "-" + name;
}

// Runs that open a window use the default store: a folder of this process's own, so a
// player's progress or settings (a lock, a daily limit, a broken file) never change what
// the game prints here, and the tests never write to it.
const std::string& privateData() {
    static const std::string dir = [] {
        std::string d = scratch("data");
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

Outcome run(const std::string& args) {
    std::string cmd = "XDG_DATA_HOME=" + privateData() + " " + STARPATH_BINARY + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Serves both as the folder of scenario files and as the scene folder passed to --scenes.
const std::string kRunner = std::string(STARPATH_SOURCE_DIR) + "/tests/fixtures/runner";

int lineCount(const std::string& s) {
    // Counts line ends, not lines: text without a final newline gives one less, so a message must
    // end its line to count as 1.
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

}  // namespace

TEST(Cli, OptionErrorsAreOneLineAndExitTwo) {
    for (const char* args : {"--bogus", "--frames", "--frames abc", "--scene -1", "--seed 1.5", "--headless --screenshot x.png",
                             "--headless", "--headless --scene 1", "--scene 99 --frames 1 --headless",
                             "--scene 98 --screenshot x.png", "--run /tmp", "--run /dev/zero",
                             "--access-keys foo,bar", "--access-keys space,space", "--access-keys Space,SPACE",
                             "--access-keys space,'keypad nine'", "--access-keys 'left shift,Left Shift'"}) {
        Outcome r = run(args);
        EXPECT_EQ(r.code, 2) << args << "\n" << r.out;
        EXPECT_EQ(lineCount(r.out), 1) << args << "\n" << r.out;
        EXPECT_EQ(r.out.rfind("starpath: ", 0), 0u) << r.out;
    }
}

// Names are taken in any case and read as the keyboard reports them.
TEST(Cli, AccessKeysByTheirNames) {
    Outcome r = run("--headless --frames 1 --scenes " + kRunner + " --access-keys 'Left Shift,x'");
    EXPECT_EQ(r.code, 0) << r.out;
    Outcome unknown = run("--headless --frames 1 --access-keys spacebar,return");
    EXPECT_NE(unknown.out.find("no key is named 'spacebar'"), std::string::npos) << unknown.out;
}

// The area is behind its gate however the game is started.
TEST(Cli, StartOnTheAreaOpensTheGate) {
    const std::string scenes = std::string(STARPATH_SOURCE_DIR) + "/scenes";
    Outcome r = run("--headless --run " + kRunner + "/area-at-start.txt --scene 40 --scenes " + scenes);
    EXPECT_EQ(r.code, 0) << r.out;
}

TEST(Cli, HelpListsOptionsAndScriptCommands) {
    Outcome h = run("--help");
    EXPECT_EQ(h.code, 0);
    for (const char* opt : {"--headless", "--run", "--scene", "--frames", "--seed", "--prefs", "--scenes", "--screenshot"})
        EXPECT_NE(h.out.find(opt), std::string::npos) << opt;
    Outcome s = run("--help-script");
    EXPECT_EQ(s.code, 0);
    for (const char* cmd : {"drag P P", "expect value", "button:OPERATION", "prefs set", "Class#K", "X,Y[,Z]",
                            "expect z", "expect enabled", "expect collider OBJ on|off", "expect nobutton"})
        EXPECT_NE(s.out.find(cmd), std::string::npos) << cmd;
}

TEST(Cli, ScenarioExitCodeFollowsItsExpectations) {
    Outcome ok = run("--headless --run " + kRunner + "/holds.txt --scenes " + kRunner);
    EXPECT_EQ(ok.code, 0) << ok.out;
    Outcome first = run("--headless --run " + kRunner + "/first-place.txt --scenes " + kRunner);
    EXPECT_EQ(first.code, 0) << first.out;
    Outcome bad = run("--headless --run " + kRunner + "/fails.txt --scenes " + kRunner);
    // A failed expectation gives 1, which keeps it apart from the 2 of a wrong command line.
    EXPECT_EQ(bad.code, 1) << bad.out;
    // The 13 is a line in the fixture, so adding or removing lines above it there breaks this
    // check. The text stops at "got " so that the ball's actual position is left open.
    EXPECT_NE(bad.out.find(kRunner + "/fails.txt:13: expected ball at 5,5, got "), std::string::npos) << bad.out;
}

TEST(Cli, BrokenSceneAtStartUpExitsOneWithOneLine) {
    std::string dir = scratch("broken-scenes");
    std::filesystem::create_directories(dir);
    // The 00- prefix of the new name gives the copy build index 0, which --scene 0 asks for.
    // Overwriting lets the test start even if an earlier run left the file.
    std::filesystem::copy_file(kRunner + "/broken-00.json", dir + "/00-broken.json",
                               std::filesystem::copy_options::overwrite_existing);
    Outcome r = run("--headless --scene 0 --frames 5 --scenes " + dir);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(lineCount(r.out), 1) << r.out;
    // The message must name the file, the object and the field, so the whole chain is checked, not
    // only the refusal.
    EXPECT_NE(r.out.find("00-broken.json: object 'o': sprite.picture: asset path '../../etc/passwd' leaves assets/"),
              std::string::npos)
        << r.out;
    // A start scene that no file has is a bad value on the command line.
    Outcome missing = run("--headless --scene 9 --frames 1 --scenes " + dir);
    EXPECT_EQ(missing.code, 2);
    EXPECT_EQ(missing.out, "starpath: --scene 9: no scene file has that build index in " + dir + "\n");
    std::filesystem::remove_all(dir);
}

TEST(Cli, CorruptPrefsStoreIsReportedAndTheGameRuns) {
    std::string path = scratch("corrupt-prefs.db");
    {
        // The inner block closes the stream, so the text is on disk before the program starts.
        std::ofstream out(path, std::ios::binary);
        out << "this is not a database at all, just words";
    }
    Outcome r = run("--headless --run " + kRunner + "/holds.txt --scenes " + kRunner + " --prefs " + path);
    // The scenario's own expectations must still hold, so this shows that play goes on and not
    // merely that the program starts.
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("in memory only"), std::string::npos) << r.out;
    std::ifstream in(path);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "this is not a database at all, just words") << "the broken file is left as it was";
    std::filesystem::remove(path);
}

// Files that are not what they seem make the game unusable from the start (exit 1, one
// line); met later, the load is refused and the current scene kept.
TEST(Cli, BadFilesAtStartUpExitOneAndLaterKeepTheScene) {
    namespace fs = std::filesystem;
    fs::path root = scratch("cli-bad-files");
    fs::remove_all(root);
    // Rebuilds the whole tree, so the damage done by one case cannot leak into the next.
    auto fresh = [&] {
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::copy(kRunner + "/00-plain.json", root / "scenes/00-plain.json");
        fs::copy(std::string(STARPATH_SOURCE_DIR) + "/tests/fixtures/assets", root / "assets", fs::copy_options::recursive);
    };
    const std::string dirs = " --scenes " + (root / "scenes").string() + " --assets " + (root / "assets").string();
    // One way to spoil the tree: make does the damage after fresh, and line is the part of the
    // message that must appear.
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* line;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"start scene is a directory",
              [&] {
                  // The file has to go first, because a directory cannot be created under a name
                  // already in use.
                  fs::remove(root / "scenes/00-plain.json");
                  fs::create_directory(root / "scenes/00-plain.json");
              },
              "00-plain.json: a directory, not a file"},
             {"start scene is a FIFO",
              [&] {
                  fs::remove(root / "scenes/00-plain.json");
                  // Opening a FIFO for reading normally blocks until a writer comes, and none does
                  // here. The program must look at the file type first, or this test would hang.
                  mkfifo((root / "scenes/00-plain.json").c_str(), 0600);
              },
              "00-plain.json: not a regular file"},
             {"catalogue is a directory", [&] { fs::create_directory(root / "assets/pictures/more.json"); },
              "more.json: a directory, not a file"},
             {"two files for one build index",
              [&] { fs::copy(kRunner + "/00-plain.json", root / "scenes/05-a.json"),
                    fs::copy(kRunner + "/00-plain.json", root / "scenes/05-b.json"); },
              "build index 5 has two scene files, 05-a.json and 05-b.json"}}) {
        fresh();
        c.make();
        // No scene is named, so the spoiled file 00-plain.json is met as the start scene.
        Outcome r = run("--headless --frames 2" + dirs);
        EXPECT_EQ(r.code, 1) << c.what << "\n" << r.out;
        EXPECT_EQ(lineCount(r.out), 1) << c.what << "\n" << r.out;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << c.what << "\n" << r.out;
    }
    // Mid-game: a scene that became a directory is refused and the game stays where it is.
    fresh();
    // Scene 0 stays intact, so the program starts normally and meets the directory only when the
    // script loads scene 1.
    fs::create_directory(root / "scenes/01-gone.json");
    // The temporary stream is closed at the end of this statement, so the script is complete
    // before the run.
    std::ofstream(root / "mid.txt") << "frames 1\nload 1\nexpect scene 0\nexpect active ball\n";
    Outcome mid = run("--headless --run " + (root / "mid.txt").string() + dirs);
    EXPECT_EQ(mid.code, 1) << mid.out;
    EXPECT_NE(mid.out.find("mid.txt:2: expected scene 1 to load, got: "), std::string::npos) << mid.out;
    EXPECT_NE(mid.out.find("01-gone.json: a directory, not a file"), std::string::npos) << mid.out;
    EXPECT_EQ(mid.out.find("mid.txt:3"), std::string::npos) << mid.out;
    EXPECT_EQ(mid.out.find("mid.txt:4"), std::string::npos) << mid.out;
    fs::remove_all(root);
}

// With no display to show it on, the game says so and ends, rather than drawing off screen
// where nobody sees it; runs that need no window still work.
TEST(Cli, NoDisplayIsOneLineAndExitOne) {
    // Its own home, so neither the player's progress nor the picture cache is touched.
    const std::string home = scratch("no-display-home");
    std::filesystem::create_directories(home);
    const std::string bare =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER -u XDG_DATA_HOME "
        "-u XDG_CACHE_HOME SDL_AUDIODRIVER=dummy HOME=" +
        home + " ";
    // Trying the window's system libraries (D-Bus) leaves memory they hold to the end; the
    // leak checker watches our own code in the other tests.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string window = bare + "ASAN_OPTIONS=" + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0 ";
    const std::string shot = scratch("no-display.png");
    struct Case {
        std::string env, args;
        int code;
        const char* line;
    };
    const Case cases[] = {
        {window, "--scenes " + kRunner, 1,
         "starpath: cannot open a window (no display: DISPLAY is not set)"},
        {window + "DISPLAY=:1999 ", "--scenes " + kRunner, 1,
         "starpath: cannot open a window (no display answers at DISPLAY=:1999)"},
        {bare, "--headless --frames 3 --scenes " + kRunner, 0, ""},
        {bare, "--screenshot " + shot + " --frames 1 --scenes " + kRunner, 0, ""},
    };
    for (const Case& c : cases) {
        std::string cmd = c.env + STARPATH_BINARY + " " + c.args + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        std::array<char, 4096> buf{};
        while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
        int status = pclose(p);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.code) << cmd << "\n" << out;
        if (*c.line) {
            EXPECT_EQ(lineCount(out), 1) << cmd << "\n" << out;
            EXPECT_EQ(out.rfind(c.line, 0), 0u) << cmd << "\n" << out;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(shot));
    std::filesystem::remove(shot);
    std::filesystem::remove_all(home);
}

// A scenes folder with no scene files in it says what is wrong with it.
TEST(Cli, AFolderWithoutScenesSaysSo) {
    Outcome r = run("--headless --frames 1 --scenes /etc");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "/etc: no scene files here (they are named like 00-cover.json)\n");
}
