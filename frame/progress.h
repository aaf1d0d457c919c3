#pragma once
// Progress: the completion flags in memory, the home map that stores them and paints one
// star per activity, and the ball the child rolls along the road.
#include <array>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "frame/frame_common.h"

namespace sp {

// On the control object of every activity: marks the current activity completed.
class setStarsAsDoneScript : public Behaviour {
  public:
    int sceneIndex = 0;

    void sceneStart() override;
    void colorStar();

    static void describe(ClassInfo<setStarsAsDoneScript>& c);
};

// The star keeper of the home map.
class mainSceneStarsScript : public Behaviour {
  public:
    std::vector<ObjRef> accomplishedScenes;
    Sprite yellowStars;
    Sprite whiteStars;
    // One flag per activity for the whole run of the app; outlives every scene.
    static inline std::array<bool, kActivityCount> completedLevels{};

  private:
    int counter = kActivityCount;

  public:
    ObjRef winPanel;
    ObjRef intromusic;
    ObjRef buttons;
    ObjRef road;
    ObjRef ball;

    void sceneStart() override;
    void changeStar(int levelCompleted);
    void removeWinPanel();
    int openActivities() const { return counter; }

    static std::string prefsKey(int activity) { return std::to_string(activity); }
    // At start-up: completions recorded in an earlier run whose keys were never written
    // set their flags again, so the next home map stores them as if won in this run.
    static void restoreRecorded(const PrefsStore& store);
    static void describe(ClassInfo<mainSceneStarsScript>& c);

  private:
    SpriteRenderer& star(int k);
};

// The ball on the home map, rolled left and right by the on-screen joystick.
class mainScreenBallScript : public Behaviour {
  public:
    BodyRef body;
    float moveSpeed = 0;
    float dirX = 0;

    void sceneStart() override;
    void frameTick() override;
    void physicsTick() override;

    static void describe(ClassInfo<mainScreenBallScript>& c);
};

}  // namespace sp
