#pragma once
// Find in the dark: the controller's counter of verse pieces still to place.
#include "engine/engine.h"

namespace sp {

class findInDarkControlScript : public Behaviour {
  public:
    int counter = 6;

    static void describe(ClassInfo<findInDarkControlScript>& c) {
        c.field("counter", &findInDarkControlScript::counter);
    }
};

}  // namespace sp
