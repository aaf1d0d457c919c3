#include "app/language_start.h"

#include <cstdlib>

namespace sp {

bool chooseStartLanguage(Engine& engine, const std::string& commanded, const EnvLookup& env) {
    AssetCatalog& assets = engine.assets();
    if (assets.languages().empty()) return true;  // a folder of assets with no languages
    const std::string stored = storedLanguage(engine.prefs());
    if (!stored.empty() && !findLanguage(assets.languages(), stored)) {
        // A store from a newer version, or damaged: said, and the start goes on without it.
        std::string shipped;
        for (const Language& L : assets.languages())
            shipped += (shipped.empty() ? "" : ", ") + L.code;
        engine.console().error("prefs store: setting 'language': no such language '" + stored +
                               "' (shipped: " + shipped + ")");
    }
    std::string code = chooseLanguage(assets.languages(), commanded, stored, env);
    if (code.empty()) return false;
    if (code == assets.language()) return true;
    std::string why = assets.setLanguage(code);
    if (!why.empty()) engine.console().error(why);
    return why.empty();
}

std::string processEnv(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    return v ? v : "";
}

std::string noEnv(const std::string&) { return ""; }

}  // namespace sp
