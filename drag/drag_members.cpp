/*
 * Gives each draggable class its own actions on top of DragItem, which handles the pointer, the
 * movement and the default snap test. describe registers the fields for the scene data, onPress
 * runs on a live press, and onPlaced runs once snapTest has passed. Placing typically moves the
 * item to its destination and lowers a counter or sets a flag on a control object, which is how
 * progress leaves the item. An item that has found its place is retired by enabled = false or
 * enabledItem = false; either makes placeFree() false, so no look-alike can trade places with it.
 */
#include "drag/drag_members.h"

#include "drag/bag.h"
#include "drag/identity_card.h"
#include "drag/pictures.h"
#include "drag/plane.h"
#include "drag/planting.h"
#include "drag/school.h"
#include "frame/bars.h"

namespace sp {

// ---- dragObjectScript ----

void dragObjectScript::describe(ClassInfo<dragObjectScript>& c) {
    using T = dragObjectScript;
    DragFields(c)
        .instance()
        .destination()
        .own(SP_MEMBER(T, ps))
        .positions()
        .state()
        .audio()
        .clips()
        .control();
}

void dragObjectScript::onPlaced() {
    snap();
    // Needs the snap() above: the item's position is the destination's by now, so the particles
    // play there and not where the finger let go.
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
        .own(SP_MEMBER(T, generalAudioSource))
        .own(SP_MEMBER(T, generalAudioS))
        .own(SP_MEMBER(T, myname))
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

// Replaces the base press action, so it must call carry() itself to keep the carried scale. The
// clip is set before play(), or the source would start with whatever clip it held before.
void dragPictureScript::onPress() {
    generalAudioS->clip = myname;
    carry();
    generalAudioS->play();
}

void dragPictureScript::onPlaced() {
    // Before snap(), so the sparkles appear where the picture was let go, which can be up to the
    // snap distance away from its place.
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
        .own(SP_MEMBER(T, plane))
        .own(SP_MEMBER(T, hasAnimation))
        .own(SP_MEMBER(T, anim))
        .positions()
        .state()
        .scales()
        .audio()
        .clips()
        .own(SP_MEMBER(T, xOfInitialScale))
        .own(SP_MEMBER(T, yOfInitialScale))
        .alike();
}

void dragPieceScript::onStart() {
    // Pieces without an animation leave anim unset, so each use of it has to test hasAnimation
    // first.
    if (hasAnimation) anim = ownComponent<Animator>(*this, "anim");
}

void dragPieceScript::onPress() {
    showPlaces(true);
    carry();
}

// takeNearestAlikePlace() has already run, so destination may be a place that began as a
// look-alike's. enabledItem turns false only here because that swap requires placeFree().
// showPlaces(false) still hides the filled place, since freeAlikes() lists the item itself
// whatever its state.
void dragPieceScript::onPlaced() {
    enabledItem = false;
    snap();
    showPlaces(false);
    auto& p = plane->behaviour<PlaneScript>();
    p.counter -= 1;
    p.moveparts = true;
    playPut();
    // Ends the piece through its collider and enabledItem, not deadByBehaviour(): the behaviour
    // stays enabled, as its frameTick still has the plane's counter to watch.
    disableCollider();
}

// Each piece polls the shared counter, so the drop that takes it from 1 to 0 turns on the
// animation of every animated piece, not just the last one placed.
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
    // The place is hidden only after snap() has put the word there, so the word stands in its
    // stead. No put sound is played.
    destination->setActive(false);
    deadByBehaviour();
}

// ---- dragFirstAidKItScript ----

void dragFirstAidKItScript::describe(ClassInfo<dragFirstAidKItScript>& c) {
    using T = dragFirstAidKItScript;
    DragFields(c)
        .instance()
        .destination()
        .own(SP_MEMBER(T, nextTool))
        .control()
        .positions()
        .state()
        .own(SP_MEMBER(T, hasDestination));
}

bool dragFirstAidKItScript::snapTest() {
    // hasDestination comes first because distanceToPlace() dereferences destination. The limit is
    // compared in double: a distance of 0.7f is about 0.69999999 there and still snaps, while
    // Snap::Single would refuse it.
    return hasDestination && withinSnap(distanceToPlace(), Snap::Double, 0.7);
}

void dragFirstAidKItScript::onPlaced() {
    snap();
    // Tools form a chain: placing one brings up the next.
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
        .own(SP_MEMBER(T, TNTHandle))
        .own(SP_MEMBER(T, binoculars))
        .own(SP_MEMBER(T, carParents))
        .positions()
        .state()
        .scales()
        .audio()
        .clips()
        .own(SP_MEMBER(T, arrow))
        .own(SP_MEMBER(T, thirdInstruction))
        .method(SP_MEMBER(T, sayInstruction))
        .method(SP_MEMBER(T, showhandle));
}

// Hides what onPlaced and showhandle bring back later; DragItem::sceneStart calls this as its last
// step.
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
    scheduleCall(SP_METHOD(sayInstruction), 1);
    // Both delays count from the drop: the instruction starts after one second and the handle with
    // carParents appears after two, while the binoculars show at once.
    scheduleCall(SP_METHOD(showhandle), 2);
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
    // Takes the place of snap(). With the place at x 3 and r at -0.5 the piece lies at x 2.5; y
    // and z match the place exactly.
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
        .own(SP_MEMBER(T, xOfInitialScale))
        .own(SP_MEMBER(T, yOfInitialScale))
        .alike();
}

void newPartsSchoolDragScript::onPress() {
    // Records the start anew at each live press, so a fly-back ends where the part was picked up,
    // not where sceneStart found it. It has to happen before dragMoved shifts the part.
    recordStart();
    showPlaces(true);
    carry();
}

void newPartsSchoolDragScript::onPlaced() {
    enabledItem = false;
    snap();
    showPlaces(false);
    // A separate count from the one schoolDragScript lowers on the same schoolMainScript, so
    // rubble and new parts are tallied apart.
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
        .own(SP_MEMBER(T, xOfFinalScale))
        .own(SP_MEMBER(T, yOfFinalScale))
        .alike();
}

void plantingTreeScript::onPress() {
    recordStart();
    showPlaces(true);
    carry();
}

// The hole's ring is found through destination, which a swap with a look-alike may have changed,
// so the ring that goes belongs to the hole really filled.
void plantingTreeScript::onPlaced() {
    enabledItem = false;
    snap();
    showPlaces(false);
    // The tree fills its hole: the ring of the spot its place stands in goes too.
    if (GameObject* spot = destination->parent(); spot && spot->sprite) spot->sprite->enabled = false;
    controlGameObject->behaviour<mainForestScript>().treeCounter -= 1;
    playPut();
    disableCollider();
}

void roseScript::describe(ClassInfo<roseScript>& c) {
    DragFields(c).instance().control().positions().state().scales().audio().clips();
}

// No distance is measured: the static plant flag alone decides, and describe lists no destination
// for this class.
bool roseScript::snapTest() { return correctPlaceToPlantScript::plant; }

void roseScript::onPlaced() {
    // The flag is shared by all roses; left true, it would let the next rose count as planted
    // wherever it was let go. There is no snap(), so the rose stays where it was released.
    correctPlaceToPlantScript::plant = false;
    controlGameObject->behaviour<ControlPlantingScript>().aflowerIsPlanted = true;
    enabledItem = false;
    playPut();
}

// ---- candleScript ----

void candleScript::describe(ClassInfo<candleScript>& c) {
    // counter is static, one value for all candles, hence classWide and not own.
    DragFields(c).instance().classWide(SP_MEMBER(candleScript, counter)).positions().state();
}

// ---- bagSceneScript ----

void bagSceneScript::describe(ClassInfo<bagSceneScript>& c) {
    using T = bagSceneScript;
    DragFields(c)
        .instance()
        .destination()
        .classWide(SP_MEMBER(T, counter))
        .classWide(SP_MEMBER(T, objects))
        .positions()
        .state()
        .audio()
        .carrySound()
        .own(SP_MEMBER(T, returnSond))
        .own(SP_MEMBER(T, anim))
        .control();
}

void bagSceneScript::onStart() {
    // The list is static and every item's start refills it. With three right things and two wrong
    // ones, five starts would leave 15 entries without this clear; with it the count stays 3.
    objects.clear();
    for (GameObject* o : engine().findAllWithTag("object")) objects.push_back(o->ref());
    counter = int(objects.size());
    // Only right things get an animator, as onPlaced turns the others back before it touches anim.
    if (gameObject().tag == "object") anim = ownComponent<Animator>(*this, "anim");
}

// Let go on the bag: a right thing is packed, any other goes back with a sound.
void bagSceneScript::onPlaced() {
    if (gameObject().tag != "object") {
        // Goes back without being retired, so the child can pick it up again.
        returnToPlace();
        playClip(audioS, returnSond);
        return;
    }
    anim->setBool("put", true);
    // This is the counter bagMainControlScript watches, not this class's static one of the same
    // name. It drops at once, so the ending need not wait for the delayed destroy below.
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
    // Last of the three flags raised here on haweyaControlScript: pressing the cedar sets the
    // first, placing it the second, placing the star this one.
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
        .own(SP_MEMBER(T, arrow))
        .audio()
        .clips()
        .control()
        .own(SP_MEMBER(T, bStarPlace));
}

void cedarOfHaweyaDragScript::sceneStart() {
    arrow->setActive(true);
    // The base start must still run: it records the start position and sets enabledItem, without
    // which dragMoved would not move the cedar.
    DragItem::sceneStart();
}

// Leaves out carry(), so the cedar keeps its scale when pressed. A repeated press just sets the
// same values again.
void cedarOfHaweyaDragScript::onPress() {
    arrow->setActive(false);
    controlGameObject->behaviour<haweyaControlScript>().showCedarBoxBool = true;
}

void cedarOfHaweyaDragScript::onPlaced() {
    // The star's place is shown only now, which puts the cedar before the star.
    bStarPlace->setActive(true);
    controlGameObject->behaviour<haweyaControlScript>().showStarBoxBool = true;
    sparkleAt(gameObject().position());
    snap();
    deadByBehaviour();
}

}  // namespace sp
