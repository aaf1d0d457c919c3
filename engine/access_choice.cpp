#include "engine/access_choice.h"

#include <cstdlib>
#include <sstream>

namespace sp {

void chooseAccess(Engine& e, AccessMode mode, float step) {
    AccessLayer& a = e.access();
    a.setMode(mode);
    a.setStep(step);
    std::ostringstream s;
    s << a.step();
    e.prefs().setSetting("access", accessModeName(mode));
    e.prefs().setSetting("access-step", s.str());
}

void restoreAccessChoice(Engine& e) {
    AccessLayer& a = e.access();
    std::string m = e.prefs().getSetting("access", ""), s = e.prefs().getSetting("access-step", "");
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
    a.setStep(step);
    a.setMode(mode.value_or(AccessMode::Touch));
}

}  // namespace sp
