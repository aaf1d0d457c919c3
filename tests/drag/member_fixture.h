/*
 * Holds a table with one row per drag member and a fixture that turns a row into a small scene. A
 * test takes a copy of a row, may change it, and passes it to loadMember, which builds the objects
 * as JSON and loads them. The other helpers look objects up by id, so they need that load first.
 * They then carry the item or its first twin to an exact spot and read back its position, scale,
 * state or placement count. Some members keep static state, which the fixture's constructor resets
 * for each test.
 */
#pragma once
// The drag members as the game's rules describe them, one row each, and a fixture that
// loads one item of a member with its place and every object a member may name.
#include <optional>
#include <string>
#include <vector>

#include "drag/drag_members.h"
#include "drag/planting.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {

// loadMember gives these three to the carry, put and return sound fields. They differ from each
// other, so a recorded list tells which one played and in what order.
inline const char* kPick = "pop";
inline const char* kPut = "thud";
inline const char* kBack = "whoosh";
inline const char* kSparkle = "sparkle";  // the control object's sparkle burst
inline const char* kName = "chime";       // the picture's spoken name
// About 4.1 from kPlace, farther than the largest snap distance in the table, which is 3, so an
// untouched item is not already on its place.
inline const Vec3 kStart{-4, 1, 0};
inline const Vec3 kPlace{0, 0, 0};

// A field that placing the item changes, on the behaviour cls of the object with this id, and the
// value it holds afterwards.
struct Effect {
    std::string object, cls, field;
    json value;
};

// The rows below fill this struct by position, so a new field belongs at the end. One put in the
// middle would shift the values of every row.
struct Member {
    std::string cls;
    double limit = 0;  // snap distance; 0: no distance test
    bool single = false;
    bool needsActivePlace = false;
    bool layerSwitch = false;
    std::optional<std::pair<Vec2, Vec2>> scales;  // rest, carried
    std::vector<std::string> placeSounds;         // started when placed, in order
    std::vector<Effect> effects;                  // on the scene once placed
    // Fields for the member's own behaviour. They win over what loadMember would fill in, also
    // when the value is null.
    json own = json::object();
    json item = json::object();  // extra keys of the item object
};

// An animator without any flags yet, for the items whose scripts reach for one.
inline const json kAnimator = {{"animator", {{"flags", json::object()}}}};

// Builds new rows at each call, so a test can change its copy without touching another test's.
inline std::vector<Member> members() {
    // Takes the resting scale first, then the carried one: sc(2, 2, 1, 1) is an item that shrinks
    // when it is picked up.
    auto sc = [](float rx, float ry, float cx, float cy) {
        return std::make_pair(Vec2{rx, ry}, Vec2{cx, cy});
    };
    // Columns left off the end of a row keep their defaults. In a row whose placements are
    // counted, the counter has to be the first effect, because placements() reads that one.
    return {
        {"dragObjectScript", 0.7, false, true, false, {}, {kPut}, {}, {{"ps", "fx"}}},
        {"dragPictureScript",
         0.7,
         false,
         false,
         true,
         sc(1, 1, 1, 1),
         {kSparkle, kPut},
         {{"control", "kadaControlScript", "counter", 6}},
         {{"generalAudioSource", "voice"}, {"myname", kName}}},
        {"dragPieceScript",
         0.7,
         false,
         false,
         true,
         sc(0.6f, 0.5f, 2, 2),
         {kPut},
         {{"plane", "PlaneScript", "counter", 5}, {"plane", "PlaneScript", "moveparts", true}},
         {{"plane", "plane"},
          {"hasAnimation", true},
          {"xOfInitialScale", 0.6},
          {"yOfInitialScale", 0.5}},
         kAnimator},
        {"dragPuzzlePieceScript",
         0.7,
         true,
         false,
         true,
         sc(0.4f, 0.4f, 1, 1),
         {kSparkle, kPut},
         {{"control", "qdControlmainScript", "counter", 4}}},
        {"dragPuzzleImazScript",
         0.7,
         true,
         false,
         true,
         {},
         {kSparkle, kPut},
         {{"control", "imazMainConrtolscript", "counter", 4}}},
        {"dragWordScript",
         0.7,
         false,
         false,
         false,
         sc(0.7f, 0.7f, 1, 1),
         {kSparkle},
         {{"control", "letterControlScript", "counter", 4}}},
        {"dragAyatScript",
         0.7,
         false,
         true,
         false,
         sc(0.8f, 0.8f, 1, 1),
         {kPut},
         {{"control", "findInDarkControlScript", "counter", 5}},
         {{"nextDestination", "next"}, {"ps", "fx"}}},
        {"dragFirstAidKItScript",
         0.7,
         false,
         false,
         false,
         {},
         {kSparkle},
         {},
         {{"nextTool", "next"}, {"hasDestination", true}}},
        {"dragRockTntScript",
         0.7,
         false,
         false,
         false,
         sc(2, 2, 1, 1),
         {kPut},
         {},
         {{"TNTHandle", "handle"},
          {"binoculars", "binoculars"},
          {"carParents", "cars"},
          {"arrow", "arrow"},
          {"thirdInstruction", "school-truck"}}},
        {"schoolDragScript",
         3,
         false,
         false,
         true,
         sc(1, 1, 1.5f, 1.5f),
         {kSparkle, kPut},
         {{"control", "schoolMainScript", "counter", 6}},
         {},
         kAnimator},
        {"newPartsSchoolDragScript",
         0.7,
         false,
         false,
         true,
         sc(0.6f, 0.5f, 1, 1),
         {kPut},
         {{"control", "schoolMainScript", "counterOfNewParts", 7}},
         {{"xOfInitialScale", 0.6}, {"yOfInitialScale", 0.5}}},
        {"plantingTreeScript",
         0.7,
         false,
         false,
         true,
         sc(0.5f, 0.5f, 1.3f, 1.4f),
         {kPut},
         {{"control", "mainForestScript", "treeCounter", 3}},
         {{"xOfFinalScale", 1.3}, {"yOfFinalScale", 1.4}}},
        {"roseScript",
         0,
         false,
         false,
         false,
         sc(0.65f, 0.65f, 1.2f, 1.2f),
         {kPut},
         {{"control", "ControlPlantingScript", "aflowerIsPlanted", true}}},
        {"candleScript", 0, false, false, false, {}, {}, {}},
        {"bagSceneScript",
         1.5,
         false,
         false,
         true,
         {},
         {kSparkle},
         {{"control", "bagMainControlScript", "counter", -1},
          {"control", "editBarScript", "editbar", true},
          {"control", "hideArrowScript", "hideArrow", -1}},
         {{"returnSond", kBack}},
         {{"tag", "object"}, {"animator", {{"flags", json::object()}}}}},
        {"bStarOfHaweyaDragScript",
         0.7,
         false,
         true,
         false,
         {},
         {kSparkle},
         {{"control", "haweyaControlScript", "showStampBoxBool", true}}},
        {"cedarOfHaweyaDragScript",
         0.7,
         false,
         true,
         false,
         {},
         {kSparkle},
         {{"control", "haweyaControlScript", "showStarBoxBool", true}},
         {{"arrow", "arrow"}, {"bStarPlace", "next"}}},
    };
}

// Every member except the candle, which stays where it is let go and has no place.
inline std::vector<Member> placeable() {
    std::vector<Member> out;
    for (auto& m : members())
        if (m.cls != "candleScript") out.push_back(m);
    return out;
}

// False does not mean a silent placement: the first aid row still lists the sparkle among its
// place sounds.
inline bool hasSounds(const Member& m) {
    return m.cls != "candleScript" && m.cls != "dragFirstAidKItScript";
}

inline json behaviourOn(const std::string& cls, bool enabled = true, json fields = json::object()) {
    return {{"class", cls}, {"enabled", enabled}, {"fields", fields}};
}

// Loads a member together with everything its fields may name, so one scene serves every row and
// the tests differ only in what they do with it.
class DragMembers : public SceneTest {
  protected:
    // Static members outlive a scene, so a rose's flag or a packed thing from an earlier test
    // would leak into this one. This runs once per test and not at each loadMember.
    DragMembers() {
        correctPlaceToPlantScript::plant = false;
        bagSceneScript::objects.clear();
    }

    // One item of the member at kStart, its place at kPlace, and every object a member
    // may name. Controllers without a scene of their own here are present but disabled.
    // `changes` adjusts objects by id, e.g. {"place": {"active": false}}. `twins` more items
    // like it stand below it ("twin0", ...), each with its own place ("twinPlace0", ...)
    // right of kPlace, shown or hidden as "place" is; `twinFields` change their fields.
    void loadMember(const Member& m, json changes = json::object(), int twins = 0,
                    json twinFields = json::object()) {
        const ClassInfoBase* info = gameRegistry().find(m.cls);
        // A failed assertion leaves only this function, so the calling test would go on without a
        // scene.
        ASSERT_NE(info, nullptr) << m.cls;
        json fields = m.own;
        // Adds a default only if the class declares the field and the row has not set it. The same
        // defaults can therefore be offered to every member.
        auto set = [&](const char* name, json v) {
            if (info->field(name) && !fields.contains(name)) fields[name] = v;
        };
        set("destination", "place");
        set("controlGameObject", "control");
        set("carrySound", kPick);
        set("putSound", kPut);
        set("returnSound", kBack);
        // No row rests or is carried at 1.25, so a member that has scales must apply them itself
        // to pass a scale check.
        json item = {{"id", "item"},
                     {"position", {kStart.x, kStart.y, kStart.z}},
                     {"scale", {1.25, 1.25}},
                     {"sprite", {{"layer", "Foreground"}}},
                     {"collider", {{"size", {1, 1}}}},
                     {"audio", json::object()},
                     {"behaviours", {behaviourOn(m.cls, true, fields)}}};
        // Comes after the defaults so that a row can replace them or add keys, as the bag's row
        // does with its tag.
        for (auto& [k, v] : m.item.items()) item[k] = v;
        // hideArrow starts at 0 here, so the -1 in the bag's row means one step down.
        json control = {
            {"id", "control"},
            {"audio", json::object()},
            {"behaviours",
             {behaviourOn("particleSystemScript", true,
                          {{"ps", "sparkles"}, {"psSound", kSparkle}}),
              behaviourOn("schoolMainScript", false), behaviourOn("bagMainControlScript", false),
              behaviourOn("editBarScript", false),
              behaviourOn("hideArrowScript", false, {{"hideArrow", 0}}),
              behaviourOn("haweyaControlScript", false), behaviourOn("mainForestScript", false),
              behaviourOn("ControlPlantingScript", false), behaviourOn("qdControlmainScript", false),
              behaviourOn("imazMainConrtolscript", false), behaviourOn("kadaControlScript", false),
              behaviourOn("letterControlScript", false), behaviourOn("findInDarkControlScript", false)}}};
        // The place must stay third in this list: the twins' places are copied from objects[2].
        json objects = {control,
                        {{"id", "sparkles"}, {"particles", json::object()}},
                        {{"id", "place"}, {"position", {kPlace.x, kPlace.y, kPlace.z}}},
                        item,
                        {{"id", "plane"}, {"behaviours", {behaviourOn("PlaneScript", false)}}},
                        {{"id", "fx"}, {"particles", json::object()}},
                        {{"id", "voice"}, {"audio", json::object()}},
                        {{"id", "next"}, {"active", false}},
                        {{"id", "arrow"}},
                        {{"id", "handle"}},
                        {{"id", "binoculars"}},
                        {{"id", "cars"}}};
        // The copies are taken before the changes are applied. A change to "item" therefore does
        // not reach the twins, while the row's own fields do.
        for (int i = 0; i < twins; ++i) {
            std::string n = std::to_string(i);
            json twin = item, place = objects[2];
            twin["id"] = "twin" + n;
            // The twins stand at y -1.5, -4 and so on, and their places at x 2.5, 5 and so on. The
            // gap of 2.5 keeps neighbouring places apart for the members that snap at 0.7.
            twin["position"] = {kStart.x, kStart.y - 2.5f * float(i + 1), kStart.z};
            twin["behaviours"][0]["fields"]["destination"] = "twinPlace" + n;
            twin["behaviours"][0]["fields"].update(twinFields);
            place["id"] = "twinPlace" + n;
            place["position"] = {kPlace.x + 2.5f * float(i + 1), kPlace.y, kPlace.z};
            // Merged after the position is set, so a position given for "place" would put the
            // twins' places on the same spot too.
            if (changes.contains("place")) place.update(changes["place"]);
            objects.push_back(twin);
            objects.push_back(place);
        }
        // Whole top-level keys are replaced, so a changed "collider" has to be given in full. An
        // id that matches no object is passed over without a word.
        for (auto& o : objects)
            if (changes.contains(o["id"].get<std::string>()))
                for (auto& [k, v] : changes[o["id"].get<std::string>()].items()) o[k] = v;
        loadObjects(objects);
        // Drops whatever sounded during the load, so a test's first list starts with its own
        // actions.
        takeSounds();
    }

    Behaviour& item(const Member& m) { return behaviour("item", m.cls); }
    // Members die in one of two ways: some disable the behaviour, others, such as the rose, stay
    // enabled and clear enabledItem.
    bool dead(const Member& m) {
        return !item(m).enabled || field("item", m.cls, "enabledItem") == false;
    }
    Vec3 pos() { return obj("item").position(); }
    Vec2 scale() { return obj("item").localScale.xy(); }

    // Carries the item, puts it exactly at `at` and lets it go.
    void letGoAt(const Member& m, Vec3 at) {
        grab("item");
        carryTo(at);
        // Setting the position last makes the distance to the place exact, which a drop right on
        // the limit such as 1.5 needs.
        obj("item").setPosition(at);
        // The scene has no planting area to enter, so the flag is raised by hand, or a rose would
        // fly back.
        if (m.cls == "roseScript") correctPlaceToPlantScript::plant = true;
        release();
    }
    // The same for the first twin.
    void letGoTwinAt(Vec3 at) {
        grab("twin0");
        carryTo(at);
        obj("twin0").setPosition(at);
        release();
    }
    // The count each placement steps, as the member's first effect names it.
    int placements(const Member& m) {
        // Throws for a row without effects, such as the rock's. Reading as float and then
        // converting takes whole and fractional counters alike.
        const Effect& e = m.effects.at(0);
        return int(field(e.object, e.cls, e.field).get<float>());
    }
};

// Returns a copy the test may change. A misspelt class name throws here instead of loading an
// empty member.
inline Member member(const std::string& cls) {
    for (auto& m : members())
        if (m.cls == cls) return m;
    throw std::runtime_error("no member " + cls);
}

}  // namespace sp::test
