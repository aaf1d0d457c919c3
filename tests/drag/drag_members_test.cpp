// What each member does beyond the shared mechanism: its own press, start and placement
// actions, and the members that are never placed.
#include <set>

#include "drag/bag.h"
#include "drag/plane.h"
#include "search/find_in_dark.h"
#include "tests/drag/member_fixture.h"

namespace sp::test {
namespace {

using DragMemberActions = DragMembers;
// loadMember merges this into the object "place" and into the place of every twin, so a test
// starts with all of them hidden and can see a press bring them up.
const json kHiddenPlace = {{"place", {{"active", false}}}};

// Three members share the showing and hiding but differ at the end: after placement the rock's
// place stays on the scene, while the other two hide theirs.
TEST_F(DragMemberActions, APlaceShownOnAPressGoesAgainOnATap) {
    for (const char* cls : {"dragPieceScript", "dragRockTntScript", "newPartsSchoolDragScript"}) {
        SCOPED_TRACE(cls);
        loadMember(member(cls), kHiddenPlace);
        // Two rounds, because a tap has to leave the item ready for another press. State left over
        // from the first round would show up in the second.
        for (int tap = 0; tap < 2; ++tap) {
            press(kStart);
            EXPECT_TRUE(obj("place").activeSelf());
            release();
            EXPECT_FALSE(obj("place").activeSelf());
        }
        // Once placed the item takes no more presses: its place stays as placing left it.
        bool shownWhenPlaced = std::string(cls) == "dragRockTntScript";
        letGoAt(member(cls), kPlace);
        ASSERT_TRUE(dead(member(cls)));
        EXPECT_EQ(obj("place").activeSelf(), shownWhenPlaced);
        // A press that still reached the placed item would toggle its place, so an unchanged place
        // is the proof that the item is dead.
        tap(kPlace);
        EXPECT_EQ(obj("place").activeSelf(), shownWhenPlaced);
    }
}

// The item lands at the place's height and depth with a random sideways offset of up to 0.8. It
// starts at depth 0.25 while the place is at 0, so the z check fails if the item merely keeps its
// own depth.
TEST_F(DragMemberActions, SchoolRubbleLandsOnThePlaceLineSideBySide) {
    std::set<float> xs;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        loadMember(member("schoolDragScript"), {{"item", {{"position", {-4, 1, 0.25}}}}});
        // Seeding comes after the load, so the offset drawn at the drop follows from this seed and
        // not from whatever the load may have drawn.
        engine->seed(seed);
        // Across the picture this is 2.5 from the place: the root of 2 squared plus 1.5 squared.
        Vec3 at{2, 1.5f, 0.25f};  // well within 3 of the place
        letGoAt(member("schoolDragScript"), at);
        Vec3 p = pos();
        EXPECT_LE(std::fabs(p.x - kPlace.x), 0.8f);
        EXPECT_EQ(p.y, kPlace.y);
        EXPECT_EQ(p.z, kPlace.z);
        xs.insert(p.x);
        // The row loads the item with an animator, so a null here means that placement took it
        // away.
        EXPECT_EQ(obj("item").animator, nullptr);
        EXPECT_EQ(obj("sparkles").position(), at);  // the burst is where it was let go
        EXPECT_FALSE(item(member("schoolDragScript")).enabled);
    }
    // At least four different positions out of six seeds. A fixed offset would give one, while an
    // occasional repeat is tolerated.
    EXPECT_GT(xs.size(), 3u);
}

// The way back leads to where the part was at the last press, not to where it was loaded, and the
// place hides again whether the part flies back or lands.
TEST_F(DragMemberActions, NewPartShowsItsPlaceWhileHeldAndRecordsItsStartAtEachPress) {
    Member m = member("newPartsSchoolDragScript");
    loadMember(m, kHiddenPlace);
    // The panel may have moved the part since the scene started.
    obj("item").setPosition({-3, -2, 0});
    // The move above comes before this press, so the recorded start has to be (-3, -2) and not
    // kStart. Recording it once at load would fail the check after the release.
    grab("item");
    EXPECT_TRUE(obj("place").activeSelf());
    // About 4.2 from the place, far beyond the snap distance of 0.7, so letting go here sends the
    // part back.
    carryTo({3, -3, 0});
    release();
    EXPECT_EQ(pos(), Vec3(-3, -2, 0));
    EXPECT_FALSE(obj("place").activeSelf());

    letGoAt(m, kPlace);
    EXPECT_EQ(pos(), kPlace);
    EXPECT_FALSE(obj("place").activeSelf());
    EXPECT_FALSE(obj("item").collider->enabled());
    // The behaviour stays enabled, so for this member dead() gets its answer from enabledItem.
    EXPECT_TRUE(item(m).enabled);
    EXPECT_EQ(scale(), Vec2(1, 1));  // keeps the carried scale
}

// Placement disables the rock's behaviour, yet two delayed steps still have to run: the spoken
// instruction about one second after the drop, then the handle and the cars about one second after
// that.
TEST_F(DragMemberActions, RockArmsTheHandleAfterPlacementThoughDisabled) {
    Member m = member("dragRockTntScript");
    loadMember(m, kHiddenPlace);
    // The fixture loads these three without an active flag, so it is the member that hides them
    // when the scene starts.
    for (const char* o : {"handle", "binoculars", "cars"}) EXPECT_FALSE(obj(o).activeSelf()) << o;
    press(kStart);
    EXPECT_TRUE(obj("place").activeSelf());
    EXPECT_TRUE(obj("arrow").activeSelf());
    // The arrow survives the press and goes with the first movement, which is why the press and
    // the move are checked apart.
    moveTo(kStart + kGrab);
    EXPECT_FALSE(obj("arrow").activeSelf());
    carryTo({3, -3, 0});
    release();
    EXPECT_FALSE(obj("place").activeSelf());
    EXPECT_EQ(scale(), Vec2(2, 2));

    // 0.3 is inside the snap distance, and the item must end exactly on the place, not where it
    // was let go.
    letGoAt(m, {0.3f, 0, 0});
    EXPECT_EQ(pos(), kPlace);
    EXPECT_TRUE(obj("place").activeSelf());
    EXPECT_TRUE(obj("binoculars").activeSelf());
    EXPECT_FALSE(item(m).enabled);
    EXPECT_EQ(scale(), Vec2(1, 1));
    // Emptying the record here drops the pick and put sounds, so the checks below see the delayed
    // instruction alone.
    takeSounds();
    // The waits bracket each delay: silent at 0.95 s and heard by 1.05 s, then no handle at 1.95 s
    // but there by 2.05 s.
    seconds(0.95f);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{});
    seconds(0.1f);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"school-truck"});
    seconds(0.9f);
    EXPECT_FALSE(obj("handle").activeSelf());
    seconds(0.1f);
    EXPECT_TRUE(obj("handle").activeSelf());
    EXPECT_TRUE(obj("cars").activeSelf());
}

// The fixture still fills in a destination, so the flag alone turns placing off. Dropping right on
// kPlace shows it: the tool stays usable and the next one stays hidden.
TEST_F(DragMemberActions, FirstAidToolWithoutPlaceStaysWhereverItIsLetGo) {
    Member m = member("dragFirstAidKItScript");
    m.own["hasDestination"] = false;
    loadMember(m);
    dropAt("item", kPlace);
    EXPECT_NEAR(pos().x, kPlace.x, 1e-4);
    EXPECT_TRUE(item(m).enabled);
    EXPECT_FALSE(obj("next").activeSelf());
    dropAt("item", {2, -2, 0});  // picked up again at will
    EXPECT_NEAR(pos().x, 2, 1e-4);
    EXPECT_NEAR(pos().y, -2, 1e-4);
}

// The drop is about 0.45 from the place, inside 0.7. The burst belongs at the place here, unlike
// the school rubble, whose burst is where the item was let go.
TEST_F(DragMemberActions, FirstAidToolOnItsPlaceShowsTheNextToolAndSparklesAtThePlace) {
    loadMember(member("dragFirstAidKItScript"));
    letGoAt(member("dragFirstAidKItScript"), {0.4f, 0.2f, 0});
    EXPECT_EQ(pos(), kPlace);
    EXPECT_TRUE(obj("next").activeSelf());
    EXPECT_EQ(obj("sparkles").position(), kPlace);
}

// The candle has no snap distance, so letting go on kPlace is a drop like any other and it can be
// carried off again. DraggedInstance and dragged must both be reset by the release.
TEST_F(DragMemberActions, CandleIsCarriedFreelyAndNeverPlaced) {
    loadMember(member("candleScript"));
    grab("item");
    EXPECT_EQ(field("item", "candleScript", "DraggedInstance"), "item");
    EXPECT_EQ(field("item", "candleScript", "dragged"), true);
    carryTo(kPlace);
    release();
    EXPECT_EQ(field("item", "candleScript", "DraggedInstance"), "none");
    EXPECT_EQ(field("item", "candleScript", "dragged"), false);
    EXPECT_NEAR(pos().x, kPlace.x, 1e-4);
    dropAt("item", {3, 2, 0});
    EXPECT_NEAR(pos().x, 3, 1e-4);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{});
}

// A finger in the bars of a wider screen, or a mouse outside the window, lets go past the
// picture's edge: what stays where it is let go comes to rest just inside the edge, where
// it can be picked up again.
TEST_F(DragMemberActions, WhatStaysWhereItIsLetGoStaysOnThePicture) {
    Member aidLoose = member("dragFirstAidKItScript");
    aidLoose.own["hasDestination"] = false;
    // The third member does have a place, but a first aid tool let go far from it stays there
    // instead of flying back, so it needs the same limit. No drop below comes to rest within 0.7
    // of the place.
    const Member members[] = {member("candleScript"), aidLoose, member("dragFirstAidKItScript")};
    struct Drop {
        Vec3 at, rest;
    };
    // The half-width is 5 * 16 / 9, and the item stops 0.8 short of each edge, at 8.0889 and 4.2.
    // The axes are held separately: (-12, 1) rests at (-8.0889, 1), and (30, 30) is held on both.
    const float x = 8.8889f - 0.8f, y = 5 - 0.8f;  // the camera's half-width and half-height
    const Drop drops[] = {
        {{-12, 1, 0}, {-x, 1, 0}}, {{11, -2, 0}, {x, -2, 0}}, {{2, 7, 0}, {2, y, 0}},
        {{-1, -9, 0}, {-1, -y, 0}}, {{30, 30, 0}, {x, y, 0}},
    };
    for (const Member& m : members) {
        SCOPED_TRACE(m.cls);
        loadMember(m);
        for (const Drop& d : drops) {
            SCOPED_TRACE(d.at.x);
            dropAt("item", d.at);
            EXPECT_NEAR(pos().x, d.rest.x, 1e-3);
            EXPECT_NEAR(pos().y, d.rest.y, 1e-3);
            dropAt("item", {3, 2, 0});  // and it is there to be picked up
            EXPECT_NEAR(pos().x, 3, 1e-4);
        }
        takeSounds();
    }
}

// DraggedInstance is static in each class. If two classes shared it, carrying an item of one would
// look like a drag to the other.
TEST_F(DragMemberActions, EachMemberClassHasItsOwnDraggedInstance) {
    loadMember(member("schoolDragScript"));
    grab("item");
    EXPECT_EQ(schoolDragScript::DraggedInstance.get(), &obj("item"));
    EXPECT_EQ(newPartsSchoolDragScript::DraggedInstance.get(), nullptr);
    carryTo({3, -3, 0});
    release();
    EXPECT_EQ(schoolDragScript::DraggedInstance.get(), nullptr);
}

TEST_F(DragMemberActions, RightThingIsPackedAndGoneAfterSixTenths) {
    Member m = member("bagSceneScript");
    loadMember(m);
    // Loading registers the item because its row gives it the tag "object". The counter and the
    // list have to agree, since the counter tells how many things are still to be packed.
    EXPECT_EQ(bagSceneScript::counter, 1);
    ASSERT_EQ(bagSceneScript::objects.size(), 1u);
    EXPECT_EQ(bagSceneScript::objects[0].get(), &obj("item"));
    // 1.2 would miss a place with the usual 0.7 but is inside the bag's distance of 1.5.
    letGoAt(m, {1.2f, 0, 0});
    EXPECT_TRUE(obj("item").animator->getBool("put"));
    EXPECT_EQ(obj("sparkles").position(), kPlace);  // the burst is at the bag
    // The thing is still there at 0.55 s and gone by 0.65 s. After that obj("item") has nothing to
    // find, so the test asks the engine instead.
    seconds(0.55f);
    EXPECT_NE(engine->find("item"), nullptr);
    seconds(0.1f);
    EXPECT_EQ(engine->find("item"), nullptr);
}

// A thing with another tag flies back from anywhere. The return sound depends on the distance, and
// the limit itself is outside: at exactly 1.5 there is no sound, at 1.2 there is.
TEST_F(DragMemberActions, WrongThingGoesBackWithASoundOnlyFromTheBag) {
    Member m = member("bagSceneScript");
    for (auto [tag, at, sound] : {std::tuple{"notobject", Vec3{1.2f, 0, 0}, true},
                                  std::tuple{"Untagged", Vec3{0, 0, 0}, true},
                                  std::tuple{"notobject", Vec3{1.5f, 0, 0}, false}}) {
        SCOPED_TRACE(std::string(tag) + (sound ? " on the bag" : " beside it"));
        loadMember(m, {{"item", {{"tag", tag}}}});
        // The tag in the changes replaces the row's "object", so the thing is not registered and
        // nothing waits to be packed.
        EXPECT_EQ(bagSceneScript::counter, 0);
        letGoAt(m, at);
        EXPECT_EQ(pos(), kStart);
        EXPECT_TRUE(item(m).enabled);
        std::vector<std::string> expected{kPick};
        if (sound) expected.push_back(kBack);
        EXPECT_EQ(takeSounds(), expected);
    }
}

// The arrow is loaded hidden, so finding it shown proves that the cedar turns it on itself. The
// controller is disabled in the fixture, so the flags stay raised to be read.
TEST_F(DragMemberActions, CedarOpensTheCardWhenTouchedAndShowsTheStarsPlaceWhenPlaced) {
    Member m = member("cedarOfHaweyaDragScript");
    loadMember(m, {{"arrow", {{"active", false}}}});
    EXPECT_TRUE(obj("arrow").activeSelf());
    tap(kStart);
    EXPECT_FALSE(obj("arrow").activeSelf());
    EXPECT_EQ(field("control", "haweyaControlScript", "showCedarBoxBool"), true);
    EXPECT_EQ(field("control", "haweyaControlScript", "showStarBoxBool"), false);
    letGoAt(m, kPlace);
    EXPECT_TRUE(obj("next").activeSelf());
    EXPECT_EQ(pos(), kPlace);
}

TEST_F(DragMemberActions, PlanePieceTurnsOnOnceThePlaneIsComplete) {
    Member m = member("dragPieceScript");
    loadMember(m, kHiddenPlace);
    // One piece is left, so this placement brings the count to 0. The press and release before it
    // must not count, or the result would be -1.
    obj("plane").behaviour<PlaneScript>().counter = 1;
    press(kStart);
    EXPECT_TRUE(obj("place").activeSelf());
    release();
    letGoAt(m, kPlace);
    EXPECT_FALSE(obj("place").activeSelf());
    EXPECT_FALSE(obj("item").collider->enabled());
    EXPECT_EQ(obj("plane").behaviour<PlaneScript>().counter, 0);
    frame();
    EXPECT_TRUE(obj("item").animator->getBool("turnOn"));

    // Without an animation the piece never reaches for an animator (it has none here).
    Member plain = m;
    // This clears the animator that the row gives the item. With the count at 0 the piece would
    // otherwise turn its animation on, so getting through the two frames is the whole check.
    plain.item = json::object();
    plain.own["hasAnimation"] = false;
    loadMember(plain);
    obj("plane").behaviour<PlaneScript>().counter = 0;
    frames(2);
}

// With 2 left, placing one leaves 1 and the next place appears. With 1 left the count reaches 0
// and there is no further place to show.
TEST_F(DragMemberActions, VersePieceShowsTheNextPlaceOnlyWhileMoreRemain) {
    Member m = member("dragAyatScript");
    for (int before : {2, 1}) {
        SCOPED_TRACE(before);
        loadMember(m);
        obj("control").behaviour<findInDarkControlScript>().counter = before;
        letGoAt(m, kPlace);
        EXPECT_EQ(obj("next").activeSelf(), before >= 2);
        EXPECT_EQ(obj("control").behaviour<findInDarkControlScript>().counter, before - 1);
        EXPECT_EQ(obj("fx").position(), kPlace);
        EXPECT_TRUE(obj("fx").particles->isPlaying());
        // The verse piece uses its own emitter, so the control object's shared one must stay
        // quiet.
        EXPECT_FALSE(obj("sparkles").particles->isPlaying());
    }
}

TEST_F(DragMemberActions, GeneralItemPlaysItsOwnEmitterAtThePlace) {
    loadMember(member("dragObjectScript"));
    letGoAt(member("dragObjectScript"), {0.5f, 0, 0});
    EXPECT_EQ(obj("fx").position(), kPlace);
    EXPECT_TRUE(obj("fx").particles->isPlaying());
}

// The list must hold the two names and nothing else, so a tap without a carry adds no pick or put
// sound.
TEST_F(DragMemberActions, PictureSaysItsNameAtEveryPressOnTheSharedSource) {
    loadMember(member("dragPictureScript"));
    tap(kStart);
    tap(kStart);
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{kName, kName}));
    EXPECT_EQ(obj("voice").audio->clip.name, kName);
}

TEST_F(DragMemberActions, WordHidesItsPlaceUnderIt) {
    loadMember(member("dragWordScript"));
    letGoAt(member("dragWordScript"), kPlace);
    EXPECT_FALSE(obj("place").activeSelf());
    EXPECT_EQ(pos(), kPlace);
}

// The static plant flag stands for the enter. The test uses dropAt because letGoAt raises that
// flag itself for a rose, which would spoil the first drop. Planting uses the flag up, so one
// enter serves one rose.
TEST_F(DragMemberActions, RoseIsPlantedWhereItIsLetGoOnlyAfterAnEnter) {
    Member m = member("roseScript");
    loadMember(m);
    dropAt("item", {2, -2, 0});
    EXPECT_EQ(pos(), kStart);
    EXPECT_EQ(scale(), Vec2(0.65f, 0.65f));
    correctPlaceToPlantScript::plant = true;
    dropAt("item", {2, -2, 0});
    EXPECT_NEAR(pos().x, 2, 1e-4);
    EXPECT_FALSE(correctPlaceToPlantScript::plant);
    EXPECT_EQ(scale(), Vec2(1.2f, 1.2f));
    EXPECT_TRUE(item(m).enabled);  // dead through enabledItem alone
    EXPECT_EQ(field("item", "roseScript", "enabledItem"), false);
}

TEST_F(DragMemberActions, TreeKeepsItsFinalSizeOncePlanted) {
    Member m = member("plantingTreeScript");
    loadMember(m);
    obj("item").setPosition({-3, -2, 0});
    // Too far from the place to snap, so the tree flies back to where it was at this press, not to
    // kStart.
    dropAt("item", {3, -3, 0});
    EXPECT_EQ(pos(), Vec3(-3, -2, 0));
    letGoAt(m, kPlace);
    EXPECT_EQ(scale(), Vec2(1.3f, 1.4f));
    EXPECT_FALSE(obj("item").collider->enabled());
}

// Look-alike items: the members whose scenes hold identical pieces (trees, windows, wheels).
const char* const kAlikeMembers[] = {"plantingTreeScript", "newPartsSchoolDragScript",
                                     "dragPieceScript"};

TEST_F(DragMemberActions, LookAlikesTakeAnyFreePlaceAndEachPlaceStillGetsOne) {
    for (const char* cls : kAlikeMembers) {
        SCOPED_TRACE(cls);
        Member m = member(cls);
        // The twin is built from the item's fields, so setting the name here gives it to both.
        m.own["alike"] = "same";
        loadMember(m, {}, 1);
        Vec3 twinPlace = obj("twinPlace0").position();
        int before = placements(m);

        // The twin's place is 2.5 from the item's own, beyond the snap distance, so the item can
        // land there only because the two are alike.
        letGoAt(m, twinPlace);  // the twin's place, the nearest one
        EXPECT_EQ(pos(), twinPlace);
        EXPECT_TRUE(dead(m));
        EXPECT_EQ(placements(m), before - 1);

        // That place is filled: the twin flies back from it and fits the other one.
        Vec3 twinStart = obj("twin0").position();
        letGoTwinAt(twinPlace + Vec3{0.2f, 0, 0});
        EXPECT_EQ(obj("twin0").position(), twinStart);
        letGoTwinAt(kPlace + Vec3{0.3f, 0, 0});
        EXPECT_EQ(obj("twin0").position(), kPlace);
        // Two landings make two steps. The flight back from the filled place must not be counted.
        EXPECT_EQ(placements(m), before - 2);
    }
}

TEST_F(DragMemberActions, ItemsThatDifferKeepTheirOwnPlace) {
    for (const char* cls : kAlikeMembers)
        for (json names : {json::array({"", ""}), json::array({"same", "other"})}) {
            SCOPED_TRACE(std::string(cls) + " " + names.dump());
            Member m = member(cls);
            m.own["alike"] = names[0];
            // The twin starts as a copy of the item's fields, so a different name has to come in
            // through twinFields, which are applied last.
            loadMember(m, {}, 1, {{"alike", names[1]}});
            int before = placements(m);
            letGoAt(m, obj("twinPlace0").position());
            EXPECT_EQ(pos(), kStart);
            EXPECT_EQ(placements(m), before);
        }
}

TEST_F(DragMemberActions, AHeldLookAlikeShowsEveryFreePlaceOfItsKind) {
    for (const char* cls : kAlikeMembers) {
        SCOPED_TRACE(cls);
        Member m = member(cls);
        m.own["alike"] = "same";
        loadMember(m, kHiddenPlace, 2);
        press(kStart);
        EXPECT_TRUE(obj("place").activeSelf());
        EXPECT_TRUE(obj("twinPlace0").activeSelf());
        EXPECT_TRUE(obj("twinPlace1").activeSelf());
        release();
        EXPECT_FALSE(obj("place").activeSelf() || obj("twinPlace0").activeSelf() ||
                     obj("twinPlace1").activeSelf());

        // The first twin goes onto the item's own place: what shows next is what is left.
        letGoTwinAt(kPlace);
        // The item's own destination is taken by the first twin, yet the item is still loose. What
        // it shows must follow the free places and not its own field.
        press(kStart);
        EXPECT_FALSE(obj("place").activeSelf());
        EXPECT_TRUE(obj("twinPlace0").activeSelf());
        EXPECT_TRUE(obj("twinPlace1").activeSelf());
        carryTo({-6, 3, 0});
        release();  // flown back: nothing shows
        EXPECT_FALSE(obj("twinPlace0").activeSelf() || obj("twinPlace1").activeSelf());
    }
}

TEST_F(DragMemberActions, MissingControlObjectStopsThePlacementWithOneLine) {
    Member m = member("schoolDragScript");
    // A null still counts as set, so loadMember does not fill in the control object here.
    m.own["controlGameObject"] = nullptr;
    loadMember(m);
    letGoAt(m, kPlace);
    auto errors = takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("field 'controlGameObject'"), std::string::npos) << errors[0];
    frames(3);  // the scene goes on
}

}  // namespace
}  // namespace sp::test
