#pragma once
// Find in the dark: a book hidden at one of several places, found with the candle, then the
// verse pieces onto their places.
#include <vector>

#include "drag/drag_item.h"

namespace sp {

class findInDarkControlScript : public Behaviour {
  public:
    std::vector<ObjRef> quraans;  // the candidate books, hidden in the scene data
    ObjRef quran;                 // the one chosen at the start
    int randomQuran = 0;
    AudioClip win;
    ObjRef secondPart;
    ObjRef firstPart;
    AudioSourceRef audioS;
    AudioClip elephantSound;
    ObjRef sparkleParticleSystem;
    int counter = 6;  // verse pieces still to place; -1 once the end has begun

    void sceneStart() override;
    void frameTick() override;
    void goToSecondPart();
    void elephant();
    void goToSecondPartFxn();
    void CallyouWinFxn();

    static void describe(ClassInfo<findInDarkControlScript>& c);
};

// A candidate book: found by a press while the candle is next to it. A press with the
// candle a little too far is answered (a soft sound, the light leaning towards the book)
// but finds nothing.
class quranScript : public Behaviour {
  public:
    ObjRef candle;
    ParticleRef ps;
    ObjRef controlGameObject;
    ObjRef light;             // the candle's light, leaning towards the book on a near miss
    AudioClip nearMissSound;  // on the book's own source
    float nearMissReach = 3;  // half-width of the square around the book that counts as near
    float flickerTime = 0;    // seconds left of the light's lean; 0 at rest

    static constexpr float kFlicker = 0.8f;  // how long the light leans
    static constexpr float kLean = 0.7f;     // how far, in world units, at most

    void sceneStart() override;
    void frameTick() override;
    void pointerPressed() override;
    // Strictly inside the square of half-width `reach` (1 to find it) around the book.
    static bool candleNear(Vec3 candle, Vec3 book, float reach = 1);

    static void describe(ClassInfo<quranScript>& c);

  private:
    Vec3 lightHome_;  // where the light sits on the candle when at rest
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
