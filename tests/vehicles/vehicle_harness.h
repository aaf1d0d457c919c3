#pragma once
// The vehicle activities' tests: the shipped scene files, changed where a test needs it,
// on the shared scene harness.
#include <fstream>

#include "tests/harness/scene_harness.h"

namespace sp::test {

class VehicleTest : public SceneTest {
  protected:
    static json sceneFile(const std::string& name) {
        std::ifstream in(kSource + "/scenes/" + name);
        return json::parse(in);
    }
    // The object of that id in a scene's own list (not the shared files), for changes.
    static json& objectIn(json& scene, const std::string& id, const char* list = "objects") {
        for (auto& o : scene[list])
            if (o.value("id", "") == id) return o;
        throw std::runtime_error("no object " + id + " in the scene file");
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
