// The cedar climb as shipped: the layout over many seeds, the cedar's steering, wrap and
// count, the bounce only from above, the camera that only rises, and an autopilot that
// tilts towards the platforms and wins under 20 seeds with the bar full before the flag.
#include "platform/cedar.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "frame/bars.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class CedarClimb : public SceneTest {
  protected:
    void loadCedar(std::uint32_t seed) {
        std::ifstream in(kSource + "/scenes/15-cedar-climb.json");
        scene = json::parse(in);
        engine->seed(seed);
        loadScene(scene, 15);
    }
    std::vector<GameObject*> platforms() {
        std::vector<GameObject*> out;
        for (auto& o : engine->objects())
            if (o->tryBehaviour<platformScript>() && o->name != "startPlatform") out.push_back(o.get());
        return out;
    }
    GameObject& cedar() { return obj("cedar"); }
    cedarScript& climb() { return cedar().behaviour<cedarScript>(); }
    bool won() { return mainSceneStarsScript::completedLevels[13]; }

    // Tilts towards the highest platform within reach of each bounce.
    struct Autopilot {
        float targetX = 0;
        bool aimed = false;
        float tilt = 0;
    };
    void steer(Autopilot& a) {
        GameObject* c = engine->find("cedar");
        if (!c || !c->activeInHierarchy()) return;
        const Vec3 p = c->position();
        const float vy = c->body->velocity().y;
        if (vy > 8 && !a.aimed) {
            // The highest platform that the top of this bounce clears with room to land.
            const float apex = p.y + vy * vy / (2 * 9.81f);
            float best = -1e9f;
            for (GameObject* q : platforms()) {
                float y = q->position().y;
                if (y > p.y + 0.5f && y <= apex - 0.8f && y > best) {
                    best = y;
                    a.targetX = q->position().x;
                }
            }
            // Near the top: the flag.
            if (best < -1e8f) a.targetX = 0;
            a.aimed = true;
        }
        if (vy < 0) a.aimed = false;
        float dx = a.targetX - p.x;
        dx -= 6 * std::round(dx / 6);  // out at one side, in at the other
        a.tilt = std::clamp(dx * 2, -1.f, 1.f);
        a.tilt = std::round(a.tilt * 10) / 10;
        raw.acceleration = {a.tilt, 0, -0.8f};
    }
    json scene;
};

TEST_F(CedarClimb, LayoutOver50Seeds) {
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        loadCedar(seed);
        auto ps = platforms();
        ASSERT_EQ(ps.size(), 110u);
        int first = 0;
        float y = 0;
        for (size_t i = 0; i < ps.size(); ++i) {
            const Vec3 p = ps[i]->position();
            EXPECT_GE(p.y - y, 1 - 1e-4f);
            EXPECT_LE(p.y - y, 1.5f + 1e-4f);
            EXPECT_LE(std::fabs(p.x), 2.3f);
            if (ps[i]->name == "platformCloud") {
                ++first;
                EXPECT_EQ(i % 8, 0u) << i;
            }
            y = p.y;
        }
        EXPECT_EQ(first, 14);
        const float h = obj("ControlGameObject").behaviour<platformGenerator>().heightOfFlag;
        EXPECT_FLOAT_EQ(h, y + 0.5f);
        EXPECT_EQ(obj("flag").position(), (Vec3{0, h, 0}));
        EXPECT_GE(h, 110.5f);
        EXPECT_LE(h, 165.5f);
    }
}

// The bar counts hundredths of the flag's height above where the cedar was at 0.1 s; the
// cedar starts low enough that the hundredth step comes before it can touch the flag.
TEST_F(CedarClimb, TheFullBarComesBeforeTheFlag) {
    loadCedar(7);
    seconds(0.15f);
    auto& c = climb();
    const float h = c.heightOfFlag;
    EXPECT_FLOAT_EQ(c.tenthofHeight, h / 100);
    const float fullAt = c.cedarHieght + h;
    const GameObject& flag = obj("flag");
    const float touchAt = flag.position().y - flag.collider->shape.size.y / 2 - cedar().collider->shape.radius;
    EXPECT_LT(fullAt + 1, touchAt);
    EXPECT_EQ(obj("counterBar").behaviour<linearCounterScript>().maxCount, 100);
}

TEST_F(CedarClimb, SteersWithTheTiltWrapsAtThreeAndCountsEachHundredthOnce) {
    loadCedar(3);
    GameObject& c = cedar();
    c.body->setGravityScale(0);
    c.body->setVelocity({0, 0});
    c.setPosition({0, 0, 0});
    seconds(0.2f);
    raw.acceleration = {-1, 0, 0};
    frames(3);
    EXPECT_FLOAT_EQ(c.body->velocity().x, -10);
    c.setPosition({-3, 5, 0});
    frame();
    EXPECT_NEAR(c.position().x, 3 - 10.0f / 60 * 0, 0.2f);
    EXPECT_NEAR(c.position().y, 5, 1e-4f);
    raw.acceleration = {0, 0, -1};
    frames(2);
    c.setPosition({3, 5, 0});
    frame();
    EXPECT_NEAR(c.position().x, -3, 1e-4f);
    // Climbing and falling back: a height already counted is not counted again.
    auto& s = climb();
    c.setPosition({0, 9, 0});
    frame();
    const float before = s.cedarHieght;
    frames(3);
    const float counted = s.cedarHieght;
    EXPECT_GT(counted, before);
    c.setPosition({0, -2, 0});
    frames(3);
    EXPECT_EQ(s.cedarHieght, counted);
}

TEST_F(CedarClimb, BouncesOnlyWhenComingDownOntoAPlatform) {
    loadCedar(2);
    GameObject& c = cedar();
    GameObject& p = *platforms()[0];
    const Vec3 at = p.position();
    // From below: through it, no bounce.
    c.setPosition(at + Vec3{0, -1, 0});
    c.body->setVelocity({0, 6});
    takeSounds();
    frames(10);
    EXPECT_EQ(count(takeSounds(), "boing"), 0);
    // From above, falling fast: up again at exactly the platform's speed.
    c.setPosition(at + Vec3{0, 1.2f, 0});
    c.body->setVelocity({0, -15});
    int bounced = -1;
    for (int i = 0; i < 20 && bounced < 0; ++i) {
        frame();
        if (c.body->velocity().y > 0) bounced = i;
    }
    ASSERT_GE(bounced, 0);
    EXPECT_NEAR(c.body->velocity().y, 10, 0.25f);
    EXPECT_EQ(count(takeSounds(), "boing"), 1);
}

TEST_F(CedarClimb, CameraRisesWithTheCedarButNeverFallsOrMovesSideways) {
    loadCedar(4);
    GameObject& cam = *engine->mainCamera();
    cedar().body->setGravityScale(0);
    cedar().setPosition({2, 20, 0});
    frame();
    EXPECT_EQ(cam.position(), (Vec3{0, 20, -10}));
    cedar().setPosition({2, 10, 0});
    frames(3);
    EXPECT_EQ(cam.position().y, 20);
    cedar().setPosition({-2, 400, 0});
    frame();
    EXPECT_EQ(cam.position(), (Vec3{0, 310, -10}));
}

TEST_F(CedarClimb, FallingBelowTheViewLoses) {
    loadCedar(5);
    seconds(0.5f);
    // Anything else in the zone is ignored; the cedar is lost at once.
    instantiate(obj("startPlatform"), engine->mainCamera()->position() + Vec3{0, -6.6f, 10});
    frames(2);
    EXPECT_FALSE(obj("youLosePanel").activeSelf());
    cedar().setPosition(engine->mainCamera()->position() + Vec3{0, -6.6f, 10});
    frames(2);
    EXPECT_EQ(engine->find("cedar"), nullptr);
    EXPECT_TRUE(obj("youLosePanel").activeSelf());
}

// Writes the scenario of seed 1 when STARPATH_RECORD_CEDAR names a file.
TEST_F(CedarClimb, AutopilotWinsUnder20Seeds) {
    const char* record = std::getenv("STARPATH_RECORD_CEDAR");
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        mainSceneStarsScript::completedLevels.fill(false);
        loadCedar(seed);
        Autopilot a;
        std::ofstream out;
        if (record && seed == 1) out.open(record);
        float lastTilt = 99;
        int since = 0, completedAt = -1, flagAt = -1;
        for (int f = 0; f < 60 * 90 && !obj("youWinPanel").activeSelf(); ++f) {
            steer(a);
            if (out && a.tilt != lastTilt) {
                if (since) out << "frames " << since << "\n";
                out << "tilt " << a.tilt << " 0 -0.8\n";
                lastTilt = a.tilt;
                since = 0;
            }
            frame();
            if (std::getenv("CEDAR_TRACE") && f < 400 && f % 5 == 0)
                printf("%d %.3f %.3f v=%.3f tilt=%.1f tx=%.2f\n", f, cedar().position().x, cedar().position().y,
                       cedar().body->velocity().y, a.tilt, a.targetX);
            ++since;
            auto mark = [&](const char* checks) {
                if (!out) return;
                out << "frames " << since << "\n" << checks;
                since = 0;
            };
            if (completedAt < 0 && won()) {
                completedAt = f;
                mark("# The bar is full: the star is marked, the cedar still climbing.\n"
                     "expect value mainSceneStarsScript.completedLevels[13] true\n"
                     "expect value linearCounterScript.counter 100\nexpect inactive flagWithCedar\n");
            }
            if (flagAt < 0 && obj("flagWithCedar").activeSelf()) {
                flagAt = f;
                mark("# At the flag: the cedar on it, sparkles, the bar hidden.\n"
                     "expect inactive cedar\nexpect active flagSparkles\nexpect inactive counterBarFrame\n");
            }
            ASSERT_FALSE(obj("youLosePanel").activeSelf()) << "fell at frame " << f;
        }
        if (out) out << "frames " << since << "\n";
        EXPECT_TRUE(obj("youWinPanel").activeSelf()) << "at " << since << " " << cedar().position().y;
        ASSERT_GE(completedAt, 0);
        if (flagAt >= 0) { EXPECT_LE(completedAt, flagAt) << "the bar is full first"; }
    }
}

// One switch, as its access block has it (left, level, right, level): level, the cedar
// bounces on its platform; for the next one a press sets it going, a second stops it over
// the platform. That plan wins under 10 seeds with presses at least 2/3 s apart, so the way
// of pressing is fair. Writes the scenario of seed 1 when STARPATH_RECORD_CEDAR_SWITCH
// names a file.
TEST_F(CedarClimb, OneSwitchGoAndStopWinsUnder10Seeds) {
    const char* record = std::getenv("STARPATH_RECORD_CEDAR_SWITCH");
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        mainSceneStarsScript::completedLevels.fill(false);
        loadCedar(seed);
        engine->access().setMode(AccessMode::OneSwitch);
        std::ofstream out;
        if (record && seed == 1) out.open(record);
        Autopilot a;
        int since = 0, presses = 0, last = -1000;
        for (int f = 0; f < 60 * 150 && !obj("youWinPanel").activeSelf(); ++f) {
            GameObject* c = engine->find("cedar");
            bool press = false;
            if (c && c->activeInHierarchy() && engine->access().ready() && f - last >= 40) {
                steer(a);  // only for its aim
                const float x = c->position().x, lean = engine->input().acceleration().x;
                auto ahead = [&](float way) {  // how far on to the aim going that way, round the sides
                    float d = way > 0 ? a.targetX - x : x - a.targetX;
                    return d - 6 * std::floor(d / 6);
                };
                if (lean == 0) {
                    float d = std::fabs(a.targetX - x);
                    press = std::min(d, 6 - d) > 0.6f;
                } else {
                    float d = ahead(lean);
                    press = d < 0.3f || d > 5.7f;
                }
            }
            if (press) {
                if (out) out << (since ? "frames " + std::to_string(since) + "\n" : "") << "switch 1\n";
                since = -1;
                ++presses;
                last = f;
                engine->access().pressSwitch(1);
            }
            frame();
            ++since;
            ASSERT_FALSE(obj("youLosePanel").activeSelf()) << "fell at frame " << f;
        }
        if (out) out << "frames " << since << "\n";
        EXPECT_TRUE(obj("youWinPanel").activeSelf()) << "after " << presses << " presses";
        EXPECT_TRUE(won());
    }
}

}  // namespace
}  // namespace sp::test
