/*
 * Applies the access settings to the engine's access layer and keeps them as text in the prefs
 * store. When a choice is made the layer is changed first and the store written after, so a speed
 * or timers name that is refused is not stored. Restoring runs the other way: each setting is read
 * by itself, and one that cannot be read is reported on the console while the rest still apply.
 */
#include "engine/access_choice.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace sp {

namespace {

void sayBad(Engine& e, const char* key, const std::string& expected, const std::string& got) {
    e.console().error(std::string("prefs store: setting '") + key + "': expected " + expected +
                      ", got '" + got + "'");
}

}  // namespace

void chooseAccess(Engine& e, AccessMode mode, float step) {
    AccessLayer& a = e.access();
    a.setMode(mode);
    a.setStep(step);
    std::ostringstream s;
    // Read back from the layer, so the store gets the step the layer holds, not the number passed
    // in.
    s << a.step();
    e.prefs().setSetting("access", accessModeName(mode));
    e.prefs().setSetting("access-step", s.str());
}

bool chooseAccessSpeed(Engine& e, int percent) {
    if (!e.access().setSpeed(float(percent) / 100)) return false;
    e.prefs().setSetting("access-speed", std::to_string(percent));
    return true;
}

std::optional<float> timerFactorNamed(const std::string& timers) {
    if (timers == "double") return 2.f;
    if (timers == "off") return 0.f;
    if (timers == "normal") return 1.f;
    return std::nullopt;
}

// Any factor other than exactly 0 or 1 is called "double".
std::string timersName(float factor) { return factor == 0 ? "off" : factor == 1 ? "normal" : "double"; }

bool chooseAccessTimers(Engine& e, const std::string& timers) {
    auto f = timerFactorNamed(timers);
    if (!f) return false;
    e.access().setTimerFactor(*f);
    e.prefs().setSetting("access-timers", timers);
    return true;
}

void restoreAccessChoice(Engine& e) {
    AccessLayer& a = e.access();
    PrefsStore& p = e.prefs();
    std::string m = p.getSetting("access", ""), s = p.getSetting("access-step", "");
    auto mode = accessModeNamed(m);
    if (!m.empty() && !mode) e.console().error("prefs store: setting 'access': unknown mode '" + m + "'");
    float step = AccessLayer::kDefaultStep;
    if (!s.empty()) {
        char* end = nullptr;
        float f = std::strtof(s.c_str(), &end);
        // The whole text must be a number: "2s" leaves end on the 's' and is refused. NaN fails
        // both comparisons, so it is refused too.
        if (end && !*end && f >= AccessLayer::kMinStep && f <= AccessLayer::kMaxStep)
            step = f;
        else
            sayBad(e, "access-step", "seconds from 0.5 to 5", s);
    }
    a.setStep(step);
    if (std::string v = p.getSetting("access-speed", ""); !v.empty()) {
        char* end = nullptr;
        long n = std::strtol(v.c_str(), &end, 10);
        // "75" becomes 0.75. Text that is no whole number and a speed the layer refuses share one
        // message.
        if (!end || *end || !a.setSpeed(float(n) / 100)) sayBad(e, "access-speed", "50, 75 or 100", v);
    }
    if (std::string v = p.getSetting("access-timers", ""); !v.empty()) {
        if (auto f = timerFactorNamed(v))
            a.setTimerFactor(*f);
        else
            sayBad(e, "access-timers", "double, off or normal", v);
    }
    a.setMode(mode.value_or(AccessMode::Touch));
}

}  // namespace sp
