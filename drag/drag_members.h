#pragma once
// The draggable classes, all but the dark scene's verse pieces (search/). Each is a row of
// the traits table below plus the few actions that are its own; everything else is the
// shared mechanism of drag_item.h.
#include <vector>

#include "drag/drag_item.h"

namespace sp {

// ---- how the members differ ----
// clang-format off
inline constexpr DragTraits kDragObject{
    .live = Live::None, .snap = Snap::Double, .placeMustBeActive = true};
inline constexpr DragTraits kDragPicture{
    .scales = true, .live = Live::Enabled, .layerSwitch = true};
inline constexpr DragTraits kDragPiece{
    .scales = true, .carriedX = 2, .carriedY = 2, .live = Live::EnabledItem, .guard = true,
    .layerSwitch = true, .showsPlace = true};
inline constexpr DragTraits kDragPuzzlePiece{
    .scales = true, .restX = 0.4f, .restY = 0.4f, .live = Live::Enabled, .layerSwitch = true,
    .snap = Snap::Single};
inline constexpr DragTraits kDragPuzzleImaz{
    .layerSwitch = true, .snap = Snap::Single};
inline constexpr DragTraits kDragWord{
    .scales = true, .restX = 0.7f, .restY = 0.7f, .live = Live::Enabled};
inline constexpr DragTraits kDragFirstAidKit{
    .sounds = false, .fliesBack = false};
inline constexpr DragTraits kDragRockTnt{
    .scales = true, .restX = 2, .restY = 2, .live = Live::Enabled, .showsPlace = true};
inline constexpr DragTraits kSchoolDrag{
    .scales = true, .carriedX = 1.5f, .carriedY = 1.5f, .live = Live::Enabled, .layerSwitch = true,
    .snapDistance = 3};
inline constexpr DragTraits kNewPartsSchool{
    .scales = true, .live = Live::EnabledItem, .guard = true, .layerSwitch = true,
    .showsPlace = true};
inline constexpr DragTraits kPlantingTree{
    .scales = true, .restX = 0.5f, .restY = 0.5f, .live = Live::EnabledItem, .guard = true,
    .layerSwitch = true, .showsPlace = true};
inline constexpr DragTraits kRose{
    .scales = true, .restX = 0.65f, .restY = 0.65f, .carriedX = 1.2f, .carriedY = 1.2f,
    .live = Live::EnabledItem, .guard = true};
inline constexpr DragTraits kCandle{
    .snap = Snap::None, .sounds = false, .fliesBack = false};
inline constexpr DragTraits kBagScene{
    .layerSwitch = true, .snapDistance = 1.5};
inline constexpr DragTraits kBStarOfHaweya{
    .placeMustBeActive = true};
inline constexpr DragTraits kCedarOfHaweya{
    .live = Live::Enabled, .placeMustBeActive = true};
// clang-format on

// A general item that informs nobody: its own emitter marks the placement.
class dragObjectScript : public DragItem<dragObjectScript, kDragObject> {
  public:
    ParticleRef ps;
    static void describe(ClassInfo<dragObjectScript>& c);

  protected:
    void onPlaced() override;
};

// Picture naming: the picture says its name at every press.
class dragPictureScript : public DragItem<dragPictureScript, kDragPicture> {
  public:
    ObjRef generalAudioSource;
    AudioSourceRef generalAudioS;
    AudioClip myname;
    static void describe(ClassInfo<dragPictureScript>& c);

  protected:
    void onStart() override;
    void onPress() override;
    void onPlaced() override;
};

// A piece of the plane; its place (or those of its look-alikes still free) shows while it is held.
class dragPieceScript : public DragItem<dragPieceScript, kDragPiece> {
  public:
    ObjRef plane;
    bool hasAnimation = false;
    AnimatorRef anim;
    float xOfInitialScale = 1;
    float yOfInitialScale = 1;
    void frameTick() override;
    static void describe(ClassInfo<dragPieceScript>& c);

  protected:
    void onStart() override;
    Vec2 restScaleValue() const override { return {xOfInitialScale, yOfInitialScale}; }
    void onPress() override;
    void onPlaced() override;
};

class dragPuzzlePieceScript : public DragItem<dragPuzzlePieceScript, kDragPuzzlePiece> {
  public:
    static void describe(ClassInfo<dragPuzzlePieceScript>& c);

  protected:
    void onPlaced() override;
};

class dragPuzzleImazScript : public DragItem<dragPuzzleImazScript, kDragPuzzleImaz> {
  public:
    static void describe(ClassInfo<dragPuzzleImazScript>& c);

  protected:
    void onPlaced() override;
};

class dragWordScript : public DragItem<dragWordScript, kDragWord> {
  public:
    static void describe(ClassInfo<dragWordScript>& c);

  protected:
    void onPlaced() override;
};

// A first-aid tool: stays wherever it is let go unless it has a place and reaches it.
class dragFirstAidKItScript : public DragItem<dragFirstAidKItScript, kDragFirstAidKit> {
  public:
    ObjRef nextTool;
    bool hasDestination = false;
    static void describe(ClassInfo<dragFirstAidKItScript>& c);

  protected:
    bool snapTest() override;
    void onPlaced() override;
};

// The rock that hides the road charge; placing it arms the handle and brings the cars.
class dragRockTntScript : public DragItem<dragRockTntScript, kDragRockTnt> {
  public:
    ObjRef TNTHandle;
    ObjRef binoculars;
    ObjRef carParents;
    ObjRef arrow;
    AudioClip thirdInstruction;
    void sayInstruction();
    void showhandle();
    static void describe(ClassInfo<dragRockTntScript>& c);

  protected:
    void onStart() override;
    void onPress() override;
    void onDragBegan() override;
    void onPlaced() override;
};

// School, first phase: rubble carried onto the truck, where it piles up.
class schoolDragScript : public DragItem<schoolDragScript, kSchoolDrag> {
  public:
    static void describe(ClassInfo<schoolDragScript>& c);

  protected:
    void onPlaced() override;
};

// School, second phase: a new part onto its place on the building.
class newPartsSchoolDragScript : public DragItem<newPartsSchoolDragScript, kNewPartsSchool> {
  public:
    float xOfInitialScale = 1;
    float yOfInitialScale = 1;
    static void describe(ClassInfo<newPartsSchoolDragScript>& c);

  protected:
    Vec2 restScaleValue() const override { return {xOfInitialScale, yOfInitialScale}; }
    void onPress() override;
    void onPlaced() override;
};

// A tree onto its spot; it grows to its final size when touched, and its spot shows while held.
class plantingTreeScript : public DragItem<plantingTreeScript, kPlantingTree> {
  public:
    float xOfFinalScale = 1;
    float yOfFinalScale = 1;
    static void describe(ClassInfo<plantingTreeScript>& c);

  protected:
    Vec2 carriedScaleValue() const override { return {xOfFinalScale, yOfFinalScale}; }
    void onPress() override;
    void onPlaced() override;
};

// A rose, planted wherever it is let go inside a planting area.
class roseScript : public DragItem<roseScript, kRose> {
  public:
    static void describe(ClassInfo<roseScript>& c);

  protected:
    bool snapTest() override;
    void onPlaced() override;
};

// The candle of the dark room: carried freely, never placed.
class candleScript : public DragItem<candleScript, kCandle> {
  public:
    static inline int counter = 6;  // kept for the scene data; nothing reads it
    static void describe(ClassInfo<candleScript>& c);
};

// A thing for the bag: a right one ("object") is packed, a wrong one sent back.
class bagSceneScript : public DragItem<bagSceneScript, kBagScene> {
  public:
    static inline int counter = 0;
    static inline std::vector<ObjRef> objects;
    AudioClip returnSond;
    AnimatorRef anim;
    static void describe(ClassInfo<bagSceneScript>& c);

  protected:
    void onStart() override;
    void onPlaced() override;
};

// The star of the identity card, placed after the cedar.
class bStarOfHaweyaDragScript : public DragItem<bStarOfHaweyaDragScript, kBStarOfHaweya> {
  public:
    static void describe(ClassInfo<bStarOfHaweyaDragScript>& c);

  protected:
    void onPlaced() override;
};

// The cedar of the identity card: touching it opens the card, placing it shows the star's place.
class cedarOfHaweyaDragScript : public DragItem<cedarOfHaweyaDragScript, kCedarOfHaweya> {
  public:
    ObjRef arrow;
    ObjRef bStarPlace;
    void sceneStart() override;
    static void describe(ClassInfo<cedarOfHaweyaDragScript>& c);

  protected:
    void onPress() override;
    void onPlaced() override;
};

}  // namespace sp
