#pragma once
// Which language a start plays in, and whether the first-start picker asks for one.
#include <string>

#include "engine/engine.h"
#include "engine/languages.h"

namespace sp {

// The picker of the first start stands apart from the road of activities.
constexpr int kLanguagePickerScene = 90;

// Sets the engine's language from the command line's code, the stored choice and the
// environment; returns false when none chooses a shipped language, so the picker must ask
// (the source language is in use meanwhile).
bool chooseStartLanguage(Engine& engine, const std::string& commanded, const EnvLookup& env);
// The process's own environment; an unset variable is "".
std::string processEnv(const std::string& name);
// No environment at all: what repeatable runs see.
std::string noEnv(const std::string& name);

}  // namespace sp
