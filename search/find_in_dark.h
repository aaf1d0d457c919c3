#pragma once
// Find in the dark: the controller and the verse pieces that count down its counter.
#include "drag/drag_item.h"

namespace sp {

class findInDarkControlScript : public Behaviour {
  public:
    int counter = 6;

    static void describe(ClassInfo<findInDarkControlScript>& c) {
        c.field(SP_MEMBER(findInDarkControlScript, counter));
    }
};

// clang-format off
inline constexpr DragTraits kDragAyat{
    .scales = true, .restX = 0.8f, .restY = 0.8f, .live = Live::Enabled, .placeMustBeActive = true};
// clang-format on

// A verse piece of the find-in-the-dark activity; each placed piece shows the next place.
class dragAyatScript : public DragItem<dragAyatScript, kDragAyat> {
  public:
    ObjRef nextDestination;
    int counter = 6;  // kept for the scene data; nothing reads it
    ParticleRef ps;
    static void describe(ClassInfo<dragAyatScript>& c);

  protected:
    void onPlaced() override;
};

}  // namespace sp
