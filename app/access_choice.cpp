#include "app/access_choice.h"

#include "engine/access_choice.h"

namespace sp {

void applyAccessChoice(Engine& e, const Options& opts) {
    AccessLayer& a = e.access();
    if (opts.accessKeys.size() == 2) {
        a.keys().switch1 = opts.accessKeys[0];
        a.keys().switch2 = opts.accessKeys[1];
    }
    restoreAccessChoice(e);
    // What the command line gives is kept for the next start, as the area would keep it.
    if (opts.accessSpeed) chooseAccessSpeed(e, *opts.accessSpeed);
    if (opts.accessTimers) chooseAccessTimers(e, *opts.accessTimers);
    if (!opts.access.empty()) {
        chooseAccess(e, accessModeNamed(opts.access).value_or(AccessMode::Touch),
                     opts.accessStep.value_or(AccessLayer::kDefaultStep));
        return;
    }
    if (opts.accessStep) a.setStep(*opts.accessStep);
}

}  // namespace sp
