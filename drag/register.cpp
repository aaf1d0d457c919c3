#include "drag/bag.h"
#include "drag/drag_members.h"
#include "drag/identity_card.h"
#include "drag/pictures.h"
#include "drag/plane.h"
#include "drag/planting.h"
#include "drag/school.h"
#include "game/game.h"

namespace sp {

void registerDragBehaviours(Registry& r) {
    r.add<dragObjectScript>("dragObjectScript");
    r.add<dragPictureScript>("dragPictureScript");
    r.add<dragPieceScript>("dragPieceScript");
    r.add<dragPuzzlePieceScript>("dragPuzzlePieceScript");
    r.add<dragPuzzleImazScript>("dragPuzzleImazScript");
    r.add<dragWordScript>("dragWordScript");
    r.add<dragAyatScript>("dragAyatScript");
    r.add<dragFirstAidKItScript>("dragFirstAidKItScript");
    r.add<dragRockTntScript>("dragRockTntScript");
    r.add<schoolDragScript>("schoolDragScript");
    r.add<newPartsSchoolDragScript>("newPartsSchoolDragScript");
    r.add<plantingTreeScript>("plantingTreeScript");
    r.add<roseScript>("roseScript");
    r.add<candleScript>("candleScript");
    r.add<bagSceneScript>("bagSceneScript");
    r.add<bStarOfHaweyaDragScript>("bStarOfHaweyaDragScript");
    r.add<cedarOfHaweyaDragScript>("cedarOfHaweyaDragScript");

    r.add<schoolMainScript>("schoolMainScript");
    r.add<bagMainControlScript>("bagMainControlScript");
    r.add<haweyaControlScript>("haweyaControlScript");
    r.add<mainForestScript>("mainForestScript");
    r.add<ControlPlantingScript>("ControlPlantingScript");
    r.add<correctPlaceToPlantScript>("correctPlaceToPlantScript");
    r.add<qdControlmainScript>("qdControlmainScript");
    r.add<imazMainConrtolscript>("imazMainConrtolscript");
    r.add<kadaControlScript>("kadaControlScript");
    r.add<letterControlScript>("letterControlScript");
    r.add<PlaneScript>("PlaneScript");
}

}  // namespace sp
