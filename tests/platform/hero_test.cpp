// The walking heroes and the patrolling enemies: speed, jump, facing, animator flags, the
// stomping hero's rays and diagnostic line, the enemies' turning and striking.
#include "platform/hero.h"

#include "platform/enemies.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

// Scenes are built here from small JSON pieces instead of the shipped files, so a test can change
// a single field before loading. `loadObjects` already runs one frame, which is why some tests
// check the console, tags or sounds without stepping first, and why frame counts below come out
// one higher.
class HeroTest : public SceneTest {
  protected:
    // `extra` is merged at the top level only: a key it repeats, such as `collider`, replaces the
    // whole default value. Nested fields are therefore edited in the returned JSON instead.
    static json box(const std::string& id, Vec2 at, Vec2 size, json extra = json::object()) {
        json o = {{"id", id}, {"name", id}, {"position", {at.x, at.y}}, {"collider", {{"size", {size.x, size.y}}}}};
        o.update(extra);
        return o;
    }
    static json ground() { return box("ground", {0, -1}, {200, 1}); }  // top at -0.5
    // The default height is the standing one: the ground's top at -0.5 plus half the 1.2 collider
    // gives 0.1. The `jumpforce` of 5000 and `moveSpeed` of 9 are deliberately not the values the
    // heroes use, so a test notices if the scene's numbers ever take effect.
    static json hero(const std::string& cls, Vec2 at = {0, 0.1f}) {
        return {{"id", "boy"},
                {"name", "boy"},
                {"tag", "Player"},
                {"position", {at.x, at.y}},
                {"audio", json::object()},
                {"animator", json::object()},
                {"collider", {{"size", {0.8, 1.2}}, {"friction", 0}}},
                {"body", {{"mass", 3}, {"fixedRotation", true}}},
                {"behaviours",
                 {{{"class", cls},
                   {"fields", {{"jumpforce", 5000}, {"moveSpeed", 9}, {"jumpSound", "boing"}}}}}}};
    }
    // `dir` is the starting direction, 1 for right and -1 for left. The body is kinematic, so
    // gravity does not pull an enemy down and no ground is needed under it.
    static json enemy(const std::string& id, Vec2 at, int dir, json extra = json::object()) {
        json o = {{"id", id},
                  {"name", id},
                  {"tag", "enemy"},
                  {"position", {at.x, at.y}},
                  {"animator", json::object()},
                  {"collider", {{"size", {0.8, 0.8}}}},
                  {"body", {{"type", "kinematic"}}},
                  {"behaviours",
                   {{{"class", "starMoveScript"}, {"fields", {{"enemySpeed", 2}, {"XMoveDirection", dir}}}}}}};
        o.update(extra);
        return o;
    }
    GameObject& boy() { return obj("boy"); }
    float vy() { return boy().body->velocity().y; }
    // Frames until the hero stands again, at most `limit`.
    int untilLanded(int limit = 200) {
        // Steps before it looks, so a hero already standing returns 1, not 0. The comparison with
        // zero is exact because landing must leave no residual velocity. A timeout returns -1,
        // which callers catch with `ASSERT_GT(..., 0)`.
        for (int i = 0; i < limit; ++i) {
            frame();
            if (vy() == 0) return i + 1;
        }
        return -1;
    }
    // Holds the button for exactly one frame and releases it, so the next call counts as a new
    // press. `onScreen` picks the input source, since `boyScript` is driven by the virtual
    // controls.
    void pressJump(bool onScreen) {
        (onScreen ? raw.virtualButtonsHeld : raw.buttonsHeld).insert("Jump");
        frame();
        (onScreen ? raw.virtualButtonsHeld : raw.buttonsHeld).erase("Jump");
    }
};

// Landing from a fall or a jump leaves the hero exactly still vertically, so each press
// on the ground jumps, walking or not, and with the scene's jump force ignored.
TEST_F(HeroTest, StandingHeroJumpsAtEveryPress) {
    for (const char* cls : {"boyScript", "newBoyScript"}) {
        SCOPED_TRACE(cls);
        loadObjects({ground(), hero(cls, {0, 3})});
        const bool onScreen = std::string(cls) == "boyScript";
        ASSERT_GT(untilLanded(), 0);
        (onScreen ? raw.virtualAxes : raw.axes)["Horizontal"] = 1;
        float firstPeak = 0;
        for (int jump = 0; jump < 5; ++jump) {
            const float ground = boy().position().y;
            pressJump(onScreen);
            frames(3);
            ASSERT_GT(vy(), 0) << "jump " << jump;
            float peak = ground;
            // Ends on landing or after 200 frames; the check after the loop tells the two apart.
            for (int i = 0; i < 200 && vy() != 0; ++i) {
                frame();
                peak = std::max(peak, boy().position().y);
            }
            EXPECT_EQ(vy(), 0);
            // 920 (or 900) for 0.02 s on a mass of 3: about 1.9 units up, never 5000's.
            if (jump == 0) firstPeak = peak - ground;
            // For 920: 920 * 0.02 / 3 is about 6.13 units a second, and 6.13 squared over twice
            // 9.81 gives 1.92. For 900 the speed is 6 and the height 1.83.
            EXPECT_NEAR(peak - ground, onScreen ? 1.92f : 1.83f, 0.12f);
            // Much tighter than the check above, so that a small drift from one jump to the next
            // shows up.
            EXPECT_NEAR(peak - ground, firstPeak, 0.02f);
        }
        auto& f = boy().behaviours[0];
        // Read through the class info so that one line serves both hero classes. The scene said 9,
        // and the hero still has 5.
        EXPECT_EQ(f->classInfo().field("moveSpeed")->dump(*f), 5);
        EXPECT_EQ(takeSounds(), std::vector<std::string>(5, "boing"));
    }
}

TEST_F(HeroTest, PressesInTheAirAreDroppedNotRemembered) {
    loadObjects({ground(), hero("boyScript")});
    ASSERT_GT(untilLanded(), 0);
    pressJump(true);
    frames(5);
    pressJump(true);  // rising
    float peak = boy().position().y;
    // These frames have to carry the hero over the top of the jump; the assertion after the loop
    // makes sure the next press really comes during the fall.
    for (int i = 0; i < 40; ++i) frame(), peak = std::max(peak, boy().position().y);
    ASSERT_LT(vy(), 0);
    pressJump(true);  // falling
    EXPECT_GT(untilLanded(), 0);
    frames(30);
    EXPECT_EQ(vy(), 0) << "no press was kept for the landing";
    // One jump from the standing height reaches about 0.1 + 1.92 = 2.02, so a second push in the
    // air would break this limit.
    EXPECT_LT(peak, 2.2f) << "one jump high, not two";
    EXPECT_EQ(takeSounds().size(), 1u);
}

TEST_F(HeroTest, WalksAtAxisTimesFiveAndFacesTheWayItLastWent) {
    loadObjects({ground(), hero("boyScript")});
    untilLanded();
    raw.virtualAxes["Horizontal"] = -0.5f;
    frames(30);
    // -0.5 * 5 = -2.5; the scene's speed of 9 would have given -4.5.
    EXPECT_FLOAT_EQ(boy().body->velocity().x, -2.5f);
    EXPECT_LT(boy().localScale.x, 0);
    EXPECT_TRUE(boy().animator->getBool("isRunning"));
    raw.virtualAxes["Horizontal"] = 0;
    frames(5);
    EXPECT_EQ(boy().body->velocity().x, 0) << "no inertia";
    EXPECT_LT(boy().localScale.x, 0) << "still facing left";
    EXPECT_FALSE(boy().animator->getBool("isRunning"));
    boy().setScale(Vec3{3, 3, 1});  // something else scales the hero: undone next frame
    frame();
    EXPECT_EQ(boy().localScale.x, -1);
    // The device's own axis does not steer the on-screen hero.
    raw.axes["Horizontal"] = 1;
    frames(5);
    EXPECT_EQ(boy().body->velocity().x, 0);
}

// The stomping hero is played on a touch screen too: the on-screen stick and button serve
// the same rules as the device's keys, and the stronger of the two axes steers.
TEST_F(HeroTest, StompingHeroTakesTheOnScreenStickAndButtonToo) {
    loadObjects({ground(), hero("newBoyScript")});
    ASSERT_GT(untilLanded(), 0);
    struct Case {
        float device, onScreen, vx;
    };
    // The mixed cases tell "stronger wins" from adding the axes: 0.3 with -0.8 gives -0.8 * 5 =
    // -4, where a sum would give -2.5. The last case brings the hero to rest before the jump.
    for (const Case& c : {Case{0, -0.5f, -2.5f}, Case{1, 0, 5}, Case{0.3f, -0.8f, -4},
                          Case{-1, 0.5f, -5}, Case{0, 0, 0}}) {
        raw.axes["Horizontal"] = c.device;
        raw.virtualAxes["Horizontal"] = c.onScreen;
        frames(3);
        EXPECT_FLOAT_EQ(boy().body->velocity().x, c.vx) << c.device << " and " << c.onScreen;
    }
    takeSounds();
    pressJump(true);
    frames(3);
    EXPECT_GT(vy(), 0) << "the on-screen button jumps";
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"boing"});
}

TEST_F(HeroTest, JumpingFlagIsOnlyWhileRising) {
    loadObjects({ground(), hero("boyScript")});
    untilLanded();
    raw.virtualAxes["Horizontal"] = 1;
    pressJump(true);
    frames(3);
    EXPECT_TRUE(boy().animator->getBool("isJumping"));
    EXPECT_FALSE(boy().animator->getBool("isRunning"));
    frames(45);
    ASSERT_LT(vy(), 0);
    EXPECT_FALSE(boy().animator->getBool("isJumping"));
    EXPECT_FALSE(boy().animator->getBool("isRunning"));
    untilLanded();
    // One more frame lets the animator flags follow the landing that `untilLanded` has just seen.
    frame();
    EXPECT_TRUE(boy().animator->getBool("isRunning"));
}

TEST_F(HeroTest, RestartAtTheSignKeepsTheFallingVelocity) {
    json h = hero("boyScript", {0, 8});
    h["behaviours"][0]["fields"]["halfPointSign"] = "sign";
    h["behaviours"][0]["fields"]["sparkleSound"] = "sparkle";
    // No ground is loaded, so the hero is still falling when the restart is called.
    loadObjects({h, {{"id", "sign"}, {"position", {20, 2}}}});
    frames(30);
    const float falling = vy();
    ASSERT_LT(falling, -3);
    takeSounds();
    auto& b = boy().behaviour<boyScript>();
    b.restartfromHalfPoint();
    EXPECT_EQ(boy().position().xy(), (Vec2{20, 2}));
    // Exact equality holds because no frame runs between the two readings: the restart moves the
    // hero and leaves the velocity alone.
    EXPECT_EQ(vy(), falling);
    EXPECT_FALSE(b.didnotuseExtraSoul);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"sparkle"});
}

// The downward ray stomps an enemy strictly closer than 1.0 and tagged "enemy"; the line
// it writes every frame names the hit, the collider, the distance and the tag.
TEST_F(HeroTest, StompNeedsAnEnemyStrictlyWithinOneBelow) {
    struct Case {
        float gap;  // from the hero's centre down to the enemy's top
        const char* tag;
        bool stomped;
    } cases[] = {{0.99f, "enemy", true}, {1.0f, "enemy", false}, {0.5f, "Untagged", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gap) + " " + c.tag);
        json h = hero("newBoyScript", {0, 0});
        h["body"]["gravityScale"] = 0;
        h["behaviours"][0]["fields"]["killSound"] = "pop";
        // Half the enemy's 0.8 height is 0.4, so a centre at -gap - 0.4 puts its top exactly `gap`
        // below the hero. Zero gravity and zero enemy speed keep it there.
        json e = enemy("star", {0, -c.gap - 0.4f}, 1, {{"tag", c.tag}});
        e["behaviours"][0]["fields"]["enemySpeed"] = 0;
        // The walls give the enemy something to see on both sides; in open space it would turn
        // round every frame.
        loadObjects({h, e, box("wallL", {-3, -c.gap - 0.4f}, {1, 1}), box("wallR", {3, -c.gap - 0.4f}, {1, 1})});
        auto lines = engine->console().lines();
        ASSERT_FALSE(lines.empty());
        char want[96];
        // For the first case this is "hit (0, -0.99)  star  0.99   enemy". The tag is still the
        // old one although the stomp clears it in the same frame, so the line must be composed
        // before the tag changes.
        std::snprintf(want, sizeof want, "hit (0, %g)  star  %g   %s", double(-c.gap), double(c.gap), c.tag);
        EXPECT_EQ(lines.back(), want);
        EXPECT_EQ(obj("star").tag, c.stomped ? "Untagged" : c.tag);
        // The enemy acts on `died` in its own frame: its death flag shows at once.
        EXPECT_EQ(obj("star").animator->getBool("died"), c.stomped);
        auto sounds = takeSounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "pop"), c.stomped ? 1 : 0);
        if (c.stomped) {
            frames(2);
            EXPECT_GT(vy(), 0) << "bounced";
            EXPECT_TRUE(obj("star").animator->getBool("died"));
            seconds(0.52f);
            EXPECT_EQ(engine->find("star"), nullptr) << "removed half a second later";
        }
    }
}

TEST_F(HeroTest, NothingBelowIsSaidAndTheFrameGoesOn) {
    json h = hero("newBoyScript", {0, 0});
    h["body"]["gravityScale"] = 0;
    loadObjects({h});
    EXPECT_EQ(engine->console().lines().back(), "no hit  none  0   none");
    raw.axes["Horizontal"] = 1;
    frames(3);
    EXPECT_FLOAT_EQ(boy().body->velocity().x, 5);
}

TEST_F(HeroTest, EnemyCloseAheadPlaysTheDeathSoundEveryFrame) {
    json h = hero("newBoyScript", {0, 0});
    h["body"]["gravityScale"] = 0;
    h["behaviours"][0]["fields"]["deathSound"] = "buzz";
    // Direction 1 faces the enemy away from the hero, so it does not strike him while his own ray
    // finds it.
    json e = enemy("star", {1.3f, 0}, 1);  // its left side 0.9 ahead of the hero's centre
    e["behaviours"][0]["fields"]["enemySpeed"] = 0;
    loadObjects({h, e, box("wall", {4, 0}, {1, 3})});
    frames(3);
    auto sounds = takeSounds();
    // Three frames here plus the one run by `loadObjects`.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "buzz"), 4);
    EXPECT_NE(engine->find("boy"), nullptr) << "only the enemy removes the hero";
}

// ---- enemies ----

TEST_F(HeroTest, EnemyTurnsAtAWallAndWalksBackAtTheSameSpeed) {
    loadObjects({enemy("star", {0, 0}, 1), box("wallR", {3, 0}, {1, 2}), box("wallL", {-3, 0}, {1, 2})});
    auto& s = obj("star").behaviour<starMoveScript>();
    EXPECT_FLOAT_EQ(obj("star").body->velocity().x, 2);
    int turnedAt = -1;
    for (int i = 0; i < 120 && turnedAt < 0; ++i) {
        frame();
        if (s.XMoveDirection == -1) turnedAt = i;
    }
    ASSERT_GE(turnedAt, 0);
    // The wall's near face is at 3 - 0.5 = 2.5. The enemy turns about 0.55 from it, and 0.04
    // allows for one frame of travel at 2 units a second, roughly 0.033.
    EXPECT_LT(2.5f - obj("star").position().x, 0.55f + 0.04f);
    EXPECT_GE(2.5f - obj("star").position().x, 0.5f);
    // The velocity follows the new direction only in the next frame.
    frame();
    EXPECT_FLOAT_EQ(obj("star").body->velocity().x, -2);
}

TEST_F(HeroTest, EnemyRemovesAHeroAheadAndSparesOneBehind) {
    json h = hero("newBoyScript", {1.3f, 0});
    h["body"]["gravityScale"] = 0;
    h["behaviours"][0]["fields"]["deathSound"] = "buzz";  // an empty clip is a broken scene
    // Once the hero is gone the left wall keeps the turned enemy from flipping again, so the
    // direction can be checked after 20 frames.
    loadObjects({enemy("star", {0, 0}, 1), h, box("wallL", {-3, 0}, {1, 2})});
    frames(20);
    EXPECT_EQ(engine->find("boy"), nullptr);
    EXPECT_EQ(obj("star").behaviour<starMoveScript>().XMoveDirection, -1);

    // Now the hero stands behind the enemy, which walks towards the right wall and is still too
    // far from it to turn within 20 frames.
    h["position"] = {-1.3, 0};
    loadObjects({enemy("star", {0, 0}, 1), h, box("wallR", {3, 0}, {1, 2})});
    frames(20);
    EXPECT_NE(engine->find("boy"), nullptr);
}

TEST_F(HeroTest, EnemyInOpenSpaceStandsShaking) {
    loadObjects({enemy("star", {0, 0}, 1)});
    auto& s = obj("star").behaviour<starMoveScript>();
    std::vector<int> dirs;
    for (int i = 0; i < 4; ++i) frame(), dirs.push_back(s.XMoveDirection);
    // The frame inside `loadObjects` has already turned 1 into -1, so the first recorded value is
    // 1 again. Steps left and right cancel, which keeps the enemy near 0.
    EXPECT_EQ(dirs, (std::vector<int>{1, -1, 1, -1}));
    EXPECT_NEAR(obj("star").position().x, 0, 0.05f);
}

}  // namespace
}  // namespace sp::test
