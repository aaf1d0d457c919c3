#pragma once
// Puzzle, picture and word scenes: the child places a fixed number of items; each placement
// takes one from the controller's counter, and at 0 the activity is completed, sparkles
// show and the win panel follows.
#include "engine/engine.h"

namespace sp {

// The picture puzzle that keeps the child at it for at least 31 s before the win panel.
class qdControlmainScript : public Behaviour {
  public:
    int counter = 5;  // pieces still to place; -1 once the picture is complete
    ObjRef qd;        // the finished picture, shown at the end
    ObjRef sparkles;

    void sceneStart() override;
    void frameTick() override;
    void callyouwinwithcondtion();
    void callYouWin();

    bool allPartsDone() const { return allpartsAreDone; }
    bool waiting() const { return wait; }

    static void describe(ClassInfo<qdControlmainScript>& c);

  private:
    bool allpartsAreDone = false;
    bool wait = true;  // the 31 s have not passed yet
};

// The second picture puzzle: the win panel 3 s after the last piece.
class imazMainConrtolscript : public Behaviour {
  public:
    int counter = 5;
    ObjRef sparkleParticleSystem;

    void sceneStart() override;
    void frameTick() override;
    void win();

    static void describe(ClassInfo<imazMainConrtolscript>& c);
};

// Picture naming: the win panel 2 s after the last picture.
class kadaControlScript : public Behaviour {
  public:
    int counter = 7;
    ObjRef sparkle;

    void sceneStart() override;
    void frameTick() override;
    void callYouWin();

    static void describe(ClassInfo<kadaControlScript>& c);
};

// Words onto their places: the win panel 3 s after the last word.
class letterControlScript : public Behaviour {
  public:
    int counter = 5;
    ObjRef controlGameObject;
    ObjRef sparkles;

    void sceneStart() override;
    void frameTick() override;
    void CallyouWin();

    static void describe(ClassInfo<letterControlScript>& c);
};

}  // namespace sp
