// The tilting activities at a desktop without a sensor: a picture of what tilts (the arrow
// keys, T with the mouse) shows, and hides where a sensor is; it and the spirit level's place
// cover nothing of the play, the pause button or the bar (in the ball maze they sit on a
// hedge, out of the ball's reach).
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

struct TiltScene {
    int index;
    float clearOfX;  // world x the play keeps within (0: no such band)
    bool onHedge;    // sits wholly on a hedge, where the ball never goes
};

class TiltHint : public SceneTest, public ::testing::WithParamInterface<TiltScene> {};

TEST_P(TiltHint, TheKeysShowOnlyWithoutASensor) {
    for (bool sensor : {false, true}) {
        SCOPED_TRACE(sensor);
        raw.accelerometer = sensor;
        loadRealScene(GetParam().index);
        frames(2);
        EXPECT_EQ(shown("tiltKeys"), !sensor);
    }
}

TEST_P(TiltHint, TheKeysAndTheLevelCoverNothingOfThePlay) {
    loadRealScene(GetParam().index);
    frames(2);
    const float screenH = engine->screenSize().y;
    for (const char* id : {"tiltKeys", "tiltLevel"}) {
        SCOPED_TRACE(id);
        GameObject& place = obj(id);
        Rect r = uiRect(place);
        bool onHedge = false;
        for (auto& o : engine->objects()) {
            if (o.get() == &place || !o->activeInHierarchy()) continue;
            if (o->isUI && o->image && !o->image->sprite.empty()) {
                Rect u = uiRect(*o);
                if (u.hi.y - u.lo.y >= screenH) continue;  // full-screen panels and backdrops
                EXPECT_FALSE(r.overlaps(u)) << o->name;
            } else if (!o->isUI && o->sprite && o->sprite->enabled) {
                Rect w = spriteRect(*o);
                if (o->collider && !o->collider->isTrigger() && !o->body) {  // a hedge: out of play
                    onHedge |= w.lo.x <= r.lo.x && w.lo.y <= r.lo.y && r.hi.x <= w.hi.x && r.hi.y <= w.hi.y;
                    continue;
                }
                if (w.hi.x - w.lo.x >= engine->screenSize().x / 2) continue;  // sky, field, hills
                EXPECT_FALSE(r.overlaps(w)) << o->name;
            }
        }
        if (GetParam().onHedge) {
            EXPECT_TRUE(onHedge) << "it sits where the ball can roll";
        }
        if (float band = GetParam().clearOfX; band > 0) {
            // The cedar wraps at x ±3: the course is a band up the middle.
            float left = engine->screenToWorld(r.lo).x, right = engine->screenToWorld(r.hi).x;
            EXPECT_TRUE(right < -band || left > band) << left << " to " << right;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, TiltHint, ::testing::Values(TiltScene{14, 0, true}, TiltScene{15, 3.6f, false}),
                         [](const auto& info) { return "scene" + std::to_string(info.param.index); });

}  // namespace
}  // namespace sp::test
