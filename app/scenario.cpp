#include "app/scenario.h"

#include <cmath>
#include <iostream>
#include <sstream>

namespace sp {

namespace {

std::vector<std::string> tokenize(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false, any = false;
    for (char ch : line) {
        if (ch == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (ch == ' ' || ch == '\t')) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += ch;
            any = true;
        }
    }
    if (any) out.push_back(cur);
    return out;
}

bool parseFloat(const std::string& s, float& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtof(s.c_str(), &end);
    return end && *end == 0 && std::isfinite(v);
}

bool parseInt(const std::string& s, int& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    long l = std::strtol(s.c_str(), &end, 10);
    if (!end || *end != 0 || l < -1000000000L || l > 1000000000L) return false;
    v = int(l);
    return true;
}

bool parsePair(const std::string& s, Vec2& v) {
    auto c = s.find(',');
    if (c == std::string::npos) return false;
    return parseFloat(s.substr(0, c), v.x) && parseFloat(s.substr(c + 1), v.y);
}

bool parseVec(const std::string& s, std::vector<float>& out) {
    out.clear();
    std::stringstream ss(s);
    std::string part;
    while (std::getline(ss, part, ',')) {
        float f;
        if (!parseFloat(part, f)) return false;
        out.push_back(f);
    }
    return !out.empty();
}

std::string fmt(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

std::string showJson(const nlohmann::json& j) {
    if (j.is_string()) return j.get<std::string>();
    if (j.is_array()) {
        std::string s;
        for (size_t i = 0; i < j.size(); ++i) s += (i ? "," : "") + showJson(j[i]);
        return s;
    }
    if (j.is_number_float()) return fmt(j.get<float>());
    return j.dump();
}

}  // namespace

ScenarioRunner::ScenarioRunner(Engine& engine, std::string file, std::ostream& out)
    : engine_(engine), file_(std::move(file)), out_(out) {
    raw_.pointer = engine.screenSize() / 2;
    // An engine that already shows a scene goes on with it.
    sceneLoaded_ = engine.activeSceneIndex() >= 0;
    logMark_ = engine_.console().lines().size();
}

const char* ScenarioRunner::help() {
    return R"(Scenario files: one command a line, '#' starts a comment.

  load N                 load the scene with build index N (a run starts on scene 0 unless told)
  frames N | wait S      run N frames | frames for S seconds
  dt S | seed N          frame time (default 1/60 s) | random seed
  press P | move P | release | tap P | drag P P [FRAMES]
                         the pointer (drag: press, FRAMES moves along a finger-like
                         path, default 10, release; the dragged item ends at the 2nd P)
  fingers N              the number of touches on the screen
  key back | key NAME    a key going down this frame (back = the back key)
  axis NAME V | button NAME      the device's own axes and buttons
  vaxis NAME V | vbutton NAME    the on-screen (virtual) controls
  tilt X Y Z | shake     the accelerometer (in g)
  click OBJ              press the UI button on that object
  pause-app | resume-app the app going to the background and back
  expect scene N | expect timescale V
  expect active OBJ | expect inactive OBJ | expect gone OBJ
  expect position OBJ X,Y [TOL]      world position (default tolerance 0.01)
  expect value REF V     REF is Class#K.field or Class.field (also Class.field[I]); numbers
                         within 1e-4, true/false, vectors x,y,z, an object's name or none
  expect sprite OBJ NAME | expect layer OBJ NAME | expect scale OBJ X,Y
  expect sound CLIP | expect nosound CLIP     since the previous sound check
  expect log TEXT | expect nolog TEXT         since the previous log check (a found line
                         moves the mark just past it, so successive checks follow the order)
  expect pref KEY | expect nopref KEY
  expect count TAG N     active objects with that tag
  expect flag OBJ NAME true|false    an animator flag of that object
  print OBJ              dump an object and its behaviours' fields
  prefs set KEY V | prefs clear

Objects (OBJ): NAME (active first), Class#K (K-th carrier of Class, from 0),
  Class.field, Class#K.field, Class.field[I] (the object the field refers to),
  button:OPERATION (the active button bound to it). Quote names with spaces: "a b".
Places (P): OBJ, x,y (world units), px:x,y (screen pixels), each optionally +DX,DY in world
  units (for example door+0.5,0 or door+-0.5,0).
)";
}

void ScenarioRunner::fail(const std::string& what) {
    ++failures_;
    out_ << file_ << ":" << line_ << ": " << what << std::endl;
}

void ScenarioRunner::ensureScene() {
    if (sceneLoaded_) return;
    sceneLoaded_ = true;
    std::string e = engine_.loadScene(startScene);
    if (!e.empty()) fail("expected scene " + std::to_string(startScene) + " to load, got: " + e);
}

void ScenarioRunner::frame() {
    ensureScene();
    raw_.fingers.clear();
    if (pointerDown_) {
        raw_.fingers.push_back({0, raw_.pointer});
        for (int i = 0; i < extraFingers_; ++i)
            raw_.fingers.push_back({i + 1, raw_.pointer + Vec2{40.f * float(i + 1), 40}});
    } else {
        for (int i = 0; i < extraFingers_; ++i) raw_.fingers.push_back({i + 1, {100.f + 40 * float(i), 100}});
    }
    engine_.setInput(raw_);
    engine_.tick(dt_);
}

void ScenarioRunner::frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

Vec2 ScenarioRunner::screenOf(const GameObject& o) const {
    return o.isUI ? o.position().xy() : engine_.worldToScreen(o.position());
}

// Class#K, Class#K.field, Class.field[I]: which class, which carrier, which field and entry.
bool ScenarioRunner::parseRef(const std::string& form, Ref& r, std::string& why) const {
    auto cut = form.find_first_of("#.");
    if (cut == std::string::npos) return false;
    r.cls = form.substr(0, cut);
    r.info = engine_.registry().find(r.cls);
    if (!r.info) return false;
    std::string rest = form.substr(cut);
    r.k = 0;
    if (rest[0] == '#') {
        size_t end = rest.find('.', 1);
        if (!parseInt(rest.substr(1, end == std::string::npos ? std::string::npos : end - 1), r.k) || r.k < 0) {
            why = "bad index in '" + form + "'";
            return false;
        }
        rest = end == std::string::npos ? "" : rest.substr(end);
    }
    r.field.clear();
    r.idx = -1;
    if (!rest.empty()) {
        r.field = rest.substr(1);
        auto br = r.field.find('[');
        if (br != std::string::npos) {
            if (r.field.back() != ']' || !parseInt(r.field.substr(br + 1, r.field.size() - br - 2), r.idx) ||
                r.idx < 0) {
                why = "bad entry in '" + form + "'";
                return false;
            }
            r.field = r.field.substr(0, br);
        }
    }
    return true;
}

Behaviour* ScenarioRunner::carrier(const Ref& r, std::string& why) const {
    int seen = 0;
    for (auto& o : engine_.objects()) {
        if (o->destroyed) continue;
        Behaviour* b = o->behaviourByClass(r.cls);
        if (b && seen++ == r.k) return b;
    }
    why = "no object #" + std::to_string(r.k) + " carries " + r.cls;
    return nullptr;
}

GameObject* ScenarioRunner::resolveObject(const std::string& form, std::string& why) const {
    if (form.rfind("button:", 0) == 0) {
        std::string op = form.substr(7);
        GameObject* inactive = nullptr;
        for (auto& o : engine_.objects()) {
            if (o->destroyed || !o->button || o->button->operation != op) continue;
            if (o->activeInHierarchy()) return o.get();
            if (!inactive) inactive = o.get();
        }
        if (!inactive) why = "no button bound to " + op;
        return inactive;
    }
    Ref r;
    if (!parseRef(form, r, why)) {
        if (!why.empty()) return nullptr;
        if (GameObject* o = engine_.find(form)) return o;
        why = "no object named '" + form + "'";
        return nullptr;
    }
    Behaviour* b = carrier(r, why);
    if (!b) return nullptr;
    if (r.field.empty()) return &b->gameObject();
    const FieldInfo* f = r.info->field(r.field);
    if (!f || !f->objects) {
        why = r.cls + " has no field '" + r.field + "'";
        return nullptr;
    }
    auto objs = f->objects(*b);
    if (objs.empty()) {
        why = r.cls + "." + r.field + " refers to no object";
        return nullptr;
    }
    size_t idx = r.idx < 0 ? 0 : size_t(r.idx);
    if (idx >= objs.size()) {
        why = r.cls + "." + r.field + " has " + std::to_string(objs.size()) + " entries";
        return nullptr;
    }
    if (!objs[idx]) why = form + " is none";
    return objs[idx];
}

std::optional<Vec2> ScenarioRunner::resolvePlace(const std::string& place, std::string& why) const {
    Vec2 v;
    if (place.rfind("px:", 0) == 0) {
        if (parsePair(place.substr(3), v)) return v;
        why = "bad screen place '" + place + "'";
        return std::nullopt;
    }
    if (parsePair(place, v)) return engine_.worldToScreen(Vec3{v.x, v.y, 0});
    std::string obj = place;
    Vec2 off;
    auto plus = place.rfind('+');
    if (plus != std::string::npos && plus > 0 && parsePair(place.substr(plus + 1), off)) obj = place.substr(0, plus);
    GameObject* o = resolveObject(obj, why);
    if (!o) return std::nullopt;
    if (o->isUI) return o->position().xy() + Vec2{off.x * engine_.pixelsPerUnit(), -off.y * engine_.pixelsPerUnit()};
    return engine_.worldToScreen(o->position() + Vec3{off.x, off.y, 0});
}

std::optional<nlohmann::json> ScenarioRunner::fieldValue(const std::string& ref, std::string& why) const {
    Ref r;
    if (!parseRef(ref, r, why) || r.field.empty()) {
        if (why.empty()) {
            auto cut = ref.find_first_of("#.");
            why = cut != std::string::npos && !engine_.registry().find(ref.substr(0, cut))
                      ? "no behaviour class '" + ref.substr(0, cut) + "'"
                      : "expected Class#K.field or Class.field, got '" + ref + "'";
        }
        return std::nullopt;
    }
    const FieldInfo* f = r.info->field(r.field);
    if (!f) {
        why = r.cls + " has no field '" + r.field + "'";
        return std::nullopt;
    }
    nlohmann::json value;
    if (f->isStatic) {
        auto tmp = r.info->make();
        value = f->dump(*tmp);
    } else {
        Behaviour* b = carrier(r, why);
        if (!b) return std::nullopt;
        value = f->dump(*b);
    }
    if (r.idx >= 0) {
        if (!value.is_array() || size_t(r.idx) >= value.size()) {
            why = ref + " has no entry " + std::to_string(r.idx);
            return std::nullopt;
        }
        value = value[size_t(r.idx)];
    }
    return value;
}

void ScenarioRunner::setPointer(Vec2 screen, bool down) {
    raw_.pointer = screen;
    pointerDown_ = down;
}

int ScenarioRunner::run(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    line_ = 0;
    while (std::getline(in, line)) {
        ++line_;
        auto hash = line.find('#');
        // '#' inside Class#K is not a comment: only a '#' at the start or after a space.
        while (hash != std::string::npos && hash > 0 && line[hash - 1] != ' ' && line[hash - 1] != '\t')
            hash = line.find('#', hash + 1);
        std::string body = hash == std::string::npos ? line : line.substr(0, hash);
        auto t = tokenize(body);
        if (t.empty()) continue;
        // The text after the first two words, for commands that take free text.
        std::string rest;
        {
            size_t pos = body.find_first_not_of(" \t");
            for (int w = 0; w < 2 && pos != std::string::npos; ++w) {
                pos = body.find_first_of(" \t", pos);
                if (pos != std::string::npos) pos = body.find_first_not_of(" \t", pos);
            }
            if (pos != std::string::npos) {
                rest = body.substr(pos);
                while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
                    rest.pop_back();
            }
        }
        runLine(t, rest);
        if (engine_.quitRequested()) {
            out_ << file_ << ":" << line_ << ": the game quit" << std::endl;
            break;
        }
    }
    return failures_;
}

void ScenarioRunner::runLine(const std::vector<std::string>& t, const std::string& rest) {
    const std::string& c = t[0];
    auto need = [&](size_t n) {
        if (t.size() < n + 1) {
            fail("'" + c + "' needs " + std::to_string(n) + " argument" + (n == 1 ? "" : "s"));
            return false;
        }
        return true;
    };
    auto place = [&](const std::string& p) -> std::optional<Vec2> {
        ensureScene();  // a place is looked up in the scene the run starts on
        std::string why;
        auto v = resolvePlace(p, why);
        if (!v) fail("expected a place, got '" + p + "': " + why);
        return v;
    };
    int n = 0;
    float f = 0;
    if (c == "load") {
        if (!need(1)) return;
        if (!parseInt(t[1], n)) return fail("expected a build index, got '" + t[1] + "'");
        sceneLoaded_ = true;
        std::string e = engine_.loadScene(n);
        if (!e.empty()) fail("expected scene " + t[1] + " to load, got: " + e);
    } else if (c == "frames") {
        if (!need(1)) return;
        if (!parseInt(t[1], n) || n < 0) return fail("expected a frame count, got '" + t[1] + "'");
        frames(n);
    } else if (c == "wait") {
        if (!need(1)) return;
        if (!parseFloat(t[1], f) || f < 0) return fail("expected seconds, got '" + t[1] + "'");
        frames(int(std::ceil(f / dt_ - 1e-4)));
    } else if (c == "dt") {
        if (!need(1)) return;
        if (!parseFloat(t[1], f) || f <= 0 || f > 1) return fail("expected a frame time in (0, 1], got '" + t[1] + "'");
        dt_ = f;
    } else if (c == "seed") {
        if (!need(1)) return;
        if (!parseInt(t[1], n)) return fail("expected a seed, got '" + t[1] + "'");
        engine_.seed(std::uint32_t(n));
    } else if (c == "press" || c == "move") {
        if (!need(1)) return;
        auto p = place(t[1]);
        if (!p) return;
        setPointer(*p, c == "press" ? true : pointerDown_);
        frame();
    } else if (c == "release") {
        pointerDown_ = false;
        frame();
    } else if (c == "tap") {
        if (!need(1)) return;
        auto p = place(t[1]);
        if (!p) return;
        setPointer(*p, true);
        frame();
        pointerDown_ = false;
        frame();
    } else if (c == "drag") {
        if (!need(2)) return;
        auto a = place(t[1]);
        if (!a) return;
        int steps = 10;
        if (t.size() > 3 && (!parseInt(t[3], steps) || steps < 1))
            return fail("expected a frame count, got '" + t[3] + "'");
        setPointer(*a, true);
        frame();
        for (int i = 1; i <= steps; ++i) {
            // The destination is looked up each frame: it may move while we drag.
            auto b = place(t[2]);
            if (!b) return;
            // A finger's path: slow off the mark, fast in the middle, slow onto the place.
            float k = float(i) / float(steps);
            float eased = i == steps ? 1.f : 0.5f - 0.5f * std::cos(k * 3.14159265f);
            raw_.pointer = *a + (*b - *a) * eased;
            frame();
        }
        pointerDown_ = false;
        frame();
    } else if (c == "fingers") {
        if (!need(1)) return;
        if (!parseInt(t[1], n) || n < 0 || n > 10) return fail("expected 0 to 10 fingers, got '" + t[1] + "'");
        // The first finger is the pointer; the rest are extra touches.
        extraFingers_ = pointerDown_ ? std::max(0, n - 1) : n;
    } else if (c == "key") {
        if (!need(1)) return;
        raw_.keysHeld.insert(t[1]);
        frame();
        raw_.keysHeld.erase(t[1]);
    } else if (c == "axis" || c == "vaxis") {
        if (!need(2)) return;
        if (!parseFloat(t[2], f)) return fail("expected a value, got '" + t[2] + "'");
        (c == "axis" ? raw_.axes : raw_.virtualAxes)[t[1]] = f;
    } else if (c == "button" || c == "vbutton") {
        if (!need(1)) return;
        auto& held = c == "button" ? raw_.buttonsHeld : raw_.virtualButtonsHeld;
        held.insert(t[1]);
        frame();
        held.erase(t[1]);
    } else if (c == "tilt") {
        if (!need(3)) return;
        Vec3 a;
        if (!parseFloat(t[1], a.x) || !parseFloat(t[2], a.y) || !parseFloat(t[3], a.z))
            return fail("expected X Y Z in g");
        raw_.acceleration = a;
    } else if (c == "shake") {
        Vec3 rest3 = raw_.acceleration;
        for (int i = 0; i < 6; ++i) {
            raw_.acceleration = Vec3{i % 2 ? -3.f : 3.f, i % 2 ? 2.f : -2.f, -1};
            frame();
        }
        raw_.acceleration = rest3;
    } else if (c == "click") {
        if (!need(1)) return;
        ensureScene();
        std::string why;
        GameObject* o = resolveObject(t[1], why);
        if (!o) return fail("expected a button to click, got: " + why);
        if (!engine_.clickButton(*o)) return fail("expected '" + t[1] + "' to be an active button, it is not");
        frame();
    } else if (c == "pause-app" || c == "resume-app") {
        ensureScene();
        engine_.setAppPaused(c == "pause-app");
    } else if (c == "prefs") {
        if (!need(1)) return;
        if (t[1] == "clear") {
            engine_.prefs().deleteAll();
        } else if (t[1] == "set") {
            if (!need(3)) return;
            if (!parseInt(t[3], n)) return fail("expected an integer value, got '" + t[3] + "'");
            engine_.prefs().setInt(t[2], n);
        } else {
            fail("expected 'prefs set KEY V' or 'prefs clear'");
        }
    } else if (c == "print") {
        if (!need(1)) return;
        ensureScene();
        std::string why;
        GameObject* o = resolveObject(t[1], why);
        if (!o) return fail("expected an object to print, got: " + why);
        Vec3 p = o->position();
        out_ << "object '" << o->name << "' tag " << o->tag << (o->activeInHierarchy() ? " active" : " inactive")
             << " at " << p.x << "," << p.y << "," << p.z << "\n";
        for (auto& b : o->behaviours) {
            out_ << "  " << b->className() << (b->enabled ? "" : " (disabled)") << "\n";
            for (auto& fi : b->classInfo().fields) out_ << "    " << fi.name << " = " << showJson(fi.dump(*b)) << "\n";
        }
        out_.flush();
    } else if (c == "expect") {
        if (!need(1)) return;
        ensureScene();
        expect(t, rest);
    } else {
        fail("unknown command '" + c + "' (see --help-script)");
    }
}

void ScenarioRunner::expect(const std::vector<std::string>& t, const std::string& rest) {
    const std::string& what = t[1];
    auto need = [&](size_t n) {
        if (t.size() < n + 2) {
            fail("'expect " + what + "' needs " + std::to_string(n) + " argument" + (n == 1 ? "" : "s"));
            return false;
        }
        return true;
    };
    std::string why;
    int n = 0;
    float f = 0;
    if (what == "scene") {
        if (!need(1) || !parseInt(t[2], n)) return fail("expected 'expect scene N'");
        if (engine_.activeSceneIndex() != n)
            fail("expected scene " + t[2] + ", got scene " + std::to_string(engine_.activeSceneIndex()));
    } else if (what == "timescale") {
        if (!need(1) || !parseFloat(t[2], f)) return fail("expected 'expect timescale V'");
        if (std::fabs(engine_.timeScale() - f) > 1e-4f)
            fail("expected time scale " + t[2] + ", got " + fmt(engine_.timeScale()));
    } else if (what == "active" || what == "inactive" || what == "gone") {
        if (!need(1)) return;
        GameObject* o = resolveObject(t[2], why);
        if (what == "gone") {
            if (o) fail("expected " + t[2] + " gone, it is still there");
        } else if (!o) {
            fail("expected " + t[2] + " " + what + ", got: " + why);
        } else if (o->activeInHierarchy() != (what == "active")) {
            fail("expected " + t[2] + " " + what + ", got " + (o->activeInHierarchy() ? "active" : "inactive"));
        }
    } else if (what == "position") {
        if (!need(2)) return;
        Vec2 want;
        if (!parsePair(t[3], want)) return fail("expected X,Y, got '" + t[3] + "'");
        float tol = 0.01f;
        if (t.size() > 4 && !parseFloat(t[4], tol)) return fail("expected a tolerance, got '" + t[4] + "'");
        GameObject* o = resolveObject(t[2], why);
        if (!o) return fail("expected " + t[2] + " at " + t[3] + ", got: " + why);
        Vec3 p = o->position();
        if (std::fabs(p.x - want.x) > tol || std::fabs(p.y - want.y) > tol)
            fail("expected " + t[2] + " at " + t[3] + ", got " + fmt(p.x) + "," + fmt(p.y));
    } else if (what == "value") {
        if (!need(2)) return;
        auto v = fieldValue(t[2], why);
        if (!v) return fail("expected " + t[2] + " = " + t[3] + ", got: " + why);
        const std::string& want = t[3];
        std::string got = showJson(*v);
        bool ok = false;
        std::vector<float> nums;
        if (v->is_boolean()) {
            ok = (want == "true" && v->get<bool>()) || (want == "false" && !v->get<bool>());
        } else if (v->is_number()) {
            ok = parseFloat(want, f) && std::fabs(v->get<double>() - double(f)) <= 1e-4;
        } else if (v->is_array() && parseVec(want, nums)) {
            ok = true;
            for (size_t i = 0; i < v->size(); ++i) {
                float want_i = i < nums.size() ? nums[i] : 0.f;
                if (!(*v)[i].is_number() || std::fabs((*v)[i].get<double>() - double(want_i)) > 1e-4) ok = false;
            }
            if (nums.size() > v->size()) ok = false;
        } else if (v->is_string()) {
            ok = v->get<std::string>() == want;
        }
        if (!ok) fail("expected " + t[2] + " = " + want + ", got " + got);
    } else if (what == "sprite" || what == "layer") {
        if (!need(2)) return;
        GameObject* o = resolveObject(t[2], why);
        if (!o) return fail("expected " + what + " of " + t[2] + ", got: " + why);
        std::string got;
        if (what == "sprite")
            got = o->sprite ? o->sprite->sprite.name : (o->image ? o->image->sprite.name : "(no sprite)");
        else
            got = o->sprite ? o->sprite->layer : "(no sprite)";
        if (got != t[3]) fail("expected " + what + " of " + t[2] + " " + t[3] + ", got " + got);
    } else if (what == "scale") {
        if (!need(2)) return;
        Vec2 want;
        if (!parsePair(t[3], want)) return fail("expected X,Y, got '" + t[3] + "'");
        GameObject* o = resolveObject(t[2], why);
        if (!o) return fail("expected scale of " + t[2] + ", got: " + why);
        if (std::fabs(o->localScale.x - want.x) > 1e-4f || std::fabs(o->localScale.y - want.y) > 1e-4f)
            fail("expected scale of " + t[2] + " " + t[3] + ", got " + fmt(o->localScale.x) + "," + fmt(o->localScale.y));
    } else if (what == "sound" || what == "nosound") {
        if (!need(1)) return;
        auto& s = engine_.soundsStarted();
        bool found = false;
        for (size_t i = soundMark_; i < s.size(); ++i)
            if (s[i] == t[2]) found = true;
        soundMark_ = s.size();
        if (what == "sound" && !found) fail("expected sound " + t[2] + ", got none");
        if (what == "nosound" && found) fail("expected no sound " + t[2] + ", got it");
    } else if (what == "log" || what == "nolog") {
        if (rest.empty()) return fail("'expect " + what + "' needs a text");
        auto& lines = engine_.console().lines();
        bool found = false;
        size_t next = logMark_;  // a line not found moves nothing, so later checks still see theirs
        for (size_t i = logMark_; i < lines.size() && !found; ++i)
            if (lines[i] == rest) {
                found = true;
                next = i + 1;
            }
        // A found line moves the mark just past it, so successive checks read lines in order.
        logMark_ = what == "log" ? next : lines.size();
        if (what == "log" && !found) fail("expected log line '" + rest + "', got none");
        if (what == "nolog" && found) fail("expected no log line '" + rest + "', got it");
    } else if (what == "pref" || what == "nopref") {
        if (!need(1)) return;
        bool has = engine_.prefs().hasKey(t[2]);
        if (has != (what == "pref"))
            fail("expected " + std::string(what == "pref" ? "pref " : "no pref ") + t[2] + ", got " +
                 (has ? "it" : "none"));
    } else if (what == "flag") {
        if (!need(3)) return;
        if (t[4] != "true" && t[4] != "false") return fail("expected true or false, got '" + t[4] + "'");
        GameObject* o = resolveObject(t[2], why);
        if (!o) return fail("expected flag " + t[3] + " of " + t[2] + ", got: " + why);
        if (!o->animator) return fail("expected flag " + t[3] + " of " + t[2] + ", it has no animator");
        bool got = o->animator->getBool(t[3]);
        if (got != (t[4] == "true"))
            fail("expected flag " + t[3] + " of " + t[2] + " " + t[4] + ", got " + (got ? "true" : "false"));
    } else if (what == "count") {
        if (!need(2) || !parseInt(t[3], n)) return fail("expected 'expect count TAG N'");
        int got = int(engine_.findAllWithTag(t[2]).size());
        if (got != n) fail("expected " + t[3] + " active objects tagged " + t[2] + ", got " + std::to_string(got));
    } else {
        fail("unknown expectation '" + what + "' (see --help-script)");
    }
}

}  // namespace sp
