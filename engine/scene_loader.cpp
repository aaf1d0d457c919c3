/*
 * Turns a scene's JSON into GameObjects and leaves by SceneError when something in it is wrong.
 * load() first has expand() flatten the description: likes are resolved, shared files brought in
 * and overrides applied. readObject() then builds each object with its components and bare
 * behaviours, noting it in byId_ and pending_. Once they all exist, fillBehaviours() sets parents,
 * button targets and field values, which may name objects read later. Ids, waiting descriptions
 * and size counters are kept in members and add up, so each load takes a loader of its own.
 */
#include "engine/scene_loader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include "engine/engine.h"
#include "engine/files.h"

namespace sp {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A key not listed fails the load, so a misspelt one is reported instead of ignored. A new
// top-level key has to be added here as well as read. "comment" is accepted and read by nothing.
const std::set<std::string> kSceneKeys{"scene", "uses", "objects", "templates", "overrides", "access", "comment"};
// Each component key of kComponents must stand here too, because readObject() checks the keys
// before readComponents() consults that table.
const std::set<std::string> kObjectKeys{
    "id", "name", "tag", "active", "parent", "ui", "position", "rotation", "scale",
    "sprite", "collider", "body", "audio", "animator", "particles", "image", "button",
    "text", "camera", "darkness", "behaviours", "children", "comment", "like"};

std::string typeOf(const json& j) { return j.type_name(); }

// An object and its children, however deep (JSON depth is bounded when read).
std::size_t countObjects(const json& o) {
    // The object itself is the first 1. One with two children, of which one has a child of its
    // own, counts 4. An entry that is no object still counts 1.
    std::size_t n = 1;
    if (o.is_object())
        if (auto it = o.find("children"); it != o.end() && it->is_array())
            for (auto& ch : *it) n += countObjects(ch);
    return n;
}

// A string member, or "" when it is missing or of another type (the reader reports those).
std::string stringAt(const json& j, const char* key) {
    if (!j.is_object()) return "";
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

// A change merges into what it changes: an object key by key, however deep (a sprite's size
// alone); anything else, a number or an array such as a path, is replaced.
void mergeValue(json& target, const json& change) {
    // For example, {"size": [1, 1], "order": 2} changed by {"order": 5} keeps its size, while a
    // changed "size" replaces both numbers. A null is stored as null; it does not remove the key.
    if (!target.is_object() || !change.is_object()) {
        target = change;
        return;
    }
    for (auto& [k, v] : change.items()) {
        auto it = target.find(k);
        if (it == target.end())
            target[k] = v;
        else
            mergeValue(*it, v);
    }
}

// Changes to one object description: components as above, behaviours by class (a class not
// there yet is added), children added to its own.
void mergeObject(json& target, const json& change) {
    for (auto& [k, v] : change.items()) {
        auto it = target.find(k);
        if (it == target.end()) {
            // A key the target lacks is taken over whole, behaviours and children included.
            target[k] = v;
        } else if (k == "behaviours" && v.is_array() && it->is_array()) {
            // There is no break in the inner loop: if the target has two behaviours of one class,
            // the change goes into both. A behaviour's "fields" merge key by key, so fields not
            // mentioned keep their values.
            for (auto& nb : v) {
                bool merged = false;
                if (nb.is_object() && nb.contains("class"))
                    for (auto& eb : *it)
                        if (eb.is_object() && stringAt(eb, "class") == stringAt(nb, "class")) {
                            mergeValue(eb, nb);
                            merged = true;
                        }
                // An entry without a class lands here too; readBehaviours() refuses it later.
                if (!merged) it->push_back(nb);
            }
        } else if (k == "children" && v.is_array() && it->is_array()) {
            for (auto& ch : v) it->push_back(ch);
        } else {
            // This also takes "behaviours" or "children" that are not arrays. They are replaced as
            // they stand, and the reader reports the wrong type.
            mergeValue(*it, v);
        }
    }
}

// Every object of a list and of their children, however deep.
template <class J, class F>
void eachObject(J& list, const F& visit) {
    // Wrong types are passed over without a word, since the reader reports them later. J is json
    // or const json, so one walk serves both looking and changing.
    if (!list.is_array()) return;
    for (auto& o : list) {
        if (!o.is_object()) continue;
        // The visitor runs before the children are looked up, so one that replaces the object, as
        // resolveLikes() does, has the new object's children walked.
        visit(o);
        if (auto it = o.find("children"); it != o.end()) eachObject(*it, visit);
    }
}

// Each caller gives what the keys belong to, and the first unknown one ends the load.
void checkKeys(const json& j, const std::set<std::string>& allowed, const LoadContext& c,
               const std::string& what) {
    for (auto& [k, v] : j.items())
        if (!allowed.count(k)) c.fail(k, "unknown " + what + " key '" + k + "'");
}

Color readColor(const json& j, const LoadContext& c, const std::string& field) {
    if (!j.is_string()) c.fail(field, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    std::string s = j.get<std::string>();
    // Seven characters are # and three pairs of digits; nine add a pair for alpha.
    if (s.size() != 7 && s.size() != 9) c.fail(field, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    if (s[0] != '#') c.fail(field, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    // Reads the two hex digits at i as one byte: "80" gives 8 * 16 + 0 = 128. The inner function
    // has no return after fail() because fail() throws.
    auto hex = [&](size_t i) {
        auto d = [&](char ch) -> int {
            if (ch >= '0' && ch <= '9') return ch - '0';
            if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
            if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
            c.fail(field, "expected a colour \"#rrggbb\", got '" + s + "'");
        };
        return (unsigned char)(d(s[i]) * 16 + d(s[i + 1]));
    };
    // Without an alpha pair the colour is opaque: "#ff8000" gives 255, 128, 0 and alpha 255.
    Color col{hex(1), hex(3), hex(5), 255};
    if (s.size() == 9) col.a = hex(7);
    return col;
}

// A missing key gives the fallback; a present one has to load as a T, through the same codec as
// behaviour fields. The error names prefix and key, such as "sprite.size".
template <class T>
T get(const json& obj, const char* key, T fallback, LoadContext& c, const std::string& prefix) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    T v = fallback;
    std::string n = prefix + "." + key;
    FieldCodec<T>::load(v, *it, c, n.c_str());
    return v;
}

// Numbers far outside any scene's scale overflow inside the physics; refuse them here.
void within(float v, float limit, const LoadContext& c, const std::string& field) {
    // Written as a negated <= so that not-a-number, which fails any comparison, is refused as
    // well. The limit itself is allowed.
    if (!(std::fabs(v) <= limit)) c.fail(field, "expected a value within +-" + std::to_string(long(limit)));
}
// An error names the whole vector, not the component that was too large.
void within(Vec2 v, float limit, const LoadContext& c, const std::string& field) {
    within(v.x, limit, c, field);
    within(v.y, limit, c, field);
}
void within(Vec3 v, float limit, const LoadContext& c, const std::string& field) {
    within(v.x, limit, c, field);
    within(v.y, limit, c, field);
    within(v.z, limit, c, field);
}

// A size of zero draws or touches nothing and a negative one turns the picture inside out.
void positive(float v, const LoadContext& c, const std::string& field) {
    // As in within(), the negated test also refuses not-a-number.
    if (!(v > 0)) c.fail(field, "expected a number above 0, got " + json(v).dump());
}
void positive(Vec2 v, const LoadContext& c, const std::string& field) {
    if (!(v.x > 0 && v.y > 0)) c.fail(field, "expected a size above 0, got " + json({v.x, v.y}).dump());
}

// ---- one reader per component kind ----

void readSprite(GameObject& o, const json& s, LoadContext& c) {
    o.sprite = std::make_unique<SpriteRenderer>();
    auto& r = *o.sprite;
    r.sprite = get<Sprite>(s, "picture", Sprite{}, c, "sprite");
    r.layer = get<std::string>(s, "layer", "Default", c, "sprite");
    r.order = get<int>(s, "order", 0, c, "sprite");
    r.size = get<Vec2>(s, "size", Vec2{1, 1}, c, "sprite");
    positive(r.size, c, "sprite.size");
    // The front end turns sizes into pixels: far beyond any screen is a broken scene.
    within(r.size, 1e4f, c, "sprite.size");
    r.enabled = get<bool>(s, "enabled", true, c, "sprite");
    r.flipX = get<bool>(s, "flipX", false, c, "sprite");
    if (s.contains("tint")) r.tint = readColor(s["tint"], c, "sprite.tint");
}

// Size, radius and points are read and checked whatever the shape is, so a circle with a size of 0
// is refused although a circle is described by its radius.
void readCollider(GameObject& o, const json& s, LoadContext& c) {
    o.collider = std::make_unique<Collider2D>();
    auto& sh = o.collider->shape;
    std::string kind = get<std::string>(s, "shape", "box", c, "collider");
    if (kind == "box")
        sh.kind = ShapeKind::Box;
    else if (kind == "circle")
        sh.kind = ShapeKind::Circle;
    else if (kind == "polygon")
        sh.kind = ShapeKind::Polygon;
    else
        c.fail("collider.shape", "expected \"box\", \"circle\" or \"polygon\", got '" + kind + "'");
    sh.size = get<Vec2>(s, "size", Vec2{1, 1}, c, "collider");
    if (sh.size.x <= 0 || sh.size.y <= 0) c.fail("collider.size", "expected a positive size");
    sh.radius = get<float>(s, "radius", 0.5f, c, "collider");
    if (sh.radius <= 0) c.fail("collider.radius", "expected a positive radius");
    sh.points = get<std::vector<Vec2>>(s, "points", {}, c, "collider");
    // The number of points matters for a polygon alone; a box or circle may leave them out.
    if (sh.kind == ShapeKind::Polygon && (sh.points.size() < 3 || sh.points.size() > 8))
        c.fail("collider.points", "a polygon needs 3 to 8 points");
    sh.offset = get<Vec2>(s, "offset", Vec2{}, c, "collider");
    sh.angleDeg = get<float>(s, "angle", 0.f, c, "collider");
    sh.trigger = get<bool>(s, "trigger", false, c, "collider");
    sh.enabled = get<bool>(s, "enabled", true, c, "collider");
    sh.ignoreRaycast = get<bool>(s, "ignoreRaycast", false, c, "collider");
    sh.oneWay = get<bool>(s, "oneWay", false, c, "collider");
    sh.friction = get<float>(s, "friction", 0.4f, c, "collider");
    sh.restitution = get<float>(s, "bounce", 0.f, c, "collider");
    sh.density = get<float>(s, "density", 1.f, c, "collider");
    // The tests for <= 0 above let not-a-number through; these limits catch it.
    within(sh.size, 1e4f, c, "collider.size");
    within(sh.radius, 1e4f, c, "collider.radius");
    within(sh.offset, 1e4f, c, "collider.offset");
    within(sh.angleDeg, 1e6f, c, "collider.angle");
    for (auto& p : sh.points) within(p, 1e4f, c, "collider.points");
    within(sh.density, 1e6f, c, "collider.density");
    within(sh.friction, 1e3f, c, "collider.friction");
    within(sh.restitution, 1e3f, c, "collider.bounce");
    // Tested after the limits, so the values are known to be finite numbers here. The three share
    // one message under "collider".
    if (sh.friction < 0 || sh.restitution < 0 || sh.density < 0)
        c.fail("collider", "friction, bounce and density must be 0 or more");
}

void readBody(GameObject& o, const json& s, LoadContext& c) {
    o.body = std::make_unique<Body2D>();
    auto& d = o.body->def;
    // A body without a type is dynamic. An unknown word is refused rather than taken for the
    // default.
    std::string t = get<std::string>(s, "type", "dynamic", c, "body");
    if (t == "dynamic")
        d.type = BodyType::Dynamic;
    else if (t == "kinematic")
        d.type = BodyType::Kinematic;
    else if (t == "static")
        d.type = BodyType::Static;
    else
        c.fail("body.type", "expected \"dynamic\", \"kinematic\" or \"static\", got '" + t + "'");
    d.gravityScale = get<float>(s, "gravityScale", 1.f, c, "body");
    // A mass of 0 means that the mass comes from the collider, so 0 is allowed and just negative
    // values are refused below.
    d.mass = get<float>(s, "mass", 0.f, c, "body");
    d.fixedRotation = get<bool>(s, "fixedRotation", false, c, "body");
    d.linearDamping = get<float>(s, "damping", 0.f, c, "body");
    d.angularDamping = get<float>(s, "angularDamping", 0.05f, c, "body");
    d.bullet = get<bool>(s, "bullet", false, c, "body");
    if (d.linearDamping < 0 || d.angularDamping < 0) c.fail("body.damping", "expected a damping of 0 or more");
    within(d.gravityScale, 1e3f, c, "body.gravityScale");
    within(d.mass, 1e6f, c, "body.mass");
    within(d.linearDamping, 1e3f, c, "body.damping");
    within(d.angularDamping, 1e3f, c, "body.angularDamping");
    if (d.mass < 0) c.fail("body.mass", "expected a mass of 0 (from the collider) or more");
}

void readAudio(GameObject& o, const json& s, LoadContext& c) {
    o.audio = std::make_unique<AudioSource>();
    o.audio->clip = get<AudioClip>(s, "clip", AudioClip{}, c, "audio");
    o.audio->loop = get<bool>(s, "loop", false, c, "audio");
    o.audio->playOnStart = get<bool>(s, "playOnStart", false, c, "audio");
    o.audio->mute = get<bool>(s, "mute", false, c, "audio");
    o.audio->volume = get<float>(s, "volume", 1.f, c, "audio");
}

void readAnimator(GameObject& o, const json& s, LoadContext& c) {
    o.animator = std::make_unique<Animator>();
    o.animator->enabled = get<bool>(s, "enabled", true, c, "animator");
    if (s.contains("flags")) {
        if (!s["flags"].is_object()) c.fail("animator.flags", "expected an object of true/false flags");
        // The flags a scene lists are the values the animator starts with, stored by name.
        for (auto& [k, v] : s["flags"].items()) {
            if (!v.is_boolean()) c.fail("animator.flags." + k, "expected true or false");
            o.animator->flags[k] = v.get<bool>();
        }
    }
    if (s.contains("clips")) {
        if (!s["clips"].is_array()) c.fail("animator.clips", "expected an array of clips");
        int i = 0;
        for (auto& cj : s["clips"]) {
            // Gives errors the clip's place in the array, counted from 0:
            // "animator.clips[2].duration" is the third clip.
            std::string p = "animator.clips[" + std::to_string(i++) + "]";
            if (!cj.is_object()) c.fail(p, "expected a clip object");
            // Clip keys are checked here because the table kComponents covers just the keys
            // directly inside "animator".
            for (auto& [k, v] : cj.items())
                if (!std::set<std::string>{"name", "flag", "value", "path", "duration", "loop", "rotate",
                                           "frames", "hold", "scale"}
                         .count(k))
                    c.fail(p + "." + k, "unknown key");
            AnimClip clip;
            clip.name = get<std::string>(cj, "name", "", c, p);
            clip.flag = get<std::string>(cj, "flag", "", c, p);
            clip.whenValue = get<bool>(cj, "value", true, c, p);
            clip.path = get<std::vector<Vec2>>(cj, "path", {}, c, p);
            clip.duration = get<float>(cj, "duration", 1.f, c, p);
            // Shorter than a millisecond, a step of the clip is no longer a finite number.
            if (!(clip.duration >= 1e-3f && clip.duration <= 1e6f))
                c.fail(p + ".duration", "expected a duration from 0.001 to 1000000 seconds");
            // Each point of the path is bounded, so a single far one fails the clip.
            for (Vec2 v : clip.path) within(v, 1e6f, c, p + ".path");
            clip.loop = get<bool>(cj, "loop", false, c, p);
            clip.rotateSpeed = get<float>(cj, "rotate", 0.f, c, p);
            within(clip.rotateSpeed, 1e6f, c, p + ".rotate");
            clip.frames = get<std::vector<Sprite>>(cj, "frames", {}, c, p);
            clip.hold = get<bool>(cj, "hold", false, c, p);
            // Whether the key was given is kept apart, since a scale written as [1, 1] looks the
            // same as the fallback.
            clip.scales = cj.contains("scale");
            clip.scale = get<Vec2>(cj, "scale", Vec2{1, 1}, c, p);
            o.animator->clips.push_back(std::move(clip));
        }
    }
}

void readParticles(GameObject& o, const json& s, LoadContext& c) {
    o.particles = std::make_unique<ParticleEmitter>();
    auto& p = *o.particles;
    p.burst = get<int>(s, "burst", 20, c, "particles");
    // Both ends are allowed, so a burst of 0 makes a valid emitter.
    if (p.burst < 0 || p.burst > 2000) c.fail("particles.burst", "expected 0 to 2000");
    p.life = get<float>(s, "life", 0.8f, c, "particles");
    p.speed = get<float>(s, "speed", 3.f, c, "particles");
    p.size = get<float>(s, "size", 0.2f, c, "particles");
    // Zero is refused for life and size, but speed and gravity may be zero or negative within
    // their limits.
    positive(p.life, c, "particles.life");
    positive(p.size, c, "particles.size");
    p.gravity = get<float>(s, "gravity", -2.f, c, "particles");
    within(p.life, 1e4f, c, "particles.life");
    within(p.speed, 1e4f, c, "particles.speed");
    within(p.size, 1e4f, c, "particles.size");
    within(p.gravity, 1e4f, c, "particles.gravity");
    p.playOnStart = get<bool>(s, "playOnStart", false, c, "particles");
    if (s.contains("colors")) {
        if (!s["colors"].is_array()) c.fail("particles.colors", "expected an array of colours");
        // A given list replaces the emitter's starting colours; without the clear it would be
        // added to them.
        p.colors.clear();
        for (auto& cj : s["colors"]) p.colors.push_back(readColor(cj, c, "particles.colors"));
    }
}

void readImage(GameObject& o, const json& s, LoadContext& c) {
    o.image = std::make_unique<UIImage>();
    auto& im = *o.image;
    im.sprite = get<Sprite>(s, "picture", Sprite{}, c, "image");
    im.size = get<Vec2>(s, "size", Vec2{100, 100}, c, "image");
    positive(im.size, c, "image.size");
    within(im.size, 1e5f, c, "image.size");
    im.setFill(get<float>(s, "fill", 1.f, c, "image"));
    im.horizontalFill = get<bool>(s, "fillHorizontal", true, c, "image");
    im.enabled = get<bool>(s, "enabled", true, c, "image");
    im.blocksPointer = get<bool>(s, "blocksPointer", true, c, "image");
    im.modal = get<bool>(s, "modal", false, c, "image");
    if (s.contains("tint")) im.tint = readColor(s["tint"], c, "image.tint");
    im.virtualControl = get<std::string>(s, "virtual", "", c, "image");
    // Leaving the key out is fine, but a key written with an empty name is refused as a mistake.
    if (s.contains("virtual") && im.virtualControl.empty())
        c.fail("image.virtual", "expected \"joystick\" or a button name such as \"Jump\"");
}

// Reads everything but "target": the object it names may not have been read yet, so
// fillBehaviours() resolves it.
void readButton(GameObject& o, const json& s, LoadContext& c) {
    o.button = std::make_unique<UIButton>();
    // May stay empty; fillBehaviours() then looks for a behaviour on the target that has the
    // operation.
    o.button->behaviour = get<std::string>(s, "behaviour", "", c, "button");
    o.button->operation = get<std::string>(s, "operation", "", c, "button");
    if (o.button->operation.empty()) c.fail("button.operation", "a button needs an operation");
    // Set just when the scene gives it, so a button without an argument keeps the state it was
    // created with.
    if (s.contains("arg")) o.button->arg = get<int>(s, "arg", 0, c, "button");
    // A button on an object with an image covers that image unless it says otherwise; without one
    // it is 120 by 120.
    o.button->size = get<Vec2>(s, "size", o.image ? o.image->size : Vec2{120, 120}, c, "button");
    positive(o.button->size, c, "button.size");
    within(o.button->size, 1e5f, c, "button.size");
    o.button->interactable = get<bool>(s, "interactable", true, c, "button");
}

void readText(GameObject& o, const json& s, LoadContext& c) {
    o.text = std::make_unique<UIText>();
    o.text->text = get<std::string>(s, "text", "", c, "text");
    o.text->entry = get<std::string>(s, "entry", "", c, "text");
    // Either fixed words or an entry of the language file, never both. The entry is checked now,
    // but its words are filled in when the object is added to the scene. Without a checkText any
    // entry passes.
    if (!o.text->entry.empty()) {
        if (!o.text->text.empty()) c.fail("text.entry", "a text has either \"text\" or \"entry\"");
        std::string why = c.checkText ? c.checkText(o.text->entry) : "";
        if (!why.empty()) c.fail("text.entry", why);
    }
    o.text->size = get<float>(s, "size", 32.f, c, "text");
    positive(o.text->size, c, "text.size");
    within(o.text->size, 1e4f, c, "text.size");
    if (s.contains("color")) o.text->color = readColor(s["color"], c, "text.color");
}

void readCamera(GameObject& o, const json& s, LoadContext& c) {
    o.camera = std::make_unique<Camera>();
    o.camera->halfHeight = get<float>(s, "halfHeight", 5.f, c, "camera");
    // The limit in the next check takes care of the upper end, so together they leave values above
    // 0 up to 100000.
    if (o.camera->halfHeight <= 0) c.fail("camera.halfHeight", "expected a positive number");
    within(o.camera->halfHeight, 1e5f, c, "camera.halfHeight");
    if (s.contains("background")) o.camera->background = readColor(s["background"], c, "camera.background");
}

void readDarkness(GameObject& o, const json& s, LoadContext& c) {
    o.darkness = std::make_unique<Darkness>();
    auto& d = *o.darkness;
    d.radius = get<float>(s, "radius", 2.f, c, "darkness");
    within(d.radius, 1e3f, c, "darkness.radius");
    if (d.radius <= 0) c.fail("darkness.radius", "expected a radius above 0");
    d.soft = get<float>(s, "soft", 0.5f, c, "darkness");
    // Both ends are allowed: 0 and 1 are valid, and not-a-number is refused by the negated form.
    if (!(d.soft >= 0 && d.soft <= 1)) c.fail("darkness.soft", "expected 0 to 1");
    if (s.contains("color")) d.color = readColor(s["color"], c, "darkness.color");
    d.layer = get<std::string>(s, "layer", "Default", c, "darkness");
    d.order = get<int>(s, "order", 0, c, "darkness");
}

// One row of the table below: the key in an object's description, the keys allowed inside it, and
// the reader. readComponents() has checked that the value is an object with known keys before it
// calls read, so the readers do not check that again.
struct ComponentKind {
    const char* key;
    std::set<std::string> keys;
    void (*read)(GameObject&, const json&, LoadContext&);
};

// In this order: a button takes its default size from the image read before it.
const ComponentKind kComponents[] = {
    {"sprite", {"picture", "layer", "order", "size", "tint", "enabled", "flipX"}, readSprite},
    {"collider", {"shape", "size", "radius", "points", "offset", "trigger", "enabled",
                  "ignoreRaycast", "oneWay", "friction", "bounce", "density", "angle"}, readCollider},
    {"body", {"type", "gravityScale", "mass", "fixedRotation", "damping", "angularDamping",
              "bullet"}, readBody},
    {"audio", {"clip", "loop", "playOnStart", "mute", "volume"}, readAudio},
    {"animator", {"enabled", "flags", "clips"}, readAnimator},
    {"particles", {"burst", "life", "speed", "size", "gravity", "colors", "playOnStart"}, readParticles},
    {"image", {"picture", "size", "fill", "fillHorizontal", "tint", "enabled", "blocksPointer",
               "modal", "virtual"}, readImage},
    {"button", {"target", "behaviour", "operation", "arg", "size", "interactable"}, readButton},
    {"text", {"text", "entry", "size", "color"}, readText},
    {"camera", {"halfHeight", "background"}, readCamera},
    {"darkness", {"radius", "soft", "color", "layer", "order"}, readDarkness},
};

}  // namespace

// A null means no object and gives nullptr, but an id that is not found ends the load. Without a
// findObject in the context, no id is found.
std::shared_ptr<GameObject> loadObjectId(const json& j, LoadContext& c, const char* n) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) c.fail(n, "expected an object id, got " + typeOf(j));
    std::string id = j.get<std::string>();
    auto o = c.findObject ? c.findObject(id) : nullptr;
    if (!o) c.fail(n, "refers to object '" + id + "', which is not in the scene");
    return o;
}

// Goes through a LoadContext so that these errors read like those of the component readers. Object
// and field may be empty when the fault belongs to neither.
void SceneLoader::fail(const std::string& object, const std::string& field, const std::string& what) const {
    LoadContext c;
    c.file = label_;
    c.object = object;
    c.fail(field, what);
}

// Merges the shared files a scene uses, then applies its overrides, into one description.
json SceneLoader::expand(const json& scene, int depth) {
    if (!scene.is_object()) fail("", "", "expected a JSON object with \"objects\"");
    LoadContext c;
    c.file = label_;
    checkKeys(scene, kSceneKeys, c, "scene");
    // The result holds objects and templates and nothing else. "access" in a shared file passes
    // the key check but goes no further; load() reads it from the scene itself.
    json out = json::object();
    out["objects"] = json::array();
    out["templates"] = json::array();
    // The scene's own objects come first; shared ones (the frame's panels) after them, so
    // they draw and take touches above the activity.
    for (const char* k : {"objects", "templates"}) {
        if (!scene.contains(k)) continue;
        if (!scene[k].is_array()) fail("", k, "expected an array of objects");
        for (auto& o : scene[k]) out[k].push_back(o);
    }
    // Done before shared files and overrides come in. So "like" finds ids of its own file alone,
    // and an override of the object copied from does not reach the copies.
    resolveLikes(out);
    if (scene.contains("uses")) {
        // The scene is depth 0, and a file at depth 5 may no longer use others. This also ends a
        // circle of files that use one another.
        if (depth > 4) fail("", "uses", "shared files nest too deeply");
        const json& uses = scene["uses"];
        if (!uses.is_array()) fail("", "uses", "expected an array of file names");
        for (auto& u : uses) {
            if (!u.is_string()) fail("", "uses", "expected a file name");
            std::string name = u.get<std::string>();
            // An empty answer means the name is acceptable; otherwise it is the reason to show.
            std::string why = AssetCatalog::checkPath(name);
            if (!why.empty()) fail("", "uses", why);
            const std::string& dir = engine_.options().scenesDir;
            std::string p = (fs::path(dir) / name).string();
            // A link may not lead a shared file out of the scenes folder.
            if (!staysInside(dir, p)) fail("", "uses", "shared file '" + name + "' leaves the scenes folder");
            // Depth alone does not bound a file that uses the next one many times over: the
            // bytes read and the objects brought in are counted over the whole expansion.
            std::string text;
            std::string bad = readRegularFile(p, text);
            if (bad.empty()) {
                // Counted before parsing, in a member that all levels of the recursion share. A
                // file used twice is read and counted twice.
                sharedBytes_ += text.size();
                if (sharedBytes_ > kMaxSharedBytes)
                    fail("", "uses", "shared file '" + name + "' takes the shared files read past " +
                                         std::to_string(kMaxSharedBytes >> 10) + " KB");
            }
            json shared;
            // Parsed only if reading worked, so bad keeps the first reason.
            if (bad.empty()) bad = parseJson(text, shared);
            if (!bad.empty()) fail("", "uses", "shared file '" + name + "': " + bad);
            // Counted before the file is expanded, so a file with too many objects is refused
            // before it is copied. Wrong types are skipped here; expand() reports them.
            for (const char* k : {"objects", "templates"})
                if (shared.is_object() && shared.contains(k) && shared[k].is_array())
                    for (auto& o : shared[k]) sharedObjects_ += countObjects(o);
            if (sharedObjects_ > kMaxSharedObjects)
                fail("", "uses", "shared file '" + name + "' takes the objects of shared files past " +
                                     std::to_string(kMaxSharedObjects));
            // The shared file comes back with its own shared files and overrides already applied,
            // so changes made by the file that uses it come later and win.
            json sub = expand(shared, depth + 1);
            for (const char* k : {"objects", "templates"})
                for (auto& o : sub[k]) out[k].push_back(std::move(o));
        }
    }
    // Applied last, when the objects of shared files are in out, so a scene can change those too.
    if (scene.contains("overrides")) {
        const json& ov = scene["overrides"];
        if (!ov.is_object()) fail("", "overrides", "expected an object of changes by object id");
        for (auto& item : ov.items()) {
            const std::string& id = item.key();
            const json& change = item.value();
            if (!change.is_object()) fail(id, "overrides", "expected an object");
            // Find the object (also nested) by id.
            std::function<json*(json&)> findIn = [&](json& list) -> json* {
                for (auto& o : list) {
                    if (o.is_object() && stringAt(o, "id") == id) return &o;
                    if (o.is_object() && o.contains("children") && o["children"].is_array())
                        if (json* f = findIn(o["children"])) return f;
                }
                return nullptr;
            };
            json* target = findIn(out["objects"]);
            // Objects are searched before templates.
            if (!target) target = findIn(out["templates"]);
            if (!target) fail(id, "overrides", "no object with this id to change");
            // Likes were resolved above, so one added here would copy nothing.
            if (change.contains("like")) fail(id, "overrides", "an override cannot make an object like another");
            mergeObject(*target, change);
        }
    }
    return out;
}

// Objects written as another one of the same file ("like": ID) become a copy of that one's
// description, less its id, its children and a name that only repeated its id, with their
// own keys merged over it. "like" stays, so that errors can say which object was copied.
void SceneLoader::resolveLikes(json& file) {
    // Maps ids to the descriptions inside file, at any depth. If an id appears twice, the first is
    // kept here and readObject() reports the second.
    std::unordered_map<std::string, const json*> byId;
    for (const char* k : {"objects", "templates"})
        eachObject(std::as_const(file[k]), [&](const json& o) {
            std::string id = stringAt(o, "id");
            if (!id.empty()) byId.emplace(id, &o);
        });
    // Finished copies by the address of the object they were made for, so an object that several
    // others are like is worked out once.
    std::unordered_map<const json*, json> made;
    // The objects now being worked out, outermost first. Finding one of them again as a base means
    // the likes run in a circle.
    std::vector<const json*> chain;
    std::function<const json&(const json&)> resolve = [&](const json& o) -> const json& {
        // An object already replaced in file is found here as well, since it keeps its address.
        if (auto m = made.find(&o); m != made.end()) return m->second;
        std::string id = stringAt(o, "id");
        const json& like = o["like"];
        if (!like.is_string()) fail(id, "like", "expected the id of another object of this file");
        std::string baseId = like.get<std::string>();
        auto b = byId.find(baseId);
        if (b == byId.end()) fail(id, "like", "no object with the id '" + baseId + "' in this file");
        // A separate test, because the object itself joins the chain further down.
        if (b->second == &o) fail(id, "like", "an object cannot be like itself");
        // If A is like B and B is like A, A is in the chain when B is worked out, and B's base is
        // A: the search finds it and stops the recursion.
        if (std::find(chain.begin(), chain.end(), b->second) != chain.end())
            fail(id, "like", "'" + baseId + "' is, through its own like, like this object");
        if (chain.size() >= 64) fail(id, "like", "objects are made like one another more than 64 deep");
        chain.push_back(&o);
        // A base that is itself like another is completed first, so the copy holds the keys of the
        // whole chain. The copy is needed because the merge below changes it.
        json copy = b->second->contains("like") ? resolve(*b->second) : *b->second;
        chain.pop_back();
        for (const char* k : {"id", "children", "comment"}) copy.erase(k);
        // With a base whose id and name are both "lamp", the copy loses that name, and
        // readObject() falls back to the copy's own id. A name that differs from the id is passed
        // on.
        if (stringAt(copy, "name") == baseId) copy.erase("name");
        // The object's own children are left out of the merge and put back by the walk below.
        json own = o;
        own.erase("children");
        mergeObject(copy, own);
        // A file of short likes of one large object would otherwise grow without bound.
        likeBytes_ += copy.dump().size();
        if (likeBytes_ > kMaxLikeBytes)
            fail(id, "like", "copies of other objects pass " + std::to_string(kMaxLikeBytes >> 10) + " KB");
        // The reference stays good while further copies are added, as unordered_map does not move
        // its elements.
        return made.emplace(&o, std::move(copy)).first->second;
    };
    for (const char* k : {"objects", "templates"})
        eachObject(file[k], [&](json& o) {
            if (!o.contains("like")) return;
            // A copy, because the entry in made may still serve as the base of later objects.
            json own = resolve(o);
            // Its own children stay where they are, so that the copies below them find theirs.
            if (auto it = o.find("children"); it != o.end()) own["children"] = std::move(*it);
            o = std::move(own);
        });
}

void SceneLoader::readObject(const json& j, GameObject* parent, bool isTemplate,
                             std::vector<std::shared_ptr<GameObject>>& out) {
    LoadContext c;
    c.file = label_;
    if (!j.is_object()) c.fail("", "expected an object description, got " + typeOf(j));
    // An object without an id gets "#" and a running number, so errors can still point at it. A
    // non-string id is refused two lines on.
    std::string id = j.contains("id") && j["id"].is_string() ? j["id"].get<std::string>()
                                                             : "#" + std::to_string(autoId_++);
    if (j.contains("id") && !j["id"].is_string()) c.fail("id", "expected a string");
    c.object = id;
    c.like = stringAt(j, "like");
    checkKeys(j, kObjectKeys, c, "object");
    // Objects and templates share one set of ids, so a template cannot reuse the id of an object.
    if (byId_.count(id)) c.fail("id", "the id '" + id + "' is used twice");
    auto o = std::make_shared<GameObject>();
    o->sceneId = id;
    // Without a name an object is called by its id, numbered ones included.
    o->name = get<std::string>(j, "name", id, c, "object");
    o->tag = get<std::string>(j, "tag", "Untagged", c, "object");
    // Taken from the object it is nested in. A parent given by id is attached later and does not
    // pass this on.
    o->isUI = get<bool>(j, "ui", parent ? parent->isUI : false, c, "object");
    o->isTemplate = isTemplate;
    bool active = get<bool>(j, "active", true, c, "object");
    o->setActiveRaw(active);
    Vec3 position = get<Vec3>(j, "position", Vec3{}, c, "object");
    float rotation = get<float>(j, "rotation", 0.f, c, "object");
    Vec3 scale = get<Vec3>(j, "scale", Vec3{1, 1, 1}, c, "object");
    // With two numbers given, the depth is left unscaled.
    if (j.contains("scale") && j["scale"].is_array() && j["scale"].size() == 2) scale.z = 1;
    within(position, 1e5f, c, "position");
    within(rotation, 1e6f, c, "rotation");
    within(scale, 1e3f, c, "scale");
    o->setLocalPosition(position);
    o->setLocalRotation(rotation);
    o->setScale(scale);
    if (parent) o->setParent(parent, false);
    // Listed before its children are read, so the list has nested children behind their parents.
    byId_[id] = o;
    out.push_back(o);
    readComponents(*o, j);
    // Keeps a pointer into the expanded description, not a copy, so that JSON must stay alive and
    // unchanged until fillBehaviours() has run.
    pending_.push_back({o, &j});
    if (j.contains("children")) {
        if (!j["children"].is_array()) c.fail("children", "expected an array of objects");
        for (auto& ch : j["children"]) readObject(ch, o.get(), isTemplate, out);
    }
}

// Goes through kComponents in the table's order, not the order of the file, then adds the
// behaviours. This context has no findObject, so nothing read here may refer to another object.
void SceneLoader::readComponents(GameObject& o, const json& j) {
    LoadContext c;
    c.file = label_;
    c.object = o.sceneId;
    c.like = stringAt(j, "like");
    c.checkPicture = [this](const std::string& n) { return engine_.assets().checkPicture(n); };
    c.checkSound = [this](const std::string& n) { return engine_.assets().checkSound(n); };
    // Returns "" for a known entry, otherwise the reason, which differs when the assets have no
    // language at all.
    c.checkText = [this](const std::string& n) -> std::string {
        const AssetCatalog& a = engine_.assets();
        if (a.text(n)) return "";
        if (a.language().empty()) return "no text '" + n + "': the assets hold no language";
        return "no text '" + n + "' in lang/" + a.language() + "/texts.po";
    };
    for (const ComponentKind& kind : kComponents) {
        if (!j.contains(kind.key)) continue;
        const json& s = j[kind.key];
        if (!s.is_object()) c.fail(kind.key, "expected an object, got " + typeOf(s));
        for (auto& [k, v] : s.items())
            if (!kind.keys.count(k)) c.fail(std::string(kind.key) + "." + k, "unknown key");
        kind.read(o, s, c);
    }
    readBehaviours(o, j, c);
}

// Creates the behaviours without their field values. A field or button may refer to an object
// further down, so the values wait until each object has its behaviours.
void SceneLoader::readBehaviours(GameObject& o, const json& j, LoadContext& c) {
if (j.contains("behaviours")) {
    if (!j["behaviours"].is_array()) c.fail("behaviours", "expected an array");
    int i = 0;
    for (auto& bj : j["behaviours"]) {
        std::string p = "behaviours[" + std::to_string(i++) + "]";
        if (!bj.is_object() || !bj.contains("class") || !bj["class"].is_string())
            c.fail(p, "expected {\"class\": NAME, \"fields\": {...}}");
        for (auto& [k, v] : bj.items())
            if (k != "class" && k != "fields" && k != "enabled") c.fail(p + "." + k, "unknown key");
        std::string cls = bj["class"].get<std::string>();
        // Classes are looked up in the engine's registry; one not registered there cannot be used
        // by a scene.
        const ClassInfoBase* info = engine_.registry().find(cls);
        if (!info) c.fail(p, "unknown behaviour class '" + cls + "'");
        auto b = info->make();
        b->enabled = get<bool>(bj, "enabled", true, c, p);
        for (auto& f : info->fields)
            if (f.bindNames) f.bindNames(*b);
        // One behaviour for each entry, in the same order: fillBehaviours() pairs them up by
        // position.
        o.behaviours.push_back(std::move(b));
    }
}
}

// Second pass over one object; it needs every object to have been read, as byId_ must know all ids
// by now.
void SceneLoader::fillBehaviours(GameObject& o, const json& j) {
    LoadContext c;
    c.file = label_;
    c.object = o.sceneId;
    c.like = stringAt(j, "like");
    c.findObject = [this](const std::string& id) -> std::shared_ptr<GameObject> {
        auto it = byId_.find(id);
        return it == byId_.end() ? nullptr : it->second;
    };
    c.checkPicture = [this](const std::string& n) { return engine_.assets().checkPicture(n); };
    c.checkSound = [this](const std::string& n) { return engine_.assets().checkSound(n); };
    if (j.contains("parent")) {
        auto p = loadObjectId(j["parent"], c, "parent");
        // A null parent leaves the object where its nesting put it.
        if (p) {
            int depth = 0;
            // Walks up from the new parent before attaching. If A hangs under B and B now asks for
            // A as its parent, the walk from A meets B and is refused; a ring would make later
            // walks up the tree endless.
            for (GameObject* a = p.get(); a; a = a->parent()) {
                if (a == &o) c.fail("parent", "an object cannot be its own ancestor");
                if (++depth > 64) c.fail("parent", "objects nest more than 64 levels deep");
            }
            o.setParent(p.get(), false);
        }
    }
    if (o.button) {
        const json& bj = j["button"];
        auto t = bj.contains("target") ? loadObjectId(bj["target"], c, "button.target") : nullptr;
        // A missing target and a null one are refused alike.
        if (!t) c.fail("button.target", "a button needs a target object id");
        o.button->target = ObjRef(t);
        // The operation must exist on the target's behaviour, now rather than at the click.
        Behaviour* b = o.button->behaviour.empty() ? nullptr : t->behaviourByClass(o.button->behaviour);
        // With no class named, the first behaviour of the target that has the operation is taken,
        // and its class is stored in the button. A named class skips this search even if it was
        // not found.
        if (!b && o.button->behaviour.empty())
            for (auto& cand : t->behaviours)
                if (cand->classInfo().method(o.button->operation)) {
                    b = cand.get();
                    o.button->behaviour = cand->className();
                    break;
                }
        if (!b)
            c.fail("button", "target '" + t->sceneId + "' has no behaviour " +
                                 (o.button->behaviour.empty() ? "with operation " + o.button->operation
                                                              : o.button->behaviour));
        // The search above has already matched the operation; this matters for a class named by
        // the scene.
        const MethodInfo* m = b->classInfo().method(o.button->operation);
        if (!m) c.fail("button.operation", o.button->behaviour + " has no operation '" + o.button->operation + "'");
    }
    if (!j.contains("behaviours")) return;
    size_t i = 0;
    for (auto& bj : j["behaviours"]) {
        // The position in the JSON array is the position in o.behaviours, because readBehaviours()
        // made one for each entry.
        Behaviour& b = *o.behaviours[i];
        c.behaviour = b.className();
        if (bj.contains("fields")) {
            const json& fields = bj["fields"];
            if (!fields.is_object()) c.fail("fields", "expected an object of field values");
            for (auto& [name, value] : fields.items()) {
                const FieldInfo* f = b.classInfo().field(name);
                if (!f) c.fail(name, "unknown field");
                // Setting a value shared by the whole class from one object would change it for
                // all of them.
                if (f->isStatic || !f->load) c.fail(name, "is class-wide and cannot be set by a scene");
                f->load(b, value, c);
            }
        }
        for (auto& f : b.classInfo().fields)
            if (f.bindNames) f.bindNames(b);
        ++i;
    }
}

// The scene's word on how it is played by keys or switches: what is held all along,
// what each switch does, how a press tilts or shakes, extra places for lifted items.
SceneAccess SceneLoader::readAccess(const json& a) const {
    LoadContext c;
    c.file = label_;
    SceneAccess out;
    if (!a.is_object()) c.fail("access", "expected an object");
    checkKeys(a, {"walk", "rest", "switch", "leans", "marks", "shake", "places", "items", "carry", "comment"},
              c, "access");
    // Shared by walk, rest and the switch actions: just the two known axes, each from -1 to 1. The
    // range is tested on the double, before it is narrowed to a float.
    auto axes = [&](const json& j, const std::string& field) {
        std::map<std::string, float> m;
        if (!j.is_object()) c.fail(field, "expected an object of axis names and values");
        for (auto& [k, v] : j.items()) {
            if (k != "Horizontal" && k != "Vertical") c.fail(field, "expected the axis Horizontal or Vertical, got '" + k + "'");
            if (!v.is_number() || !(std::fabs(v.get<double>()) <= 1)) c.fail(field + "." + k, "expected a value from -1 to 1");
            m[k] = v.get<float>();
        }
        return m;
    };
    if (a.contains("walk")) out.walk = axes(a["walk"], "access.walk");
    if (a.contains("rest")) out.rest = axes(a["rest"], "access.rest");
    if (a.contains("switch")) {
        const json& sw = a["switch"];
        if (!sw.is_array() || sw.empty() || sw.size() > 2) c.fail("access.switch", "expected one or two actions");
        for (size_t i = 0; i < sw.size(); ++i) {
            std::string f = "access.switch[" + std::to_string(i) + "]";
            const json& aj = sw[i];
            if (!aj.is_object()) c.fail(f, "expected an object");
            checkKeys(aj, {"button", "axes", "seconds"}, c, f);
            SceneAccess::Action act;
            act.button = get<std::string>(aj, "button", "", c, f);
            // An empty button passes here, and the test after the axes demands that at least one
            // of the two is given.
            if (!act.button.empty() && act.button != "Jump" && act.button != "Fire1")
                c.fail(f + ".button", "expected Jump or Fire1, got '" + act.button + "'");
            if (aj.contains("axes")) act.axes = axes(aj["axes"], f + ".axes");
            // The fallback is the value a new Action starts with.
            act.seconds = get<float>(aj, "seconds", act.seconds, c, f);
            if (!(act.seconds > 0 && act.seconds <= 5)) c.fail(f + ".seconds", "expected seconds above 0, at most 5");
            if (act.button.empty() && act.axes.empty()) c.fail(f, "expected a button or axes");
            out.actions.push_back(act);
        }
    }
    if (a.contains("leans")) {
        const json& l = a["leans"];
        if (!l.is_array() || l.empty()) c.fail("access.leans", "expected an array of [x, y] tilts");
        for (size_t i = 0; i < l.size(); ++i) {
            std::string f = "access.leans[" + std::to_string(i) + "]";
            if (!l[i].is_array() || l[i].size() != 2 || !l[i][0].is_number() || !l[i][1].is_number())
                c.fail(f, "expected [x, y] in g");
            Vec2 v{l[i][0].get<float>(), l[i][1].get<float>()};
            // The length of the tilt counts, not each number: [0.8, 0.8] is about 1.13 g and is
            // refused, though both numbers are below 1.
            if (!(v.length() <= 1)) c.fail(f, "expected a tilt of at most 1 g");
            out.leans.push_back(v);
        }
    }
    out.shake = get<bool>(a, "shake", false, c, "access");
    // A missing key leaves the list empty; what is there must be all strings.
    auto names = [&](const char* key, std::vector<std::string>& into) {
        if (!a.contains(key)) return;
        std::string f = std::string("access.") + key;
        if (!a[key].is_array()) c.fail(f, "expected an array of object names");
        for (auto& p : a[key]) {
            if (!p.is_string()) c.fail(f, "expected an array of object names");
            into.push_back(p.get<std::string>());
        }
    };
    names("places", out.places);
    names("items", out.items);
    names("marks", out.marks);
    // Marks go with leans one to one, so both must have been read by now. Leaving marks out
    // altogether is allowed.
    if (!out.marks.empty() && out.marks.size() != out.leans.size())
        c.fail("access.marks", "expected one object name per lean (" + std::to_string(out.leans.size()) +
                                   "), got " + std::to_string(out.marks.size()));
    if (a.contains("carry")) {
        const json& cj = a["carry"];
        if (!cj.is_object()) c.fail("access.carry", "expected an object with item and to");
        checkKeys(cj, {"item", "to"}, c, "access.carry");
        out.carry.item = get<std::string>(cj, "item", "", c, "access.carry");
        // Once "carry" is written, both the item and at least one place to take it are required.
        if (out.carry.item.empty()) c.fail("access.carry.item", "expected the name of the object carried");
        if (!cj.contains("to") || !cj["to"].is_array() || cj["to"].empty())
            c.fail("access.carry.to", "expected an array of object names");
        for (auto& p : cj["to"]) {
            if (!p.is_string()) c.fail("access.carry.to", "expected an array of object names");
            out.carry.to.push_back(p.get<std::string>());
        }
    }
    return out;
}

// The order matters: expand, read all objects, fill them in, then check and sort the finished
// tree.
LoadedScene SceneLoader::load(const json& scene) {
    // Held in a local to the end, because pending_ points into it.
    json full = expand(scene, 0);
    LoadedScene out;
    // Read from the scene as given, since the expanded description has no access part.
    if (scene.is_object() && scene.contains("access")) out.access = readAccess(scene["access"]);
    for (auto& oj : full["objects"]) readObject(oj, nullptr, false, out.objects);
    for (auto& tj : full["templates"]) readObject(tj, nullptr, true, out.templates);
    // Runs after both loops, so references work in either direction between earlier and later
    // objects.
    for (auto& p : pending_) fillBehaviours(*p.obj, *p.desc);
    // No scene nests deeper; a bound keeps the ordering below shallow and quick.
    for (auto& o : out.objects) {
        int depth = 0;
        for (GameObject* a = o->parent(); a; a = a->parent())
            if (++depth > 64) fail(o->sceneId, "parent", "objects nest more than 64 levels deep");
    }
    // Parents may be given by id after the fact; keep parents before children.
    std::unordered_map<GameObject*, std::shared_ptr<GameObject>> own;
    // A parent is known by raw pointer alone; this finds the shared_ptr to put into the list.
    for (auto& q : out.objects) own[q.get()] = q;
    std::vector<std::shared_ptr<GameObject>> ordered;
    std::set<GameObject*> placed;
    // Places an object's parent first, by recursion, and otherwise keeps the order of the list.
    // With door (child of frame), frame, lamp the result is frame, door, lamp. It ends because
    // rings were refused above.
    std::function<void(const std::shared_ptr<GameObject>&)> place = [&](const std::shared_ptr<GameObject>& o) {
        if (placed.count(o.get())) return;
        if (o->parent()) {
            auto it = own.find(o->parent());
            // A parent that is not among the scene's objects is passed over here and reported by
            // the check on templates below.
            if (it != own.end()) place(it->second);
        }
        placed.insert(o.get());
        ordered.push_back(o);
    };
    for (auto& o : out.objects) place(o);
    out.objects = std::move(ordered);
    // Templates and scene objects may not be mixed in one tree. Nested children share the kind of
    // their parent, so this concerns parents given by id.
    for (auto& t : out.templates)
        if (t->parent() && !t->parent()->isTemplate)
            fail(t->sceneId, "parent", "a template cannot have a scene object as parent");
    for (auto& o : out.objects)
        if (o->parent() && o->parent()->isTemplate)
            fail(o->sceneId, "parent", "a scene object cannot be a child of a template");
    // The single carried item is put in a list so that it goes through the same check as the
    // others.
    std::vector<std::string> carried;
    if (out.access.carried()) carried.push_back(out.access.carry.item);
    const std::pair<const char*, const std::vector<std::string>*> named[] = {
        {"access.places", &out.access.places}, {"access.items", &out.access.items},
        {"access.marks", &out.access.marks},   {"access.carry.item", &carried},
        {"access.carry.to", &out.access.carry.to}};
    for (auto& [field, list] : named)
        for (auto& name : *list) {
            // Compared with the name, not the id, and among scene objects at any depth; a template
            // of that name does not count.
            bool there = std::any_of(out.objects.begin(), out.objects.end(),
                                     [&](auto& o) { return o->name == name; });
            if (!there) fail("", field, "no object named '" + name + "'");
        }
    return out;
}

}  // namespace sp
