#pragma once
// The vehicle activities' tests: the shipped scene files, changed where a test needs it,
// driven headless through the drag tests' finger and frame helpers.
#include <fstream>

#include "frame/progress.h"
#include "tests/drag/drag_harness.h"

namespace sp::test {

class VehicleTest : public DragTest {
  protected:
    VehicleTest() { mainSceneStarsScript::completedLevels.fill(false); }
    ~VehicleTest() override { mainSceneStarsScript::completedLevels.fill(false); }

    static json sceneFile(const std::string& name) {
        std::ifstream in(std::string(STARPATH_SOURCE_DIR) + "/scenes/" + name);
        return json::parse(in);
    }
    // The object of that id in a scene's own list (not the shared frame), for changes.
    static json& objectIn(json& scene, const std::string& id, const char* list = "objects") {
        for (auto& o : scene[list])
            if (o.value("id", "") == id) return o;
        throw std::runtime_error("no object " + id + " in the scene file");
    }
    static json& fieldsOf(json& object, const std::string& cls) {
        for (auto& b : object["behaviours"])
            if (b["class"] == cls) return b["fields"];
        throw std::runtime_error("no behaviour " + cls);
    }
    GameObject& tmpl(const std::string& id) {
        for (auto& t : engine->templates())
            if (t->sceneId == id) return *t;
        throw std::runtime_error("no template " + id);
    }
    GameObject& clone(const std::string& templateId, Vec3 at) {
        return *engine->instantiate(tmpl(templateId), at);
    }
    int countTagged(const std::string& tag) { return int(engine->findAllWithTag(tag).size()); }
    bool completed(int activity) { return mainSceneStarsScript::completedLevels[size_t(activity)]; }
};

}  // namespace sp::test
