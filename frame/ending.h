#pragma once
// How an activity ends: its star on the home map, what celebrates, then the win panel.
#include <string>

#include "engine/engine.h"

namespace sp {

// The two calls on an activity's control object that every ending makes.
void colorStarOn(GameObject& control);  // marks the activity done, stored at once
void youWinOn(GameObject& control);     // shows the win panel and stops the scene

// True the first time the count of what is left is 0. The count is then set to -1, so the
// ending runs once, also when later finds count it further down.
inline bool lastOneDone(int& left) {
    if (left != 0) return false;
    left = -1;
    return true;
}

// The ending most activities share: the celebration shows (sparkles, an anthem), the star is
// marked, and the behaviour's own method `win` (which calls youWinOn) is scheduled after
// `delay` seconds of game time, so the panel waits for the celebration to be seen.
template <class B, class T, class... A>
void endActivity(B& b, GameObject& control, const ObjRef& celebration, const char* win,
                 void (T::*)(A...), float delay) {
    celebration->setActive(true);
    colorStarOn(control);
    b.scheduleCall(std::string(win), delay);
}

// The same when nothing of the scene celebrates, or something else sees to it.
template <class B, class T, class... A>
void endActivity(B& b, GameObject& control, const char* win, void (T::*)(A...), float delay) {
    colorStarOn(control);
    b.scheduleCall(std::string(win), delay);
}

}  // namespace sp
