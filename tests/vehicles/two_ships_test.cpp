// The scenario of two ships hit in one frame, played by the game itself on a fixture scene
// built over the shipped ship scene.
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class TwoShipsScenario : public SceneTest {};

TEST_F(TwoShipsScenario, BothShipsCountOnTheBar) {
    const fs::path fixtures = fs::path(kSource) / "tests/fixtures/vehicles";
    fs::copy_file(fs::path(kSource) / "scenes/17-ships.json", scratch("ships.json"));
    fs::copy_file(fixtures / "17-two-ships.json", scratch("17-two-ships.json"));
    std::string cmd = std::string(STARPATH_BINARY) + " --headless --scenes " + scratch("") + " --run " +
                      (fixtures / "two-ships.txt").string() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_EQ(out.find("expected"), std::string::npos) << out;
}

}  // namespace
}  // namespace sp::test
