// First aid's two trigger areas: they know the cotton and the gauze by name alone, the
// cotton is soaked once a visit, and the shipped scene's tools come out in their order.
#include "drag/first_aid.h"

#include <fstream>

#include "drag/drag_members.h"
#include "frame/progress.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class FirstAidAreas : public SceneTest {
  protected:
    FirstAidAreas() { betadineTriggerScript::spriteChanged = false; }
    ~FirstAidAreas() override { betadineTriggerScript::spriteChanged = false; }

    // A hand at the origin, a bottle at (5, 0) and one thing named `name` far to the left.
    void loadAreas(const std::string& name) {
        loadActivity(6, "", R"(
          {"id": "hand", "position": [0, 0], "collider": {"size": [2, 2], "trigger": true},
           "behaviours": [{"class": "handScript", "fields": {
             "betadineOnHand": "stain", "shesh": "dish", "sheshAfter": "bandage",
             "controlGameObject": "ControlGameObject", "ControlGameObjectOfPanels": "ControlGameObject",
             "betadine": "bottle", "sparkleParticleSystem": "fx"}}],
           "children": [{"id": "stain", "position": [0.2, -0.3]}, {"id": "bandage"}]},
          {"id": "bottle", "position": [5, 0], "collider": {"size": [1, 1], "trigger": true},
           "behaviours": [{"class": "betadineTriggerScript", "fields": {
             "cottonAfterBetadine": "aid-cotton-soaked", "controlGameObject": "ControlGameObject"}}]},
          {"id": "dish"}, {"id": "fx"},
          {"id": "thing", "name": ")" + name + R"(", "position": [-6, 0],
           "sprite": {"picture": "aid-cotton"}, "collider": {"size": [1, 1]}})");
        thing = engine->find(name);
        takeSounds();
    }
    void moveThingTo(Vec3 p) {
        thing->setPosition(p);
        frames(3);
    }
    GameObject* thing = nullptr;
};

struct AreaCase {
    std::string name;
    bool viaBottle;
    bool soaked, stain, bandage, gone;
};

TEST_F(FirstAidAreas, OnlyTheNamedThingsCountAndTheHandTakesTheGauzeWhenever) {
    const std::vector<AreaCase> cases = {
        {"cottonBeforeBetadine", true, true, true, false, true},
        {"cottonBeforeBetadine", false, false, false, false, false},
        {"sheshBefore", false, false, false, true, true},
        {"sheshBefore", true, false, false, true, true},
        {"cotton", true, false, false, false, false},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name + (c.viaBottle ? " via the bottle" : " straight"));
        betadineTriggerScript::spriteChanged = false;
        mainSceneStarsScript::completedLevels[4] = false;
        loadAreas(c.name);
        ASSERT_NE(thing, nullptr);
        if (c.viaBottle) {
            moveThingTo({5, 0, 0});
            moveThingTo({2.5f, 0, 0});
        }
        EXPECT_EQ(thing->sprite->sprite.name, c.soaked ? "aid-cotton-soaked" : "aid-cotton");
        EXPECT_EQ(count(takeSounds(), "sparkle"), c.soaked ? 1 : 0);
        moveThingTo({0, 0, 0});
        EXPECT_EQ(obj("stain").activeSelf(), c.stain);
        EXPECT_EQ(obj("dish").activeSelf(), c.stain);
        EXPECT_EQ(obj("bottle").activeSelf(), !c.stain);
        EXPECT_EQ(obj("bandage").activeSelf(), c.bandage);
        EXPECT_EQ(obj("fx").activeSelf(), c.bandage);
        EXPECT_EQ(mainSceneStarsScript::completedLevels[4], c.bandage);
        seconds(1.1f);
        EXPECT_EQ(engine->find(c.name) == nullptr, c.gone);
        seconds(2);
        EXPECT_EQ(obj("youWinPanel").activeSelf(), c.bandage);
    }
}

TEST_F(FirstAidAreas, TheCottonIsSoakedOnceAVisitAndEveryVisitStartsClean) {
    betadineTriggerScript::spriteChanged = true;  // as the last visit left it
    loadAreas("cottonBeforeBetadine");
    EXPECT_FALSE(betadineTriggerScript::spriteChanged);
    moveThingTo({5, 0, 0});
    EXPECT_EQ(count(takeSounds(), "sparkle"), 1);
    thing->sprite->sprite.name = "aid-cotton";
    moveThingTo({-6, 0, 0});
    moveThingTo({5, 0, 0});
    EXPECT_EQ(count(takeSounds(), "sparkle"), 0);
    EXPECT_EQ(thing->sprite->sprite.name, "aid-cotton") << "nothing changes the second time";
}

// The order the child meets: the bottle's place brings out the cotton, the gauze waits in
// the dish the hand shows, the pad and the gauze carry the names the areas look for, and
// nothing starts inside an area.
TEST_F(FirstAidAreas, SceneDataBringsTheToolsOutInTheirOrder) {
    std::ifstream in(kSource + "/scenes/06-first-aid.json");
    loadScene(json::parse(in), 6);
    auto& bottle = obj("betadine").behaviour<dragFirstAidKItScript>();
    auto& hand = obj("hand").behaviour<handScript>();
    EXPECT_TRUE(bottle.hasDestination);
    EXPECT_GE(bottle.distanceToPlace(), 2.f);
    EXPECT_EQ(bottle.nextTool->name, kCottonName);
    EXPECT_FALSE(bottle.nextTool->activeSelf());
    EXPECT_EQ(obj("betadine").parent(), hand.betadine.get()) << "the bottle goes with its corner";
    EXPECT_EQ(bottle.destination->parent(), hand.betadine.get());
    GameObject& gauze = obj(kGauzeName);
    EXPECT_EQ(gauze.parent(), hand.shesh.get());
    for (GameObject* tool : {bottle.nextTool.get(), &gauze}) {
        EXPECT_FALSE(tool->behaviour<dragFirstAidKItScript>().hasDestination) << tool->name;
        for (GameObject* area : {&obj("hand"), &obj("betadine")})
            EXPECT_GT(dragDistance(tool->position(), area->position()), 2.5f) << tool->name;
    }
}

}  // namespace
}  // namespace sp::test
