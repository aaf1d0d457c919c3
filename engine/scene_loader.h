#pragma once
// Reads a scene file into objects, checking all of it before anything replaces the
// current scene. Every fault becomes one SceneError line: file, object, field, what.
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/access.h"
#include "engine/fields.h"
#include "engine/object.h"

namespace sp {

class Engine;

struct LoadedScene {
    std::vector<std::shared_ptr<GameObject>> objects;    // parents before children
    std::vector<std::shared_ptr<GameObject>> templates;
    SceneAccess access;
};

// What the shared files of one scene may bring in, over all their `uses`: the game's own
// scenes read about 15 KB and 40 objects of them.
constexpr std::size_t kMaxSharedBytes = 1u << 20;
constexpr std::size_t kMaxSharedObjects = 4096;
// What objects written as copies of others may add up to: the game's scenes about 100 KB.
constexpr std::size_t kMaxLikeBytes = 2u << 20;

class SceneLoader {
public:
    SceneLoader(Engine& engine, std::string label) : engine_(engine), label_(std::move(label)) {}
    LoadedScene load(const nlohmann::json& scene);

private:
    struct Pending {
        std::shared_ptr<GameObject> obj;
        const nlohmann::json* desc;
    };
    nlohmann::json expand(const nlohmann::json& scene, int depth);
    void resolveLikes(nlohmann::json& file);
    void readObject(const nlohmann::json& j, GameObject* parent, bool isTemplate,
                    std::vector<std::shared_ptr<GameObject>>& out);
    SceneAccess readAccess(const nlohmann::json& a) const;
    void readComponents(GameObject& o, const nlohmann::json& j);
    void readBehaviours(GameObject& o, const nlohmann::json& j, LoadContext& c);
    void fillBehaviours(GameObject& o, const nlohmann::json& j);
    [[noreturn]] void fail(const std::string& object, const std::string& field, const std::string& what) const;

    Engine& engine_;
    std::string label_;
    std::unordered_map<std::string, std::shared_ptr<GameObject>> byId_;
    std::vector<Pending> pending_;
    int autoId_ = 0;
    std::size_t sharedBytes_ = 0;
    std::size_t sharedObjects_ = 0;
    std::size_t likeBytes_ = 0;
};

}  // namespace sp
