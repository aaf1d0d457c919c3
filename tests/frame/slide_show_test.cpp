// The shared slide show: pictures follow each other with a fade, on game time, with their
// music; a show without pictures is a clear broken-scene line.
#include "frame/slide_show.h"

#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

// Plays the show in a scene that each test writes, and reads the result from two UI images:
// slideAbove holds the current picture, whose tint alpha is the fade, and slideBelow the picture
// before it. Loading alone starts nothing; start() activates the object and runs one frame. After
// that run() moves time on in small steps, so the expected pictures follow from the slide and fade
// times given to loadShow().
class SlideShowTest : public SceneTest {
  protected:
    // An activity using the shared show with three pictures of one second each.
    void loadShow(const std::string& fields) {
        // The extra fields are spliced in right after the fadeTime value, so the text must be
        // empty or begin with a comma.
        writeScene(5, R"({"uses": ["shared/slide-show.json", "shared/activity-frame.json"],
            "overrides": {"slideShow": {"behaviours": [{"class": "slideShowScript", "fields": {
              "slides": ["slides-sample-1", "slides-sample-2", "slides-back"],
              "slideTime": 1, "fadeTime": 0.5)" +
                          fields + "}}]}}}");
        load(5);
    }
    void start() {
        obj("slideShow").setActive(true);
        frames(1);
    }
    std::string front() { return obj("slideAbove").image->sprite.name; }
    std::string behind() {
        UIImage& b = *obj("slideBelow").image;
        // The enabled flag decides, whatever sprite name the image holds.
        return b.enabled ? b.sprite.name : "(nothing)";
    }
    int alpha() { return obj("slideAbove").image->tint.a; }
};

TEST_F(SlideShowTest, PicturesFadeInOverEachOtherAndTheLastStays) {
    loadShow(R"(, "music": "anthem")");
    EXPECT_TRUE(takeSounds().empty());
    start();
    EXPECT_EQ(front(), "slides-sample-1");
    EXPECT_EQ(behind(), "(nothing)");
    EXPECT_LT(alpha(), 30);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"anthem"});

    run(0.5f, 1.f / 60);
    EXPECT_EQ(alpha(), 255);
    run(0.5f, 1.f / 60);  // one second in: the second picture begins over the first
    EXPECT_EQ(front(), "slides-sample-2");
    EXPECT_EQ(behind(), "slides-sample-1");
    run(0.25f, 1.f / 60);
    // A quarter second is half of the 0.5 s fade, so an even fade stands near 128; the wide bounds
    // leave room for frame steps.
    EXPECT_GT(alpha(), 60);
    EXPECT_LT(alpha(), 200);
    float scale = obj("slideAbove").localScale.x;
    run(0.5f, 1.f / 60);
    EXPECT_GT(obj("slideAbove").localScale.x, scale) << "the picture drifts closer";
    EXPECT_LE(obj("slideAbove").localScale.x, 1.03f) << "and stays inside its frame";

    run(3, 1.f / 60);  // long after the last picture came
    EXPECT_EQ(front(), "slides-back");
    EXPECT_EQ(behind(), "slides-sample-2");
    EXPECT_EQ(alpha(), 255);
    EXPECT_TRUE(takeSounds().empty()) << "the music starts once";
}

TEST_F(SlideShowTest, ALoopingShowStartsAgainOverTheLastPicture) {
    loadShow(R"(, "loop": true)");
    start();
    // Three one-second pictures end at 3 s, so 3.25 s falls halfway into the fade of the first
    // picture's second turn.
    run(3.25f, 1.f / 60);
    EXPECT_EQ(front(), "slides-sample-1");
    EXPECT_EQ(behind(), "slides-back");
    EXPECT_LT(alpha(), 255);
    EXPECT_TRUE(takeSounds().empty()) << "no music asked for";
}

TEST_F(SlideShowTest, TheWinPanelHoldsTheShowStill) {
    loadShow("");
    start();
    // Still inside the 0.5 s fade, so alpha would change below if the show went on.
    run(0.2f, 1.f / 60);
    controller().youWin();
    int a = alpha();
    run(5, 1.f / 60);
    EXPECT_EQ(front(), "slides-sample-1");
    EXPECT_EQ(alpha(), a);
}

TEST_F(SlideShowTest, AShowWithoutPicturesSaysSoInOneLine) {
    writeScene(5, R"({"uses": ["shared/slide-show.json", "shared/activity-frame.json"],
        "overrides": {"slideShow": {"behaviours": [{"class": "slideShowScript",
                                                    "fields": {"slides": []}}]}}})");
    load(5);
    obj("slideShow").setActive(true);
    // The second frame would expose a message that repeats every frame.
    frames(2);
    auto errors = takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("slides"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("no pictures to show"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace sp::test
