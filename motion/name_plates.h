#pragma once
// Name plates along the checkpoint course: each plate the hero touches says its name and
// goes to the next free frame of a row of twelve; the twelfth opens the wall.
#include <vector>

#include "engine/engine.h"

namespace sp {

class controlPelakScript : public Behaviour {
  public:
    std::vector<UIImageRef> pelaksFrames;
    bool change = false;
    static inline Sprite pelakSprite;
    ObjRef boy;
    Vec3 initialBoyPosition;
    ObjRef wallTemp;
    AudioSourceRef audioSGeneral;
    AudioClip removeWallSound;
    int newCounter = 0;

    void sceneStart() override;
    void frameTick() override;

    void setPelak(const Sprite& pelakTaken);
    void restart();

    // Every plate taken since the controller's last frame, oldest first: two plates taken
    // in one frame both get their frame.
    static inline std::vector<Sprite> taken;

    static void describe(ClassInfo<controlPelakScript>& c);
};

class pelakScript : public Behaviour {
  public:
    AudioClip takeSound;
    AudioSourceRef audioSGeneral;
    ObjRef controloGO;
    ObjRef nameGameObject;
    AudioSourceRef audioSName;
    AudioClip myname;

    void sceneStart() override;
    void triggerEntered(GameObject& other) override;

    static void describe(ClassInfo<pelakScript>& c);
};

}  // namespace sp
