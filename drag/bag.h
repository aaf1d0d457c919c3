#pragma once
// Bag packing: the scene's controller, as far as the things to pack reach into it.
#include "engine/engine.h"

namespace sp {

class bagMainControlScript : public Behaviour {
  public:
    int counter = 0;  // right things not yet packed

    static void describe(ClassInfo<bagMainControlScript>& c) {
        c.field(SP_MEMBER(bagMainControlScript, counter));
    }
};

}  // namespace sp
