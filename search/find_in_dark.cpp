#include "search/find_in_dark.h"

namespace sp {

// ---- dragAyatScript ----

void dragAyatScript::describe(ClassInfo<dragAyatScript>& c) {
    using T = dragAyatScript;
    DragFields(c)
        .instance()
        .destination()
        .own(SP_MEMBER(T, nextDestination))
        .own(SP_MEMBER(T, counter))
        .own(SP_MEMBER(T, ps))
        .positions()
        .state()
        .scales()
        .audio()
        .clips()
        .control();
}

void dragAyatScript::onPlaced() {
    snap();
    auto& control = controlGameObject->behaviour<findInDarkControlScript>();
    if (control.counter >= 2) nextDestination->setActive(true);
    ps.obj->setPosition(gameObject().position());
    ps->play();
    playPut();
    control.counter -= 1;
    deadByBehaviour();
}

}  // namespace sp
