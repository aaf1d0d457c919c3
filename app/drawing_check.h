#pragma once
// The draw-list check over a played scenario (--check-drawing): after every frame, one line
// for each new fault, naming where the scenario was, the scene, its frame and the picture
// (or, for a frame that paints too much, the figure).
// A fault that lasts is told once, when it begins.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "media/draw_plan.h"

namespace sp {

class DrawingCheck {
  public:
    DrawingCheck(const Engine& engine, std::ostream& out);
    // After a frame; `where` is the scenario's FILE:LINE.
    void afterFrame(const std::string& where);
    int faults() const { return faults_; }

    // A picture that passes under a control in less than this (seconds) is let go: a ship
    // sailing by, a piece flying home. One that stays is one a child sees and presses.
    static constexpr double kLasting = 0.5;
    // At most this many times the window's area is painted in a frame: a tablet's GPU, or a
    // browser's, fills every pixel it is given.
    static constexpr double kMostOverdraw = 2.5;

  private:
    const Engine& engine_;
    std::ostream& out_;
    int faults_ = 0;
    std::uint64_t camera_ = 0;  // the camera's serial: a new one is a new scene
    long sceneFrame_ = 0;
    struct Began {
        long frame = 0;
        double time = 0;  // real time
        bool told = false;
    };
    // Picture and control serials overlapping in the last frame.
    std::map<std::pair<std::uint64_t, std::uint64_t>, Began> overlapping_;
    bool clearShown_ = false;  // in the last frame
    bool overdrawn_ = false;   // the last frame painted more than kMostOverdraw
    front::OpaquePictures opaque_;
    front::KeptLayers kept_;
};

}  // namespace sp
