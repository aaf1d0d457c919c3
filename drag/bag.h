#pragma once
// Packing the bag: the right things go in, the wrong ones are sent back; once every right
// thing is in, the wrong ones vanish, the anthem plays and the slide show follows. The
// counter bar, stepped by each right thing, brings the win.
#include <vector>

#include "engine/engine.h"

namespace sp {

class bagMainControlScript : public Behaviour {
  public:
    int counter = 0;  // right things not yet packed; -1 after the ending
    std::vector<ObjRef> listOftobject;
    std::vector<ObjRef> listOfNotobject;
    ObjRef slideShow;
    ObjRef counterbar;
    ObjRef sparkles;

    void sceneStart() override;
    void frameTick() override;
    void skideshowplay();

    static void describe(ClassInfo<bagMainControlScript>& c);
};

}  // namespace sp
