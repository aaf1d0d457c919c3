// The courses' on-screen stick and jump button: a child sees what is under neither, so no
// picture of the course passes beneath them wherever the camera goes along the course.
#include "tests/harness/scene_harness.h"

namespace sp::test {
namespace {

struct Course {
    int index;
    float cameraFrom, cameraTo;  // the camera's x along the course
};

class CourseControls : public SceneTest, public ::testing::WithParamInterface<Course> {};

TEST_P(CourseControls, NothingOfTheCourseIsDrawnUnderTheStickOrTheJumpButton) {
    loadRealScene(GetParam().index);
    auto controls = controlRects(false);
    ASSERT_EQ(controls.size(), 2u) << "a stick and a jump button";
    GameObject& cam = *engine->mainCamera();
    for (float x = GetParam().cameraFrom; x <= GetParam().cameraTo; x += 0.5f) {
        cam.setPosition({x, cam.position().y, cam.position().z});
        for (auto& o : engine->objects()) {
            if (o->isUI || !o->sprite || !o->sprite->enabled || !o->activeInHierarchy()) continue;
            Rect drawn = spriteRect(*o);
            for (auto& [name, r] : controls)
                EXPECT_FALSE(r.overlaps(drawn)) << o->name << " under " << name << ", camera at " << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Courses, CourseControls, ::testing::Values(Course{12, 0, 170}, Course{13, 0, 0}),
                         [](const auto& info) { return "scene" + std::to_string(info.param.index); });

}  // namespace
}  // namespace sp::test
