// The scene data of the puzzle, picture and word activities, one table: each scene holds as
// many items as its controller counts, every item has a place of its own that it must really
// be carried to, and what the child touches lies on the screen.
#include <set>

#include "drag/drag_members.h"
#include "drag/pictures.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

struct SceneRow {
    int index;
    std::string controller, member;
    int count;
    std::string sparkle;  // the controller's sparkle object, by its field
};

const std::vector<SceneRow> kScenes = {
    {7, "qdControlmainScript", "dragPuzzlePieceScript", 5, "sparkles"},
    {8, "imazMainConrtolscript", "dragPuzzleImazScript", 5, "sparkleParticleSystem"},
    {9, "kadaControlScript", "dragPictureScript", 7, "sparkle"},
    {10, "letterControlScript", "dragWordScript", 5, "sparkles"},
};

class PictureScenes : public SceneTest, public ::testing::WithParamInterface<SceneRow> {
  protected:
    void SetUp() override { loadRealScene(GetParam().index); }
    std::vector<GameObject*> items() {
        std::vector<GameObject*> out;
        for (auto& o : engine->objects())
            if (o->behaviourByClass(GetParam().member)) out.push_back(o.get());
        return out;
    }
    GameObject* destinationOf(GameObject* item) {
        return field(item->name, GetParam().member, "destination").is_string()
                   ? engine->find(field(item->name, GetParam().member, "destination"))
                   : nullptr;
    }
    static bool onScreen(Vec3 p, float margin) {
        return std::fabs(p.x) < 5.f * 16 / 9 - margin && std::fabs(p.y) < 5.f - margin;
    }
};

TEST_P(PictureScenes, ItemsMatchTheCounterAndEachNeedsACarryToItsOwnPlace) {
    const SceneRow& row = GetParam();
    EXPECT_EQ(field("ControlGameObject", row.controller, "counter"), row.count);
    auto all = items();
    ASSERT_EQ(all.size(), size_t(row.count));
    std::set<GameObject*> places;
    for (GameObject* it : all) {
        SCOPED_TRACE(it->name);
        GameObject* d = destinationOf(it);
        ASSERT_NE(d, nullptr);
        places.insert(d);
        EXPECT_TRUE(onScreen(it->position(), 0.5f));
        EXPECT_TRUE(onScreen(d->position(), 0.5f));
        ASSERT_NE(it->collider, nullptr);
        ASSERT_NE(it->sprite, nullptr);
        EXPECT_EQ(it->sprite->layer, "Default");
        // No item starts close enough to any place to be placed by a tap.
        for (GameObject* other : all)
            EXPECT_GE(dragDistance(it->position(), destinationOf(other)->position()), 1.0f)
                << "near the place of " << other->name;
    }
    EXPECT_EQ(places.size(), size_t(row.count));
    // No place catches another's item on the way: places stand apart.
    for (GameObject* a : places)
        for (GameObject* b : places)
            if (a != b) { EXPECT_GE(dragDistance(a->position(), b->position()), 1.4f); }
}

TEST_P(PictureScenes, SparklesWaitForTheEndAndTheInstructionSpeaks) {
    const SceneRow& row = GetParam();
    GameObject* sparkle = engine->find(field("ControlGameObject", row.controller, row.sparkle));
    ASSERT_NE(sparkle, nullptr);
    EXPECT_FALSE(sparkle->activeSelf());
    // The anthem is the sparkles' own sound, so it starts with them.
    ASSERT_NE(sparkle->audio, nullptr);
    EXPECT_TRUE(sparkle->audio->playOnStart);
    EXPECT_EQ(sparkle->audio->clip.name, "anthem");
    EXPECT_TRUE(obj("instructionPanel").activeSelf());
    GameObject& voice = obj("instructions");
    ASSERT_NE(voice.audio, nullptr);
    const json* said = engine->assets().sound(voice.audio->clip.name);
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->value("kind", ""), "speech");
}

// A fast flick is a drag too: the finger comes down on an item and is lifted over its place
// before any frame sees it held there; the release point is the last move.
TEST_P(PictureScenes, AFlickLetGoOverItsPlacePlacesTheItem) {
    const SceneRow& row = GetParam();
    obj("instructionPanel").setActive(false);
    frame();
    GameObject* item = items().front();
    SCOPED_TRACE(item->name);
    const Vec3 start = item->position(), place = destinationOf(item)->position();
    press(start);
    pointAt(place);
    release();
    frames(30);
    EXPECT_LT(dragDistance(item->position(), place), 0.05f);
    EXPECT_EQ(field("ControlGameObject", row.controller, "counter"), row.count - 1);

    // Flicked onto nothing in particular, it flies back as a slow drag would.
    GameObject* other = items().back();
    const Vec3 from = other->position();
    press(from);
    pointAt({0, 4.2f, from.z});
    release();
    frames(60);
    EXPECT_LT(dragDistance(other->position(), from), 0.05f);
    EXPECT_EQ(field("ControlGameObject", row.controller, "counter"), row.count - 1);
}

// Children who cannot read hear each picture's name: a real spoken word, its own.
using NamingScene = SceneTest;

TEST_F(NamingScene, EveryPictureSaysItsOwnNameAloud) {
    loadRealScene(9);
    std::set<std::string> names;
    for (auto& o : engine->objects()) {
        auto* p = o->tryBehaviour<dragPictureScript>();
        if (!p) continue;
        SCOPED_TRACE(o->name);
        const json* said = engine->assets().sound(p->myname.name);
        ASSERT_NE(said, nullptr);
        EXPECT_EQ(said->value("kind", ""), "speech");
        EXPECT_EQ(said->value("text", ""), std::string(1, char(std::toupper(o->name[0]))) + o->name.substr(1) + "!");
        names.insert(p->myname.name);
        ASSERT_NE(p->generalAudioSource->audio, nullptr);
    }
    EXPECT_EQ(names.size(), 7u);
}

// A word picked up says itself, and its place shows the same word.
TEST_F(NamingScene, EveryWordIsSaidWhenPickedUpAndDrawnFaintlyOnItsPlace) {
    loadRealScene(10);
    int words = 0;
    for (auto& o : engine->objects()) {
        auto* w = o->tryBehaviour<dragWordScript>();
        if (!w) continue;
        SCOPED_TRACE(o->name);
        ++words;
        const json* said = engine->assets().sound(w->carrySound.name);
        ASSERT_NE(said, nullptr);
        EXPECT_EQ(said->value("kind", ""), "speech");
        EXPECT_EQ(w->destination->name, o->name + "Place");
        EXPECT_EQ(o->sprite->sprite.name, "words-tile-" + o->name);
        EXPECT_EQ(w->destination->sprite->sprite.name, "words-slot-" + o->name);
    }
    EXPECT_EQ(words, 5);
}

INSTANTIATE_TEST_SUITE_P(Scenes, PictureScenes, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return "scene" + std::to_string(info.param.index); });

}  // namespace
}  // namespace sp::test
