/*
 * Looks for drawing faults after a frame by rebuilding the draw list and planning its painting as
 * the window would. afterFrame tests three things in turn: pictures overlapping controls, the
 * painted area against the canvas, and the clear colour shown by a shaking camera. State carried
 * from the last frame lets a lasting fault be counted and printed once; it is thrown away when the
 * main camera's serial changes, since that marks a new scene.
 */
#include "app/drawing_check.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "frame/effects.h"
#include "media/draw_check.h"
#include "media/draw_list.h"

namespace sp {

using front::DrawItem;

namespace {

// Where a shaking camera rests: where its shake will put it back. None while no shake is
// under way.
std::optional<Vec3> shakeRest(const Engine& engine, const GameObject& camera) {
    for (auto& o : engine.objects()) {
        if (o->destroyed) continue;
        auto* shake = o->tryBehaviour<cameraShakeScript>();
        if (!shake || shake->mainCamera.obj.get() != &camera) continue;
        if (shake->isScheduled("StartCameraShaking")) return shake->cameraInitialPosition;
    }
    return std::nullopt;
}

std::string described(const DrawItem& d) {
    std::string name = d.object ? d.object->name : "";
    return "picture \"" + d.picture + "\"" + (name.empty() ? "" : " (object \"" + name + "\")");
}

std::string px(float v) { return std::to_string(long(std::lround(v))); }

}  // namespace

DrawingCheck::DrawingCheck(const Engine& engine, std::ostream& out)
    : engine_(engine), out_(out), opaque_(engine.assets()) {}

void DrawingCheck::afterFrame(const std::string& where) {
    GameObject* cam = engine_.mainCamera();
    std::uint64_t serial = cam ? cam->serial : 0;
    // Serial 0 stands for no camera. On a change the frame count and the remembered faults start
    // again, so a fault present in the new scene too is reported anew.
    if (serial != camera_) {
        camera_ = serial;
        sceneFrame_ = 0;
        overlapping_.clear();
        clearShown_ = false;
        overdrawn_ = false;
        kept_ = {};
    }
    ++sceneFrame_;
    std::string scene = engine_.sceneFile();
    // Without a slash find_last_of gives npos, and npos + 1 is 0, so the name is kept whole.
    scene = scene.substr(scene.find_last_of('/') + 1);
    std::string at = where + ": " + scene + " frame " + std::to_string(sceneFrame_) + ": ";

    Vec2 canvas = engine_.screenSize();
    front::DrawList list = front::buildDrawList(engine_);
    std::map<std::pair<std::uint64_t, std::uint64_t>, Began> now;
    for (const front::Overlap& o : front::overlapsOfControls(list, canvas)) {
        const DrawItem& pic = list.items[o.picture];
        const DrawItem& ctl = list.items[o.control.item];
        std::pair key{pic.object ? pic.object->serial : 0, ctl.object ? ctl.object->serial : 0};
        // Two overlaps with the same picture and control serials count as one; the first found
        // stands for them.
        if (now.count(key)) continue;
        auto was = overlapping_.find(key);
        // A pair seen last frame keeps its first frame and time, so a report made half a second
        // later still names the frame where the overlap began.
        Began& b = now[key] =
            was == overlapping_.end() ? Began{sceneFrame_, engine_.realTime(), false} : was->second;
        if (b.told || engine_.realTime() - b.time < kLasting - 1e-6) continue;
        b.told = true;
        ++faults_;
        out_ << where << ": " << scene << " frame " << b.frame << ": " << described(pic)
             << " is under " << o.control.what << std::endl;
    }
    // Pairs absent from this frame drop out here, so an overlap that ends and returns is timed
    // from zero and can be told again.
    overlapping_ = std::move(now);

    // What the window's renderer paints for this list, at the canvas's own size, the still
    // layers kept as one picture as the window keeps them.
    auto opacity = [this](const std::string& p) { return opaque_(p); };
    const front::DrawPlan plan = front::planDrawing(list, canvas, opacity);
    const front::Planner planOf = [&](const front::DrawList& l) {
        return front::planDrawing(l, canvas, opacity);
    };
    const front::KeptLayers::Frame kept = kept_.next(list, plan, planOf, true);
    const double overdraw = front::paintedArea(plan, kept) / plan.canvasArea;
    // The frame that makes the kept picture is a one-off, passed by: a scene moving under its
    // panel is painted whole after it, and those frames count.
    if (kept.use != front::KeptLayers::Use::Make) {
        if (overdraw > kMostOverdraw && !overdrawn_) {
            ++faults_;
            char figure[32];
            std::snprintf(figure, sizeof figure, "%.2f", overdraw);
            out_ << at << "the frame paints " << figure << " times the window's area (at most "
                 << kMostOverdraw << ")" << std::endl;
        }
        // A fall back under the limit arms the report again; a Make frame leaves the flag as it
        // was.
        overdrawn_ = overdraw > kMostOverdraw;
    }

    bool shown = false;
    if (cam) {
        if (std::optional<Vec3> rest = shakeRest(engine_, *cam)) {
            float ppu = engine_.pixelsPerUnit();
            // The camera's distance from its rest, turned into pixels below with y flipped: at 100
            // pixels a unit, an offset of 0.1,0.2 becomes 10,-20.
            Vec3 off = cam->position() - *rest;
            front::ClearShown c =
                front::clearShownByShake(list, canvas, Vec2{off.x * ppu, -off.y * ppu});
            shown = c.cells > 0;
            if (shown && !clearShown_) {
                ++faults_;
                out_ << at << "the shaking camera shows the clear colour past the edge of "
                     << described(list.items[c.edgeOf]) << ", at x " << px(c.left) << "-"
                     << px(c.right) << ", y " << px(c.top) << "-" << px(c.bottom) << std::endl;
            }
        }
    }
    clearShown_ = shown;
}

}  // namespace sp
