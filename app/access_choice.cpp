#include "app/access_choice.h"

#include <cstdlib>
#include <sstream>

namespace sp {

namespace {

// The store's text settings (a store that cannot be written says so itself, once).
std::string storedSetting(Engine& e, const std::string& key) { return e.prefs().getSetting(key, ""); }
void storeSetting(Engine& e, const std::string& key, const std::string& value) { e.prefs().setSetting(key, value); }

std::string stepText(float s) {
    std::ostringstream o;
    o << s;
    return o.str();
}

}  // namespace

void chooseAccess(Engine& e, AccessMode mode, float step) {
    AccessLayer& a = e.access();
    a.setMode(mode);
    a.setStep(step);
    storeSetting(e, "access", accessModeName(mode));
    storeSetting(e, "access-step", stepText(a.step()));
}

void applyAccessChoice(Engine& e, const Options& opts) {
    AccessLayer& a = e.access();
    a.setSpeed(float(opts.accessSpeed) / 100);
    a.setTimerFactor(opts.accessTimers == "off" ? 0.f : opts.accessTimers == "normal" ? 1.f : 2.f);
    if (opts.accessKeys.size() == 2) {
        a.keys().switch1 = opts.accessKeys[0];
        a.keys().switch2 = opts.accessKeys[1];
    }
    if (!opts.access.empty()) {
        auto mode = accessModeNamed(opts.access);
        chooseAccess(e, mode.value_or(AccessMode::Touch), opts.accessStep.value_or(AccessLayer::kDefaultStep));
        return;
    }
    // A stored value the game cannot read is said and left as it is; play goes on by touch.
    std::string m = storedSetting(e, "access"), s = storedSetting(e, "access-step");
    auto mode = accessModeNamed(m);
    if (!m.empty() && !mode) e.console().error("prefs store: setting 'access': unknown mode '" + m + "'");
    float step = AccessLayer::kDefaultStep;
    if (!s.empty()) {
        char* end = nullptr;
        float f = std::strtof(s.c_str(), &end);
        if (end && !*end && f >= AccessLayer::kMinStep && f <= AccessLayer::kMaxStep)
            step = f;
        else
            e.console().error("prefs store: setting 'access-step': expected seconds from 0.5 to 5, got '" + s + "'");
    }
    a.setStep(opts.accessStep.value_or(step));
    a.setMode(mode.value_or(AccessMode::Touch));
}

}  // namespace sp
