/*
 * Advances particles and sprite animators by one step of game time. Particles are moved, aged and
 * dropped first; then the animator picks a clip by its boolean flags, and the time spent in that
 * clip drives the path offset, rotation and frame picture. The clip is picked anew on every run,
 * so a changed flag shows at the next one.
 */
#include "engine/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace sp {

// Gives each segment an equal share of f, whatever its length: with 5 points, f = 0.6 makes seg
// 2.4, which is 0.4 of the way from point 2 to point 3. An f of 1 or more returns early, which
// keeps path[i + 1] in range; NaN fails the f > 0 test and gives the first point.
static Vec2 pathAt(const std::vector<Vec2>& path, float f) {
    if (path.empty()) return {};
    if (path.size() == 1 || !(f > 0)) return path.front();
    if (f >= 1) return path.back();
    float seg = f * float(path.size() - 1);
    size_t i = size_t(seg);
    float t = seg - float(i);
    return path[i] + (path[i + 1] - path[i]) * t;
}

void Animation::run(float dt) {
    // Only objects with an animator or particles, kept in scene order with the hook lists.
    e_.refreshRosters();
    for (GameObject* op : e_.hooks_.animated) {
        GameObject& o = *op;
        if (o.destroyed || (!o.particles && !o.animator) || !o.activeInHierarchy()) continue;
        if (o.particles) {
            auto& live = o.particles->live;
            for (auto& p : live) {
                // Velocity changes before position, so this step's gravity already counts in this
                // step's move.
                p.vel.y += o.particles->gravity * dt;
                p.pos += p.vel * dt;
                p.age += dt;
            }
            std::erase_if(live, [](const Particle& p) { return p.age >= p.life; });
        }
        if (!o.animator || !o.animator->enabled) continue;
        Animator& a = *o.animator;
        // The first clip in list order whose flag has the wanted value wins, so the order of the
        // clips is their priority. With none, the first clip without a flag is taken; failing
        // that, want stays -1.
        int want = -1;
        for (size_t i = 0; i < a.clips.size(); ++i) {
            const AnimClip& c = a.clips[i];
            if (!c.flag.empty() && a.getBool(c.flag) == c.whenValue) {
                want = int(i);
                break;
            }
        }
        if (want < 0)
            for (size_t i = 0; i < a.clips.size(); ++i)
                if (a.clips[i].flag.empty()) {
                    want = int(i);
                    break;
                }
        // Only a change of clip restarts the time and takes the present position as origin. Path
        // offsets are added to that origin, not to the last position, so they do not pile up from
        // frame to frame.
        if (want != a.current) {
            a.current = want;
            a.time = 0;
            a.origin = o.localPosition;
        }
        const AnimClip* c = a.currentClip();
        if (c && c->scales) o.setScale(Vec3{c->scale.x, c->scale.y, o.localScale.z});
        // A hold clip has its scale applied above, but its time, path, rotation and frames do not
        // run.
        if (!c || c->hold) continue;
        a.time += dt;
        // A duration of 0 or less counts as one second, so the division below is sound.
        float dur = c->duration > 0 ? c->duration : 1;
        // Time kept within one cycle, so the fractions below stay finite and small however
        // long the clip runs.
        a.time = c->loop ? std::fmod(a.time, dur) : std::min(a.time, dur);
        float f = a.time / dur;
        if (!c->path.empty()) {
            Vec2 off = pathAt(c->path, std::min(f, 1.f));
            o.setLocalPosition({a.origin.x + off.x, a.origin.y + off.y, o.localPosition.z});
        }
        if (c->rotateSpeed != 0) o.setLocalRotation(o.localRotation + c->rotateSpeed * dt);
        if (!c->frames.empty() && o.sprite) {
            size_t n = c->frames.size();
            // A clip that does not loop ends with f = 1: with 4 frames that gives 4, one past the
            // end, so it is capped at 3 and the last frame stays.
            size_t k = size_t(std::min(std::floor(f * float(n)), float(n - 1)));
            // Most frames show the picture already shown: its name is not copied again.
            const Sprite& frame = c->frames[k];
            Sprite& shown = o.sprite->sprite;
            if (frame.empty() || !(shown == frame) || shown.fieldName != frame.fieldName) shown = frame;
        }
    }
}

}  // namespace sp
