// Find in the dark: the book hidden afresh at every start, found only with the candle next
// to it, then the verse pieces counted down to the win.
#include "search/find_in_dark.h"

#include <cmath>
#include <fstream>
#include <set>

#include "drag/drag_members.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class FindInDark : public SceneTest {
  protected:
    findInDarkControlScript& control() { return beh<findInDarkControlScript>("ControlGameObject"); }
    GameObject& book() { return *control().quran; }
    // Carries the candle so that it ends at `offset` from the book.
    void candleTo(Vec3 offset) { dropAt("candle", book().position() + offset); }
    // A touch on the book where the candle does not cover it.
    void touchBook() { tap(book().position() + Vec3{-0.35f, 0.35f, 0}); }
};

TEST(CandleNear, StrictlyInsideTheSquareOfHalfWidthOne) {
    Vec3 b{2, 3, 0};
    struct Case {
        Vec3 candle;
        bool near;
    } cases[] = {{{1, 3, 0}, false},        {{1.01f, 3, 0}, true}, {{3, 3, 0}, false},
                 {{2.99f, 3.99f, 0}, true}, {{2, 2, 0}, false},    {{2, 2.01f, 0}, true},
                 {{2, 4, 0}, false},        {{2, 3, 9}, true}};
    for (const Case& c : cases)
        EXPECT_EQ(quranScript::candleNear(c.candle, b), c.near) << c.candle.x << "," << c.candle.y;
}

// Under several seeds the book hides at a place drawn afresh, the only one shown; a touch
// with the candle away does nothing, one with the candle beside it finds it.
TEST_F(FindInDark, TheBookIsFoundUnderEverySeed) {
    std::set<int> places;
    for (std::uint32_t seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u}) {
        SCOPED_TRACE(seed);
        engine->seed(seed);
        loadRealScene(21);
        auto& c = control();
        ASSERT_GE(c.randomQuran, 0);
        ASSERT_LT(c.randomQuran, int(c.quraans.size()));
        places.insert(c.randomQuran);
        for (size_t i = 0; i < c.quraans.size(); ++i)
            EXPECT_EQ(c.quraans[i]->activeSelf(), int(i) == c.randomQuran);

        touchBook();
        EXPECT_TRUE(book().activeSelf()) << "the candle is far";
        candleTo({0.55f, -0.6f, 0});
        takeSounds();
        touchBook();
        EXPECT_FALSE(book().activeSelf());
        EXPECT_TRUE(obj("bookBurst").particles->isPlaying());
        EXPECT_NEAR(obj("bookBurst").position().x, book().position().x, 1e-4);
        EXPECT_EQ(takeSounds(), std::vector<std::string>{"dark-found"});
        seconds(0.65f);
        EXPECT_EQ(count(takeSounds(), "dark-elephant"), 0);
        seconds(0.1f);
        EXPECT_EQ(count(takeSounds(), "dark-elephant"), 1);
        seconds(1.75f);
        EXPECT_TRUE(obj("firstPart").activeSelf());
        seconds(0.1f);
        EXPECT_FALSE(obj("firstPart").activeSelf());
        EXPECT_TRUE(obj("secondPart").activeSelf());
    }
    EXPECT_GT(places.size(), 2u);
}

TEST_F(FindInDark, ACandleOneUnitAwayIsNotNextToTheBook) {
    loadRealScene(21);
    candleTo({-1, 0, 0});
    obj("candle").setPosition(book().position() + Vec3{-1, 0, 0});
    touchBook();
    EXPECT_TRUE(book().activeSelf());
    obj("candle").setPosition(book().position() + Vec3{-0.99f, -0.9f, 0});
    touchBook();
    EXPECT_FALSE(book().activeSelf());
}

// A touch on the book with the candle a little too far is answered, a soft sound and the
// light leaning towards the book and back, but finds nothing; from farther away it is not.
TEST_F(FindInDark, ANearMissIsAnsweredWithoutFindingTheBook) {
    struct Case {
        Vec3 offset;
        bool answered;
    } cases[] = {{{-1.8f, 0.4f, 0}, true},
                 {{0.3f, 2.9f, 0}, true},
                 {{-3.1f, 0, 0}, false},
                 {{2.5f, -3.2f, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset.x);
        loadRealScene(21);
        GameObject& light = obj("candleLight");
        Vec3 rest = light.localPosition;
        obj("candle").setPosition(book().position() + c.offset);
        auto gap = [&] {
            Vec3 d = book().position() - light.position();
            return std::hypot(d.x, d.y);
        };
        float before = gap();
        takeSounds();
        touchBook();
        EXPECT_EQ(takeSounds(),
                  c.answered ? std::vector<std::string>{"dark-near"} : std::vector<std::string>{});
        seconds(0.4f);
        if (c.answered)
            EXPECT_LT(gap(), before - 0.4f);
        else
            EXPECT_EQ(gap(), before);
        seconds(0.6f);
        EXPECT_EQ(light.localPosition, rest);
        EXPECT_TRUE(book().activeSelf());
        seconds(2);
        EXPECT_TRUE(obj("firstPart").activeSelf());
        EXPECT_EQ(count(takeSounds(), "dark-found"), 0);
    }
}

TEST_F(FindInDark, OneCandidateIsAlwaysTheBookAndNoneIsSaid) {
    std::ifstream in(kSource + "/scenes/21-dark.json");
    json s = json::parse(in);
    auto& f = s["overrides"]["ControlGameObject"]["behaviours"][0]["fields"];
    f["quraans"] = {"bookRug"};
    for (std::uint32_t seed : {4u, 9u}) {
        engine->seed(seed);
        loadScene(s, 21);
        EXPECT_EQ(control().quran.get(), &obj("bookRug"));
        EXPECT_TRUE(obj("bookRug").activeSelf());
    }
    f["quraans"] = json::array();
    loadScene(s, 21);
    EXPECT_EQ(takeErrors(),
              std::vector<std::string>{"findInDarkControlScript on 'ControlGameObject': quraans "
                                       "names no book to hide"});
}

// Each placed piece shows the next place while more than one is left; the last does not,
// and the end runs once: the star, the sparkles, the win panel five seconds later.
TEST_F(FindInDark, TheVersePiecesCountDownToTheWinOnce) {
    loadRealScene(21);
    control().goToSecondPartFxn();
    frame();
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        std::string piece = "piece" + std::to_string(k);
        auto& p = beh<dragAyatScript>(piece);
        EXPECT_TRUE(p.destination->activeSelf());
        dropAt(piece, p.destination->position());
        EXPECT_EQ(control().counter, k == 5 ? -1 : 5 - k);
        if (k < 5) {
            EXPECT_TRUE(p.nextDestination->activeSelf());
        }
    }
    // The last piece's next place is its own: nothing new is shown for it.
    EXPECT_TRUE(mainSceneStarsScript::completedLevels[19]);
    EXPECT_TRUE(obj("sparkleParticleSystem").activeSelf());
    mainSceneStarsScript::completedLevels[19] = false;
    seconds(4.9f);
    EXPECT_FALSE(obj("youWinPanel").activeSelf());
    seconds(0.2f);
    EXPECT_TRUE(obj("youWinPanel").activeSelf());
    EXPECT_FALSE(mainSceneStarsScript::completedLevels[19]) << "the end ran once";
}

TEST_F(FindInDark, ALastPieceShowsNoNextPlace) {
    loadRealScene(21);
    control().goToSecondPartFxn();
    frame();
    control().counter = 1;
    auto& p = beh<dragAyatScript>("piece2");
    p.nextDestination->setActive(false);
    p.destination->setActive(true);
    dropAt("piece2", p.destination->position());
    EXPECT_FALSE(p.nextDestination->activeSelf());
    EXPECT_EQ(control().counter, -1);
}

}  // namespace
}  // namespace sp::test
