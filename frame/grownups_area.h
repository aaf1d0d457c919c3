#pragma once
// The grown-ups' area, behind the cover's gate: what was played, the volumes, calm and
// locked modes, the daily limit, and resets (each held for two seconds to confirm).
#include <string>
#include <vector>

#include "engine/engine.h"

namespace sp {

class grownupsAreaScript : public Behaviour {
  public:
    std::vector<UITextRef> rows;  // one per activity: done, times, minutes, last played
    UITextRef todayText;
    UITextRef weekText;
    // Voice, effects, music: the filled bar of each slider and its label.
    std::vector<UIImageRef> sliders;
    std::vector<UITextRef> sliderTexts;
    // A sound of each slider's kind, heard as it moves (none for music: it plays on).
    std::vector<AudioClip> sliderSamples;
    std::vector<AudioSourceRef> sliderSources;
    UITextRef calmText;
    UITextRef lockedText;
    UITextRef limitText;
    ObjRef grantBtn;  // shown while a limit is set
    std::vector<ObjRef> resetButtons;  // one per activity
    ObjRef resetAllButton;
    UIImageRef holdRing;  // over the reset being held, filling
    AudioClip resetSound;
    AudioClip click;
    AudioSourceRef audioS;
    float resetHoldSeconds = 2;
    // The language and access entries: each opens its panel over the area.
    ObjRef languagePanel;  // the tiles of the language picker
    ObjRef accessPanel;
    UITextRef languageText;  // the entry's label: the language being played
    UITextRef accessText;    // the mode chosen

    void sceneStart() override;
    void frameTick() override;

    void toggleCalm();
    void toggleLocked();
    void limitDown();
    void limitUp();
    void grantTime();
    void closeArea();
    void resetActivity(int activity);
    void resetAll();
    void openLanguage();
    void openAccess();
    void closePanels();

    static void describe(ClassInfo<grownupsAreaScript>& c);

  private:
    void refresh();
    void trackSliders();
    void trackResetHold();
    void setLimit(int minutes);
    bool panelOpen() const;
    std::string accessModeText() const;

    int sliding_ = -1;     // the slider the finger moves
    int lastStep_ = -1;    // its value when last heard
    GameObject* holding_ = nullptr;
    double held_ = 0;
};

}  // namespace sp
