#include "app/language_start.h"

#include <cstdlib>

namespace sp {

bool chooseStartLanguage(Engine& engine, const std::string& commanded, const EnvLookup& env) {
    AssetCatalog& assets = engine.assets();
    if (assets.languages().empty()) return true;  // a folder of assets with no languages
    std::string code =
        chooseLanguage(assets.languages(), commanded, storedLanguage(engine.prefs()), env);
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
