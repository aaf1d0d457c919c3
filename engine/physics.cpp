#include "engine/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>

namespace sp {
namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Smallest half extent or radius handed to Box2D: zero-area shapes trip its mass asserts.
constexpr float kMinExtent = b2_linearSlop;
constexpr float kMinPolygonArea = 4 * kMinExtent * kMinExtent;
// An "infinite" ray is clamped so the tree walk stays finite.
constexpr float kMaxRayLength = 1e6f;

b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
Vec2 fromB2(const b2Vec2& v) { return {v.x, v.y}; }

b2BodyType toB2(BodyType t) {
    switch (t) {
        case BodyType::Static:
            return b2_staticBody;
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Dynamic:
            return b2_dynamicBody;
    }
    return b2_staticBody;
}

BodyType fromB2(b2BodyType t) {
    switch (t) {
        case b2_staticBody:
            return BodyType::Static;
        case b2_kinematicBody:
            return BodyType::Kinematic;
        case b2_dynamicBody:
            return BodyType::Dynamic;
    }
    return BodyType::Static;
}

ColliderId idOf(b2Fixture* f) { return static_cast<ColliderId>(f->GetUserData().pointer); }

using PairKey = std::pair<ColliderId, ColliderId>;
PairKey keyOf(ColliderId x, ColliderId y) { return x < y ? PairKey{x, y} : PairKey{y, x}; }

float cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Counter-clockwise hull without collinear points (monotone chain).
std::vector<Vec2> convexHull(std::vector<Vec2> pts) {
    std::sort(pts.begin(), pts.end(),
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (pts.size() < 3) return pts;
    std::vector<Vec2> hull(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    hull.resize(k - 1);
    return hull;
}

// Box2D asserts (and so aborts) on outlines it cannot use, so check them here first.
bool makePolygon(const ShapeDef& d, b2PolygonShape& out) {
    const b2Rot rot(degToRad(d.angleDeg));
    std::vector<Vec2> pts;
    for (Vec2 p : d.points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        const Vec2 v = fromB2(b2Mul(rot, toB2(p)) + toB2(d.offset));
        // Box2D welds points closer than half a slop; weld a little wider to stay clear of it.
        const bool dup = std::any_of(pts.begin(), pts.end(), [&](Vec2 q) {
            const Vec2 e = v - q;
            return e.x * e.x + e.y * e.y < b2_linearSlop * b2_linearSlop;
        });
        if (!dup) pts.push_back(v);
    }
    const std::vector<Vec2> hull = convexHull(std::move(pts));
    if (hull.size() < 3 || hull.size() > size_t(b2_maxPolygonVertices)) return false;
    float area2 = 0;
    for (size_t i = 1; i + 1 < hull.size(); ++i) area2 += cross(hull[0], hull[i], hull[i + 1]);
    if (area2 * 0.5f < kMinPolygonArea) return false;
    b2Vec2 verts[b2_maxPolygonVertices];
    for (size_t i = 0; i < hull.size(); ++i) verts[i] = toB2(hull[i]);
    out.Set(verts, static_cast<int32>(hull.size()));
    return true;
}

struct ShapeHolder {
    b2PolygonShape polygon;
    b2CircleShape circle;
    const b2Shape* shape = nullptr;
};

void buildShape(const ShapeDef& d, ShapeHolder& out) {
    if (d.kind == ShapeKind::Circle) {
        out.circle.m_radius = std::max(std::fabs(d.radius), kMinExtent);
        out.circle.m_p = toB2(d.offset);
        out.shape = &out.circle;
        return;
    }
    if (d.kind == ShapeKind::Polygon && makePolygon(d, out.polygon)) {
        out.shape = &out.polygon;
        return;
    }
    // Negative sizes come from mirrored objects; the box is the same.
    const float hx = std::max(std::fabs(d.size.x) * 0.5f, kMinExtent);
    const float hy = std::max(std::fabs(d.size.y) * 0.5f, kMinExtent);
    out.polygon.SetAsBox(hx, hy, toB2(d.offset), degToRad(d.angleDeg));
    out.shape = &out.polygon;
}

template <class F>
struct QueryFn : b2QueryCallback {
    F fn;
    explicit QueryFn(F f) : fn(std::move(f)) {}
    bool ReportFixture(b2Fixture* f) override {
        fn(f);
        return true;
    }
};

template <class F>
void queryAABB(const b2World& world, const b2AABB& box, F fn) {
    QueryFn<F> q(std::move(fn));
    world.QueryAABB(&q, box);
}

b2AABB fixtureBounds(b2Fixture* f) {
    b2AABB box;
    f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), 0);
    return box;
}

}  // namespace

struct PhysicsWorld::Impl : b2ContactListener {
    struct Body {
        b2Body* b = nullptr;  // null once destroyed
        std::uint64_t userData = 0;
        float mass = 0;
        std::vector<ColliderId> colliders;
        bool hasMove = false;
        Vec2 moveTarget;
        b2Vec2 savedVelocity{0, 0};
    };
    struct Collider {
        b2Fixture* f = nullptr;  // null while disabled or once destroyed
        BodyId body = -1;
        ShapeDef def;
        std::uint64_t userData = 0;
        bool enabled = false;
        bool alive = false;
    };
    // A touching pair, oriented as its events are. "suspect" marks a pair whose Box2D
    // contact was torn down by a change that should keep it (setType, replaceShape):
    // it stays until Box2D touches it again or the shapes are found apart.
    struct Pair {
        ColliderId a = -1, b = -1;
        bool trigger = false;
        bool suspect = false;
        bool passing = false;  // goes through a one-way collider: the solver leaves it be
    };
    enum class PairClass { None, Solver, Manual };

    b2World world;
    std::vector<Body> bodies;
    std::vector<Collider> colliders;
    std::map<PairKey, Pair> pairs;  // ordered so event order is reproducible
    std::vector<ContactEvent> pending, published;
    bool stepping = false;
    // Some pair is suspect, so resolvePairs must walk the pairs.
    bool recheck = false;
    // Trigger pairs without a dynamic body change only when a body that is not dynamic
    // moves or something is made, removed, switched or reshaped: until then the overlap
    // pass would find what it found last time, so it is not run.
    bool manualStale = true;
    bool manualLeft = false;  // some such pair is touching
    // Kept so a step visits only what can change: bodies that are not static, and
    // triggers (the only colliders the overlap pass looks at). Both sorted by id.
    std::vector<BodyId> movable;
    std::vector<b2Body*> movableBodies;  // beside movable, so the step's scan reads no records
    std::vector<ColliderId> triggers;
    std::vector<BodyId> movedBodies;
    // Bodies with a movePosition waiting for the next step, in call order.
    std::vector<BodyId> moves, movingNow;
    // Movable bodies awake after the last step: those that can have moved in the next
    // (one woken since cannot fall asleep within one step, so it is awake after it).
    std::vector<BodyId> awakeAfter, awakeBefore;
    // Something may have woken or placed a body since the last step. With no body awake
    // and nothing stirred, a step moves nothing and wakes nothing: no scan is needed.
    bool stirred = true;
    static void setMember(std::vector<int>& v, int id, bool in) {
        auto it = std::lower_bound(v.begin(), v.end(), id);
        const bool there = it != v.end() && *it == id;
        if (in && !there) v.insert(it, id);
        if (!in && there) v.erase(it);
    }
    void setMovable(BodyId id, bool in) {
        auto it = std::lower_bound(movable.begin(), movable.end(), id);
        const bool there = it != movable.end() && *it == id;
        const auto at = movableBodies.begin() + (it - movable.begin());
        if (in && !there) {
            movableBodies.insert(at, bodies[size_t(id)].b);
            movable.insert(it, id);
        }
        if (!in && there) {
            movableBodies.erase(at);
            movable.erase(it);
        }
    }
    int liveBodies = 0;
    int oneWays = 0;  // live one-way colliders: with none, a contact needs no look at all

    explicit Impl(Vec2 gravity) : world(toB2(gravity)) { world.SetContactListener(this); }
    ~Impl() override { world.SetContactListener(nullptr); }

    const Body* body(BodyId id) const {
        return id >= 0 && id < int(bodies.size()) && bodies[id].b ? &bodies[id] : nullptr;
    }
    Body* body(BodyId id) { return const_cast<Body*>(std::as_const(*this).body(id)); }
    const Collider* collider(ColliderId id) const {
        return id >= 0 && id < int(colliders.size()) && colliders[id].alive ? &colliders[id]
                                                                            : nullptr;
    }
    Collider* collider(ColliderId id) {
        return const_cast<Collider*>(std::as_const(*this).collider(id));
    }
    static bool active(const Collider& c) { return c.f && c.f->GetBody()->IsEnabled(); }

    Pair makePair(ColliderId x, ColliderId y) const {
        const bool tx = colliders[x].def.trigger, ty = colliders[y].def.trigger;
        Pair p;
        p.trigger = tx || ty;
        if (tx == ty) {
            p.a = std::min(x, y);
            p.b = std::max(x, y);
        } else {
            p.a = tx ? x : y;
            p.b = tx ? y : x;
        }
        return p;
    }

    void emitExit(const Pair& p) {
        ContactEvent e;
        e.kind = p.trigger ? ContactEvent::TriggerExit : ContactEvent::CollisionEnd;
        e.a = p.a;
        e.b = p.b;
        pending.push_back(e);
    }

    void BeginContact(b2Contact* c) override {
        const ColliderId x = idOf(c->GetFixtureA()), y = idOf(c->GetFixtureB());
        const PairKey key = keyOf(x, y);
        if (auto it = pairs.find(key); it != pairs.end()) {
            it->second.suspect = false;  // still touching across a rebuild: no new event
            return;
        }
        const Pair p = makePair(x, y);
        pairs.emplace(key, p);
        ContactEvent e;
        e.a = p.a;
        e.b = p.b;
        if (p.trigger) {
            e.kind = ContactEvent::TriggerEnter;
        } else {
            e.kind = ContactEvent::CollisionStart;
            b2WorldManifold wm;
            c->GetWorldManifold(&wm);
            const int n = c->GetManifold()->pointCount;
            b2Vec2 point(0, 0);
            for (int i = 0; i < n; ++i) point += wm.points[i];
            if (n > 0) point *= 1.0f / float(n);
            // Box2D's normal points from fixture A to B; ours from a to b.
            const b2Vec2 normal = p.a == x ? wm.normal : -wm.normal;
            const b2Body* ba = colliders[p.a].f->GetBody();
            const b2Body* bb = colliders[p.b].f->GetBody();
            e.relativeVelocity = fromB2(ba->GetLinearVelocity() - bb->GetLinearVelocity());
            e.point = fromB2(point);
            e.normal = fromB2(normal);
            const bool aOneWay = colliders[p.a].def.oneWay, bOneWay = colliders[p.b].def.oneWay;
            if (aOneWay != bOneWay) {
                // Held up only when the other meets the top face while not moving up.
                const Vec2 up = aOneWay ? e.normal : e.normal * -1.f;  // from the one-way side
                const Vec2 closing = aOneWay ? e.relativeVelocity * -1.f : e.relativeVelocity;
                pairs[key].passing = !(up.y > 0.5f && closing.y <= 0);
            }
        }
        pending.push_back(e);
    }

    // The normal b2WorldManifold::Initialize works out for a touching contact, the same
    // float operations, without its points: the resting check asks only which way is up.
    static b2Vec2 worldNormal(b2Contact* c) {
        const b2Manifold* m = c->GetManifold();
        const b2Transform& xfA = c->GetFixtureA()->GetBody()->GetTransform();
        const b2Transform& xfB = c->GetFixtureB()->GetBody()->GetTransform();
        switch (m->type) {
            case b2Manifold::e_circles: {
                b2Vec2 normal(1.0f, 0.0f);
                const b2Vec2 pointA = b2Mul(xfA, m->localPoint);
                const b2Vec2 pointB = b2Mul(xfB, m->points[0].localPoint);
                if (b2DistanceSquared(pointA, pointB) > b2_epsilon * b2_epsilon) {
                    normal = pointB - pointA;
                    normal.Normalize();
                }
                return normal;
            }
            case b2Manifold::e_faceA:
                return b2Mul(xfA.q, m->localNormal);
            case b2Manifold::e_faceB:
                return -b2Mul(xfB.q, m->localNormal);
        }
        return b2Vec2(0, 0);
    }

    // A body standing on something comes out of the solver a hair off zero vertically
    // (1e-8 and the like); rules that ask "is it standing still?" compare with exactly 0.
    void settleResting(const std::vector<BodyId>& awake) {
        constexpr float kRest = 1e-3f;
        for (BodyId id : awake) {
            b2Body* body = bodies[id].b;
            if (!body || body->GetType() != b2_dynamicBody || !body->IsAwake()) continue;
            b2Vec2 v = body->GetLinearVelocity();
            if (v.y == 0 || std::fabs(v.y) > kRest) continue;
            for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) {
                b2Contact* c = e->contact;
                if (!c->IsTouching() || !c->IsEnabled() || c->GetFixtureA()->IsSensor() ||
                    c->GetFixtureB()->IsSensor())
                    continue;
                // Box2D's normal points from A to B: up from the support towards this body.
                const float ny = worldNormal(c).y;
                const float up = c->GetFixtureB()->GetBody() == body ? ny : -ny;
                if (up > 0.7f) {
                    // Setting a velocity other than zero wakes the body and restarts its
                    // sleep clock, so a body slow enough to fall asleep is set fully still
                    // (which leaves the clock running), or a resting stack never sleeps.
                    constexpr float kSleepy = b2_linearSleepTolerance * b2_linearSleepTolerance;
                    body->SetLinearVelocity(b2Dot(v, v) <= kSleepy ? b2Vec2(0, 0) : b2Vec2(v.x, 0));
                    break;
                }
            }
        }
    }

    // Box2D asks this of every touching contact on every step: only a pair with one
    // one-way side can be passing through, so the others cost no lookup, and a world
    // without one-way colliders none at all.
    void PreSolve(b2Contact* c, const b2Manifold*) override {
        if (oneWays == 0) return;
        const ColliderId x = idOf(c->GetFixtureA()), y = idOf(c->GetFixtureB());
        if (colliders[x].def.oneWay == colliders[y].def.oneWay) return;
        auto it = pairs.find(keyOf(x, y));
        if (it != pairs.end() && it->second.passing) c->SetEnabled(false);
    }

    void EndContact(b2Contact* c) override {
        // Between steps the method that tore the contact down does the bookkeeping.
        if (!stepping) return;
        auto it = pairs.find(keyOf(idOf(c->GetFixtureA()), idOf(c->GetFixtureB())));
        if (it == pairs.end()) return;
        emitExit(it->second);
        pairs.erase(it);
    }

    void dropPairsOf(ColliderId id, bool announce) {
        for (auto it = pairs.begin(); it != pairs.end();) {
            if (it->first.first == id || it->first.second == id) {
                if (announce) emitExit(it->second);
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }
    }

    void markSuspect(ColliderId id) {
        for (auto& [key, p] : pairs)
            if (key.first == id || key.second == id) p.suspect = recheck = true;
    }

    // Who reports this pair now: Box2D (a dynamic body is involved), our own overlap
    // pass (a trigger with no dynamic body: Box2D never pairs those), or nobody.
    PairClass classify(const Pair& p) const {
        const Collider& x = colliders[p.a];
        const Collider& y = colliders[p.b];
        if (!x.alive || !y.alive || !active(x) || !active(y)) return PairClass::None;
        const b2Body* bx = x.f->GetBody();
        const b2Body* by = y.f->GetBody();
        if (bx == by) return PairClass::None;
        if (bx->GetType() == b2_dynamicBody || by->GetType() == b2_dynamicBody)
            return PairClass::Solver;
        return x.def.trigger || y.def.trigger ? PairClass::Manual : PairClass::None;
    }

    bool contactTouching(const Pair& p) const {
        b2Fixture* fa = colliders[p.a].f;
        b2Fixture* fb = colliders[p.b].f;
        for (b2ContactEdge* e = fa->GetBody()->GetContactList(); e; e = e->next) {
            b2Contact* c = e->contact;
            if ((c->GetFixtureA() == fa && c->GetFixtureB() == fb) ||
                (c->GetFixtureA() == fb && c->GetFixtureB() == fa))
                return c->IsTouching();
        }
        return false;
    }

    static bool shapesOverlap(b2Fixture* fa, b2Fixture* fb) {
        return b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, fa->GetBody()->GetTransform(),
                             fb->GetBody()->GetTransform());
    }

    // Bounds this far apart leave the shapes apart by more than the distance test's own
    // tolerance, even far from the origin: the test need not run.
    static constexpr float kApart = 1e-3f;
    static bool boundsApart(const b2AABB& a, const b2AABB& b) {
        return b.lowerBound.x - a.upperBound.x > kApart || a.lowerBound.x - b.upperBound.x > kApart ||
               b.lowerBound.y - a.upperBound.y > kApart || a.lowerBound.y - b.upperBound.y > kApart;
    }

    // Trigger pairs with no dynamic body that overlap right now, sorted by key; kept
    // between steps so finding them allocates nothing.
    using Found = std::vector<std::pair<PairKey, Pair>>;
    Found found;
    void manualOverlaps() {
        found.clear();
        for (ColliderId id : triggers) {
            const Collider& c = colliders[id];
            if (!c.alive || !c.def.trigger || !active(c)) continue;
            const b2Body* b = c.f->GetBody();
            if (b->GetType() == b2_dynamicBody) continue;
            const b2AABB bounds = fixtureBounds(c.f);
            queryAABB(world, bounds, [&](b2Fixture* other) {
                const b2Body* ob = other->GetBody();
                if (ob == b || ob->GetType() == b2_dynamicBody) return;
                // The tree's bounds are padded: most of what it reports is not near.
                if (boundsApart(bounds, fixtureBounds(other)) || !shapesOverlap(c.f, other)) return;
                const ColliderId oid = idOf(other);
                found.emplace_back(keyOf(id, oid), makePair(id, oid));
            });
        }
        // Two triggers find each other twice: the first found is kept, as a map would.
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        found.erase(std::unique(found.begin(), found.end(),
                                [](const auto& x, const auto& y) { return x.first == y.first; }),
                    found.end());
    }
    // Takes a pair out of what the overlap pass found; false when it was not found.
    bool takeFound(const PairKey& key) {
        auto it = std::lower_bound(found.begin(), found.end(), key,
                                   [](const auto& x, const PairKey& k) { return x.first < k; });
        if (it == found.end() || it->first != key || it->second.a < 0) return false;
        it->second.a = -1;  // taken: not a new pair
        return true;
    }

    void resolvePairs() {
        const bool lookManual = manualStale;
        manualStale = false;
        found.clear();
        if (lookManual) manualOverlaps();
        // Box2D keeps solver pairs current by itself: only suspect ones, and manual ones
        // once something they depend on changed, need a look.
        if (!recheck && !(lookManual && (manualLeft || !found.empty()))) return;
        recheck = false;
        manualLeft = false;
        for (auto it = pairs.begin(); it != pairs.end();) {
            Pair& p = it->second;
            bool keep = true;
            switch (classify(p)) {
                case PairClass::None:
                    keep = false;
                    break;
                case PairClass::Manual:
                    // The overlap pass is the whole truth for such pairs; unrun, they stay.
                    keep = !lookManual || takeFound(it->first);
                    p.suspect = false;
                    manualLeft = manualLeft || keep;
                    break;
                case PairClass::Solver:
                    if (p.suspect && !contactTouching(p))
                        keep = shapesOverlap(colliders[p.a].f, colliders[p.b].f);
                    else
                        p.suspect = false;
                    recheck = recheck || (keep && p.suspect);  // still waiting for Box2D
                    break;
            }
            if (keep) {
                ++it;
            } else {
                emitExit(p);
                it = pairs.erase(it);
            }
        }
        for (const auto& [key, p] : found) {
            if (p.a < 0) continue;  // already a pair
            manualLeft = true;
            pairs.emplace(key, p);
            ContactEvent e;
            e.kind = ContactEvent::TriggerEnter;
            e.a = p.a;
            e.b = p.b;
            pending.push_back(e);
        }
    }

    void createFixture(ColliderId id) {
        Collider& c = colliders[id];
        ShapeHolder s;
        buildShape(c.def, s);
        b2FixtureDef fd;
        fd.shape = s.shape;
        fd.density = std::max(c.def.density, 0.0f);
        fd.friction = std::max(c.def.friction, 0.0f);
        fd.restitution = std::max(c.def.restitution, 0.0f);
        fd.isSensor = c.def.trigger;
        fd.userData.pointer = static_cast<uintptr_t>(id);
        c.f = bodies[c.body].b->CreateFixture(&fd);
    }

    void destroyFixture(ColliderId id) {
        Collider& c = colliders[id];
        if (!c.f) return;
        bodies[c.body].b->DestroyFixture(c.f);
        c.f = nullptr;
    }

    // Box2D recomputes mass from density on every fixture or type change, so an explicit
    // mass is reapplied after each. Inertia is scaled to keep the shape's distribution.
    static void applyMass(Body& b) {
        if (b.b->GetType() != b2_dynamicBody) return;
        b.b->ResetMassData();
        if (b.mass <= 0) return;
        b2MassData md;
        b.b->GetMassData(&md);
        if (md.mass > 0) {
            md.I *= b.mass / md.mass;
        } else {
            md.center.SetZero();
            md.I = 0;
        }
        md.mass = b.mass;
        b.b->SetMassData(&md);
    }

    // A contact is only updated when one of its bodies is awake, so after a change wake
    // the body, what it touched, and what it now overlaps.
    void wakeAround(b2Body* b) {
        b->SetAwake(true);
        for (b2ContactEdge* e = b->GetContactList(); e; e = e->next) e->other->SetAwake(true);
        if (!b->IsEnabled()) return;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            queryAABB(world, fixtureBounds(f), [](b2Fixture* o) { o->GetBody()->SetAwake(true); });
    }

    void publish() {
        published.clear();
        for (const ContactEvent& e : pending)
            if (collider(e.a) && collider(e.b)) published.push_back(e);
        pending.clear();
    }
};

namespace {
// Box2D asserts (and aborts the game) on NaN or infinite input; such values are refused here.
bool finite(float v) { return std::isfinite(v); }
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
// Degrees to radians without overflow for angles that have spun many turns.
float safeRadians(float deg) { return float(std::fmod(double(deg), 360.0) * 3.14159265358979323846 / 180.0); }
}  // namespace

PhysicsWorld::PhysicsWorld(Vec2 gravity) : impl_(std::make_unique<Impl>(gravity)) {}
PhysicsWorld::~PhysicsWorld() = default;

BodyId PhysicsWorld::createBody(const BodyDef& def, std::uint64_t userData) {
    impl_->stirred = impl_->manualStale = true;
    Impl& w = *impl_;
    const BodyId id = BodyId(w.bodies.size());
    b2BodyDef bd;
    bd.type = toB2(def.type);
    bd.position = finite(def.position) ? toB2(def.position) : b2Vec2(0, 0);
    bd.angle = safeRadians(finiteOr(def.angleDeg, 0));
    bd.gravityScale = finiteOr(def.gravityScale, 1);
    bd.fixedRotation = def.fixedRotation;
    bd.linearDamping = std::max(finiteOr(def.linearDamping, 0), 0.0f);
    bd.angularDamping = std::max(finiteOr(def.angularDamping, 0), 0.0f);
    bd.bullet = def.bullet;
    bd.enabled = def.enabled;
    bd.userData.pointer = static_cast<uintptr_t>(id);
    Impl::Body b;
    b.b = w.world.CreateBody(&bd);
    b.userData = userData;
    b.mass = def.mass;
    w.bodies.push_back(std::move(b));
    w.setMovable(id, def.type != BodyType::Static);
    ++w.liveBodies;
    return id;
}

void PhysicsWorld::destroyBody(BodyId id) {
    impl_->stirred = impl_->manualStale = true;
    Impl& w = *impl_;
    Impl::Body* b = w.body(id);
    if (!b) return;
    for (ColliderId c : b->colliders) {
        w.dropPairsOf(c, false);  // their events would name dead colliders
        if (w.colliders[c].alive && w.colliders[c].def.oneWay) --w.oneWays;
        w.colliders[c].alive = false;
        Impl::setMember(w.triggers, c, false);
        w.colliders[c].f = nullptr;
    }
    w.setMovable(id, false);
    w.world.DestroyBody(b->b);
    *b = Impl::Body{};
    --w.liveBodies;
}

ColliderId PhysicsWorld::addCollider(BodyId bodyId, const ShapeDef& def, std::uint64_t userData) {
    impl_->stirred = impl_->manualStale = true;
    Impl& w = *impl_;
    Impl::Body* b = w.body(bodyId);
    if (!b) return -1;
    const ColliderId id = ColliderId(w.colliders.size());
    Impl::Collider c;
    c.body = bodyId;
    c.def = def;
    c.userData = userData;
    c.enabled = def.enabled;
    c.alive = true;
    w.oneWays += def.oneWay;
    Impl::setMember(w.triggers, id, def.trigger);
    w.colliders.push_back(std::move(c));
    b->colliders.push_back(id);
    if (def.enabled) {
        w.createFixture(id);
        Impl::applyMass(*b);
        w.wakeAround(b->b);
    }
    return id;
}

void PhysicsWorld::removeCollider(ColliderId id) {
    impl_->stirred = impl_->manualStale = true;
    Impl& w = *impl_;
    Impl::Collider* c = w.collider(id);
    if (!c) return;
    w.dropPairsOf(id, false);
    w.destroyFixture(id);
    w.oneWays -= c->def.oneWay;
    c->alive = false;
    Impl::setMember(w.triggers, id, false);
    Impl::Body& b = w.bodies[c->body];
    std::erase(b.colliders, id);
    Impl::applyMass(b);
    w.wakeAround(b.b);
}

void PhysicsWorld::replaceShape(ColliderId id, const ShapeDef& def) {
    impl_->stirred = impl_->manualStale = true;
    Impl& w = *impl_;
    Impl::Collider* c = w.collider(id);
    if (!c) return;
    const bool wasTrigger = c->def.trigger;
    Impl::setMember(w.triggers, id, def.trigger);
    const bool enabled = c->enabled;
    w.oneWays += int(def.oneWay) - int(c->def.oneWay);
    c->def = def;
    c->def.enabled = enabled;  // owned by setColliderEnabled
    if (!c->f) return;
    // A collider turning into a trigger (or back) changes the kind of every pair.
    if (wasTrigger != def.trigger)
        w.dropPairsOf(id, true);
    else
        w.markSuspect(id);
    w.destroyFixture(id);
    w.createFixture(id);
    Impl::Body& b = w.bodies[c->body];
    Impl::applyMass(b);
    w.wakeAround(b.b);
}

void PhysicsWorld::setColliderEnabled(ColliderId id, bool on) {
    impl_->stirred = impl_->manualStale = true;
    Impl& w = *impl_;
    Impl::Collider* c = w.collider(id);
    if (!c || c->enabled == on) return;
    c->enabled = on;
    if (on) {
        w.createFixture(id);
    } else {
        w.dropPairsOf(id, true);
        w.destroyFixture(id);
    }
    Impl::Body& b = w.bodies[c->body];
    Impl::applyMass(b);
    w.wakeAround(b.b);
}

bool PhysicsWorld::colliderEnabled(ColliderId id) const {
    const Impl::Collider* c = impl_->collider(id);
    return c && c->enabled;
}

void PhysicsWorld::setBodyEnabled(BodyId id, bool on) {
    impl_->stirred = impl_->manualStale = true;
    Impl& w = *impl_;
    Impl::Body* b = w.body(id);
    if (!b || b->b->IsEnabled() == on) return;
    if (!on)
        for (ColliderId c : b->colliders) w.dropPairsOf(c, true);
    b->b->SetEnabled(on);
    if (on) w.wakeAround(b->b);
}

void PhysicsWorld::setType(BodyId id, BodyType t) {
    impl_->stirred = impl_->manualStale = true;
    Impl& w = *impl_;
    Impl::Body* b = w.body(id);
    if (!b || b->b->GetType() == toB2(t)) return;
    // SetType tears down every contact; overlaps that survive it must not re-enter.
    for (ColliderId c : b->colliders) w.markSuspect(c);
    b->b->SetType(toB2(t));
    w.setMovable(id, t != BodyType::Static);
    Impl::applyMass(*b);
    w.wakeAround(b->b);
}

BodyType PhysicsWorld::type(BodyId id) const {
    const Impl::Body* b = impl_->body(id);
    return b ? fromB2(b->b->GetType()) : BodyType::Static;
}

void PhysicsWorld::setVelocity(BodyId id, Vec2 v) {
    impl_->stirred = true;
    if (!finite(v)) return;
    if (Impl::Body* b = impl_->body(id)) b->b->SetLinearVelocity(toB2(v));
}

b2Body* PhysicsWorld::handle(BodyId id) const {
    const Impl::Body* b = impl_->body(id);
    return b ? b->b : nullptr;
}

Vec2 PhysicsWorld::velocity(BodyId id) const {
    const Impl::Body* b = impl_->body(id);
    return b ? fromB2(b->b->GetLinearVelocity()) : Vec2{};
}

void PhysicsWorld::setAngularVelocity(BodyId id, float degPerSec) {
    impl_->stirred = true;
    if (!finite(degPerSec)) return;
    if (Impl::Body* b = impl_->body(id)) b->b->SetAngularVelocity(degToRad(degPerSec));
}

void PhysicsWorld::addForce(BodyId id, Vec2 force) {
    impl_->stirred = true;
    // Box2D clears forces after every step, which gives the one-step lifetime.
    if (!finite(force)) return;
    if (Impl::Body* b = impl_->body(id)) b->b->ApplyForceToCenter(toB2(force), true);
}

void PhysicsWorld::addImpulse(BodyId id, Vec2 impulse) {
    impl_->stirred = true;
    if (!finite(impulse)) return;
    if (Impl::Body* b = impl_->body(id)) b->b->ApplyLinearImpulseToCenter(toB2(impulse), true);
}

void PhysicsWorld::movePosition(BodyId id, Vec2 target) {
    impl_->stirred = true;
    Impl::Body* b = impl_->body(id);
    if (!b || b->b->GetType() == b2_staticBody || !finite(target)) return;
    if (!b->hasMove) impl_->moves.push_back(id);
    b->hasMove = true;
    b->moveTarget = target;
}

void PhysicsWorld::setTransform(BodyId id, Vec2 pos, float angleDeg) {
    impl_->stirred = true;
    Impl& w = *impl_;
    Impl::Body* b = w.body(id);
    if (!b || !finite(pos) || !finite(angleDeg)) return;
    b->hasMove = false;  // the latest placement wins
    if (b->b->GetType() != b2_dynamicBody) w.manualStale = true;
    b->b->SetTransform(toB2(pos), safeRadians(angleDeg));
    w.wakeAround(b->b);
}

bool PhysicsWorld::awake(BodyId id) const {
    const Impl::Body* b = impl_->body(id);
    return b && b->b->IsAwake();
}

Vec2 PhysicsWorld::position(BodyId id) const {
    const Impl::Body* b = impl_->body(id);
    return b ? fromB2(b->b->GetPosition()) : Vec2{};
}

float PhysicsWorld::angleDeg(BodyId id) const {
    const Impl::Body* b = impl_->body(id);
    return b ? radToDeg(b->b->GetAngle()) : 0.0f;
}

void PhysicsWorld::setGravityScale(BodyId id, float s) {
    impl_->stirred = true;
    if (!finite(s)) return;
    if (Impl::Body* b = impl_->body(id)) {
        b->b->SetGravityScale(s);
        b->b->SetAwake(true);  // a sleeping body would not feel the change
    }
}

void PhysicsWorld::setMass(BodyId id, float mass) {
    impl_->stirred = true;
    if (Impl::Body* b = impl_->body(id)) {
        b->mass = mass;
        Impl::applyMass(*b);
    }
}

void PhysicsWorld::setFixedRotation(BodyId id, bool on) {
    impl_->stirred = true;
    if (Impl::Body* b = impl_->body(id)) {
        b->b->SetFixedRotation(on);
        Impl::applyMass(*b);
    }
}

std::uint64_t PhysicsWorld::bodyUserData(BodyId id) const {
    const Impl::Body* b = impl_->body(id);
    return b ? b->userData : 0;
}

std::uint64_t PhysicsWorld::colliderUserData(ColliderId id) const {
    const Impl::Collider* c = impl_->collider(id);
    return c ? c->userData : 0;
}

BodyId PhysicsWorld::colliderBody(ColliderId id) const {
    const Impl::Collider* c = impl_->collider(id);
    return c ? c->body : -1;
}

void PhysicsWorld::step(float dt) {
    Impl& w = *impl_;
    const float h = dt > 0 ? dt : 0;
    std::vector<BodyId>& moved = w.movingNow;
    moved.clear();
    for (BodyId id : w.moves) {
        Impl::Body& b = w.bodies[id];
        if (!b.b || !b.hasMove) continue;  // destroyed, or placed since
        b.hasMove = false;
        if (h <= 0 || !b.b->IsEnabled()) continue;
        b.savedVelocity = b.b->GetLinearVelocity();
        b.b->SetLinearVelocity(toB2((b.moveTarget - fromB2(b.b->GetPosition())) / h));
        moved.push_back(id);
    }
    w.moves.clear();
    // With every body asleep and nothing touched since the last step, Box2D's step would
    // only walk the sleeping contacts and change nothing: the step follows what changed.
    if (w.stirred || !w.awakeAfter.empty() || !moved.empty()) {
        w.stepping = true;
        w.world.Step(h, kVelocityIterations, kPositionIterations);
        w.stepping = false;
    }
    // Gravity, contacts and Box2D's per-step travel cap can leave the body short; finish
    // the move exactly before the trigger pass looks at positions.
    for (BodyId id : moved) {
        Impl::Body& b = w.bodies[id];
        b.b->SetTransform(toB2(b.moveTarget), b.b->GetAngle());
        b.b->SetLinearVelocity(b.savedVelocity);
    }
    // What moved: bodies awake before the step (a body that fell asleep in it still moved
    // in it), awake after it, or carried by a move. One pass over the movable bodies.
    std::swap(w.awakeBefore, w.awakeAfter);
    std::erase_if(w.awakeBefore, [&](BodyId id) {
        const b2Body* b = w.bodies[id].b;
        return !b || b->GetType() == b2_staticBody;
    });
    w.awakeAfter.clear();
    if (w.stirred || !w.awakeBefore.empty())
        for (size_t i = 0, n = w.movable.size(); i < n; ++i)
            if (w.movableBodies[i]->IsAwake()) w.awakeAfter.push_back(w.movable[i]);
    w.stirred = false;
    w.settleResting(w.awakeAfter);
    std::sort(moved.begin(), moved.end());
    w.movedBodies.clear();
    std::set_union(w.awakeBefore.begin(), w.awakeBefore.end(), w.awakeAfter.begin(), w.awakeAfter.end(),
                   std::back_inserter(w.movedBodies));
    if (!moved.empty()) {
        std::vector<BodyId> all;
        std::set_union(w.movedBodies.begin(), w.movedBodies.end(), moved.begin(), moved.end(),
                       std::back_inserter(all));
        w.movedBodies = std::move(all);
    }
    if (!w.manualStale && !w.triggers.empty())
        for (BodyId id : w.movedBodies)
            if (w.bodies[id].b && w.bodies[id].b->GetType() != b2_dynamicBody) {
                w.manualStale = true;  // a kinematic body moved
                break;
            }
    w.resolvePairs();
    w.publish();
}

const std::vector<ContactEvent>& PhysicsWorld::events() const { return impl_->published; }
const std::vector<BodyId>& PhysicsWorld::movedBodies() const { return impl_->movedBodies; }

RayHit PhysicsWorld::raycast(Vec2 origin, Vec2 direction, float maxDistance) const {
    const Impl& w = *impl_;
    const Vec2 dir = direction.normalized();
    if (!(maxDistance > 0) || dir == Vec2{}) return {};
    const float len = std::min(maxDistance, kMaxRayLength);
    const b2Vec2 p1 = toB2(origin);
    const b2Vec2 p2 = p1 + len * toB2(dir);
    // Box2D asserts on a zero-length or invalid segment.
    if (!p1.IsValid() || !p2.IsValid() || (p2 - p1).LengthSquared() <= 0) return {};

    struct Closest : b2RayCastCallback {
        const Impl* w = nullptr;
        b2Vec2 origin{0, 0};
        float len = 0;
        RayHit hit;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n,
                            float fraction) override {
            const ColliderId id = idOf(f);
            if (f->IsSensor() || w->colliders[id].def.ignoreRaycast) return -1;
            // Box2D's own shapes already skip this case; keep it true for any shape.
            if (f->TestPoint(origin)) return -1;
            hit = {id, fraction * len, fromB2(p), fromB2(n)};
            return fraction;  // clip the ray so only closer fixtures report
        }
    } cb;
    cb.w = &w;
    cb.origin = p1;
    cb.len = len;
    w.world.RayCast(&cb, p1, p2);
    return cb.hit;
}

std::vector<ColliderId> PhysicsWorld::collidersAt(Vec2 point) const {
    const Impl& w = *impl_;
    const b2Vec2 p = toB2(point);
    if (!p.IsValid()) return {};
    b2AABB box;
    box.lowerBound = p - b2Vec2(b2_linearSlop, b2_linearSlop);
    box.upperBound = p + b2Vec2(b2_linearSlop, b2_linearSlop);
    std::vector<ColliderId> out;
    queryAABB(w.world, box, [&](b2Fixture* f) {
        if (f->TestPoint(p)) out.push_back(idOf(f));
    });
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<ColliderId> PhysicsWorld::overlapping(ColliderId id) const {
    std::vector<ColliderId> out;
    if (!impl_->collider(id)) return out;
    for (const auto& [key, p] : impl_->pairs) {
        if (key.first == id) out.push_back(key.second);
        if (key.second == id) out.push_back(key.first);
    }
    std::sort(out.begin(), out.end());
    return out;
}

int PhysicsWorld::bodyCount() const { return impl_->liveBodies; }

}  // namespace sp
