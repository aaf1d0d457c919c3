#include "drag/drag_members.h"

#include "drag/bag.h"
#include "drag/identity_card.h"
#include "drag/pictures.h"
#include "drag/plane.h"
#include "drag/planting.h"
#include "drag/school.h"
#include "frame/bars.h"
#include "search/find_in_dark.h"

namespace sp {

// ---- dragObjectScript ----

void dragObjectScript::describe(ClassInfo<dragObjectScript>& c) {
    using T = dragObjectScript;
    DragFields(c)
        .instance()
        .destination()
        .own("ps", &T::ps)
        .positions()
        .state()
        .audio()
        .clips()
        .control();
}

void dragObjectScript::onPlaced() {
    snap();
    ps.obj->setPosition(gameObject().position());
    ps->play();
    playPut();
    deadByBehaviour();
}

// ---- dragPictureScript ----

void dragPictureScript::describe(ClassInfo<dragPictureScript>& c) {
    using T = dragPictureScript;
    DragFields(c)
        .instance()
        .destination()
        .own("generalAudioSource", &T::generalAudioSource)
        .own("generalAudioS", &T::generalAudioS)
        .own("myname", &T::myname)
        .control()
        .positions()
        .state()
        .scales()
        .audio()
        .clips();
}

void dragPictureScript::onStart() {
    generalAudioS = componentOf<AudioSource>(generalAudioSource, "generalAudioS");
}

void dragPictureScript::onPress() {
    generalAudioS->clip = myname;
    carry();
    generalAudioS->play();
}

void dragPictureScript::onPlaced() {
    sparkleAt(gameObject().position());
    controlGameObject->behaviour<kadaControlScript>().counter -= 1;
    snap();
    playPut();
    deadByBehaviour();
}

// ---- dragPieceScript ----

void dragPieceScript::describe(ClassInfo<dragPieceScript>& c) {
    using T = dragPieceScript;
    DragFields(c)
        .instance()
        .destination()
        .own("plane", &T::plane)
        .own("hasAnimation", &T::hasAnimation)
        .own("anim", &T::anim)
        .positions()
        .state()
        .scales()
        .audio()
        .clips()
        .own("xOfInitialScale", &T::xOfInitialScale)
        .own("yOfInitialScale", &T::yOfInitialScale);
}

void dragPieceScript::onStart() {
    if (hasAnimation) anim = ownComponent<Animator>(*this, "anim");
}

void dragPieceScript::onPress() {
    destination->setActive(true);
    carry();
}

void dragPieceScript::onPlaced() {
    enabledItem = false;
    snap();
    destination->setActive(false);
    auto& p = plane->behaviour<PlaneScript>();
    p.counter -= 1;
    p.moveparts = true;
    playPut();
    disableCollider();
}

void dragPieceScript::frameTick() {
    if (plane->behaviour<PlaneScript>().counter == 0 && hasAnimation) anim->setBool("turnOn", true);
}

// ---- dragPuzzlePieceScript, dragPuzzleImazScript, dragWordScript ----

void dragPuzzlePieceScript::describe(ClassInfo<dragPuzzlePieceScript>& c) {
    DragFields(c).instance().destination().positions().state().scales().audio().clips().control();
}

void dragPuzzlePieceScript::onPlaced() {
    sparkleAt(gameObject().position());
    controlGameObject->behaviour<qdControlmainScript>().counter -= 1;
    snap();
    playPut();
    deadByBehaviour();
}

void dragPuzzleImazScript::describe(ClassInfo<dragPuzzleImazScript>& c) {
    DragFields(c).instance().destination().positions().state().audio().clips().control();
}

void dragPuzzleImazScript::onPlaced() {
    sparkleAt(gameObject().position());
    controlGameObject->behaviour<imazMainConrtolscript>().counter -= 1;
    snap();
    playPut();
    deadByBehaviour();
}

void dragWordScript::describe(ClassInfo<dragWordScript>& c) {
    DragFields(c).instance().destination().positions().state().scales().audio().clips().control();
}

void dragWordScript::onPlaced() {
    controlGameObject->behaviour<letterControlScript>().counter -= 1;
    sparkleAt(gameObject().position());
    snap();
    destination->setActive(false);
    deadByBehaviour();
}

// ---- dragAyatScript ----

void dragAyatScript::describe(ClassInfo<dragAyatScript>& c) {
    using T = dragAyatScript;
    DragFields(c)
        .instance()
        .destination()
        .own("nextDestination", &T::nextDestination)
        .own("counter", &T::counter)
        .own("ps", &T::ps)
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

// ---- dragFirstAidKItScript ----

void dragFirstAidKItScript::describe(ClassInfo<dragFirstAidKItScript>& c) {
    using T = dragFirstAidKItScript;
    DragFields(c)
        .instance()
        .destination()
        .own("nextTool", &T::nextTool)
        .control()
        .positions()
        .state()
        .own("hasDestination", &T::hasDestination);
}

bool dragFirstAidKItScript::snapTest() {
    return hasDestination && withinSnap(distanceToPlace(), Snap::Double, 0.7);
}

void dragFirstAidKItScript::onPlaced() {
    snap();
    nextTool->setActive(true);
    sparkleAt(destination->position());
    deadByBehaviour();
}

// ---- dragRockTntScript ----

void dragRockTntScript::describe(ClassInfo<dragRockTntScript>& c) {
    using T = dragRockTntScript;
    DragFields(c)
        .instance()
        .destination()
        .own("TNTHandle", &T::TNTHandle)
        .own("binoculars", &T::binoculars)
        .own("carParents", &T::carParents)
        .positions()
        .state()
        .scales()
        .audio()
        .clips()
        .own("arrow", &T::arrow)
        .own("thirdInstruction", &T::thirdInstruction)
        .method("sayInstruction", &T::sayInstruction)
        .method("showhandle", &T::showhandle);
}

void dragRockTntScript::onStart() {
    TNTHandle->setActive(false);
    binoculars->setActive(false);
    carParents->setActive(false);
}

void dragRockTntScript::onPress() {
    destination->setActive(true);
    carry();
}

void dragRockTntScript::onDragBegan() { arrow->setActive(false); }

void dragRockTntScript::onPlaced() {
    snap();
    destination->setActive(true);
    playPut();
    deadByBehaviour();
    // Scheduled calls still run on a disabled behaviour.
    scheduleCall("sayInstruction", 1);
    scheduleCall("showhandle", 2);
    binoculars->setActive(true);
}

void dragRockTntScript::sayInstruction() { playClip(audioS, thirdInstruction); }

void dragRockTntScript::showhandle() {
    TNTHandle->setActive(true);
    carParents->setActive(true);
}

// ---- schoolDragScript, newPartsSchoolDragScript ----

void schoolDragScript::describe(ClassInfo<schoolDragScript>& c) {
    DragFields(c).instance().destination().positions().state().scales().audio().clips().control();
}

void schoolDragScript::onPlaced() {
    // The rubble stops its wobble for good once it lies on the truck.
    gameObject().animator.reset();
    sparkleAt(gameObject().position());
    controlGameObject->behaviour<schoolMainScript>().counter -= 1;
    Vec3 d = destination->position();
    // Side by side on the truck: the pieces pile up instead of covering each other.
    float r = randomRange(-0.8f, 0.8f);
    gameObject().setPosition({d.x + r, d.y, d.z});
    playPut();
    deadByBehaviour();
}

void newPartsSchoolDragScript::describe(ClassInfo<newPartsSchoolDragScript>& c) {
    using T = newPartsSchoolDragScript;
    DragFields(c)
        .instance()
        .destination()
        .positions()
        .state()
        .scales()
        .audio()
        .clips()
        .control()
        .own("xOfInitialScale", &T::xOfInitialScale)
        .own("yOfInitialScale", &T::yOfInitialScale);
}

void newPartsSchoolDragScript::onPress() {
    recordStart();
    destination->setActive(true);
    carry();
}

void newPartsSchoolDragScript::onPlaced() {
    enabledItem = false;
    snap();
    destination->setActive(false);
    controlGameObject->behaviour<schoolMainScript>().counterOfNewParts -= 1;
    playPut();
    disableCollider();
}

// ---- plantingTreeScript, roseScript ----

void plantingTreeScript::describe(ClassInfo<plantingTreeScript>& c) {
    using T = plantingTreeScript;
    DragFields(c)
        .instance()
        .destination()
        .positions()
        .state()
        .scales()
        .audio()
        .clips()
        .control()
        .own("xOfFinalScale", &T::xOfFinalScale)
        .own("yOfFinalScale", &T::yOfFinalScale);
}

void plantingTreeScript::onPress() {
    recordStart();
    carry();
}

void plantingTreeScript::onPlaced() {
    enabledItem = false;
    snap();
    controlGameObject->behaviour<mainForestScript>().treeCounter -= 1;
    playPut();
    disableCollider();
}

void roseScript::describe(ClassInfo<roseScript>& c) {
    DragFields(c).instance().control().positions().state().scales().audio().clips();
}

bool roseScript::snapTest() { return correctPlaceToPlantScript::plant; }

void roseScript::onPlaced() {
    correctPlaceToPlantScript::plant = false;
    controlGameObject->behaviour<ControlPlantingScript>().aflowerIsPlanted = true;
    enabledItem = false;
    playPut();
}

// ---- candleScript ----

void candleScript::describe(ClassInfo<candleScript>& c) {
    DragFields(c).instance().classWide("counter", &candleScript::counter).positions().state();
}

// ---- bagSceneScript ----

void bagSceneScript::describe(ClassInfo<bagSceneScript>& c) {
    using T = bagSceneScript;
    DragFields(c)
        .instance()
        .destination()
        .classWide("counter", &T::counter)
        .classWide("objects", &T::objects)
        .positions()
        .state()
        .audio()
        .carrySound()
        .own("returnSond", &T::returnSond)
        .own("anim", &T::anim)
        .control();
}

void bagSceneScript::onStart() {
    objects.clear();
    for (GameObject* o : engine().findAllWithTag("object")) objects.push_back(o->ref());
    counter = int(objects.size());
    if (gameObject().tag == "object") anim = ownComponent<Animator>(*this, "anim");
}

// Let go on the bag: a right thing is packed, any other goes back with a sound.
void bagSceneScript::onPlaced() {
    if (gameObject().tag != "object") {
        returnToPlace();
        playClip(audioS, returnSond);
        return;
    }
    anim->setBool("put", true);
    controlGameObject->behaviour<bagMainControlScript>().counter -= 1;
    sparkleAt(destination->position());
    controlGameObject->behaviour<editBarScript>().editbar = true;
    controlGameObject->behaviour<hideArrowScript>().hideArrow -= 1;
    deadByBehaviour();
    destroy(&gameObject(), 0.6f);
}

// ---- bStarOfHaweyaDragScript, cedarOfHaweyaDragScript ----

void bStarOfHaweyaDragScript::describe(ClassInfo<bStarOfHaweyaDragScript>& c) {
    DragFields(c).instance().destination().positions().state().audio().clips().control();
}

void bStarOfHaweyaDragScript::onPlaced() {
    sparkleAt(gameObject().position());
    controlGameObject->behaviour<haweyaControlScript>().showStampBoxBool = true;
    snap();
    deadByBehaviour();
}

void cedarOfHaweyaDragScript::describe(ClassInfo<cedarOfHaweyaDragScript>& c) {
    using T = cedarOfHaweyaDragScript;
    DragFields(c)
        .instance()
        .destination()
        .positions()
        .state()
        .own("arrow", &T::arrow)
        .audio()
        .clips()
        .control()
        .own("bStarPlace", &T::bStarPlace);
}

void cedarOfHaweyaDragScript::sceneStart() {
    arrow->setActive(true);
    DragItem::sceneStart();
}

void cedarOfHaweyaDragScript::onPress() {
    arrow->setActive(false);
    controlGameObject->behaviour<haweyaControlScript>().showCedarBoxBool = true;
}

void cedarOfHaweyaDragScript::onPlaced() {
    bStarPlace->setActive(true);
    controlGameObject->behaviour<haweyaControlScript>().showStarBoxBool = true;
    sparkleAt(gameObject().position());
    snap();
    deadByBehaviour();
}

}  // namespace sp
