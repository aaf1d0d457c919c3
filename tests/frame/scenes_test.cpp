// The scene data of the cover and the home map: what the child sees must match what the
// behaviours expect of it.
#include <set>

#include "frame/navigation.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class FrameScenesTest : public SceneTest {
  protected:
    struct Rect {
        float x0, y0, x1, y1;
        bool overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    };
    // A sprite's box on the screen, in pixels.
    Rect onScreen(const GameObject& o) {
        Vec3 p = o.position();
        Vec2 h = o.sprite->size * 0.5f;
        Vec2 a = engine->worldToScreen({p.x - h.x, p.y + h.y, 0});
        Vec2 b = engine->worldToScreen({p.x + h.x, p.y - h.y, 0});
        return {a.x, a.y, b.x, b.y};
    }
    // The home map's pickers in build-index order, one per activity.
    std::vector<GameObject*> pickers() {
        std::vector<choozingPuzzlePieceScript*> found;
        for (auto& o : engine->objects())
            if (o->collider)
                if (auto* p = o->tryBehaviour<choozingPuzzlePieceScript>()) found.push_back(p);
        std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->SceneNumber < b->SceneNumber; });
        std::vector<GameObject*> out;
        for (auto* p : found) out.push_back(&p->gameObject());
        return out;
    }
};

TEST_F(FrameScenesTest, HomeMapLaysOnePickerBesideEachStarAlongTheRoad) {
    load(1);
    auto& keeper = beh<mainSceneStarsScript>("homeControl");
    ASSERT_EQ(keeper.accomplishedScenes.size(), size_t(kActivityCount));
    auto picks = pickers();
    ASSERT_EQ(picks.size(), size_t(kActivityCount));
    const float halfWidth = 5.f * 16 / 9;
    auto dist = [](Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y); };

    std::set<std::string> icons;
    for (int k = 0; k < kActivityCount; ++k) {
        SCOPED_TRACE(k);
        GameObject& picker = *picks[size_t(k)];
        EXPECT_EQ(picker.tryBehaviour<choozingPuzzlePieceScript>()->SceneNumber, k + 2);
        ASSERT_NE(picker.sprite, nullptr);
        EXPECT_GE(std::min(picker.sprite->size.x, picker.sprite->size.y), 1.f);  // small fingers
        EXPECT_NE(picker.audio, nullptr);
        icons.insert(picker.sprite->sprite.name);
        // The road goes on from the last stop to the next one nearby, never across the map.
        if (k > 0) {
            EXPECT_LT(dist(picker.position(), picks[size_t(k - 1)]->position()), 3.5f);
        }

        // Its own star stands right by it, nearer than any other star.
        GameObject& star = *keeper.accomplishedScenes[size_t(k)];
        ASSERT_NE(star.sprite, nullptr);
        const float own = dist(picker.position(), star.position());
        EXPECT_LT(own, 1.2f);
        for (int j = 0; j < kActivityCount; ++j) {
            if (j != k) {
                EXPECT_LT(own, dist(picker.position(), keeper.accomplishedScenes[size_t(j)]->position())) << j;
            }
        }

        for (GameObject* o : {&picker, &star}) {
            Vec3 p = o->position();
            EXPECT_LT(std::fabs(p.x) + o->sprite->size.x / 2, halfWidth) << o->sceneId;
            EXPECT_LT(std::fabs(p.y) + o->sprite->size.y / 2, 5.f) << o->sceneId;
        }
    }
    EXPECT_EQ(icons.size(), size_t(kActivityCount));  // one picture per activity
}

TEST_F(FrameScenesTest, NoControlOnTheHomeMapCoversAPickerOrAStar) {
    load(1);
    ASSERT_EQ(engine->screenSize().x * 9, engine->screenSize().y * 16);  // the 16:9 screen
    std::vector<GameObject*> stops = pickers();
    for (auto& s : beh<mainSceneStarsScript>("homeControl").accomplishedScenes) stops.push_back(&*s);
    int controls = 0;
    for (auto& o : engine->objects()) {
        if (!o->activeInHierarchy() || (!o->image && !o->button)) continue;
        // The larger of what is drawn and what takes the press.
        Vec2 size = o->image ? o->image->size : o->button->size;
        if (o->image && o->button)
            size = {std::max(size.x, o->button->size.x), std::max(size.y, o->button->size.y)};
        Vec2 c = o->position().xy();
        Rect ui{c.x - size.x / 2, c.y - size.y / 2, c.x + size.x / 2, c.y + size.y / 2};
        ++controls;
        for (GameObject* s : stops) EXPECT_FALSE(ui.overlaps(onScreen(*s))) << o->sceneId << " over " << s->sceneId;
    }
    EXPECT_EQ(controls, 3);  // back, mute and the joystick: the check saw them all
}

// A child who cannot read is told what to do: every activity speaks within its first two
// seconds (its own voice, not just a jingle).
TEST_F(FrameScenesTest, EveryActivitySpeaksItsInstructionAtTheStart) {
    for (int index = 2; index < 2 + kActivityCount; ++index) {
        SCOPED_TRACE(index);
        takeSounds();
        loadRealScene(index);
        seconds(2);
        std::vector<std::string> spoken;
        for (const std::string& clip : takeSounds()) {
            const json* d = engine->assets().sound(clip);
            if (d && d->value("kind", "") == "speech") spoken.push_back(clip);
        }
        EXPECT_FALSE(spoken.empty());
    }
}

}  // namespace
}  // namespace sp::test
