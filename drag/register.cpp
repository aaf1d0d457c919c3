/*
 * Fills the registry with the behaviour classes of this folder, so that they can be found and
 * created by name.
 */
#include "drag/bag.h"
#include "drag/drag_members.h"
#include "drag/first_aid.h"
#include "drag/identity_card.h"
#include "drag/pictures.h"
#include "drag/plane.h"
#include "drag/planting.h"
#include "drag/school.h"
#include "drag/register.h"

namespace sp {

// SP_REGISTER turns the class name into the lookup key, so renaming a class also changes the name
// it is found by. add() runs the class's describe() at once and throws logic_error if the name is
// already taken, so each class may be listed only once. The registry is a map by name, so the
// order of the lines has no effect on lookups.
void registerDragBehaviours(Registry& r) {
    SP_REGISTER(r, dragObjectScript);
    SP_REGISTER(r, dragPictureScript);
    SP_REGISTER(r, dragPieceScript);
    SP_REGISTER(r, dragPuzzlePieceScript);
    SP_REGISTER(r, dragPuzzleImazScript);
    SP_REGISTER(r, dragWordScript);
    SP_REGISTER(r, dragFirstAidKItScript);
    SP_REGISTER(r, dragRockTntScript);
    SP_REGISTER(r, schoolDragScript);
    SP_REGISTER(r, newPartsSchoolDragScript);
    SP_REGISTER(r, plantingTreeScript);
    SP_REGISTER(r, roseScript);
    SP_REGISTER(r, candleScript);
    SP_REGISTER(r, bagSceneScript);
    SP_REGISTER(r, bStarOfHaweyaDragScript);
    SP_REGISTER(r, cedarOfHaweyaDragScript);

    SP_REGISTER(r, schoolMainScript);
    SP_REGISTER(r, bagMainControlScript);
    SP_REGISTER(r, haweyaControlScript);
    SP_REGISTER(r, mainForestScript);
    SP_REGISTER(r, ControlPlantingScript);
    SP_REGISTER(r, correctPlaceToPlantScript);
    SP_REGISTER(r, betadineTriggerScript);
    SP_REGISTER(r, handScript);
    SP_REGISTER(r, qdControlmainScript);
    SP_REGISTER(r, imazMainConrtolscript);
    SP_REGISTER(r, kadaControlScript);
    SP_REGISTER(r, letterControlScript);
    SP_REGISTER(r, PlaneScript);
}

}  // namespace sp
