#pragma once
// What was played and the daily limit. On the home map and on every activity's control
// object: each activity visit is a session in the store; time on either counts towards the
// day's limit. Once the limit is reached an activity plays on to its end panel and then
// goes home, where the pickers rest under a sleeping picture until the next local day or
// a grown-up's grant. Putting the clock back grants nothing: a day only ever moves on.
#include "engine/engine.h"

namespace sp {

class playTimeScript : public Behaviour {
  public:
    ObjRef restingPanel;  // home map only: the sleeping picture over the pickers
    AudioClip goodnight;
    AudioSourceRef audioS;
    // Seconds an end panel shows, once time is up, before the activity goes home.
    float panelSeconds = 4;

    ~playTimeScript() override;
    void sceneStart() override;
    void frameTick() override;
    void appPauseChanged(bool paused) override;

    // Today's limit reached (always false while the limit is off).
    static bool timeIsUp();
    // Fifteen more minutes today.
    static void grant();
    // Seconds played on the limit's current day.
    static int usedToday();
    // Seconds still to play today under the limit and what was granted (0 once it is up).
    static int leftToday();

    static void describe(ClassInfo<playTimeScript>& c);

  private:
    void count(double seconds);
    void rest(bool on);
    bool endPanelShown() const;

    bool activity_ = false;
    bool resting_ = false;
    bool paused_ = false;
    int session_ = -1;
    double sessionSeconds_ = 0, sessionSaved_ = 0;
    double panelShownFor_ = 0;
};

}  // namespace sp
