#pragma once
// The soak: random input of every kind a child or a parent could give (taps and drags on
// things and anywhere, several fingers, the back key, panel buttons, the app going to the
// background, tilts, shakes, the on-screen and the device's own controls, scenes opened
// from the home map), played headless for a number of events. It fails at the first
// console error (a broken reference among them), when objects pile up without bound, when
// memory keeps growing, or when one event runs for too long.
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "app/options.h"
#include "engine/engine.h"

namespace sp {

class Soak {
  public:
    // The game as the options make it; made again whenever it quits, as a child would
    // start it again.
    Soak(const Options& opts, std::ostream& out);
    // 0 when all went well, 1 after the line that says what went wrong.
    int run(long events);

    static constexpr std::size_t kMaxObjects = 20000;
    static constexpr long kMaxGrowthKb = 96 * 1024;  // memory beyond the first tenth of the run

  private:
    void oneEvent();
    void frames(int n);
    Vec2 anywhere();
    GameObject* something(bool ui);  // an active object that can be touched, or null
    Vec2 screenOf(const GameObject& o) const;
    void dragAlong(Vec2 from, Vec2 to, int steps);
    bool check(long event);

    bool restart();

    Options opts_;
    std::unique_ptr<Engine> engine_;
    long restarts_ = 0;
    std::ostream& out_;
    std::mt19937 rng_;
    RawInput raw_;
    std::vector<int> scenes_;  // build indices that have a scene file
    int errorsSeen_ = 0;
    std::size_t linesSeen_ = 0;  // console lines looked at by check()
    long loads_ = 0, frames_ = 0;
    long baseKb_ = -1;
};

}  // namespace sp
