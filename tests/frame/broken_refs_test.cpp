// Empty scene-set clips and pictures follow the rule of objects: using one is a broken
// scene, told in one line, and the hook or operation that met it stops there.
#include <fstream>

#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class BrokenRefsTest : public SceneTest {};

TEST_F(BrokenRefsTest, AnEmptyClipIsOneLineAndStopsTheOperation) {
    loadActivity(5, R"("ControlGameObject": {"behaviours": [{"class": "MainControlGameScript",
                       "fields": {"pauseSound": null, "hasTimerOrCounter": true,
                                  "timerOrCounter": "counterBarFrame"}}]})");
    ASSERT_TRUE(shown("counterBarFrame"));
    click("pauseBtn");
    EXPECT_EQ(takeErrors(),
              std::vector<std::string>{"broken reference: scene 5, object 'ControlGameObject', behaviour "
                                       "MainControlGameScript, hook pauseOrUnpauseScene, field "
                                       "'pauseSound': no sound clip set"});
    // What came before the sound happened; what comes after it did not.
    EXPECT_TRUE(shown("pausePanel"));
    EXPECT_EQ(engine->timeScale(), 0);
    EXPECT_TRUE(shown("counterBarFrame"));
    EXPECT_EQ(takeSounds(), std::vector<std::string>{});
}

TEST_F(BrokenRefsTest, AnEmptyPictureIsOneLineAndStopsTheHook) {
    nlohmann::json home = nlohmann::json::parse(std::ifstream(kSource + "/scenes/01-home.json"));
    for (auto& o : home["objects"])
        if (o["id"] == "homeControl") o["behaviours"][0]["fields"]["yellowStars"] = nullptr;
    engine->prefs().setInt("4", 0);
    loadScene(home, 1);
    EXPECT_EQ(takeErrors(),
              std::vector<std::string>{"broken reference: scene 1, object 'homeControl', behaviour "
                                       "mainSceneStarsScript, hook sceneStart, field 'yellowStars': "
                                       "no picture set"});
    EXPECT_EQ(count(takeLog(), "25"), 0);  // the painting loop stopped at star 4
    EXPECT_EQ(obj("star04").sprite->sprite.name, "ui-star-white");
}

TEST_F(BrokenRefsTest, ASourceWithoutAStartClipComesOnSilently) {
    loadObjects({{{"id", "music"}, {"active", false}, {"audio", {{"playOnStart", true}}}}});
    obj("music").setActive(true);
    frames(1);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{});
}

}  // namespace
}  // namespace sp::test
