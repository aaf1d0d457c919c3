#pragma once
// Identity card: the controller's request flags, which the cedar and the star raise.
#include "engine/engine.h"

namespace sp {

class haweyaControlScript : public Behaviour {
  public:
    bool showCedarBoxBool = false;
    bool showStarBoxBool = false;
    bool showStampBoxBool = false;

    static void describe(ClassInfo<haweyaControlScript>& c) {
        using T = haweyaControlScript;
        c.field(SP_MEMBER(T, showCedarBoxBool))
            .field(SP_MEMBER(T, showStarBoxBool))
            .field(SP_MEMBER(T, showStampBoxBool));
    }
};

}  // namespace sp
