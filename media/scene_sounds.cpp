/*
 * Walks an engine's objects and templates, sorts the clip names found into those that start with
 * the scene and the rest, then returns both lists joined, without repeats and without names the
 * engine has no sound for, unless they hold a slash.
 */
#include "media/scene_sounds.h"

#include <set>

namespace sp::sfx {

namespace {

void stringsIn(const nlohmann::json& j, std::vector<std::string>& out) {
    if (j.is_string()) {
        if (j != "none") out.push_back(j.get<std::string>());
    } else if (j.is_array()) {
        for (auto& e : j) stringsIn(e, out);
    }
}

}  // namespace

std::vector<std::string> soundsOf(const Engine& engine) {
    std::vector<std::string> first, rest;
    for (auto* list : {&engine.objects(), &engine.templates()})
        for (auto& sp : *list) {
            const GameObject& o = *sp;
            if (o.audio && !o.audio->clip.empty()) {
                bool starts =
                    list == &engine.objects() && o.audio->playOnStart && o.activeInHierarchy();
                (starts ? first : rest).push_back(o.audio->clip.name);
            }
            for (auto& b : o.behaviours)
                for (const FieldInfo& f : b->classInfo().fields)
                    if (f.type.find("sound name") != std::string::npos) stringsIn(f.dump(*b), rest);
        }
    std::vector<std::string> out;
    // The first place a name turns up wins, so a clip both started and named in a field stays
    // early.
    std::set<std::string> seen;
    for (auto* part : {&first, &rest})
        for (auto& n : *part)
            if (engine.assets().sound(n) || n.find('/') != std::string::npos)
                if (seen.insert(n).second) out.push_back(n);
    return out;
}

}  // namespace sp::sfx
