#pragma once
// Scene installing: reading a scene by index, file or JSON, replacing every object with
// its objects, adding clones, and removing destroyed objects. A load asked for inside a
// hook waits until that hook has returned.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/object.h"

namespace sp {

class Engine;

class SceneInstaller {
public:
    explicit SceneInstaller(Engine& e) : e_(e) {}

    std::string loadScene(int buildIndex);
    std::string loadSceneFile(const std::string& path, int buildIndex);
    std::string loadSceneJson(const nlohmann::json& scene, const std::string& label, int buildIndex);
    std::string scenePath(int buildIndex) const;
    // "" or the line naming two scene files that claim one build index.
    std::string checkFolder() const;
    // A load is waiting for the running hook to return.
    bool pending() const { return pendingLoad_ >= 0; }
    // Runs the waiting load; true when there was one.
    bool loadPendingNow();

    ObjRef instantiate(const GameObject& original, Vec3 position, float rotationDeg, GameObject* parent);
    void removeDestroyed();
    void clearScene();

private:
    void install(std::vector<std::shared_ptr<GameObject>> objs,
                 std::vector<std::shared_ptr<GameObject>> tmpls, int index, const std::string& file);
    void addObject(const std::shared_ptr<GameObject>& o);
    bool deferLoad(std::function<void()> load, int buildIndex);

    Engine& e_;
    int pendingLoad_ = -1;
    std::function<void()> pendingCustom_;  // a file or JSON load asked for inside a hook
};

}  // namespace sp
