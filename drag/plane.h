#pragma once
// Plane assembly: the plane's counter and the flag that the pieces raise.
#include "engine/engine.h"

namespace sp {

class PlaneScript : public Behaviour {
  public:
    int counter = 6;         // pieces still to place
    bool moveparts = false;  // a piece was placed since the plane last looked

    static void describe(ClassInfo<PlaneScript>& c) {
        c.field(SP_MEMBER(PlaneScript, counter)).field(SP_MEMBER(PlaneScript, moveparts));
    }
};

}  // namespace sp
