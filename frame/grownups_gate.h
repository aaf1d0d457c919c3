#pragma once
// The gate to the grown-ups' area, on the cover: a small key held for three seconds while
// a ring fills (one finger, pressed on the key itself, or the G key held), then a sum drawn
// afresh each time, two one-digit numbers with a two-digit answer, spoken and shown as
// digits and as dots, answered on a 0-9 pad or the number keys. Three wrong answers lock it
// for a minute. Hands sliding over it, quick taps and many fingers never get in.
#include <string>
#include <vector>

#include "engine/engine.h"

namespace sp {

class grownupsGateScript : public Behaviour {
  public:
    ObjRef key;         // the small key (no button: a tap does nothing)
    UIImageRef ring;    // its ring, filled as the hold goes on
    ObjRef gatePanel;   // the sum and the pad
    UITextRef sumText;  // "7 + 5 = ?"
    UITextRef dotsText;    // the same as dots
    UITextRef answerText;  // the digits typed so far
    ObjRef lockText;    // shown while the gate is locked
    AudioSourceRef audioS;
    AudioClip sayCall;      // "Grown-ups!"
    AudioClip sayQuestion;  // "What is"
    AudioClip sayPlus;
    std::vector<AudioClip> sayNumbers;  // 0 to 9
    AudioClip wrongSound;
    float holdSeconds = 3;
    int triesBeforeLock = 3;
    float lockSeconds = 60;
    // The dot the sum is counted in; in the scene, so the text's face is cut with it.
    std::string dot = "\u25CF";

    void sceneStart() override;
    void frameTick() override;

    void padDigit(int digit);
    void closeGate();
    void speakSum();

    int first() const { return a_; }
    int second() const { return b_; }
    bool isLocked() const;

    // A start that asked for the area itself: the next gate to start opens at once, its sum
    // asked as after the hold, so the area is still reached only through the sum.
    static void openAtStart();

    static constexpr const char* kOpenedLine = "grown-ups' area opened";
    static void describe(ClassInfo<grownupsGateScript>& c);

  private:
    void trackHold();
    void openGate();
    void newSum();
    void showEntry();
    void hushLocked();
    void showLocked(bool locked);
    void setWrong(int count);
    // The clips of the spoken sum, in the order the language says it.
    std::vector<AudioClip> spokenSum() const;

    double held_ = 0;
    bool pressedOnKey_ = false;
    int a_ = 0, b_ = 0;
    std::string entry_;
    int wrong_ = 0;
    bool wasLocked_ = false;
    // The spoken sum: clips still to say and the real time of the next.
    std::vector<AudioClip> toSay_;
    double nextSayAt_ = 0;
};

}  // namespace sp
