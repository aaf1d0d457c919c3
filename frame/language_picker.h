#pragma once
// The first-start picker, for a child or parent who cannot read the game's languages yet:
// one big tile per language with its own name in its own script. A tap plays that
// language's sample line and lifts its tile; a second tap on the same tile picks it.
#include <string>
#include <vector>

#include "engine/engine.h"

namespace sp {

class languagePickerScript : public Behaviour {
  public:
    std::vector<ObjRef> tiles;           // one per language, in the order of languages
    std::vector<std::string> languages;  // their codes
    AudioSourceRef audioS;
    float armedScale = 1.15f;
    // Where a pick goes on to: the cover at the first start, the grown-ups' area again
    // when it is changed there (drawn afresh in the language picked).
    int nextScene = 0;
    int armed = -1;  // the tile tapped once, or -1

    void sceneStart() override;
    void choose(int tile);  // a tile's button

    static void describe(ClassInfo<languagePickerScript>& c);
};

}  // namespace sp
