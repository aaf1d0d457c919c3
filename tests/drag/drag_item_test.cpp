// The drag-and-place mechanism across its seventeen member classes: each table row is one
// member as the game's rules describe it, checked through the same finger and scene.
#include <cmath>

#include "tests/drag/member_fixture.h"

namespace sp::test {
namespace {

// The distance the items measure for a drop offset along one axis.
float measured(float d) { return float(std::sqrt(double(d * d))); }

// The drop counts only when the distance is below the limit, never equal to it. What "equal" means
// depends on the precision a member compares in, so the cases step by the smallest float around
// the limit.
TEST_F(DragMembers, SnapDistanceIsStrictAndPerMember) {
    for (const Member& m : members()) {
        // A limit of zero means there is no snap distance to probe, so those members are left out
        // here and in the other tests that need one.
        if (m.limit == 0) continue;
        float atLimit = float(m.limit);  // 0.7 rounds to 0.699999988
        struct Case {
            const char* what;
            Vec3 offset;
            bool placed;
        };
        // For 0.7 the nearest float is slightly smaller, so a member comparing in double finds
        // 0.699999988 < 0.7 and places the item, while one marked `single` compares two equal
        // floats and refuses. The depth cases show that z counts towards the distance although the
        // finger moves only in x and y.
        const Case cases[] = {
            // The rounded 0.7 passes a double test and fails one in single precision.
            {"at the limit as a float", {atLimit, 0, 0}, m.limit == 0.7 && !m.single},
            {"just past the limit", {std::nextafter(atLimit, 10.f), 0, 0}, false},
            {"just inside the limit", {std::nextafter(atLimit, 0.f), 0, 0}, true},
            {"inside, in depth only", {0, 0, atLimit - 0.1f}, true},
            {"beyond, in depth only", {0, 0, atLimit + 0.1f}, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(m.cls + ": " + c.what);
            // Each offset lies on one axis, so x + z is the distance itself. This makes sure that
            // squaring and taking the root gives the same float back; if it were off by one step,
            // a case would no longer test the side of the limit it claims.
            ASSERT_EQ(measured(c.offset.x + c.offset.z), c.offset.x + c.offset.z);
            // Loaded afresh for each case, since a placed item no longer takes part in dragging.
            loadMember(m);
            Vec3 at = kPlace + c.offset;
            letGoAt(m, at);
            EXPECT_EQ(dead(m), c.placed);
            Vec3 p = pos();
            if (!c.placed) {
                // A first-aid tool stays where it is let go; everything else flies back.
                Vec3 back = m.cls == "dragFirstAidKItScript" ? at : kStart;
                EXPECT_EQ(p, back);
            } else if (m.cls == "schoolDragScript") {
                // This class keeps y and z exactly on the place but lets x lie anywhere up to 0.8
                // to either side, so only a range can be checked.
                EXPECT_LE(std::fabs(p.x - kPlace.x), 0.8f);
                EXPECT_EQ(p.y, kPlace.y);
                EXPECT_EQ(p.z, kPlace.z);
            } else if (m.cls == "bagSceneScript") {
                EXPECT_EQ(p, at);  // packed where it lies, then gone
            } else {
                EXPECT_EQ(p, kPlace);  // z included
            }
        }
    }
}

TEST_F(DragMembers, FastFirstMoveKeepsTheGrabSoADropOnThePlaceSnaps) {
    // A mouse's first step is often well past the drag threshold: the grab offset is taken
    // where the finger came down, so the item stays under the same point of the finger.
    const Vec3 firstStep{2.2f, -0.9f, 0};  // about 170 px in one frame
    for (const Member& m : members()) {
        if (m.limit == 0) continue;
        SCOPED_TRACE(m.cls);
        loadMember(m);
        // The finger is 0.2, 0.1 from the centre and must stay so. After the first step the item
        // is therefore at start + step, without the 0.2, 0.1. Were the offset taken only after the
        // jump, the item would trail by the whole step, about 2.4 units, and the drop below would
        // miss the place.
        press(kStart + Vec3{0.2f, 0.1f, 0});  // off the item's centre
        moveTo(kStart + Vec3{0.2f, 0.1f, 0} + firstStep);
        EXPECT_NEAR(pos().x, (kStart + firstStep).x, 1e-3);
        EXPECT_NEAR(pos().y, (kStart + firstStep).y, 1e-3);
        // To bring the item's centre onto the place, the finger has to aim off it by the same 0.2,
        // 0.1 it was pressed at.
        moveTo(kPlace + Vec3{0.2f, 0.1f, 0});
        EXPECT_NEAR(pos().x, kPlace.x, 1e-3);
        EXPECT_NEAR(pos().y, kPlace.y, 1e-3);
        release();
        EXPECT_TRUE(dead(m));
    }
}

TEST_F(DragMembers, TapWithoutMoveShowsCarriedScaleOnlyWhileHeld) {
    for (const Member& m : members()) {
        if (!m.scales) continue;
        SCOPED_TRACE(m.cls);
        loadMember(m);
        // The first of the pair is the scale at rest, the second the one while held. A press alone
        // switches to the second, with no drag needed, and the release goes to the first and not
        // back to the scene's 1.25.
        auto [rest, carried] = *m.scales;
        EXPECT_EQ(scale(), Vec2(1.25f, 1.25f));  // the scene's own scale until first touched
        press(kStart);
        EXPECT_EQ(scale(), carried);
        release();
        EXPECT_EQ(scale(), rest);
        EXPECT_EQ(obj("item").localScale.z, 0);
        EXPECT_EQ(pos(), kStart);
        EXPECT_FALSE(dead(m));
        std::vector<std::string> expected;
        // One class plays the item's name as soon as it is pressed. For the others a tap is
        // silent, since the pick-up sound belongs to the start of a drag.
        if (m.cls == "dragPictureScript") expected = {kName};
        EXPECT_EQ(takeSounds(), expected);
    }
}

TEST_F(DragMembers, InactivePlaceSendsBackOnlyMembersThatTestIt) {
    for (const Member& m : placeable()) {
        if (m.limit == 0) continue;
        SCOPED_TRACE(m.cls);
        // The override switches the place off in the scene data, so it is inactive from the start,
        // and the drop is then made exactly on it. Distance cannot be the reason for a refusal.
        loadMember(m, {{"place", {{"active", false}}}});
        letGoAt(m, kPlace);
        EXPECT_EQ(dead(m), !m.needsActivePlace);
        // Only the refusal has a position common to its members. Where a placed item ends depends
        // on the class, and the snap distance test covers that.
        if (m.needsActivePlace) {
            EXPECT_EQ(pos(), kStart);
        }
    }
}

TEST_F(DragMembers, SortingLayerAfterAnyDragIsDefaultForLayerSwitchers) {
    for (const Member& m : members()) {
        for (bool toPlace : {false, true}) {
            // Without a snap distance there is no placed case to try; such members run only the
            // pass that ends away from the place.
            if (toPlace && m.limit == 0) continue;
            SCOPED_TRACE(m.cls + (toPlace ? ": placed" : ": sent back"));
            loadMember(m);
            grab("item");
            EXPECT_EQ(obj("item").sprite->layer,
                      m.layerSwitch ? "draggedObjectLayer" : "Foreground");
            // The point 3, -3 stands for a miss: an item let go there is not placed.
            carryTo(toPlace ? kPlace : Vec3{3, -3, 0});
            release();
            // Switchers end on "Default" even though the scene put the item on "Foreground": the
            // layer it had before is not restored. Members that do not switch never leave
            // "Foreground".
            EXPECT_EQ(obj("item").sprite->layer, m.layerSwitch ? "Default" : "Foreground");
        }
    }
}

TEST_F(DragMembers, PlacedItemIgnoresPressesAndDrags) {
    for (const Member& m : placeable()) {
        SCOPED_TRACE(m.cls);
        loadMember(m);
        letGoAt(m, kPlace);
        // Everything below is about an item already placed, so a failed placement ends the test
        // here instead of producing misleading failures.
        ASSERT_TRUE(dead(m));
        Vec3 placedAt = pos();
        Vec2 placedScale = scale();
        // Throws away the sounds of the placement itself, so the empty list expected at the end
        // speaks only for the tap and the second drag.
        takeSounds();
        tap(placedAt);
        EXPECT_EQ(scale(), placedScale);
        // grab() looks up where the item is now, so the finger does land on the placed item and
        // the drag is refused rather than missed.
        grab("item");
        carryTo({3, -3, 0});
        EXPECT_EQ(scale(), placedScale);
        release();
        EXPECT_EQ(pos(), placedAt);
        EXPECT_EQ(scale(), placedScale);
        EXPECT_EQ(takeSounds(), std::vector<std::string>{});
    }
}

TEST_F(DragMembers, PlacementPlaysItsSoundsAndInformsItsController) {
    for (const Member& m : placeable()) {
        SCOPED_TRACE(m.cls);
        loadMember(m);
        grab("item");
        std::vector<std::string> carry;
        // Order matters in this list: the name is played on the press, the pick-up sound only when
        // the drag begins.
        if (m.cls == "dragPictureScript") carry.push_back(kName);
        if (hasSounds(m)) carry.push_back(kPick);
        EXPECT_EQ(takeSounds(), carry);
        carryTo(kPlace);
        // The flag is static and has to be up before the release, because the drop is decided
        // there.
        if (m.cls == "roseScript") correctPlaceToPlantScript::plant = true;
        release();
        EXPECT_EQ(takeSounds(), m.placeSounds);
        // Each effect names an object, a class and a field, and the value is read through the
        // class's field list, so one loop serves controllers of different types.
        for (const Effect& e : m.effects)
            EXPECT_EQ(field(e.object, e.cls, e.field), e.value) << e.cls << "." << e.field;
    }
}

TEST_F(DragMembers, FlyingBackIsSilent) {
    for (const Member& m : placeable()) {
        // This tool stays where it is let go, so it has no flight back to check.
        if (m.cls == "dragFirstAidKItScript") continue;
        SCOPED_TRACE(m.cls);
        loadMember(m);
        dropAt("item", {3, -3, 0});
        EXPECT_EQ(pos(), kStart);
        std::vector<std::string> expected;
        if (m.cls == "dragPictureScript") expected.push_back(kName);
        // The pick-up sound must be the last one heard. The members' returnSound field makes no
        // difference to what is expected here.
        expected.push_back(kPick);
        EXPECT_EQ(takeSounds(), expected);
    }
}

TEST_F(DragMembers, SecondFingerFreezesTheItemUntilItLifts) {
    Member m = member("schoolDragScript");
    loadMember(m);
    grab("item");
    carryTo({-2, 0, 0});
    Vec3 held = pos();
    EXPECT_NEAR(held.x, -2, 1e-4);
    // From now on the harness adds a second finger at a fixed spot each time the first one is
    // down. The pointer still moves to -1, -1, but the item has to stay where it was held.
    fingerCount = 2;
    moveTo(Vec3{-1, -1, 0});
    EXPECT_EQ(pos(), held);
    fingerCount = 1;
    moveTo(Vec3{-1, -1, 0});  // the lifted finger still counts in the frame it leaves
    // The item rejoins the finger at once, at -1.5, -1. It does not carry on from where it froze:
    // adding only this last step of -0.5 to the held x of -2 would give -2.5.
    moveTo(Vec3{-1.5f, -1, 0});
    EXPECT_NEAR(pos().x, -1.5f, 1e-4);
    EXPECT_NEAR(pos().y, -1, 1e-4);
}

TEST_F(DragMembers, DescribeListsFieldsInDeclaredOrder) {
    // This run of fields appears unbroken in every row, but what stands before and after it
    // differs by class, so each row spells out its own order from shared pieces.
    const std::vector<std::string> positions = {
        "_startPosition",     "_offsetToMouse", "initialPos", "finalPos",
        "_zDistanceToCamera", "enabledItem",    "dragged"};
    auto concat = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const std::vector<std::string> scales = {"initialScale", "bigScale"};
    const std::vector<std::string> sound = {"audioS", "carrySound", "putSound", "returnSound"};
    const std::vector<std::string> head = {"DraggedInstance", "destination"};
    const std::vector<std::string> ctl = {"controlGameObject"};
    // Names are compared letter by letter with the registered ones, so "returnSond" must stay
    // spelled this way here as long as the class lists it so. roseScript and candleScript have no
    // "destination", which is why they do not use the shared head.
    const std::vector<std::pair<std::string, std::vector<std::string>>> table = {
        {"dragObjectScript", concat({head, {"ps"}, positions, sound, ctl})},
        {"dragPictureScript",
         concat({head,
                 {"generalAudioSource", "generalAudioS", "myname", "controlGameObject"},
                 positions,
                 scales,
                 sound})},
        {"dragPieceScript", concat({head,
                                    {"plane", "hasAnimation", "anim"},
                                    positions,
                                    scales,
                                    sound,
                                    {"xOfInitialScale", "yOfInitialScale", "alike"}})},
        {"dragPuzzlePieceScript", concat({head, positions, scales, sound, ctl})},
        {"dragPuzzleImazScript", concat({head, positions, sound, ctl})},
        {"dragWordScript", concat({head, positions, scales, sound, ctl})},
        {"dragAyatScript",
         concat({head, {"nextDestination", "counter", "ps"}, positions, scales, sound, ctl})},
        {"dragFirstAidKItScript",
         concat({head, {"nextTool", "controlGameObject"}, positions, {"hasDestination"}})},
        {"dragRockTntScript", concat({head,
                                      {"TNTHandle", "binoculars", "carParents"},
                                      positions,
                                      scales,
                                      sound,
                                      {"arrow", "thirdInstruction"}})},
        {"schoolDragScript", concat({head, positions, scales, sound, ctl})},
        {"newPartsSchoolDragScript",
         concat({head, positions, scales, sound, ctl, {"xOfInitialScale", "yOfInitialScale", "alike"}})},
        {"plantingTreeScript",
         concat({head, positions, scales, sound, ctl, {"xOfFinalScale", "yOfFinalScale", "alike"}})},
        {"roseScript",
         concat({{"DraggedInstance", "controlGameObject"}, positions, scales, sound})},
        {"candleScript", concat({{"DraggedInstance", "counter"}, positions})},
        {"bagSceneScript",
         concat({head,
                 {"counter", "objects"},
                 positions,
                 {"audioS", "carrySound", "returnSond", "anim", "controlGameObject"}})},
        {"bStarOfHaweyaDragScript", concat({head, positions, sound, ctl})},
        {"cedarOfHaweyaDragScript",
         concat({head, positions, {"arrow"}, sound, ctl, {"bStarPlace"}})},
    };
    for (auto& [cls, expected] : table) {
        const ClassInfoBase* info = gameRegistry().find(cls);
        // Stops on an unknown class, since the lines below read through the pointer.
        ASSERT_NE(info, nullptr) << cls;
        std::vector<std::string> names;
        for (auto& f : info->fields) names.push_back(f.name);
        // Compares order as well as content, so adding, removing or moving a field in a class
        // fails here until its row is changed too.
        EXPECT_EQ(names, expected) << cls;
        // DraggedInstance is one per class, shared by all its items. "counter" is static only in
        // candleScript and bagSceneScript; dragAyatScript has a field of the same name that
        // belongs to each item, so the name alone does not decide.
        for (auto& f : info->fields)
            EXPECT_EQ(f.isStatic,
                      f.name == "DraggedInstance" ||
                          (f.name == "counter" && cls == "candleScript") ||
                          (cls == "bagSceneScript" && (f.name == "counter" || f.name == "objects")))
                << cls << "." << f.name;
    }
}

}  // namespace
}  // namespace sp::test
