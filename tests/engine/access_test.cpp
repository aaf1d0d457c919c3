// The access layer: scanning, the lock, lifting and placing, halves, steering and tilting,
// all through the engine's real input and pointer routing.
#include <gtest/gtest.h>

#include "engine/access_choice.h"
#include "engine/engine.h"

namespace sp::test {
namespace {

// An item that follows the finger while dragged, as the game's drag items do.
struct Carried : Behaviour {
    // Carried itself doesn't use this; with no "places" in the scene's access block, the
    // destinations of the scene's items are what a lifted item is offered.
    ObjRef destination;
    int presses = 0, drags = 0, ends = 0;
    Vec3 grab;
    void pointerPressed() override { ++presses; }
    void dragBegan(const PointerEvent& e) override {
        ++drags;
        // The offset from the finger to the item's centre is taken once, before the first move, so
        // the item keeps its distance from the finger instead of jumping under it.
        grab = gameObject().position() - Vec3(e.world);
    }
    void dragMoved(const PointerEvent& e) override { gameObject().setPosition(Vec3(e.world) + grab); }
    void dragEnded(const PointerEvent&) override { ++ends; }
    static void describe(ClassInfo<Carried>& c) { c.field("destination", &Carried::destination); }
};

struct Tapped : Behaviour {
    int taps = 0;
    void pointerPressed() override { ++taps; }
    static void describe(ClassInfo<Tapped>&) {}
};

// Moved by the first finger from wherever it comes down, keeping its offset (no drag hook).
struct Follower : Behaviour {
    // Set when the finger comes down and reused for each move of that same touch, so a Began must
    // come before the first Moved.
    Vec3 offset;
    int began = 0, ended = 0;
    void frameTick() override {
        // touch(0) needs at least one finger, so a frame without touches ends here.
        if (input().touchCount() == 0) return;
        const Touch& t = input().touch(0);
        Vec3 w = engine().screenToWorld(t.position, 0);
        if (t.phase == TouchPhase::Began) {
            ++began;
            offset = gameObject().position() - w;
        } else if (t.phase == TouchPhase::Moved) {
            gameObject().setPosition(w + offset);
        } else if (t.phase == TouchPhase::Ended) {
            ++ended;
        }
    }
    static void describe(ClassInfo<Follower>&) {}
};

const Registry& registry() {
    // Built on the first call and kept for the whole run, so each fixture's engine works from the
    // same set of classes.
    static const Registry r = [] {
        Registry reg;
        reg.add<Carried>("Carried");
        reg.add<Tapped>("Tapped");
        reg.add<Follower>("Follower");
        return reg;
    }();
    return r;
}

// GoogleTest makes a new fixture object for each test, so engine, settings and raw input start
// fresh and no mode or step carries over from one test to the next.
class AccessTest : public ::testing::Test {
protected:
    AccessTest() {
        EngineOptions o;
        o.assetsDir = std::string(STARPATH_SOURCE_DIR) + "/tests/fixtures/assets";
        o.scenesDir = std::string(STARPATH_SOURCE_DIR) + "/tests/fixtures/scenes";
        engine = std::make_unique<Engine>(registry(), o);
    }
    void load(const std::string& text) {
        // An empty string means the scene loaded. The assertion ends just this helper when it
        // fails: the test records the failure but its body goes on.
        ASSERT_EQ(engine->loadSceneJson(nlohmann::json::parse(text), "test.json", 2), "");
    }
    std::string loadError(const std::string& text) {
        return engine->loadSceneJson(nlohmann::json::parse(text), "test.json", 2);
    }
    // Frames of 0.1 s (the scan counts real time).
    void seconds(float s) {
        // Adding 0.5 rounds to the nearest frame, so a product a hair under a whole number doesn't
        // lose one: 2.4 s gives 24 frames. Anything under 0.05 s runs no frame at all.
        for (int i = 0; i < int(s * 10 + 0.5f); ++i) {
            // raw is handed over before each tick, so keys a test puts in it stay held over the
            // frames until the test clears them.
            engine->setInput(raw);
            engine->tick(0.1f);
        }
    }
    void press(int n) {
        engine->access().pressSwitch(n);
        // One frame runs so that the effect of the press can be checked right after. It also means
        // that two presses in a row are 0.1 s apart, which the lock tests rely on.
        seconds(0.1f);
    }
    std::string focus() const { return engine->access().focusName(); }
    template <class T>
    T& of(const std::string& name) {
        // The name must be in the loaded scene and its object must carry a T: find gives null for
        // an unknown name and the result is used directly.
        return engine->find(name)->behaviour<T>();
    }

    std::unique_ptr<Engine> engine;
    RawInput raw;
};

// Three items in a row, each with a place above it.
const char* kItems = R"({"objects": [
    {"id": "cam", "camera": {}, "position": [0, 0, -10]},
    {"id": "a", "position": [-4, -2], "collider": {"size": [1, 1]}, "sprite": {"picture": "box"},
     "behaviours": [{"class": "Carried", "fields": {"destination": "placeA"}}]},
    {"id": "b", "position": [0, -2], "collider": {"size": [1, 1]}, "sprite": {"picture": "box"},
     "behaviours": [{"class": "Carried", "fields": {"destination": "placeB"}}]},
    {"id": "c", "position": [4, -2], "collider": {"size": [1, 1]}, "sprite": {"picture": "box"},
     "behaviours": [{"class": "Carried", "fields": {"destination": "placeC"}}]},
    {"id": "placeA", "position": [-4, 3]}, {"id": "placeB", "position": [0, 3]},
    {"id": "placeC", "position": [4, 3]}]})";

// With a step of 1 s a round lasts 4 s: a from 0 to 2, b to 3, c to 4, then a again to 6.
TEST_F(AccessTest, OneSwitchScansEachStepAndTheFirstTwiceAsLong) {
    load(kItems);
    engine->access().setStep(1);
    engine->access().setMode(AccessMode::OneSwitch);
    seconds(0.1f);
    // a for 2 s, then b and c for 1 s each, then round again: looked at mid-step.
    std::vector<std::pair<float, std::string>> at{{1.4f, "a"}, {1.0f, "b"}, {1.0f, "c"},
                                                  {1.0f, "a"}, {1.0f, "a"}, {1.0f, "b"}};
    // Counting the first frame, the looks fall at 1.5, 2.5, 3.5, 4.5, 5.5 and 6.5 s, half a second
    // away from each change, so a frame more or less doesn't matter. The two looks at a in a row
    // show its double time in the second round too.
    for (auto& [wait, want] : at) {
        seconds(wait);
        EXPECT_EQ(focus(), want) << "after " << wait << " s more";
    }
}

TEST_F(AccessTest, StepIsHeldWithinItsBoundsAndSpeedTakesOnlyItsThreeValues) {
    AccessLayer& a = engine->access();
    // A step out of range is pulled to the nearest bound, 0.1 to 0.5 and 9 to 5, while a speed
    // that isn't offered is refused with false.
    a.setStep(0.1f);
    EXPECT_EQ(a.step(), 0.5f);
    a.setStep(9);
    EXPECT_EQ(a.step(), 5.f);
    EXPECT_FALSE(a.setSpeed(0.6f));
    EXPECT_TRUE(a.setSpeed(0.5f));
    EXPECT_EQ(a.speed(), 1.f) << "touch mode plays at full speed";
    a.setMode(AccessMode::OneSwitch);
    load(kItems);
    // Taken after the load, so just the ten ticks that follow count: 1 s of real time should move
    // the game clock by 0.5 s.
    double before = engine->time();
    seconds(1);
    EXPECT_NEAR(engine->time() - before, 0.5, 1e-4) << "half speed: half the game time";
}

TEST_F(AccessTest, ChoosingLiftsThenAPlaceDragsTheItemOntoIt) {
    load(kItems);
    engine->access().setMode(AccessMode::OneSwitch);
    seconds(0.1f);
    // The first press puts the finger down on the focused item without moving it, so the item gets
    // pointerPressed but no dragBegan yet.
    press(1);
    EXPECT_TRUE(engine->access().lifted());
    EXPECT_EQ(of<Carried>("a").presses, 1);
    EXPECT_EQ(of<Carried>("a").drags, 0) << "lifted, not yet carried";
    // The places: the items' own (a's first), then putting it back.
    seconds(0.6f);
    EXPECT_EQ(focus(), "placeA");
    seconds(3.0f);
    EXPECT_EQ(focus(), "placeB");
    press(1);
    // The carry is a drag spread over several frames, so it gets time to arrive and let go before
    // the end is counted.
    seconds(2);
    EXPECT_FALSE(engine->access().lifted());
    EXPECT_EQ(of<Carried>("a").ends, 1);
    Vec3 p = engine->find("a")->position();
    EXPECT_NEAR(p.x, 0, 0.05);
    EXPECT_NEAR(p.y, 3, 0.05) << "carried to the place chosen, the item's rules judge the rest";
}

TEST_F(AccessTest, PutBackLetsGoWithoutADragAndTheLockTakesTwoPressesAsOne) {
    load(kItems);
    engine->access().setMode(AccessMode::OneSwitch);
    // A step of 1 s is set so that the wait below can be worked out: "back" comes after the three
    // places.
    engine->access().setStep(1);
    seconds(0.1f);
    press(1);
    press(1);  // 0.1 s later: inside the lock
    EXPECT_TRUE(engine->access().lifted()) << "the second press counted with the first";
    // placeA (2 s), placeB, placeC, back.
    seconds(4.4f);
    // After the lift placeA has the focus for 2 s, placeB and placeC for 1 s each, so "back" holds
    // it from 4 to 5 s. About 4.5 s have gone by here.
    EXPECT_EQ(focus(), "back");
    press(1);
    seconds(0.2f);
    EXPECT_FALSE(engine->access().lifted());
    EXPECT_EQ(of<Carried>("a").drags, 0);
    Vec3 p = engine->find("a")->position();
    // Much tighter than the 0.05 allowed after a carry: the finger came down and up in place, so
    // the item should not have moved at all.
    EXPECT_NEAR(p.x, -4, 1e-4);
    EXPECT_NEAR(p.y, -2, 1e-4);
}

TEST_F(AccessTest, TwoSwitchesStepAndSelectAndKeysGoBothWays) {
    load(kItems);
    engine->access().setMode(AccessMode::TwoSwitch);
    seconds(0.1f);
    seconds(10);
    EXPECT_EQ(focus(), "a") << "two switches never scan by themselves";
    press(1);
    // The pause outlasts the lock; without it the next press would be taken together with the last
    // one and the focus would stop at b.
    seconds(0.5f);
    press(1);
    EXPECT_EQ(focus(), "c");
    seconds(0.5f);
    // Switch 1 moved the focus from a through b to c, and switch 2 chooses whatever has the focus,
    // so the press must land on c.
    press(2);
    EXPECT_EQ(of<Carried>("c").presses, 1);

    engine->access().setMode(AccessMode::Keys);
    // Loading again brings new objects with their counts at zero and nothing lifted, so the single
    // press on c expected below can come just from the space key.
    load(kItems);
    seconds(0.1f);
    raw.keysHeld = {"left"};
    seconds(0.1f);
    EXPECT_EQ(focus(), "c") << "left from the first goes round to the last";
    // The key is let go before the next one so that space arrives as a new press of its own.
    raw.keysHeld = {};
    seconds(0.6f);
    raw.keysHeld = {"space"};
    seconds(0.1f);
    EXPECT_EQ(of<Carried>("c").presses, 1);
    EXPECT_TRUE(engine->access().lifted());
}

TEST_F(AccessTest, ManyThingsToTapAreReachedByHalves) {
    std::string objs = R"({"objects": [{"id": "cam", "camera": {}, "position": [0, 0, -10]})";
    // Three boxes stand at x = -6, -5 and -4 and three at 4, 5 and 6, so each half of the screen
    // holds three. The three items of kItems are scanned one by one; six are split into halves
    // first.
    for (int i = 0; i < 6; ++i)
        objs += R"(, {"id": "t)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i < 3 ? -6 + i : 4 + i - 3) +
                R"(, 0], "collider": {"size": [0.8, 0.8]}, "behaviours": [{"class": "Tapped"}]})";
    load(objs + "]}");
    engine->access().setMode(AccessMode::OneSwitch);
    engine->access().setStep(1);
    seconds(0.1f);
    EXPECT_EQ(focus(), "left");
    // At a step of 1 s "left" has the focus for 2 s and "right" for the third, so 2.5 s more lands
    // in the middle of "right".
    seconds(2.5f);
    EXPECT_EQ(focus(), "right");
    press(1);
    EXPECT_EQ(focus(), "t3");
    // Choosing a half starts a new scan inside it, again with double time for the first: t3 until
    // 2 s, then t4 until 3 s.
    seconds(2.5f);
    EXPECT_EQ(focus(), "t4");
    press(1);
    seconds(0.2f);
    EXPECT_EQ(of<Tapped>("t4").taps, 1);
    EXPECT_EQ(of<Tapped>("t3").taps, 0);
    EXPECT_EQ(focus(), "left") << "back to the halves after a tap";
}

TEST_F(AccessTest, SteeredSceneWalksOnAndTheSwitchesDoTheirActions) {
    load(R"({"access": {"walk": {"Horizontal": 1}, "rest": {"Vertical": -1},
              "switch": [{"button": "Jump", "seconds": 0.3}, {"axes": {"Vertical": -1}, "seconds": 0.5}]},
             "objects": [{"id": "cam", "camera": {}, "position": [0, 0, -10]}]})");
    engine->access().setMode(AccessMode::TwoSwitch);
    seconds(0.1f);
    // Kept as a reference to the engine's live input, so each check below sees the state after the
    // latest frame.
    const Input& in = engine->input();
    EXPECT_EQ(in.virtualAxis("Horizontal"), 1.f);
    EXPECT_EQ(in.virtualAxis("Vertical"), 0.f) << "the rest is for one switch only";
    // Switch 1 runs the first entry of "switch" and switch 2 the second. Jump is held for 0.3 s,
    // so it is down right after the press and up again 0.4 s later.
    press(1);
    EXPECT_TRUE(in.virtualButtonDown("Jump"));
    seconds(0.4f);
    EXPECT_FALSE(in.virtualButton("Jump")) << "let go after its time";
    seconds(0.2f);
    press(2);
    EXPECT_EQ(in.virtualAxis("Vertical"), -1.f);
    engine->access().setMode(AccessMode::OneSwitch);
    seconds(0.1f);
    EXPECT_EQ(in.virtualAxis("Vertical"), -1.f);
}

TEST_F(AccessTest, EachPressTiltsTheNextWayOrShakesOnce) {
    load(R"({"access": {"leans": [[-0.5, 0], [0.5, 0]]},
             "objects": [{"id": "cam", "camera": {}, "position": [0, 0, -10]}]})");
    engine->access().setMode(AccessMode::OneSwitch);
    seconds(0.1f);
    const Input& in = engine->input();
    EXPECT_EQ(in.acceleration().x, 0.f) << "flat until the first press";
    press(1);
    EXPECT_EQ(in.acceleration().x, -0.5f);
    seconds(0.5f);
    press(1);
    EXPECT_EQ(in.acceleration().x, 0.5f);
    seconds(0.5f);
    // There are two leans, so the third press goes round to the first.
    press(1);
    EXPECT_EQ(in.acceleration().x, -0.5f);

    // The mode is not set again: one switch stays chosen when another scene is loaded.
    load(R"({"access": {"shake": true}, "objects": [{"id": "cam", "camera": {}, "position": [0, 0, -10]}]})");
    seconds(0.1f);
    press(1);
    // The size is compared without its sign, since a shake may start either way.
    EXPECT_GT(std::fabs(in.acceleration().x), 2.f) << "a firm shake";
    seconds(1);
    EXPECT_EQ(in.acceleration().x, 0.f) << "once, not held";
}

// Marks and leans pair up by position in their lists: "up" with [0, 0.6], "right" with [0.6, 0],
// "down" with [0, -0.6]. The scene has the marks switched off, so seeing one active means the
// access layer turned it on.
TEST_F(AccessTest, MarksOfTheLeansAreScannedShownOnlyWithSwitchesAndAPressTipsTheirWay) {
    const char* board = R"({"access": {"leans": [[0, 0.6], [0.6, 0], [0, -0.6]], "marks": ["up", "right", "down"]},
        "objects": [{"id": "cam", "camera": {}, "position": [0, 0, -10]},
                    {"id": "up", "active": false, "position": [0, 4]},
                    {"id": "right", "active": false, "position": [8, 0]},
                    {"id": "down", "active": false, "position": [0, -4]}]})";
    load(board);
    seconds(0.1f);
    EXPECT_FALSE(engine->find("up")->activeInHierarchy()) << "hidden in touch mode";
    engine->access().setMode(AccessMode::OneSwitch);
    engine->access().setStep(1);
    seconds(0.1f);
    EXPECT_TRUE(engine->find("up")->activeInHierarchy());
    const Input& in = engine->input();
    EXPECT_EQ(focus(), "up");
    EXPECT_EQ(in.acceleration().y, 0.f) << "level until a way is chosen";
    // "up" has the focus for its first 2 s and "right" for the third; this looks at about 2.5 s.
    seconds(2.4f);
    EXPECT_EQ(focus(), "right");
    press(1);
    EXPECT_EQ(in.acceleration().x, 0.6f);
    EXPECT_EQ(focus(), "up") << "the scan starts again from the first way";
    // A full round of the marks takes 4 s, so the focus passes over all three without changing the
    // tilt.
    seconds(5);
    EXPECT_EQ(in.acceleration().x, 0.6f) << "it stays tipped while the ring goes round";
    // Down, chosen straight after right: no way in between.
    while (focus() != "down") seconds(0.1f);
    // The new lean replaces the old one whole: y becomes -0.6 and x returns to 0 instead of the
    // two adding up.
    press(1);
    EXPECT_EQ(in.acceleration().y, -0.6f);
    EXPECT_EQ(in.acceleration().x, 0.f);

    engine->access().setMode(AccessMode::Keys);
    seconds(0.1f);
    EXPECT_FALSE(engine->find("up")->activeInHierarchy()) << "the arrows tip it in keys mode";
    raw.keysHeld = {"right"};
    seconds(0.1f);
    EXPECT_GT(in.acceleration().x, 0.f);
}

TEST_F(AccessTest, EachPressCarriesTheThingToTheNextPlaceAsOneFingerWould) {
    load(R"({"access": {"carry": {"item": "pocket", "to": ["left", "right"]}},
        "objects": [{"id": "cam", "camera": {}, "position": [0, 0, -10]},
                    {"id": "pocket", "position": [0, -3], "behaviours": [{"class": "Follower"}]},
                    {"id": "left", "position": [-1.5, -3]}, {"id": "right", "position": [1.5, -3]}]})");
    engine->access().setMode(AccessMode::OneSwitch);
    seconds(0.1f);
    EXPECT_EQ(focus(), "none") << "nothing is scanned: the press itself moves it";
    // Follower reads the touches itself and has no drag hooks, so it moves just when the carry
    // comes through as a real finger: down, moving, then up.
    Follower& f = of<Follower>("pocket");
    struct Step {
        float x;
        int began;
    };
    // The pocket starts at x = 0 and goes to the places in turn, round to the first on the third
    // press. The counts add up over the presses, so one touch more or less in any of them shows.
    for (Step want : {Step{-1.5f, 1}, Step{1.5f, 2}, Step{-1.5f, 3}}) {
        press(1);
        seconds(2);
        EXPECT_EQ(f.began, want.began) << "one touch a press";
        EXPECT_EQ(f.ended, want.began) << "and let go";
        EXPECT_NEAR(engine->find("pocket")->position().x, want.x, 0.01);
        EXPECT_NEAR(engine->find("pocket")->position().y, -3, 0.01);
    }
    press(1);
    press(1);  // inside the lock and the move
    // Right is next in turn after the third press ended at left. Had both presses counted, there
    // would be a fifth touch or the pocket would be on its way back to left.
    seconds(2);
    EXPECT_EQ(f.began, 4) << "two presses within the lock count once";
    EXPECT_NEAR(engine->find("pocket")->position().x, 1.5f, 0.01);
}

TEST_F(AccessTest, BadAccessBlockIsOneLineNamingFileAndField) {
    struct Case {
        const char* block;
        const char* says;
    };
    // The scene has no objects, so some blocks hold two mistakes and fix which is said first: a
    // wrong number of marks before an unknown mark, a missing item or an empty "to" before unknown
    // names, and an unknown item before an unknown place.
    const Case cases[] = {
        {R"({"walk": {"Sideways": 1}})", "test.json: access.walk: expected the axis Horizontal or Vertical"},
        {R"({"walk": {"Horizontal": 3}})", "test.json: access.walk.Horizontal: expected a value from -1 to 1"},
        {R"({"switch": [{"button": "Duck"}]})", "test.json: access.switch[0].button: expected Jump or Fire1"},
        {R"({"switch": [{"seconds": 1}]})", "test.json: access.switch[0]: expected a button or axes"},
        {R"({"leans": [[2, 0]]})", "test.json: access.leans[0]: expected a tilt of at most 1 g"},
        {R"({"places": ["nowhere"]})", "test.json: access.places: no object named 'nowhere'"},
        {R"({"leans": [[0, 1], [1, 0]], "marks": ["a"]})", "test.json: access.marks: expected one object name per lean (2), got 1"},
        {R"({"leans": [[0, 1]], "marks": ["nowhere"]})", "test.json: access.marks: no object named 'nowhere'"},
        {R"({"carry": {"to": ["a"]}})", "test.json: access.carry.item: expected the name of the object carried"},
        {R"({"carry": {"item": "pocket", "to": []}})", "test.json: access.carry.to: expected an array of object names"},
        {R"({"carry": {"item": "nowhere", "to": ["a"]}})", "test.json: access.carry.item: no object named 'nowhere'"},
        {R"({"jump": true})", "test.json: jump: unknown access key 'jump'"},
    };
    for (const Case& c : cases) {
        std::string e = loadError(std::string(R"({"access": )") + c.block + R"(, "objects": []})");
        // Searching backwards from position 0 can match just at the start, so the message must
        // begin with this text but may go on after it.
        EXPECT_EQ(e.rfind(c.says, 0), 0u) << c.block << " gave: " << e;
        EXPECT_EQ(e.find('\n'), std::string::npos);
    }
}

TEST_F(AccessTest, TheChoiceIsStoredAndABadStoredOneIsSaidAndLeftAsItIs) {
    chooseAccess(*engine, AccessMode::TwoSwitch, 3);
    EXPECT_EQ(engine->prefs().getSetting("access"), "two-switch");
    EXPECT_EQ(engine->prefs().getSetting("access-step"), "3");
    // Changing the layer directly doesn't touch the stored settings, so the restore has to bring
    // back two switches and 3 s from there.
    engine->access().setMode(AccessMode::Touch);
    engine->access().setStep(1);
    restoreAccessChoice(*engine);
    EXPECT_EQ(engine->access().mode(), AccessMode::TwoSwitch);
    EXPECT_EQ(engine->access().step(), 3.f);

    engine->prefs().setSetting("access", "wings");
    // Stored text is judged more strictly than setStep: a 9 there is cut down to 5, here it is an
    // error and the default step is used. The two bad values give one error each.
    engine->prefs().setSetting("access-step", "9");
    int before = engine->console().errorCount();
    restoreAccessChoice(*engine);
    EXPECT_EQ(engine->access().mode(), AccessMode::Touch);
    EXPECT_EQ(engine->access().step(), AccessLayer::kDefaultStep);
    EXPECT_EQ(engine->console().errorCount() - before, 2);
    EXPECT_EQ(engine->prefs().getSetting("access"), "wings") << "left as it was";
}

// Speed and timers come back as they were chosen; a value the game does not take is refused
// at choosing and said at restoring, and what was set stays.
TEST_F(AccessTest, SpeedAndTimersAreStoredAndRestored) {
    // Speed is chosen and stored as a percentage, while the layer holds a factor: 75 comes back as
    // 0.75. Timers are stored as words, and "off" comes back as the factor 0.
    EXPECT_TRUE(chooseAccessSpeed(*engine, 75));
    EXPECT_TRUE(chooseAccessTimers(*engine, "off"));
    EXPECT_FALSE(chooseAccessSpeed(*engine, 60));
    EXPECT_FALSE(chooseAccessTimers(*engine, "triple"));
    // The refused 60 and "triple" came after the good choices, so finding 75 and "off" shows that
    // a refusal writes nothing.
    EXPECT_EQ(engine->prefs().getSetting("access-speed"), "75");
    EXPECT_EQ(engine->prefs().getSetting("access-timers"), "off");
    engine->access().setSpeed(1);
    engine->access().setTimerFactor(2);
    restoreAccessChoice(*engine);
    // The chosen speed is asked for, not the one in use: in touch mode speed() gives 1 whatever
    // was chosen.
    EXPECT_EQ(engine->access().chosenSpeed(), 0.75f);
    EXPECT_EQ(engine->access().chosenTimerFactor(), 0.f);

    engine->prefs().setSetting("access-speed", "60");
    engine->prefs().setSetting("access-timers", "triple");
    int before = engine->console().errorCount();
    restoreAccessChoice(*engine);
    EXPECT_EQ(engine->console().errorCount() - before, 2);
    // Unlike a bad mode or step, which fall back to their defaults, a bad speed or timer setting
    // leaves the values already in force.
    EXPECT_EQ(engine->access().chosenSpeed(), 0.75f);
    EXPECT_EQ(engine->access().chosenTimerFactor(), 0.f);
}

}  // namespace
}  // namespace sp::test
