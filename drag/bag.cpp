/*
 * Counts the things tagged "object" when the scene starts and watches that count every frame.
 * bagSceneScript::onPlaced lowers it from outside as each one is packed. When lastOneDone accepts
 * the count, the sparkles and the win start at once, the things tagged "notobject" are destroyed,
 * and the slide show is scheduled.
 */
#include "drag/bag.h"

#include "frame/effects.h"
#include "frame/ending.h"

namespace sp {

void bagMainControlScript::describe(ClassInfo<bagMainControlScript>& c) {
    using T = bagMainControlScript;
    c.field(SP_MEMBER(T, counter))
        .field(SP_MEMBER(T, listOftobject))
        .field(SP_MEMBER(T, listOfNotobject))
        .field(SP_MEMBER(T, slideShow))
        .field(SP_MEMBER(T, counterbar))
        .field(SP_MEMBER(T, sparkles))
        .method(SP_MEMBER(T, skideshowplay));
}

namespace {
std::vector<ObjRef> tagged(const std::string& tag) {
    std::vector<ObjRef> out;
    for (GameObject* o : engine().findAllWithTag(tag)) out.push_back(o->ref());
    return out;
}
}  // namespace

void bagMainControlScript::sceneStart() {
    listOftobject = tagged("object");
    listOfNotobject = tagged("notobject");
    slideShow->setActive(false);
    counter = int(listOftobject.size());
    sparkles->setActive(false);
}

void bagMainControlScript::frameTick() {
    if (!lastOneDone(counter)) return;
    sparkles->setActive(true);
    gameObject().behaviour<winScript>().win();
    // The one-second wait keeps counterbar up beside the win before the slide show takes over.
    scheduleCall(SP_METHOD(skideshowplay), 1);
    // Gone at once, also one still under the finger.
    for (ObjRef& o : listOfNotobject)
        if (o) destroy(o.get());
}

void bagMainControlScript::skideshowplay() {
    slideShow->setActive(true);
    counterbar->setActive(false);
}

}  // namespace sp
