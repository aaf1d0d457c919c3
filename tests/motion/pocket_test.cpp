// The pocket and the rain of falling objects: the finger's offset, what is taken and what
// refused (each catch a step, also two in one frame), the spawner's rhythm and band, and
// the zone below that removes whatever falls in.
#include "motion/pocket.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "frame/bars.h"
#include "motion/falling.h"
#include "tests/vehicles/vehicle_harness.h"

namespace sp::test {
namespace {

class PocketScene : public VehicleTest {
  protected:
    // Scene 27 as shipped, without its rain unless asked, so tests drop what they want.
    void loadPocket(bool rain = false, std::uint32_t seed = 1) {
        json s = sceneFile("27-pocket.json");
        if (!rain) objectIn(s, "spawner").erase("behaviours");
        engine->seed(seed);
        mainSceneStarsScript::completedLevels.fill(false);  // won by the run before
        loadScene(s, 27);
        seconds(1);
        takeSounds();
    }
    Vec3 pocket() { return obj("pocket").position(); }
    float bar() { return beh<linearCounterScript>("counterBar").counter; }
    // A finger held at these world points in turn, one frame each.
    void finger(std::initializer_list<Vec3> path) {
        for (Vec3 p : path) fingerDown(p);
    }
    // Something dropped right into the pocket's mouth.
    ObjRef dropIn(const std::string& templateId, float dx = 0) {
        return clone(templateId, pocket() + Vec3{dx, 0.2f, 0}).ref();
    }
};

TEST_F(PocketScene, TheFingerMovesThePocketFromWhereverItComesDown) {
    loadPocket();
    Vec3 start = pocket();
    // Down and up again without moving: the pocket stays.
    finger({{-6, 2, 0}, {-6, 2, 0}});
    release();
    frames(2);
    EXPECT_EQ(pocket(), start);

    // Far from the pocket, then a unit to the right: the pocket goes a unit to the right.
    finger({{-6, 2, 0}, {-5, 2, 0}});
    frames(1);
    EXPECT_NEAR(pocket().x, start.x + 1, 1e-3);
    EXPECT_NEAR(pocket().y, start.y, 1e-3);
    auto& p = beh<pocketMoveScript>("pocket");
    EXPECT_NEAR(p.deltaX, -6 - start.x, 1e-3);
    EXPECT_NEAR(p.deltaY, 2 - start.y, 1e-3);

    // A second finger is not followed; lifting the first stops the pocket dead.
    fingerCount = 2;
    raw.fingers = {{0, engine->worldToScreen({-5, 2, 0})}, {1, engine->worldToScreen({4, -4, 0})}};
    frames(3);
    raw.fingers[1].pos = engine->worldToScreen({0, 0, 0});
    frames(3);
    EXPECT_NEAR(pocket().x, start.x + 1, 1e-3);
    fingerCount = 1;
    release();
    frames(2);
    EXPECT_EQ(obj("pocket").body->velocity(), Vec2(0, 0));
}

// However far the finger goes, the pocket stays on the screen, below the rain's start.
TEST_F(PocketScene, ThePocketStaysOnTheScreen) {
    loadPocket();
    Vec3 start = pocket();
    finger({start, start + Vec3{20, 20, 0}});
    frames(2);
    EXPECT_EQ(pocket().x, 7.6f);
    EXPECT_EQ(pocket().y, 2.0f);
    finger({start + Vec3{-30, -20, 0}});
    frames(2);
    EXPECT_EQ(pocket().x, -7.6f);
    EXPECT_EQ(pocket().y, -3.6f);
    release();

    // The finger's whole reach on the screen, from the top edge to the bottom one, moves the
    // pocket for a step as far below as the finger has gone: never into the zone that
    // removes the rain.
    const float top = 4.99f, bottom = -4.99f;
    for (float x : {-8.8f, 0.f, 8.8f}) {
        SCOPED_TRACE(x);
        fingerDown({x, top, 0});
        for (float y = top; y >= bottom; y -= 0.25f) fingerDown({x, y, 0});
        frames(2);
        ASSERT_NE(engine->find("pocket"), nullptr) << "the pocket was removed with the rain";
        EXPECT_EQ(pocket().y, -3.6f);
        release();
    }
}

TEST_F(PocketScene, MoneyIsTakenToolsRefusedAndAnythingElsePasses) {
    loadPocket();
    // A tool before any money takes the bar below empty, without a loss.
    ObjRef tool = dropIn("wrench");
    frames(2);
    EXPECT_FALSE(tool);
    EXPECT_EQ(bar(), -1);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"buzz"});
    seconds(1.5f);
    EXPECT_FALSE(shown("youLosePanel"));

    ObjRef coin = dropIn("coin");
    frames(2);
    EXPECT_FALSE(coin);
    EXPECT_EQ(bar(), 0);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"pocket-yum"});

    GameObject& ball = clone("coin", pocket() + Vec3{0, 0.2f, 0});
    ball.tag = "Untagged";
    frames(3);
    EXPECT_TRUE(ball.ref());
    EXPECT_EQ(bar(), 0);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{});
}

// Both coins count though they fall in one frame.
TEST_F(PocketScene, TwoCoinsInOneFrameStepTheBarTwice) {
    loadPocket();
    dropIn("coin", -0.4f);
    dropIn("note", 0.4f);
    frames(2);
    EXPECT_EQ(bar(), 2);
}

TEST_F(PocketScene, TheLastStepTakenAwayLosesAfterASecond) {
    loadPocket();
    dropIn("coin");
    frames(2);
    dropIn("hammer");
    frames(2);
    EXPECT_EQ(bar(), 0);
    seconds(0.9f);
    EXPECT_FALSE(shown("youLosePanel"));
    seconds(0.2f);
    EXPECT_TRUE(shown("youLosePanel"));
}

TEST_F(PocketScene, EightCatchesWinAndTheLastWinPanelHasNoNext) {
    loadPocket();
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(completed(25)) << i << " caught";
        dropIn(i % 2 ? "note" : "coin");
        frames(2);
    }
    EXPECT_TRUE(completed(25));
    seconds(2.1f);
    EXPECT_TRUE(shown("youWinPanel"));
    EXPECT_FALSE(shown("winNextBtn"));
    EXPECT_TRUE(shown("winHomeBtn"));
    EXPECT_TRUE(shown("winRepeatBtn"));
}

// The rain as shipped, against a pocket that stands still and one a child moves.
class PocketRain : public PocketScene {
  protected:
    enum class End { Won, Lost, RanOn };
    // Plays up to three minutes, the finger on the pocket moved by `aim` each frame.
    template <class Aim>
    End play(Aim aim) {
        for (int f = 0; f < 180 * 60; ++f) {
            fingerDown(aim());
            if (completed(25)) return End::Won;
            if (shown("youLosePanel")) return End::Lost;
        }
        return End::RanOn;
    }
    // An unhurried child: under the next coin or note to come down (3 units a second at most),
    // stepping aside from a tool that would fall in first.
    Vec3 towardsTheMoney() {
        const float reach = 3.f / 60;
        Vec3 at = pocket();
        const ShapeDef& mouthShape = obj("pocket").collider->shape;
        float mouth = at.y + mouthShape.offset.y;
        auto soon = [&](GameObject* o) {  // seconds until it is down at the pocket's mouth
            float g = 9.81f * o->body->def.gravityScale;
            float v = -o->body->velocity().y, d = std::max(0.f, o->position().y - mouth);
            return (std::sqrt(v * v + 2 * g * d) - v) / g;
        };
        // Near enough to fall in, with a hand's breadth to spare.
        auto near = [&](GameObject* o, float x) {
            return std::abs(o->position().x - x) <
                   mouthShape.size.x / 2 + o->collider->shape.radius + 0.15f;
        };
        GameObject* next = nullptr;
        for (GameObject* o : engine->findAllWithTag("money"))
            if (o->position().y > mouth - 0.3f && (!next || soon(o) < soon(next))) next = o;
        float goal = next ? next->position().x : at.x;
        auto worth = [&](float x) {
            float w = -0.4f * std::abs(x - goal);
            for (GameObject* o : engine->findAllWithTag("tool"))
                if (o->position().y > mouth - 0.6f && near(o, x) && soon(o) < 1.5f)
                    w -= 6 / (0.2f + soon(o));
            return w;
        };
        float best = at.x;
        for (int k = -10; k <= 10; ++k) {
            float x = at.x + float(k) * reach * 2.4f;
            if (worth(x) > worth(best)) best = x;
        }
        at.x += std::clamp(best - at.x, -reach, reach);
        return at;
    }
};

// A catching game is not won by doing nothing: wherever it is left, the pocket takes more
// tools than money, and the bar never fills.
TEST_F(PocketRain, APocketLeftStandingNeverWins) {
    for (float x : {0.f, -1.5f, 2.5f})
        for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
            SCOPED_TRACE(testing::Message() << "x " << x << ", seed " << seed);
            loadPocket(true, seed);
            Vec3 at = pocket();
            finger({at, {x, at.y, 0}});
            EXPECT_NE(play([&] { return Vec3{x, at.y, 0}; }), End::Won);
        }
}

// ...while a slow child who goes after the money wins, in well under a minute.
TEST_F(PocketRain, GoingAfterTheMoneyWins) {
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        loadPocket(true, seed);
        double start = engine->time();
        finger({pocket()});
        EXPECT_EQ(play([&] { return towardsTheMoney(); }), End::Won);
        EXPECT_LT(engine->time() - start, 60);
    }
}

class FallingObjects : public VehicleTest {
  protected:
    void loadRain(json templates, float spawnRate, float spawnerX = 0) {
        json ids = json::array();
        for (auto& t : templates) ids.push_back(t["id"]);
        json spawner = {{"id", "spawner"},
                        {"name", "spawner"},
                        {"position", {spawnerX, 4, 0}},
                        {"behaviours",
                         {{{"class", "spawnFallingObjectsScript"},
                           {"fields", {{"fallingObjects", ids}, {"spawnRate", spawnRate}}}}}}};
        json remover = {{"id", "remover"},
                        {"position", {0, -6, 0}},
                        {"collider", {{"size", {40, 1}}, {"trigger", true}}},
                        {"behaviours", {{{"class", "destroyFallingObjectsScript"}}}}};
        json cam = {{"id", "cam"}, {"position", {0, 0, -10}}, {"camera", json::object()}};
        loadScene(json{{"objects", {cam, spawner, remover}}, {"templates", templates}});
    }
    static json faller(const char* id, const char* tag) {
        return {{"id", id},
                {"name", id},
                {"tag", tag},
                {"body", {{"type", "dynamic"}, {"gravityScale", 0}}},
                {"collider", {{"shape", "circle"}, {"radius", 0.3}, {"trigger", true}}},
                {"behaviours", {{{"class", "fallingObjectScript"}}}}};
    }
    spawnFallingObjectsScript& spawner() { return beh<spawnFallingObjectsScript>("spawner"); }
    int fallen() { return countTagged("money") + countTagged("tool"); }
};

TEST_F(FallingObjects, OneAtOnceThenOneEverySpawnRateAndNeverMoreThanOneAFrame) {
    loadRain({faller("coin", "money"), faller("wrench", "tool")}, 2);
    EXPECT_EQ(fallen(), 1);  // the first frame whose time is past 0
    seconds(1.9f);
    EXPECT_EQ(fallen(), 1);
    seconds(0.2f);
    EXPECT_EQ(fallen(), 2);
    EXPECT_NEAR(spawner().nextSpawn, engine->time() + 2, 0.1);
    // A long frame (game time is capped at a third of a second a frame) that passes
    // several spawn times makes one, and the next is counted from it.
    spawner().spawnRate = 0.1f;
    spawner().nextSpawn = float(engine->time());
    seconds(0.2f);
    int before = fallen();
    frame(3.f);
    EXPECT_EQ(fallen(), before + 1);
    EXPECT_NEAR(spawner().nextSpawn, engine->time() + 0.1, 1e-3);
    frame();
    EXPECT_EQ(fallen(), before + 1);
    EXPECT_EQ(spawner().instatiatedObject->rotation(), 0);
}

TEST_F(FallingObjects, TheyFallInTheMiddleBandWhereverTheSpawnerStands) {
    loadRain({faller("coin", "money")}, 0.05f, 5);
    std::set<std::string> names;
    float lo = 9, hi = -9;
    for (int i = 0; i < 300; ++i) {
        frame();
        GameObject* o = spawner().instatiatedObject.get();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(spawner().whatToSpawn, 0);  // one template: always it
        EXPECT_EQ(o->position().y, 4);
        lo = std::min(lo, spawner().whereToSpawn);
        hi = std::max(hi, spawner().whereToSpawn);
        names.insert(o->name);
    }
    EXPECT_GE(lo, -2.5f);
    EXPECT_LE(hi, 2.5f);
    EXPECT_LT(lo, -2.f);
    EXPECT_GT(hi, 2.f);
    EXPECT_EQ(names, std::set<std::string>{"coin"});
}

TEST_F(FallingObjects, TheZoneBelowRemovesAnythingThatEntersIt) {
    loadRain({faller("coin", "money")}, 100);
    GameObject& stray = clone("coin", {7, -6, 0});
    stray.tag = "Untagged";
    ObjRef r = stray.ref();
    ObjRef first = spawner().instatiatedObject;
    first->setPosition({1, -6, 0});
    frames(2);
    EXPECT_FALSE(r);
    EXPECT_FALSE(first);
}

TEST_F(FallingObjects, AnEmptyListIsABrokenSceneSaidOnce) {
    loadRain(json::array(), 1);
    auto errors = takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("fallingObjects"), std::string::npos) << errors[0];
    seconds(3);
    EXPECT_EQ(takeErrors(), std::vector<std::string>{});
    EXPECT_FALSE(spawner().enabled);
}

}  // namespace
}  // namespace sp::test
