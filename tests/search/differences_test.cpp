// Spot the differences: a pair found from either member, once, and the scene's pairs.
#include "search/differences.h"

#include "frame/bars.h"
#include "frame/progress.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

const char* kPairs[] = {"sun", "fruit", "pet", "flower", "flyer"};

class Differences : public SceneTest {
  protected:
    void SetUp() override {
        loadRealScene(20);
        takeSounds();
    }
    differencesControlScript& control() {
        return obj("ControlGameObject").behaviour<differencesControlScript>();
    }
    float barCount() { return obj("counterBar").behaviour<linearCounterScript>().counter; }
    ParticleEmitter& burst() { return *obj("sparkles").particles; }
};

// Either member finds the pair; the burst plays at the touched member's own circle, except
// for a press on the screen's leftmost pixel column, which plays none.
TEST_F(Differences, EitherMemberFindsThePairAndTheBurstPlaysAtItsOwnCircle) {
    struct Case {
        const char* touched;
        const char* twin;
        bool leftEdge;
    } cases[] = {{"sunL", "sunR", false}, {"petR", "petL", false}, {"flowerL", "flowerR", true}};
    int found = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.touched);
        GameObject& m = obj(c.touched);
        std::string circle =
            std::string(c.touched).insert(std::string(c.touched).size() - 1, "Circle");
        std::string twinCircle =
            std::string(c.twin).insert(std::string(c.twin).size() - 1, "Circle");
        Vec3 at = m.position();
        if (c.leftEdge) {
            // Moved so that its left half lies off the screen; pressed on pixel column 0.
            Vec2 s = engine->worldToScreen(at);
            at = engine->screenToWorld({0, s.y});
            m.setPosition(at);
        }
        burst().live.clear();
        tap(at);
        ++found;
        EXPECT_TRUE(obj(circle).activeSelf());
        EXPECT_TRUE(obj(twinCircle).activeSelf());
        EXPECT_EQ(m.behaviour<differenceTouchScript>().currentmousePosition.x,
                  c.leftEdge ? 0.f : engine->worldToScreen(at).x);
        if (c.leftEdge) {
            EXPECT_FALSE(burst().isPlaying());
        } else {
            EXPECT_TRUE(burst().isPlaying());
            EXPECT_NEAR(obj("sparkles").position().x, obj(circle).position().x, 1e-4);
        }
        // The burst's sound is the chime again (one source: a sound of its own would cut it).
        std::vector<std::string> chimes(c.leftEdge ? 1 : 2, "diff-found");
        EXPECT_EQ(takeSounds(), chimes);
        EXPECT_EQ(control().counter, 5 - found);
        EXPECT_EQ(barCount(), float(found));
        EXPECT_FALSE(m.collider->enabled());
        EXPECT_FALSE(obj(c.twin).collider->enabled());
    }
}

TEST_F(Differences, APairCountsOnceAndAMissIsAnsweredWithoutCounting) {
    tap(obj("fruitL").position());
    takeSounds();
    tap(obj("fruitL").position());
    tap(obj("fruitR").position());
    EXPECT_EQ(control().counter, 4);
    EXPECT_EQ(barCount(), 1.f);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{});
    tap(obj("pictureR").position() + Vec3{-1, -1.5f, 0});
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"buzz"});
    EXPECT_EQ(control().counter, 4);
    EXPECT_EQ(barCount(), 1.f);
}

// The praise shows at 0; a sixth pair (the scene has five, so one is made by hand) takes the
// counter to -1 and changes nothing more; the win panel comes once.
TEST_F(Differences, PraiseAtZeroAndAnExtraPairChangesNothing) {
    for (int i = 0; i < 4; ++i) tap(obj(std::string(kPairs[i]) + "L").position());
    EXPECT_FALSE(obj("smart").activeSelf());
    tap(obj("flyerR").position());
    EXPECT_EQ(control().counter, 0);
    EXPECT_TRUE(obj("smart").activeSelf());
    EXPECT_TRUE(obj("sparkleParticleSystem").activeSelf());
    EXPECT_TRUE(mainSceneStarsScript::completedLevels[18]);

    // A pair found anew: counted on, but nothing hides or wins again.
    obj("sunL").behaviour<differenceTouchScript>().pointerPressed();
    frame();
    EXPECT_EQ(control().counter, -1);
    EXPECT_TRUE(obj("smart").activeSelf());
    seconds(3.1f);
    EXPECT_TRUE(obj("youWinPanel").activeSelf());
    EXPECT_FALSE(obj("counterBar").behaviour<linearCounterScript>().isScheduled("YouWin"));
}

// Two pairs found in one frame step the bar twice.
TEST_F(Differences, TwoPairsInOneFrameAreTwoSteps) {
    obj("sunL").behaviour<differenceTouchScript>().pointerPressed();
    obj("petR").behaviour<differenceTouchScript>().pointerPressed();
    frame();
    EXPECT_EQ(barCount(), 2.f);
}

// Every pair names its twin both ways, the circles are the pair's own, both members stand at
// the same place in their pictures, and the bar fills with the last pair.
TEST_F(Differences, SceneDataPairsAreTwinsInBothPictures) {
    int members = 0;
    for (auto& o : engine->objects())
        if (o->tryBehaviour<differenceTouchScript>()) ++members;
    EXPECT_EQ(members, 10);
    EXPECT_EQ(obj("counterBar").behaviour<linearCounterScript>().maxCount, 5.f);
    Vec3 offset = obj("pictureR").position() - obj("pictureL").position();
    for (const char* p : kPairs) {
        SCOPED_TRACE(p);
        std::string base(p);
        auto& l = obj(base + "L").behaviour<differenceTouchScript>();
        auto& r = obj(base + "R").behaviour<differenceTouchScript>();
        EXPECT_EQ(l.mirrorObject.get(), &r.gameObject());
        EXPECT_EQ(r.mirrorObject.get(), &l.gameObject());
        EXPECT_EQ(l.myCircle.get(), r.mirrorCircle.get());
        EXPECT_EQ(r.myCircle.get(), l.mirrorCircle.get());
        EXPECT_NE(l.myCircle.get(), r.myCircle.get());
        Vec3 d = r.gameObject().position() - l.gameObject().position();
        EXPECT_NEAR(d.x, offset.x, 1e-4);
        EXPECT_NEAR(d.y, offset.y, 1e-4);
        EXPECT_NE(l.gameObject().sprite->sprite.name, r.gameObject().sprite->sprite.name);
        EXPECT_NEAR(l.myCircle->position().x, l.gameObject().position().x, 1e-4);
    }
}

}  // namespace
}  // namespace sp::test
