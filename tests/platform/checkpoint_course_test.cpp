// The checkpoint course as shipped: the camera's limits, the name plates and their frames,
// the wall, the hazards that take any object, and a course that can be walked to the flag.
#include <fstream>

#include "frame/progress.h"
#include "motion/name_plates.h"
#include "platform/course.h"
#include "platform/hero.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class CheckpointCourse : public SceneTest {
  protected:
    CheckpointCourse() {
        mainSceneStarsScript::completedLevels.fill(false);
        std::ifstream in(std::string(STARPATH_SOURCE_DIR) + "/scenes/12-checkpoint-course.json");
        scene = json::parse(in);
    }
    ~CheckpointCourse() override { mainSceneStarsScript::completedLevels.fill(false); }
    void SetUp() override { loadScene(scene); }
    std::vector<GameObject*> carriers(const std::string& cls) {
        std::vector<GameObject*> out;
        for (auto& o : engine->objects())
            if (o->behaviourByClass(cls)) out.push_back(o.get());
        return out;
    }
    // Puts the hero on a plate: its trigger reports the touch in the next physics step.
    void touch(GameObject& what) {
        obj("boy").setPosition(what.position());
        obj("boy").body->setVelocity({0, 0});
    }
    controlPelakScript& plates() { return obj("ControlGameObject").behaviour<controlPelakScript>(); }
    json scene;
};

TEST_F(CheckpointCourse, CameraFollowsBetweenItsLimitsAndNeverVertically) {
    GameObject& cam = *engine->mainCamera();
    // The scene holds the camera a little low, so the course stands clear of the controls.
    const float y = cam.position().y;
    EXPECT_FLOAT_EQ(y, -1.2f);
    struct {
        float heroX, camX;
    } cases[] = {{-3, 0}, {40, 40}, {200, 170}};
    for (auto c : cases) {
        obj("boy").setPosition({c.heroX, 3, 0});
        frame();
        EXPECT_FLOAT_EQ(cam.position().x, c.camX) << c.heroX;
        EXPECT_EQ(cam.position().y, y);
        EXPECT_EQ(cam.position().z, -10);
    }
    destroy(&obj("boy"));
    frames(2);
    EXPECT_EQ(cam.position(), (Vec3{0, y, -10}));
}

// Two plates taken in one frame both get their frame; the twelfth opens the wall, once.
TEST_F(CheckpointCourse, PlatesFillTheFramesInTheOrderTakenAndTheTwelfthOpensTheWall) {
    auto all = carriers("pelakScript");
    ASSERT_EQ(all.size(), 12u);
    auto& c = plates();
    ASSERT_EQ(c.pelaksFrames.size(), 12u);
    // A plate touched by something else stays.
    GameObject& other = *instantiate(obj("boy"), all[3]->position()).get();
    other.name = "girl";
    frames(2);
    EXPECT_NE(engine->find("plate-bear"), nullptr);
    destroy(&other);

    // Taken last first: frame 0 shows the last plate of the course.
    std::vector<std::string> order;
    for (int i = 11; i >= 0; --i) {
        order.push_back(all[size_t(i)]->sprite->sprite.name);
        if (i == 11 || i == 0) {
            touch(*all[size_t(i)]);
            frames(2);
        } else {
            // Two plates before the controller's next frame.
            c.change = true;
            controlPelakScript::taken.push_back(all[size_t(i)]->sprite->sprite);
            controlPelakScript::taken.push_back(all[size_t(i - 1)]->sprite->sprite);
            order.push_back(all[size_t(--i)]->sprite->sprite.name);
            frame();
        }
        if (order.size() < 12) { EXPECT_TRUE(obj("wallTemp").activeSelf()) << order.size(); }
    }
    for (size_t k = 0; k < 12; ++k) {
        EXPECT_EQ(c.pelaksFrames[k]->sprite.name, order[k]) << k;
        EXPECT_EQ(c.pelaksFrames[k]->size, (Vec2{130, 130}));
    }
    EXPECT_FALSE(obj("wallTemp").activeSelf());
    EXPECT_EQ(c.newCounter, 11);
    auto sounds = takeSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "whoosh"), 1);
    frames(30);
    sounds = takeSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "whoosh"), 0);
}

TEST_F(CheckpointCourse, ATakenPlateSaysItsNameAndGoes) {
    GameObject* cat = engine->find("plate-cat");
    ASSERT_NE(cat, nullptr);
    takeSounds();
    touch(*cat);
    frames(2);
    EXPECT_EQ(engine->find("plate-cat"), nullptr);
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"coin", "say-cat"}));
    EXPECT_EQ(plates().pelaksFrames[0]->sprite.name, "platform-plate-cat");
    EXPECT_EQ(controlPelakScript::pelakSprite.name, "platform-plate-cat");
}

TEST_F(CheckpointCourse, AMineTakesWhateverTouchesItAndLosesASecondLater) {
    GameObject& mine = obj("mine0");
    // Something with a body that is not the hero drops onto the mine.
    json falling = {{"id", "rock"}, {"name", "rock"}, {"position", {mine.position().x, 0}},
                    {"collider", {{"shape", "circle"}, {"radius", 0.3}}}, {"body", json::object()}};
    scene["objects"].push_back(falling);
    loadScene(scene);
    frames(120);
    EXPECT_EQ(engine->find("rock"), nullptr);
    EXPECT_FALSE(obj("mine0").activeSelf());
    EXPECT_TRUE(obj("youLosePanel").activeSelf());
    EXPECT_EQ(engine->timeScale(), 0);
}

// The hazards' places leave the course walkable: every gap can be jumped, no hazard
// stands where a jump over the one before lands, and the plates lie on the way.
TEST_F(CheckpointCourse, LayoutFitsTheHerosJump) {
    const float jumpLength = 6.25f;  // 5 units a second for the 1.25 s of a jump
    std::vector<float> hazards;
    for (auto* o : carriers("bombScript")) hazards.push_back(o->position().x);
    for (auto* o : carriers("mineScript")) hazards.push_back(o->position().x);
    std::sort(hazards.begin(), hazards.end());
    for (size_t i = 1; i < hazards.size(); ++i) EXPECT_GT(hazards[i] - hazards[i - 1], jumpLength + 1) << i;
    EXPECT_EQ(carriers("bombScript").size(), 5u);
    EXPECT_EQ(carriers("mineScript").size(), 2u);
    const float sign = obj("checkPointSign").position().x;
    EXPECT_EQ(obj("boy").behaviour<boyScript>().halfPointSign.get(), &obj("checkPointSign"));
    EXPECT_GT(sign, 60);
    EXPECT_LT(sign, 110);
    EXPECT_LT(obj("wallTemp").position().x, obj("flag").position().x);
    for (auto* p : carriers("pelakScript")) EXPECT_LT(p->position().x, obj("wallTemp").position().x) << p->name;
}

}  // namespace
}  // namespace sp::test

namespace sp::test {
namespace {

class CheckpointFlag : public SceneTest {
  protected:
    void SetUp() override { loadRealScene(12); }
};

// Only the "Player" wins at the flag; another body bumping into it changes nothing.
TEST_F(CheckpointFlag, OnlyThePlayerWinsAtTheFlag) {
    GameObject& flag = obj("flag");
    GameObject& other = *instantiate(obj("boy"), flag.position() + Vec3{0, 3, 0}).get();
    other.name = "girl";
    other.tag = "Untagged";
    seconds(1.5f);
    EXPECT_TRUE(obj("controlButtons").activeSelf());
    EXPECT_FALSE(mainSceneStarsScript::completedLevels[10]);
    obj("boy").setPosition(flag.position() + Vec3{-1.2f, 0, 0});
    raw.virtualAxes["Horizontal"] = 1;
    seconds(0.5f);
    EXPECT_FALSE(obj("controlButtons").activeSelf());
    EXPECT_TRUE(mainSceneStarsScript::completedLevels[10]);
}

}  // namespace
}  // namespace sp::test

namespace sp::test {
namespace {

// The plates' restart control reloads the course: every plate and the wall are back.
TEST_F(CheckpointFlag, PlatesRestartReloadsTheCourse) {
    obj("boy").setPosition(obj("plate-cat").position());
    frames(2);
    ASSERT_EQ(engine->find("plate-cat"), nullptr);
    obj("ControlGameObject").behaviour<controlPelakScript>().restart();
    frames(2);
    EXPECT_NE(engine->find("plate-cat"), nullptr);
    EXPECT_TRUE(obj("wallTemp").activeSelf());
    EXPECT_EQ(obj("ControlGameObject").behaviour<controlPelakScript>().newCounter, 0);
    EXPECT_NEAR(obj("boy").position().x, -5, 0.2f);
}

}  // namespace
}  // namespace sp::test
