#include "app/access_choice.h"

#include "engine/access_choice.h"

namespace sp {

void applyAccessChoice(Engine& e, const Options& opts) {
    AccessLayer& a = e.access();
    a.setSpeed(float(opts.accessSpeed) / 100);
    a.setTimerFactor(opts.accessTimers == "off" ? 0.f : opts.accessTimers == "normal" ? 1.f : 2.f);
    if (opts.accessKeys.size() == 2) {
        a.keys().switch1 = opts.accessKeys[0];
        a.keys().switch2 = opts.accessKeys[1];
    }
    if (!opts.access.empty()) {
        chooseAccess(e, accessModeNamed(opts.access).value_or(AccessMode::Touch),
                     opts.accessStep.value_or(AccessLayer::kDefaultStep));
        return;
    }
    restoreAccessChoice(e);
    if (opts.accessStep) a.setStep(*opts.accessStep);
}

}  // namespace sp
