// The real binary: options, exit codes, scenario files and bad scene files at start-up.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Outcome {
    int code;
    std::string out;
};

Outcome run(const std::string& args) {
    std::string cmd = std::string(STARPATH_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

const std::string kRunner = std::string(STARPATH_SOURCE_DIR) + "/tests/fixtures/runner";

int lineCount(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

}  // namespace

TEST(Cli, OptionErrorsAreOneLineAndExitTwo) {
    for (const char* args : {"--bogus", "--frames", "--frames abc", "--scene -1", "--seed 1.5", "--headless --screenshot x.png",
                             "--headless", "--headless --scene 1", "--scene 99 --frames 1 --headless",
                             "--scene 98 --screenshot x.png"}) {
        Outcome r = run(args);
        EXPECT_EQ(r.code, 2) << args << "\n" << r.out;
        EXPECT_EQ(lineCount(r.out), 1) << args << "\n" << r.out;
        EXPECT_EQ(r.out.rfind("starpath: ", 0), 0u) << r.out;
    }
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
    EXPECT_EQ(bad.code, 1) << bad.out;
    EXPECT_NE(bad.out.find(kRunner + "/fails.txt:13: expected ball at 5,5, got "), std::string::npos) << bad.out;
}

TEST(Cli, BrokenSceneAtStartUpExitsOneWithOneLine) {
    std::string dir = ::testing::TempDir() + "broken-scenes";
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(kRunner + "/broken-00.json", dir + "/00-broken.json",
                               std::filesystem::copy_options::overwrite_existing);
    Outcome r = run("--headless --scene 0 --frames 5 --scenes " + dir);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(lineCount(r.out), 1) << r.out;
    EXPECT_NE(r.out.find("00-broken.json: object 'o': sprite.picture: asset path '../../etc/passwd' leaves assets/"),
              std::string::npos)
        << r.out;
    // A start scene that no file has is a bad value on the command line.
    Outcome missing = run("--headless --scene 9 --frames 1 --scenes " + dir);
    EXPECT_EQ(missing.code, 2);
    EXPECT_EQ(missing.out, "starpath: --scene 9: no scene file has that build index in " + dir + "\n");
}

TEST(Cli, CorruptPrefsStoreIsReportedAndTheGameRuns) {
    std::string path = ::testing::TempDir() + "corrupt-prefs.db";
    {
        std::ofstream out(path, std::ios::binary);
        out << "this is not a database at all, just words";
    }
    Outcome r = run("--headless --run " + kRunner + "/holds.txt --scenes " + kRunner + " --prefs " + path);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("in memory only"), std::string::npos) << r.out;
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "this is not a database at all, just words") << "the broken file is left as it was";
}
