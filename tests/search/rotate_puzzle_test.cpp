// Rotating picture puzzles: quarter turns kept exact, the upright test in the world, and
// each controller's ending once.
#include "search/rotate_puzzle.h"

#include <fstream>

#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class RotatePuzzle : public SceneTest {
  protected:
    static json shipped(int index) {
        std::ifstream in(kSource +
                         (index == 24 ? "/scenes/24-tiles-show.json" : "/scenes/25-tiles.json"));
        return json::parse(in);
    }
    // The shipped scene with the tiles' starting rotations set as given (degrees).
    void loadWithRotations(int index, std::vector<float> degrees) {
        json s = shipped(index);
        for (auto& o : s["objects"])
            if (o["id"].get<std::string>().rfind("tile", 0) == 0)
                o["rotation"] = degrees.at(size_t(std::stoi(o["id"].get<std::string>().substr(4))));
        loadScene(s, index);
        takeSounds();
    }
    RotatePuzzleScript& tile(int i) { return beh<RotatePuzzleScript>("tile" + std::to_string(i)); }
};

TEST_F(RotatePuzzle, FourTouchesBringATileBackWithFourSounds) {
    loadRealScene(25);
    takeSounds();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        float start = obj("tile" + std::to_string(i)).localRotation;
        int q = tile(i).quarterTurns();
        for (int k = 1; k <= 4; ++k) {
            tap("tile" + std::to_string(i));
            EXPECT_EQ(tile(i).quarterTurns(), (q + k) % 4);
            EXPECT_EQ(
                std::fmod(obj("tile" + std::to_string(i)).localRotation - start + 3600.f, 360.f),
                float(90 * (k % 4)));
        }
        EXPECT_EQ(obj("tile" + std::to_string(i)).localRotation, start);
        EXPECT_EQ(count(takeSounds(), "tiles-turn"), 4);
    }
}

// Upright means a whole number of full turns in the world: a half turn is not, a parent's
// quarter turns add to the tile's own, and a parent between quarter turns never allows it.
TEST_F(RotatePuzzle, UprightInTheWorldExactly) {
    struct Case {
        float parent, own;
        bool upright;
    } cases[] = {{0, 0, true},    {0, 180, false}, {0, 90, false},  {0, -360, true}, {0, 720, true},
                 {90, 270, true}, {90, 0, false},  {-90, 90, true}, {45, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.parent) + " + " + std::to_string(c.own));
        loadObjects(json::parse(R"([{"id": "p", "name": "p", "rotation": )" +
                                std::to_string(c.parent) + R"(,
            "children": [{"id": "t", "name": "t", "rotation": )" +
                                std::to_string(c.own) + R"(, "audio": {},
                "collider": {"size": [1, 1]}, "behaviours": [{"class": "RotatePuzzleScript"}]}]}])"));
        EXPECT_EQ(beh<RotatePuzzleScript>("t").upright(), c.upright);
    }
}

// The end sequence runs once, at once if every tile starts upright; the win comes 12 s (with
// the slide show) or 5 s later; touches then change nothing, and the next load unlocks.
TEST_F(RotatePuzzle, AllUprightAtTheStartSolvesOnTheFirstFrameOnce) {
    for (int index : {24, 25}) {
        SCOPED_TRACE(index);
        mainSceneStarsScript::completedLevels.fill(false);
        loadWithRotations(index, {0, 360, 0, -360, 0, 720});
        EXPECT_TRUE(obj("sparkleParticleSystem").activeSelf());
        EXPECT_TRUE(mainSceneStarsScript::completedLevels[size_t(index - 2)]);
        EXPECT_FALSE(RotatePuzzleScript::allowedrotate);
        tap("tile0");
        EXPECT_EQ(tile(0).quarterTurns(), 0);
        EXPECT_EQ(count(takeSounds(), "tiles-turn"), 0);
        float delay = index == 24 ? 12.f : 5.f;
        if (index == 24) {
            EXPECT_TRUE(obj("nasheed").activeSelf());
            EXPECT_FALSE(obj("slideShow").activeSelf());
            seconds(2.05f);
            EXPECT_TRUE(obj("slideShow").activeSelf());
            seconds(delay - 2.05f - 0.2f);
        } else {
            seconds(delay - 0.2f);
        }
        EXPECT_FALSE(obj("youWinPanel").activeSelf());
        seconds(0.3f);
        EXPECT_TRUE(obj("youWinPanel").activeSelf());
        EXPECT_FALSE(obj("puzzleControl").behaviours.front()->isScheduled("win"));
    }
    loadRealScene(25);
    EXPECT_TRUE(RotatePuzzleScript::allowedrotate);
}

TEST_F(RotatePuzzle, BadTilesAreSaid) {
    loadWithRotations(25, {0, 45, 0, 0, 0, 0});
    EXPECT_EQ(takeErrors(), std::vector<std::string>{
                                "RotatePuzzleScript on 'tile1': starts at 45.000000 degrees, "
                                "between quarter turns, so it can never stand upright"});
    seconds(1);
    EXPECT_FALSE(obj("sparkleParticleSystem").activeSelf());

    json s = shipped(25);
    for (auto& o : s["objects"])
        if (o["id"] == "puzzleControl")
            o["behaviours"][0]["fields"]["pictures"] = {"tile0", "tile1"};
    loadScene(s, 25);
    EXPECT_EQ(takeErrors(), std::vector<std::string>{
                                "rotatePuzzleSonscript on 'puzzleControl': pictures needs six "
                                "tiles, has 2"});
    seconds(1);
    EXPECT_EQ(takeErrors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace sp::test
