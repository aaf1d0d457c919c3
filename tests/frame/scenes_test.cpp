// The scene data of the cover and the home map: what the child sees must match what the
// behaviours expect of it.
#include <set>

#include "frame/navigation.h"
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

class FrameScenesTest : public SceneTest {};

TEST_F(FrameScenesTest, HomeMapHasOneStarAndOnePickerPerActivityInOrder) {
    load(1);
    auto& keeper = beh<mainSceneStarsScript>("homeControl");
    ASSERT_EQ(keeper.accomplishedScenes.size(), size_t(kActivityCount));
    const float halfWidth = 5.f * 16 / 9, roadY = obj("road").position().y;
    std::vector<choozingPuzzlePieceScript*> pickers;
    for (auto& o : engine->objects())
        if (o->collider)
            if (auto* p = o->tryBehaviour<choozingPuzzlePieceScript>()) pickers.push_back(p);
    ASSERT_EQ(pickers.size(), size_t(kActivityCount));
    std::sort(pickers.begin(), pickers.end(), [](auto* a, auto* b) {
        return a->gameObject().position().x < b->gameObject().position().x;
    });

    std::set<std::string> icons;
    float lastX = -1e9f;
    for (int k = 0; k < kActivityCount; ++k) {
        SCOPED_TRACE(k);
        GameObject& star = *keeper.accomplishedScenes[size_t(k)];
        ASSERT_NE(star.sprite, nullptr);
        Vec3 s = star.position();
        EXPECT_GT(s.x, lastX);  // build-index order, left to right
        lastX = s.x;
        EXPECT_NEAR(s.y, roadY, 0.3f);
        EXPECT_LT(std::fabs(s.x) + star.sprite->size.x / 2, halfWidth);

        // The picker of activity k stands above its star and opens build index k + 2.
        GameObject& picker = pickers[size_t(k)]->gameObject();
        EXPECT_EQ(pickers[size_t(k)]->SceneNumber, k + 2);
        EXPECT_NEAR(picker.position().x, s.x, 0.01f);
        EXPECT_LT(std::fabs(picker.position().x) + picker.sprite->size.x / 2, halfWidth);
        EXPECT_LT(std::fabs(picker.position().y) + picker.sprite->size.y / 2, 5.f);
        EXPECT_NE(picker.audio, nullptr);
        icons.insert(picker.sprite->sprite.name);
    }
    EXPECT_EQ(icons.size(), size_t(kActivityCount));  // one picture per activity
}

}  // namespace
}  // namespace sp::test
