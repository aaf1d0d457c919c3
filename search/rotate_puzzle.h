#pragma once
// Rotating picture puzzles: six square tiles, each turned a quarter turn per touch, locked
// once all stand upright. Two controllers differ in what follows the solution.
#include <vector>

#include "engine/engine.h"

namespace sp {

class RotatePuzzleScript : public Behaviour {
  public:
    // Tiles may turn; shared by every tile, set again by each tile's start.
    static inline bool allowedrotate = true;
    AudioSourceRef audioS;
    AudioClip rotateSound;

    void sceneStart() override;
    void pointerPressed() override;
    // Upright in the world: its own quarter turns and its parents' rotation make whole turns.
    bool upright() const;
    int quarterTurns() const { return quarterTurns_; }

    static void describe(ClassInfo<RotatePuzzleScript>& c);

  private:
    // The rotation is kept as a count of quarter turns (0 to 3), so the upright test is exact
    // however often the tile turns.
    int quarterTurns_ = 0;
    bool offGrid_ = false;  // started between quarter turns: it can never stand upright
};

// True when `pictures` entries 0 to 5 all stand upright, tested in that order.
bool allTilesUpright(const std::vector<ObjRef>& pictures);

class RotatePuzzlecontrolScript : public Behaviour {
  public:
    std::vector<ObjRef> pictures;
    ObjRef nasheed;
    ObjRef controlGameObject;
    ObjRef sparkleParticleSystem;
    ObjRef slideShow;

    void sceneStart() override;
    void frameTick() override;
    void win();
    void slideSh();

    static void describe(ClassInfo<RotatePuzzlecontrolScript>& c);

  private:
    bool solved_ = false;
};

class rotatePuzzleSonscript : public Behaviour {
  public:
    std::vector<ObjRef> pictures;
    ObjRef controlGameObject;
    ObjRef sparkleParticleSystem;

    void sceneStart() override;
    void frameTick() override;
    void win();

    static void describe(ClassInfo<rotatePuzzleSonscript>& c);

  private:
    bool solved_ = false;
};

}  // namespace sp
