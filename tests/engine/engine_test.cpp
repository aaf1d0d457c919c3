// The engine's delivery rules: hook order, deferred starts, activation, loads inside
// hooks, scheduled calls and the time scale, destruction, handles, cloning, transforms.
#include <cmath>
#include <set>

#include "tests/engine/engine_fixture.h"

namespace sp::test {

using Strings = std::vector<std::string>;

TEST_F(EngineTest, FrameOrderWithinOneFrame) {
    load(R"({"objects": [{"id": "a", "behaviours": [{"class": "Recorder", "fields": {"label": "a"}}]}]})");
    // 0.02 s is exactly one fixed step, so one physicsTick runs. sceneStart comes ahead of it, in
    // the same frame.
    frames(1, 0.02f);
    EXPECT_EQ(take(), (Strings{"a:sceneStart", "a:physicsTick", "a:frameTick", "a:lateFrameTick"}));
    // A frame shorter than the fixed step runs no physics tick; the remainder carries over.
    frames(1, 0.01f);
    EXPECT_EQ(take(), (Strings{"a:frameTick", "a:lateFrameTick"}));
    frames(1, 0.01f);
    // The two short frames add up to 0.01 + 0.01 = 0.02 s, one full step, so physicsTick is back
    // and still comes before frameTick.
    EXPECT_EQ(take(), (Strings{"a:physicsTick", "a:frameTick", "a:lateFrameTick"}));
}

TEST_F(EngineTest, SceneStartWaitsForFirstActivationAndInactiveObjectsGetNoHooks) {
    load(R"({"objects": [
        {"id": "on", "name": "on", "behaviours": [{"class": "Recorder", "fields": {"label": "on"}}]},
        {"id": "off", "name": "off", "active": false,
         "behaviours": [{"class": "Recorder", "fields": {"label": "off"}}]}]})");
    frames(3);
    // rfind from position 0 can match only at the very start, so this asks whether the line begins
    // with "on:".
    for (auto& line : take()) EXPECT_EQ(line.rfind("on:", 0), 0u) << line;
    obj("off").setActive(true);
    frames(1);
    auto j = take();
    EXPECT_NE(std::find(j.begin(), j.end(), "off:sceneStart"), j.end());
    // Switched off and on between two frames: the object is active again at the next tick, but its
    // start has been used up.
    obj("off").setActive(false);
    obj("off").setActive(true);
    frames(1);
    j = take();
    EXPECT_EQ(std::count(j.begin(), j.end(), "off:sceneStart"), 0) << "sceneStart runs once";
}

TEST_F(EngineTest, ChildOfInactiveParentIsInactive) {
    load(R"({"objects": [{"id": "p", "name": "p", "active": false, "children": [
        {"id": "c", "name": "c", "behaviours": [{"class": "Recorder", "fields": {"label": "c"}}]}]}]})");
    // c is switched on itself and holds the scene's only Recorder, so an empty journal means that
    // the parent alone keeps it quiet.
    frames(2);
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(obj("c").activeInHierarchy());
    obj("p").setActive(true);
    frames(1);
    EXPECT_FALSE(take().empty());
}

TEST_F(EngineTest, DisabledBehaviourGetsNoFrameHooksButKeepsItsScheduledCalls) {
    load(R"({"objects": [{"id": "a", "name": "a", "behaviours": [{"class": "Recorder", "fields": {"label": "a"}}]}]})");
    frames(1);
    Recorder& r = rec("a");
    // 0.1 s is five frames of 0.02 s, so the ten frames below leave room to spare.
    r.scheduleCall("ping", 0.1f);
    r.enabled = false;
    take();
    frames(10);
    // A single line proves two things: the scheduled call arrived, and none of the frame hooks
    // did.
    EXPECT_EQ(take(), (Strings{"a:ping"}));
    // Also kept while the object is inactive.
    r.scheduleCall("ping", 0.1f);
    obj("a").setActive(false);
    frames(10);
    // One call from before and one that fell due while the object was off.
    EXPECT_EQ(r.calls, 2);
}

TEST_F(EngineTest, LoadInsideHookTakesEffectAfterThatHook) {
    engine->loadScene(0);  // fixture scenes folder: 00-start, 01-next
    frames(1);
    rec("a").loadOnFrame = 1;
    take();
    frames(1);
    auto j = take();
    // The hook ran to its end on the old scene; nothing else of the old scene ran after it.
    EXPECT_EQ(j, (Strings{"a:physicsTick", "a:frameTick", "a:afterLoadCall"}));
    EXPECT_EQ(engine->activeSceneIndex(), 1);
    EXPECT_EQ(engine->find("a"), nullptr);
    // The new scene was already in place at the end of the last tick, but its hooks begin with
    // this frame, so b's sceneStart heads the journal.
    frames(1);
    EXPECT_EQ(take().front(), "b:sceneStart");
}

// A pass keeps what objects are live between frames; what a hook switches, destroys or
// loads must still reach the entries after it in the same pass.
TEST_F(EngineTest, HooksLaterInAPassSeeWhatEarlierHooksSwitched) {
    load(R"({"objects": [
        {"id": "a", "name": "a", "behaviours": [{"class": "Recorder", "fields": {"label": "a", "other": "b"}}]},
        {"id": "b", "name": "b", "behaviours": [{"class": "Recorder", "fields": {"label": "b"}}]},
        {"id": "c", "name": "c", "behaviours": [{"class": "Recorder", "fields": {"label": "c", "other": "d"}}]},
        {"id": "d", "name": "d", "behaviours": [{"class": "Recorder", "fields": {"label": "d"}}]},
        {"id": "e", "name": "e", "behaviours": [{"class": "Recorder", "fields": {"label": "e"}}]}]})");
    // Gets the sceneStart lines out of the way. Objects are visited in the order the scene lists
    // them, so a acts on b, and c on d, before the pass reaches their targets.
    frames(2);
    obj("d").setActive(false);
    rec("a").hideOtherInFrame = true;
    rec("c").useOtherInFrame = true;
    take();
    frames(1);
    auto j = take();
    // Captures j by reference, so it looks into whatever the latest take() stored there. That is
    // why j is assigned again below and not declared anew.
    auto has = [&](const std::string& line) { return std::find(j.begin(), j.end(), line) != j.end(); };
    EXPECT_TRUE(has("b:physicsTick")) << "b was still on before a's frameTick";
    EXPECT_FALSE(has("b:frameTick")) << "a switched b off earlier in the pass";
    // d was still off when the physics pass ran; c switched it on later, in the frameTick pass.
    EXPECT_FALSE(has("d:physicsTick"));
    EXPECT_TRUE(has("d:frameTick")) << "c switched d on earlier in the pass";

    engine->destroy(&obj("e"));
    frames(1);
    for (auto& line : take()) EXPECT_NE(line.rfind("e:", 0), 0u) << line;

    // A load asked for in a pass stops it at that entry.
    rec("c").loadOnFrame = 1;
    rec("c").useOtherInFrame = false;
    frames(1);
    j = take();
    EXPECT_TRUE(has("c:afterLoadCall"));
    // d has been on since the earlier frame, so the load is the only thing that can keep its
    // frameTick away.
    EXPECT_FALSE(has("d:frameTick")) << "d comes after the load in the pass";
    EXPECT_EQ(engine->activeSceneIndex(), 1);
}

TEST_F(EngineTest, SceneFromJsonAskedForInsideAHookWaitsForTheHook) {
    load(R"({"objects": [{"id": "a", "name": "a", "behaviours": [
        {"class": "Recorder", "fields": {"label": "a", "loadJsonOnFrame": true}}]}]})");
    frames(1);
    auto j = take();
    // The hook finished on its own (still living) behaviour before the scene was replaced.
    EXPECT_NE(std::find(j.begin(), j.end(), "a:afterJsonLoad"), j.end());
    // Index 4 and object "x" are the ones Recorder::frameTick passes to loadSceneJson.
    EXPECT_EQ(engine->activeSceneIndex(), 4);
    EXPECT_NE(engine->find("x"), nullptr);
    EXPECT_EQ(engine->find("a"), nullptr);
}

TEST_F(EngineTest, LoadDropsOldObjectsAndPendingCallsButKeepsTimeScale) {
    engine->loadScene(0);
    frames(1);
    Recorder& r = rec("a");
    r.scheduleCall("ping", 0.5f);
    // A handle may still be compared after the load, when it reads as null. The plain reference r
    // points into the old scene and is not used again.
    ObjRef keep = obj("a").ref();
    engine->setTimeScale(0.5f);
    EXPECT_EQ(engine->loadScene(1), "");
    EXPECT_TRUE(keep == nullptr);
    // At half speed, 100 frames of 0.02 s are 1 s of game time. The call was due after 0.5 s, so
    // it would have run by now had the load not dropped it.
    frames(100);
    for (auto& line : take()) EXPECT_NE(line, "a:ping");
    EXPECT_FLOAT_EQ(engine->timeScale(), 0.5f);
}

TEST_F(EngineTest, MissingSceneIsReportedAndCurrentSceneStays) {
    engine->loadScene(0);
    // The fixture folder has no scene with this index. A returned text that is not empty is the
    // sign of failure.
    std::string e = engine->loadScene(17);
    EXPECT_NE(e.find("scene 17 does not exist"), std::string::npos) << e;
    EXPECT_EQ(engine->activeSceneIndex(), 0);
    EXPECT_NE(engine->find("a"), nullptr);
}

TEST_F(EngineTest, TimeScaleZeroFreezesGameTimePhysicsAndCallsButNotFrameTick) {
    load(R"({"objects": [
        {"id": "a", "name": "a", "behaviours": [{"class": "Recorder", "fields": {"label": "a"}}]},
        {"id": "ball", "name": "ball", "position": [0, 5], "body": {}, "collider": {"shape": "circle"}}]})");
    frames(1);
    rec("a").scheduleCall("ping", 0.1f);
    Vec3 before = obj("ball").position();
    double t = engine->time();
    engine->setTimeScale(0);
    take();
    // At normal speed these 30 frames would be 0.6 s, enough for the ping to fall due and for the
    // ball to drop.
    frames(30);
    auto j = take();
    EXPECT_EQ(std::count(j.begin(), j.end(), "a:frameTick"), 30);
    EXPECT_EQ(std::count(j.begin(), j.end(), "a:physicsTick"), 0);
    EXPECT_EQ(std::count(j.begin(), j.end(), "a:ping"), 0);
    // Compared exactly on purpose: a frozen clock adds nothing, so not even a rounding error is
    // allowed. The same goes for the ball's position.
    EXPECT_EQ(engine->time(), t);
    EXPECT_EQ(engine->deltaTime(), 0.f);
    EXPECT_EQ(obj("ball").position(), before);
    engine->setTimeScale(1);
    // The wait goes on where it stopped: these 0.2 s are more than the 0.1 s the call asked for.
    frames(10);
    EXPECT_EQ(rec("a").calls, 1);
    EXPECT_LT(obj("ball").position().y, before.y);
}

TEST_F(EngineTest, ScheduledCallsCountGameTimeRepeatAndCancel) {
    load(R"({"objects": [{"id": "a", "name": "a", "behaviours": [{"class": "Recorder"}]}]})");
    frames(1);
    Recorder& r = rec("a");
    // First call after 0.1 s, then one each 0.1 s. Both counts below are taken in the very frame a
    // call falls due, so a call that came one frame late would fail them.
    r.scheduleRepeating("ping", 0.1f, 0.1f);
    frames(5);  // 0.1 s
    EXPECT_EQ(r.calls, 1);
    frames(10);  // 0.3 s
    EXPECT_EQ(r.calls, 3);
    EXPECT_TRUE(r.isScheduled("ping"));
    r.cancelScheduled("ping");
    frames(20);
    EXPECT_EQ(r.calls, 3);
    // A rate faster than the frame catches up rather than falling behind.
    r.scheduleRepeating("ping", 0, 0.005f);
    frames(1);  // 0.02 s: due at 0, .005, .01, .015, .02
    EXPECT_EQ(r.calls, 3 + 5);
    r.cancelScheduled();
    // Unknown method names are refused with one line.
    int before = engine->console().errorCount();
    // Recorder::describe lists no method of this name, so the call is refused when it is scheduled
    // and not when it would run.
    r.scheduleCall("nope", 0);
    EXPECT_EQ(engine->console().errorCount(), before + 1);
}

TEST_F(EngineTest, DestroyedObjectDropsItsCallsAndHandlesCompareToNone) {
    load(R"({"objects": [{"id": "a", "name": "a", "behaviours": [{"class": "Recorder"}]},
                         {"id": "b", "name": "b", "children": [{"id": "c", "name": "c"}]}]})");
    frames(1);
    Recorder& r = rec("a");
    ObjRef a = obj("a").ref(), b = obj("b").ref(), c = obj("c").ref();
    r.scheduleCall("ping", 0.1f);
    engine->destroy(a.get());
    EXPECT_TRUE(a == nullptr) << "none at once, before the frame ends";
    // 0.5 s is 25 frames of 0.02 s: after 24 frames b must still be there, and two more take it
    // past its time.
    engine->destroy(b.get(), 0.5f);
    frames(24);
    EXPECT_FALSE(b == nullptr);
    frames(2);
    EXPECT_TRUE(b == nullptr);
    EXPECT_TRUE(c == nullptr) << "children go with their parent";
    // Destroyed objects really leave the list; they are not just hidden from the handles.
    EXPECT_EQ(engine->objects().size(), 0u);
}

TEST_F(EngineTest, FindByTagSeesActiveObjectsOnlyFindByNamePrefersActive) {
    load(R"({"objects": [
        {"id": "x1", "name": "twin", "tag": "enemy", "active": false},
        {"id": "x2", "name": "twin", "tag": "enemy", "position": [3, 0]}]})");
    EXPECT_EQ(engine->findAllWithTag("enemy").size(), 1u);
    // Both objects are called "twin", so the x of 3 tells which one was found: x2, the active one.
    EXPECT_EQ(engine->find("twin")->position().x, 3.f);
    // Now both twins are off: the search by tag finds none, while the search by name falls back to
    // an inactive one.
    engine->find("twin")->setActive(false);
    EXPECT_EQ(engine->findWithTag("enemy"), nullptr);
    EXPECT_NE(engine->find("twin"), nullptr) << "an inactive one is found by name";
}

TEST_F(EngineTest, RandomRanges) {
    std::set<int> ints;
    // They start at opposite ends, so the first draws pull both towards real values.
    float lo = 1, hi = 0;
    // With even draws, the chance that none of 20000 falls below 0.001 is about e^-20, so the two
    // limits checked after the loop do not fail by bad luck.
    for (int i = 0; i < 20000; ++i) {
        // The whole-number range leaves out its upper end, so 5 must not turn up. The float range
        // below may reach both of its ends.
        int v = engine->randomRange(2, 5);
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 4);
        ints.insert(v);
        float f = engine->randomRange(0.f, 1.f);
        ASSERT_GE(f, 0.f);
        ASSERT_LE(f, 1.f);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    EXPECT_EQ(ints, (std::set<int>{2, 3, 4}));
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    // An empty range gives back its lower bound.
    EXPECT_EQ(engine->randomRange(3, 3), 3);
    engine->seed(7);
    int first = engine->randomRange(0, 1000000);
    // The same seed starts the same sequence again, so the first draw repeats.
    engine->seed(7);
    EXPECT_EQ(engine->randomRange(0, 1000000), first);
}

TEST_F(EngineTest, TransformsCarryChildrenAndScale2DZeroesDepth) {
    load(R"({"objects": [{"id": "p", "name": "p", "position": [1, 2, 0], "children": [
        {"id": "c", "name": "c", "position": [1, 0, 0]}]}]})");
    GameObject& p = obj("p");
    GameObject& c = obj("c");
    EXPECT_EQ(c.position(), (Vec3{2, 2, 0}));
    // A quarter turn takes the child's offset (1, 0) to (0, 1). Added to the parent's (1, 2), that
    // gives (1, 3).
    p.setLocalRotation(90);
    EXPECT_NEAR(c.position().x, 1, 1e-5);
    EXPECT_NEAR(c.position().y, 3, 1e-5);
    p.setLocalRotation(0);
    // A Vec2 scale sets z to 0. The child's x becomes 1 + 2 * 1 = 3.
    p.setScale(Vec2{2, 2});
    EXPECT_EQ(p.localScale, (Vec3{2, 2, 0}));
    EXPECT_NEAR(c.position().x, 3, 1e-5);
    // setPosition takes a world position and works back to the local one through the parent: x is
    // (0 - 1) / 2 = -0.5.
    c.setPosition({0, 0, 0});
    EXPECT_NEAR(c.position().x, 0, 1e-5);
    EXPECT_NEAR(c.localPosition.x, -0.5f, 1e-5);
}

TEST_F(EngineTest, CloneCopiesFieldsRedirectsInnerHandlesAndStartsAfresh) {
    load(R"({"objects": [{"id": "outside", "name": "outside"},
                         {"id": "cam", "camera": {}, "position": [0, 0, -10]}],
             "templates": [{"id": "t", "name": "thing", "tag": "object",
                            "children": [{"id": "t.kid", "name": "kid"}],
                            "behaviours": [{"class": "Recorder", "fields": {
                                "label": "t", "speed": 2.5, "other": "t.kid", "list": ["outside", "t.kid"]}}]}]})");
    // One template is listed, but its child has an entry of its own. The root comes first, which
    // is why templates()[0] is the one to copy.
    ASSERT_EQ(engine->templates().size(), 2u);
    EXPECT_EQ(engine->findWithTag("object"), nullptr) << "templates are not in the scene";
    ObjRef a = engine->instantiate(*engine->templates()[0], {4, 1, 0}, 30);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->position(), (Vec3{4, 1, 0}));
    EXPECT_FLOAT_EQ(a->rotation(), 30);
    Recorder& r = a->behaviour<Recorder>();
    EXPECT_FLOAT_EQ(r.speed, 2.5f);
    ASSERT_TRUE(r.other);
    EXPECT_EQ(r.other->parent(), a.get()) << "a handle into the template points into the clone";
    // "outside" is no part of the template, so the handle to it is kept as it is. "t.kid" is, so
    // the list entry is redirected to the same new child as the field other.
    EXPECT_EQ(r.list[0]->name, "outside");
    EXPECT_EQ(r.list[1].get(), r.other.get());
    frames(1);
    // The copy goes through its own sceneStart in the first frame after instantiate().
    EXPECT_EQ(take().front(), "t:sceneStart");
    EXPECT_EQ(engine->findAllWithTag("object").size(), 1u);
}

TEST_F(EngineTest, BrokenReferenceStopsTheHookWithOneLineAndTheGameGoesOn) {
    load(R"({"objects": [{"id": "a", "name": "holder", "behaviours": [
        {"class": "Recorder", "fields": {"label": "a", "useOtherInFrame": true}}]}]})");
    frames(3);
    const auto& errs = engine->console().errors();
    // The field other was left out of the scene, so frameTick breaks off at its first use of it in
    // each of the three frames, and the error is reported anew each time.
    ASSERT_EQ(errs.size(), 3u) << "one line per broken hook run";
    EXPECT_EQ(errs[0],
              "broken reference: scene 2, object 'holder', behaviour Recorder, hook frameTick, field 'other': "
              "empty or destroyed");
    auto j = take();
    // Only the broken hook is cut short: the same behaviour still gets its later hooks in that
    // frame.
    EXPECT_EQ(std::count(j.begin(), j.end(), "a:lateFrameTick"), 3) << "the frame goes on";
}

TEST_F(EngineTest, AudioSourcePlayRecordsClipsAndMute) {
    load(R"({"objects": [{"id": "s", "name": "s", "audio": {"clip": "beep", "playOnStart": true}}]})");
    frames(2);
    // soundsStarted() is a history that only grows, so a second start would show up as a second
    // entry.
    EXPECT_EQ(engine->soundsStarted(), (Strings{"beep"})) << "playOnStart plays once";
    AudioSource& a = *obj("s").audio;
    // play() takes the clip that is set at that moment, so the swap has to come first.
    a.clip = AudioClip{"boop"};
    a.play();
    a.setMute(true);
    EXPECT_TRUE(a.mute);
    EXPECT_EQ(engine->soundsStarted().back(), "boop");
}

// Sources are looked at again only when some object is switched, reparented, added or
// destroyed: each of those must still start or silence them.
TEST_F(EngineTest, SourcesFollowTheirObjectsOnAndOff) {
    load(R"({"objects": [
        {"id": "p", "name": "p", "children": [{"id": "m", "name": "m", "audio": {"clip": "beep", "playOnStart": true}}]},
        {"id": "off", "name": "off", "active": false}]})");
    AudioSource& m = *obj("m").audio;
    frames(1);
    EXPECT_EQ(engine->soundsStarted().size(), 1u);
    EXPECT_TRUE(m.playing);
    obj("p").setActive(false);
    frames(3);
    EXPECT_FALSE(m.playing) << "a hidden parent silences it";
    obj("p").setActive(true);
    frames(1);
    // The count goes from 1 to 2 because the list keeps the first start. playOnStart works again
    // each time the source comes back on.
    EXPECT_EQ(engine->soundsStarted().size(), 2u) << "back on, it starts again";
    obj("m").setParent(&obj("off"));
    frames(1);
    EXPECT_FALSE(m.playing) << "moved under an inactive parent";
    // m has moved away, so p has no children left to copy.
    ObjRef copy = engine->instantiate(obj("p"), {0, 0, 0});
    frames(1);
    EXPECT_EQ(engine->soundsStarted().size(), 2u) << "the copy of p holds no source now";
    // m is silent under the inactive "off", but its copy is not held back by that parent, so it is
    // active and starts to play.
    engine->instantiate(obj("m"), {0, 0, 0});
    frames(1);
    EXPECT_EQ(engine->soundsStarted().size(), 3u) << "a copy of the source starts";
}

TEST_F(EngineTest, UIImageFillIsClamped) {
    UIImage im;
    im.setFill(1.5f);
    EXPECT_EQ(im.fill, 1.f);
    im.setFill(-0.2f);
    EXPECT_EQ(im.fill, 0.f);
    // 0.25 has an exact float value, so the comparison can be exact.
    im.setFill(0.25f);
    EXPECT_EQ(im.fill, 0.25f);
}

TEST_F(EngineTest, ButtonsCallTheirOperationWithTheirArgument) {
    load(R"({"objects": [
        {"id": "ctl", "name": "ctl", "behaviours": [{"class": "Recorder"}]},
        {"id": "b1", "name": "b1", "ui": true, "position": [100, 100], "image": {"picture": "box", "size": [80, 80]},
         "button": {"target": "ctl", "behaviour": "Recorder", "operation": "pingN", "arg": 3}},
        {"id": "b2", "name": "b2", "ui": true, "position": [300, 100], "image": {"picture": "box", "size": [80, 80]},
         "button": {"target": "ctl", "operation": "ping"}}]})");
    frames(1);
    // Runs the button's operation at once, with no frame in between: pingN(3) adds 3 to calls.
    EXPECT_TRUE(engine->clickButton(obj("b1")));
    EXPECT_EQ(rec("ctl").calls, 3);
    // A real press and release over the button clicks it.
    raw.pointer = {300, 100};
    // The press and the release need a frame each, because the engine sees them as a change from
    // one frame's fingers to the next. b2 gives neither an argument nor a behaviour name, and
    // still finds ping.
    raw.fingers = {{0, {300, 100}}};
    frames(1);
    raw.fingers.clear();
    frames(1);
    EXPECT_EQ(rec("ctl").calls, 4);
    obj("b2").setActive(false);
    // Returns false when the button cannot be clicked, here because its object is off.
    EXPECT_FALSE(engine->clickButton(obj("b2")));
}

// A button on a scene object clicks for the presses that reach it: not those an object on
// top takes, not one let go elsewhere, and none once its collider is off.
TEST_F(EngineTest, ButtonsOnSceneObjectsClickWhereTheyAreOnTop) {
    load(R"({"objects": [
        {"id": "cam", "camera": {}, "position": [0, 0, -10]},
        {"id": "ctl", "name": "ctl", "behaviours": [{"class": "Recorder"}]},
        {"id": "board", "name": "board", "collider": {"size": [6, 4]}, "sprite": {"picture": "box"},
         "button": {"target": "ctl", "behaviour": "Recorder", "operation": "ping"}},
        {"id": "spot", "name": "spot", "collider": {"size": [1, 1]}, "sprite": {"picture": "box", "order": 3},
         "position": [2, 0]}]})");
    frames(1);
    // A tap takes three frames: finger down, finger moved, finger lifted. The pointer stays at the
    // second place for the release, so down and up may differ.
    auto tapAt = [&](Vec3 down, Vec3 up) {
        raw.pointer = engine->worldToScreen(down);
        raw.fingers = {{0, raw.pointer}};
        frames(1);
        raw.pointer = engine->worldToScreen(up);
        raw.fingers = {{0, raw.pointer}};
        frames(1);
        raw.fingers.clear();
        frames(1);
    };
    tapAt({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(rec("ctl").calls, 1);
    // The spot covers x from 1.5 to 2.5 and lies inside the board, which runs from -3 to 3. Its
    // order of 3 puts it in front, and it has no button, so the tap calls nothing.
    tapAt({2, 0, 0}, {2, 0, 0});  // the spot on top takes it
    EXPECT_EQ(rec("ctl").calls, 1);
    // The board ends at x = 3, so a release at 5 is off it and the press does not count as a
    // click.
    tapAt({0, 0, 0}, {5, 0, 0});  // let go off the board
    EXPECT_EQ(rec("ctl").calls, 1);
    obj("board").collider->setEnabled(false);
    tapAt({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(rec("ctl").calls, 1);
}

TEST_F(EngineTest, PointerPressReleaseAndDragHooks) {
    load(R"({"objects": [
        {"id": "cam", "camera": {}, "position": [0, 0, -10]},
        {"id": "low", "name": "low", "collider": {"size": [2, 2]}, "sprite": {"picture": "box", "order": 1},
         "behaviours": [{"class": "Recorder", "fields": {"label": "low"}}]},
        {"id": "top", "name": "top", "collider": {"size": [2, 2]}, "sprite": {"picture": "box", "order": 5},
         "behaviours": [{"class": "Recorder", "fields": {"label": "top"}},
                        {"class": "Recorder", "enabled": false, "fields": {"label": "off"}}]}]})");
    frames(1);
    take();
    // The pointer hooks only, without the frame's own.
    auto only = [&] {
        // Reads through take(), so each call also empties the journal, and the next one sees only
        // what came later.
        Strings out;
        for (auto& l : take())
            if (l.find(":frameTick") == std::string::npos && l.find(":physicsTick") == std::string::npos &&
                l.find(":lateFrameTick") == std::string::npos)
                out.push_back(l);
        return out;
    };
    // Both objects lie at the origin, so the sprite order decides who is pressed: 5 beats 1. The
    // disabled Recorder on "top" hears the press too.
    Vec2 c = engine->worldToScreen({0, 0, 0});
    raw.pointer = c;
    raw.fingers = {{0, c}};
    frames(1);
    EXPECT_EQ(only(), (Strings{"top:pointerPressed", "off:pointerPressed"})) << "the topmost object gets it";
    // Two pixels are too few to start a drag; the 30 pixels further down are enough.
    raw.pointer = c + Vec2{2, 0};
    raw.fingers = {{0, raw.pointer}};
    frames(1);
    EXPECT_TRUE(only().empty()) << "no drag before the threshold";
    raw.pointer = c + Vec2{30, 0};
    raw.fingers = {{0, raw.pointer}};
    frames(1);
    EXPECT_EQ(only(), (Strings{"top:dragBegan", "top:dragMoved"}))
        << "drag hooks reach enabled behaviours only; the move that began the drag follows at once";
    raw.pointer = c + Vec2{60, 0};
    raw.fingers = {{0, raw.pointer}};
    frames(1);
    EXPECT_EQ(only(), (Strings{"top:dragMoved"}));
    raw.fingers.clear();
    frames(1);
    // The releases reach both behaviours before the drag ends, and the disabled one, which got no
    // dragBegan, gets no dragEnded.
    EXPECT_EQ(only(), (Strings{"top:pointerReleased", "off:pointerReleased", "top:dragEnded"}));
    // A disabled collider is not pressed.
    obj("top").collider->setEnabled(false);
    raw.pointer = c;
    raw.fingers = {{0, c}};
    frames(1);
    // With the collider of "top" off, the press falls through to the object behind it.
    EXPECT_EQ(only(), (Strings{"low:pointerPressed"}));
}

// The engine names no layer but "Default": the order of the others is the registry's.
TEST(SortingLayers, PressesFollowTheRegisteredOrder) {
    // The layers go from back to front, and pressed is the label of the object expected in front.
    struct Case {
        std::vector<std::string> layers;
        std::string pressed;
    };
    // The layer counts before the order: plain has order 9 but wins only where "Default" comes
    // last. In the final case both other layers are unlisted and rank together, so carried, with
    // order 1, beats low, which gives none.
    for (const Case& k : {Case{{"Default", "Carried", "Low"}, "low"}, Case{{"Low", "Default", "Carried"}, "carried"},
                          Case{{"Low", "Carried", "Default"}, "plain"}, Case{{"Default"}, "carried"}}) {
        // A plain TEST has no EngineTest constructor to clear the journal, and each case needs an
        // empty one.
        journal().clear();
        Registry reg;
        reg.add<Recorder>("Recorder");
        reg.setSortingLayers(k.layers);
        EngineOptions o;
        o.assetsDir = std::string(STARPATH_SOURCE_DIR) + "/tests/fixtures/assets";
        Engine e(reg, o);
        // Unlisted layers rank just above "Default", by sprite order among themselves.
        ASSERT_EQ(e.loadSceneJson(nlohmann::json::parse(R"({"objects": [
            {"id": "cam", "camera": {}, "position": [0, 0, -10]},
            {"id": "carried", "collider": {"size": [2, 2]}, "sprite": {"picture": "box", "layer": "Carried", "order": 1},
             "behaviours": [{"class": "Recorder", "fields": {"label": "carried"}}]},
            {"id": "plain", "collider": {"size": [2, 2]}, "sprite": {"picture": "box", "order": 9},
             "behaviours": [{"class": "Recorder", "fields": {"label": "plain"}}]},
            {"id": "low", "collider": {"size": [2, 2]}, "sprite": {"picture": "box", "layer": "Low"},
             "behaviours": [{"class": "Recorder", "fields": {"label": "low"}}]}]})"), "t.json", 2), "");
        // The first tick has no finger down, so the finger in the second tick is a new press.
        RawInput raw;
        e.setInput(raw);
        e.tick(0.02f);
        raw.pointer = e.worldToScreen({0, 0, 0});
        raw.fingers = {{0, raw.pointer}};
        e.setInput(raw);
        e.tick(0.02f);
        Strings presses;
        for (auto& l : journal())
            if (l.find(":pointerPressed") != std::string::npos) presses.push_back(l);
        EXPECT_EQ(presses, (Strings{k.pressed + ":pointerPressed"})) << k.layers.front();
    }
    // The first list lacks "Default" and the second names "Top" twice; both are refused with an
    // exception.
    Registry bad;
    EXPECT_THROW(bad.setSortingLayers({"Background", "Foreground"}), std::logic_error);
    EXPECT_THROW(bad.setSortingLayers({"Default", "Top", "Top"}), std::logic_error);
    EXPECT_EQ(bad.sortingLayers(), (Strings{"Default"})) << "a refused list changes nothing";
}

TEST_F(EngineTest, AppPauseReachesEveryActiveBehaviour) {
    load(R"({"objects": [{"id": "a", "name": "a", "behaviours": [{"class": "Recorder", "fields": {"label": "a"}}]}]})");
    frames(1);
    take();
    // The hooks run inside these calls: no frame is stepped before the journal is read.
    engine->setAppPaused(true);
    engine->setAppPaused(false);
    EXPECT_EQ(take(), (Strings{"a:paused", "a:resumed"}));
}

TEST_F(EngineTest, TouchPhasesAndCounts) {
    load(R"({"objects": []})");
    // Each entry pairs a finger's number with its place on the screen.
    raw.fingers = {{0, {10, 10}}};
    frames(1);
    ASSERT_EQ(engine->input().touchCount(), 1);
    EXPECT_EQ(engine->input().touch(0).phase, TouchPhase::Began);
    // Finger 0 has moved by ten pixels, finger 1 is new.
    raw.fingers = {{0, {20, 10}}, {1, {50, 50}}};
    frames(1);
    ASSERT_EQ(engine->input().touchCount(), 2);
    EXPECT_EQ(engine->input().touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(engine->input().touch(1).phase, TouchPhase::Began);
    raw.fingers = {{1, {50, 50}}};
    frames(1);
    ASSERT_EQ(engine->input().touchCount(), 2) << "a lifted finger is counted once more, as Ended";
    // touch() counts by place in the list and not by finger number. Fingers still down come first,
    // so finger 1 is now at 0, and the lifted finger 0 follows it.
    EXPECT_EQ(engine->input().touch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(engine->input().touch(1).phase, TouchPhase::Ended);
}

TEST_F(EngineTest, DeviceAndVirtualInputAreSeparate) {
    load(R"({"objects": []})");
    // One name, two different values: if the device and the virtual controls were mixed up, one of
    // the checks on the axis would fail.
    raw.axes["Horizontal"] = 1;
    raw.virtualAxes["Horizontal"] = -0.5f;
    raw.buttonsHeld = {"Jump"};
    raw.acceleration = {0.3f, 0, -1};
    frames(1);
    EXPECT_EQ(engine->input().axis("Horizontal"), 1.f);
    EXPECT_EQ(engine->input().virtualAxis("Horizontal"), -0.5f);
    EXPECT_TRUE(engine->input().buttonDown("Jump"));
    EXPECT_FALSE(engine->input().virtualButton("Jump"));
    EXPECT_EQ(engine->input().acceleration().x, 0.3f);
    // raw is unchanged, so the button counts as held on and no longer as newly pressed.
    frames(1);
    EXPECT_FALSE(engine->input().buttonDown("Jump")) << "down only in the frame it went down";
    EXPECT_TRUE(engine->input().button("Jump"));
}

TEST_F(EngineTest, ScreenAndWorldConversionFollowTheCamera) {
    load(R"({"objects": [{"id": "cam", "name": "cam", "camera": {"halfHeight": 5}, "position": [2, 1, -10]}]})");
    Vec2 s = engine->worldToScreen({2, 1, 0});
    // The camera's own position lands in the middle of the screen, so the screen is 1280 by 720.
    EXPECT_EQ(s, (Vec2{640, 360}));
    // halfHeight 5 means ten units over the full height: 720 / 10 = 72.
    EXPECT_FLOAT_EQ(engine->pixelsPerUnit(), 72.f);
    // One unit to the right and one up. Screen y grows downwards, so up takes 72 away: world y is
    // 1 + 1 = 2.
    Vec3 w = engine->screenToWorld({640 + 72, 360 - 72});
    EXPECT_NEAR(w.x, 3, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
}

}  // namespace sp::test

namespace sp::test {

TEST_F(EngineTest, AnimatorClipsFollowTheirFlags) {
    // The order of the clips matters: "halt" is listed before "drive" and is the one that holds
    // when both flags are set.
    load(R"({"objects": [{"id": "truck", "name": "truck", "position": [0, 0], "sprite": {"picture": "box"},
        "animator": {"flags": {"move": false, "halt": false}, "clips": [
            {"name": "halt", "flag": "halt", "hold": true},
            {"name": "drive", "flag": "move", "path": [[0, 0], [10, 0]], "duration": 2, "frames": ["box", "dot"]}]}}]})");
    GameObject& t = obj("truck");
    frames(10);
    EXPECT_EQ(t.position().x, 0.f) << "no clip runs while no flag asks";
    t.animator->setBool("move", true);
    frames(60);  // 1.2 s of 2
    // 1.2 s of 2 s is 0.6 of the way, so 10 * 0.6 = 6. One frame moves the truck by 0.1, so the
    // margin allows for being a frame early or late.
    EXPECT_NEAR(t.position().x, 6, 0.15);
    EXPECT_EQ(t.sprite->sprite.name, "dot");
    t.animator->setBool("halt", true);
    float x = t.position().x;
    frames(20);
    EXPECT_EQ(t.position().x, x) << "the stop clip holds it where it is";
    t.animator->enabled = false;
    // With halt cleared and move still set, an enabled animator would drive on from here.
    t.animator->setBool("halt", false);
    frames(20);
    EXPECT_EQ(t.position().x, x) << "a disabled animator moves nothing";
    // The component may be taken away between frames: the object just stays where it was.
    t.animator.reset();
    frames(2);
    EXPECT_EQ(t.position().x, x);
}

// However short a clip (set in code, past the loader's bound) or long it runs, each step is a
// finite pose and a sprite of the clip.
TEST_F(EngineTest, AnimatorStepsStayFiniteForTinyDurations) {
    load(R"({"objects": [{"id": "a", "name": "a", "sprite": {"picture": "box"}, "animator": {"clips": [
            {"name": "spin", "path": [[0, 0], [1, 1]], "loop": true, "frames": ["box", "dot"]}]}},
        {"id": "b", "name": "b", "sprite": {"picture": "box"}, "animator": {"clips": [
            {"name": "once", "path": [[0, 0], [2, 0]], "frames": ["box", "dot"]}]}}]})");
    // Dividing the time by such a duration overflows: after two frames 0.04 / 1e-40 is 4e38, and
    // the largest float is about 3.4e38. Infinity would then spoil both the position and the
    // choice of frame.
    for (const char* n : {"a", "b"}) obj(n).animator->clips[0].duration = 1e-40f;
    frames(30);
    for (const char* n : {"a", "b"}) {
        Vec3 p = obj(n).position();
        // The looping clip may be anywhere on its path, so the check asks for a finite place and a
        // known sprite and not for exact values.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << n << " at " << p.x << "," << p.y;
        EXPECT_TRUE(obj(n).sprite->sprite.name == "box" || obj(n).sprite->sprite.name == "dot") << n;
    }
    EXPECT_EQ(obj("b").position().x, 2.f) << "a clip that has run its course ends at its last point";
}

TEST_F(EngineTest, TimedSequenceWaitsInGameTime) {
    load(R"({"objects": [{"id": "a", "name": "a", "behaviours": [{"class": "Recorder", "fields": {"label": "a"}}]}]})");
    frames(1);
    Strings steps;
    // Each wait counts from the step before: "one" is due at 0.1 s and "two" at 0.3 s. "three"
    // waits 0 s, so it follows in the same frame.
    rec("a").runSequence({{0.1f, [&] { steps.push_back("one"); }},
                          {0.2f, [&] { steps.push_back("two"); }},
                          {0.f, [&] { steps.push_back("three"); }}});
    frames(5);
    EXPECT_EQ(steps, (Strings{"one"}));
    engine->setTimeScale(0);
    // One second of frames, but at time scale 0 none of it counts towards the wait for "two".
    frames(50);
    EXPECT_EQ(steps, (Strings{"one"}));
    engine->setTimeScale(1);
    // Ten frames are the 0.2 s that "two" still needs.
    frames(10);
    EXPECT_EQ(steps, (Strings{"one", "two", "three"}));
}

// Sequences that end in the same frame do not hold back the ones listed after them.
TEST_F(EngineTest, SequencesEndingTogetherLetTheNextOnesRunOnTime) {
    load(R"({"objects": [{"id": "a", "name": "a", "behaviours": [{"class": "Recorder", "fields": {"label": "a"}}]}]})");
    frames(1);
    Strings steps;
    // 1/60 s is shorter than one frame of 0.02 s, so all three fall due in the next frame. If
    // taking out x as it ends made the engine skip an entry, y would be missing from the list. The
    // name n is captured by value because it changes with the loop.
    for (const char* n : {"x", "y", "z"})
        rec("a").runSequence({{1.f / 60, [&steps, n] { steps.push_back(n); }}});
    frames(1);
    EXPECT_EQ(steps, (Strings{"x", "y", "z"}));
}

TEST_F(EngineTest, ParticleEmitterMovesAndPlays) {
    load(R"({"objects": [{"id": "p", "name": "p", "particles": {"burst": 12, "life": 0.5}}]})");
    GameObject& p = obj("p");
    p.setPosition({2, 3, 0});
    p.particles->play();
    // play() puts out the whole burst at once, before any frame runs, at the place the object has
    // at that moment.
    ASSERT_EQ(p.particles->live.size(), 12u);
    EXPECT_EQ(p.particles->live[0].pos, (Vec2{2, 3}));
    // 30 frames are 0.6 s, longer than the particles' life of 0.5 s.
    frames(30);
    EXPECT_FALSE(p.particles->isPlaying()) << "a burst dies out";
}

}  // namespace sp::test
