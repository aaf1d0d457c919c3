/*
 * Plays a text script against the engine and counts the expectations that do not hold. run cuts
 * the text into lines and words, runLine finds the fitting row of the command table, and the row's
 * function acts on the engine through shared helpers. Input commands change raw_ and the pointer
 * state, which reach the engine when frame hands them over and ticks. The resolve functions turn
 * names into objects, places and behaviours and hand back a reason on failure; fail reports it and
 * the script goes on. Marks into the sound log and the console remember how far earlier checks
 * have read.
 */
#include "app/scenario.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>

#include "app/language_start.h"
#include "app/options.h"
#include "game/game.h"
#include "engine/fields.h"

namespace sp {

namespace {

// Splits on spaces and tabs outside quotes. Quote marks are dropped and join what touches them, so
// x"a b"y gives the single word xa by; an unclosed quote runs to the end of the line.
std::vector<std::string> tokenize(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false, any = false;
    for (char ch : line) {
        if (ch == '"') {
            quoted = !quoted;
            // Marks that a word has begun even if it stays empty, so "" yields an empty word
            // instead of nothing.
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

// The whole string must be a number: '1.5s' is refused, and so are 'inf', 'nan' and values too
// large for a float, which strtof turns into infinity. v may be overwritten even on refusal.
bool parseFloat(const std::string& s, float& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtof(s.c_str(), &end);
    return end && *end == 0 && std::isfinite(v);
}

// Leaves v alone on refusal. The bound of 1000000000 either way keeps the cast to int exact, and
// numbers that overflow long are pinned by strtol beyond it.
bool parseInt(const std::string& s, int& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    long l = std::strtol(s.c_str(), &end, 10);
    if (!end || *end != 0 || l < -1000000000L || l > 1000000000L) return false;
    v = int(l);
    return true;
}

// Splits at the first comma, so '1,2,3' fails because '2,3' is not a number. x may already be
// written when y is refused, so v counts only on true.
bool parsePair(const std::string& s, Vec2& v) {
    auto c = s.find(',');
    if (c == std::string::npos) return false;
    return parseFloat(s.substr(0, c), v.x) && parseFloat(s.substr(c + 1), v.y);
}

// Takes a list of one or more numbers. An empty part between commas is refused, as in '1,,2',
// while a comma at the very end adds no part: '1,2,' gives two numbers. On refusal out holds what
// was read before the bad part.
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

// A stream's default format gives six significant digits, so 0.1f prints as 0.1 and 1234567 as
// 1.23457e+06.
std::string fmt(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Writes a value the way scripts write it: strings without quotes, arrays as their entries joined
// by commas and without brackets. [1, 2.5] becomes 1,2.5, and nested arrays run together into one
// list.
std::string showJson(const nlohmann::json& j) {
    if (j.is_string()) return j.get<std::string>();
    if (j.is_array()) {
        std::string s;
        // Appended piece by piece: "literal" + string makes GCC 12 warn of a false overlap.
        for (size_t i = 0; i < j.size(); ++i) {
            if (i) s += ',';
            s += showJson(j[i]);
        }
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
    // Lines dropped plus lines held is a position counted from the console's first line. It stays
    // valid when old lines are forgotten, and starting there hides what was printed before this
    // runner was made.
    logMark_ = engine_.console().linesDropped() + engine_.console().lines().size();
    soundMark_ = engine_.soundLog().end();
    playBegan_ = engine_.realTime();
}

// Builds the text from the command table on the first call and keeps it in a static string, so the
// returned pointer stays valid between calls.
const char* ScenarioRunner::help() {
    static const std::string text = [] {
        std::string s =
            "Scenario files: one command a line, '#' starts a comment (CRLF line ends are fine).\n"
            "Counts of frames are at most 100000000. Once the game quits nothing more runs, and\n"
            "an expectation after that fails as not checked.\n\n";
        const size_t column = 27;
        for (const Command& c : commands()) {
            std::string head = "  " + std::string(c.name) + (*c.args ? " " : "") + c.args;
            s += head;
            // A head of 27 characters or more gets its help on the next line. A shorter one is
            // padded: '  frames N' has 10 characters and takes 17 spaces.
            if (head.size() + 1 > column) {
                s += "\n" + std::string(column, ' ');
            } else {
                s += std::string(column - head.size(), ' ');
            }
            for (const char* h = c.help; *h; ++h)
                s += *h == '\n' ? "\n" + std::string(column, ' ') : std::string(1, *h);
            s += "\n";
        }
        s += R"(
Objects (OBJ): NAME (active first), Class#K (K-th carrier of Class, from 0),
  Class.field, Class#K.field, Class.field[I] (the object the field refers to),
  button:OPERATION (the active button bound to it). Quote names with spaces: "a b".
Places (P): OBJ, x,y (world units), px:x,y (screen pixels), each optionally +DX,DY in world
  units (for example door+0.5,0 or door+-0.5,0).
Behaviours (BEH): Class or Class#K (the one on the K-th carrier), or OBJ Class.
)";
        return s;
    }();
    return text.c_str();
}

// An error line echoes what the script said: a word of megabytes is cut to its start and
// end, and the line stays one line of bounded length.
static std::string shortened(const std::string& what) {
    // A word of more than 60 characters becomes its first 40, three dots and its last 12, 55 in
    // all. The line limit is tested before a word is added, so the result can pass 400 by about
    // one word.
    const size_t kWord = 60, kLine = 400;
    std::string out;
    size_t i = 0;
    while (i < what.size() && out.size() < kLine) {
        size_t j = what.find(' ', i);
        if (j == std::string::npos) j = what.size();
        if (j - i > kWord)
            out += what.substr(i, 40) + "..." + what.substr(j - 12, 12);
        else
            out += what.substr(i, j - i);
        if (j < what.size()) out += ' ';
        i = j + 1;
    }
    if (i < what.size()) out += "...";
    return oneLine(out);
}

// Counting does not stop the script: the functions of the command table return right after a
// failure, and run goes on with the next line.
void ScenarioRunner::fail(const std::string& what) {
    ++failures_;
    out_ << file_ << ":" << line_ << ": " << shortened(what) << std::endl;
}

void ScenarioRunner::ensureScene() {
    if (sceneLoaded_) return;
    // Set before the attempt, so a scene that fails to load is reported once and not tried again
    // at each later frame or command.
    sceneLoaded_ = true;
    std::string e = engine_.loadScene(startScene);
    if (!e.empty()) fail("expected scene " + std::to_string(startScene) + " to load, got: " + e);
}

// The one place in the runner that calls setInput. Commands that alter raw_ or the pointer have no
// effect on the game until a frame runs.
void ScenarioRunner::frame() {
    ensureScene();
    // Rebuilt from pointerDown_ and extraFingers_ at each frame. With the pointer down at 200,300
    // and two extras, the touches are id 0 there, id 1 at 240,340 and id 2 at 280,340; with the
    // pointer up the extras stand at 100,100 and 140,100.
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
    // Runs after the tick, so a checker sees the finished frame, labelled with the script line
    // that caused it.
    if (afterFrame) afterFrame(file_ + ":" + std::to_string(line_));
}

void ScenarioRunner::frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

Vec2 ScenarioRunner::screenOf(const GameObject& o) const {
    return o.isUI ? o.position().xy() : engine_.worldToScreen(o.position());
}

// Class#K, Class#K.field, Class.field[I]: which class, which carrier, which field and entry.
bool ScenarioRunner::parseRef(const std::string& form, Ref& r, std::string& why) const {
    // False with why left empty means the text is no class reference at all, and the caller may
    // try it as a plain name; false with why filled means a known class with a bad index or entry.
    // why must therefore arrive empty.
    auto cut = form.find_first_of("#.");
    if (cut == std::string::npos) return false;
    r.cls = form.substr(0, cut);
    r.info = engine_.registry().find(r.cls);
    if (!r.info) return false;
    std::string rest = form.substr(cut);
    r.k = 0;
    if (rest[0] == '#') {
        size_t end = rest.find('.', 1);
        // For 'Door#2.parts[1]' rest is '#2.parts[1]', end is 2 and one character is read, so k
        // becomes 2.
        if (!parseInt(rest.substr(1, end == std::string::npos ? std::string::npos : end - 1), r.k) || r.k < 0) {
            why = "bad index in '" + form + "'";
            return false;
        }
        rest = end == std::string::npos ? "" : rest.substr(end);
    }
    r.field.clear();
    // -1 records that no entry was given: resolveObject then takes the first object, fieldValue
    // the whole value.
    r.idx = -1;
    if (!rest.empty()) {
        r.field = rest.substr(1);
        auto br = r.field.find('[');
        if (br != std::string::npos) {
            // In 'parts[1]' the bracket is at 5 and the length is 8, so the number is the one
            // character at position 6. A missing closing bracket or a negative entry is refused.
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

// Finds the K-th living carrier by walking the engine's objects in their order. Inactive objects
// count too, so switching one off does not renumber the rest, while a destroyed one no longer
// counts and moves later carriers down by one.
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

// Tries three forms in turn: a button by its operation, a class reference, then the whole text as
// an object's name. A null result comes with why filled, and why must be empty on entry because
// parseRef's two kinds of refusal are told apart by it.
GameObject* ScenarioRunner::resolveObject(const std::string& form, std::string& why) const {
    if (form.rfind("button:", 0) == 0) {
        std::string op = form.substr(7);
        GameObject* inactive = nullptr;
        for (auto& o : engine_.objects()) {
            if (o->destroyed || !o->button || o->button->operation != op) continue;
            if (o->activeInHierarchy()) return o.get();
            // The first inactive match is kept as a second choice, so an active button wins
            // wherever it stands, and a check for an inactive button can still find one.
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
    // No entry given means the first, so 'Door.parts' and 'Door.parts[0]' name the same object.
    size_t idx = r.idx < 0 ? 0 : size_t(r.idx);
    if (idx >= objs.size()) {
        why = r.cls + "." + r.field + " has " + std::to_string(objs.size()) + " entries";
        return nullptr;
    }
    if (!objs[idx]) why = form + " is none";
    return objs[idx];
}

// Gives screen pixels for the three ways to write a place: px:x,y as it stands, a bare pair as
// world units, and an object with an optional offset. Numbers are tried before names, so an object
// called '1,2' cannot be reached by that name here.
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
    // The last plus is taken, and a name keeps its own plus unless a number pair follows.
    // 'door+-0.5,0' is cut after door, with off at -0.5,0.
    auto plus = place.rfind('+');
    if (plus != std::string::npos && plus > 0 && parsePair(place.substr(plus + 1), off)) obj = place.substr(0, plus);
    GameObject* o = resolveObject(obj, why);
    if (!o) return std::nullopt;
    // A UI object's position is already in pixels, so the offset is scaled from world units and
    // its y turned round: at 100 pixels a unit, +0.5,1 adds 50,-100.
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
    // A static field belongs to the class, so it is read off a temporary instance and needs no
    // carrier in the scene; a #K in the reference plays no part.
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

// Just records the state; the engine learns of it at the next frame, so callers follow this with
// frame or frames.
void ScenarioRunner::setPointer(Vec2 screen, bool down) {
    raw_.pointer = screen;
    pointerDown_ = down;
}

// Runs the lines in order and returns the failures counted so far. line_ starts again for each
// text, failures_ does not, so a second run on the same runner returns the sum of both.
int ScenarioRunner::run(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    line_ = 0;
    int quitAt = 0;
    while (std::getline(in, line)) {
        ++line_;
        if (!line.empty() && line.back() == '\r') line.pop_back();  // written on Windows
        auto hash = line.find('#');
        // '#' inside Class#K is not a comment: only a '#' at the start or after a space.
        while (hash != std::string::npos && hash > 0 && line[hash - 1] != ' ' && line[hash - 1] != '\t')
            hash = line.find('#', hash + 1);
        // The comment is cut before quotes are read, so a '#' after a space ends the line even
        // between quote marks.
        std::string body = hash == std::string::npos ? line : line.substr(0, hash);
        auto t = tokenize(body);
        if (t.empty()) continue;
        if (quitAt) {
            // Nothing runs once the game has quit, but an expectation left unchecked is
            // not one that held.
            if (t[0] == "expect")
                fail("not checked: the game quit at line " + std::to_string(quitAt));
            continue;
        }
        runLine(t, body);
        if (engine_.quitRequested()) {
            out_ << file_ << ":" << line_ << ": the game quit" << std::endl;
            // Serves as flag and as position: 0 can mean that the game still runs because script
            // lines are counted from 1.
            quitAt = line_;
        }
    }
    return failures_;
}

// Words in the arguments before the first [optional] one.
static size_t requiredArgs(const char* args) {
    // 'P P [FRAMES]' counts 2 and 'MODE [step S] [speed P]' counts 1: reading stops at the first
    // word that opens a bracket. An empty string counts 0.
    size_t n = 0;
    std::istringstream in(args);
    for (std::string w; in >> w && w[0] != '[';) ++n;
    return n;
}

static size_t wordCount(const char* name) {
    size_t n = 1;
    for (const char* c = name; *c; ++c) n += *c == ' ';
    return n;
}

// The text after the first `words` words, for commands that take free text.
static std::string textAfter(const std::string& body, size_t words) {
    // Words are parted by blanks here and quote marks are kept as text. With two words skipped,
    // 'expect log  one  two ' gives 'one  two': inner spaces stay, those at either end go.
    size_t pos = body.find_first_not_of(" \t");
    for (size_t w = 0; w < words && pos != std::string::npos; ++w) {
        pos = body.find_first_of(" \t", pos);
        if (pos != std::string::npos) pos = body.find_first_not_of(" \t", pos);
    }
    if (pos == std::string::npos) return "";
    std::string rest = body.substr(pos);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.pop_back();
    return rest;
}

// Picks the table row by name, checks that enough words follow, prepares the scene as the row asks
// and then runs it. A return through fail leaves the rest undone, so a mistyped command name
// touches neither scene nor input.
void ScenarioRunner::runLine(const std::vector<std::string>& t, const std::string& body) {
    // The row whose words begin the line, the longer name first ("expect scene", "prefs set").
    const Command* cmd = nullptr;
    bool group = false;  // the first word starts some longer name
    for (const Command& c : commands()) {
        size_t words = wordCount(c.name);
        std::string name = t[0];
        for (size_t w = 1; w < words && w < t.size(); ++w) name += " " + t[w];
        if (words > 1 && std::string(c.name).rfind(t[0] + " ", 0) == 0) group = true;
        // 'clock advance 5' fits both 'clock' and 'clock advance', and the longer one must win or
        // the line would print text instead of moving the clock.
        if (words <= t.size() && name == c.name && (!cmd || words > wordCount(cmd->name))) cmd = &c;
    }
    if (!cmd) {
        if (!group) return fail("unknown command '" + t[0] + "' (see --help-script)");
        if (t.size() < 2) return fail("'" + t[0] + "' needs 1 argument");
        if (t[0] == "expect") return fail("unknown expectation '" + t[1] + "' (see --help-script)");
        std::string forms;
        // Lists the forms that share the first word, so 'prefs foo' is answered with the prefs
        // commands and their arguments.
        for (const Command& c : commands())
            if (std::string(c.name).rfind(t[0] + " ", 0) == 0)
                forms += std::string(forms.empty() ? "" : " or ") + "'" + c.name + (*c.args ? " " : "") + c.args + "'";
        return fail("expected " + forms);
    }
    size_t words = wordCount(cmd->name), n = requiredArgs(cmd->args);
    // The functions in the table index the required words without looking, so this test must come
    // first. Words beyond the required ones are passed on and not refused here.
    if (t.size() < words + n)
        return fail("'" + std::string(cmd->name) + "' needs " + std::to_string(n) + " argument" + (n == 1 ? "" : "s"));
    // Free rows must not force the start scene: 'load 3' would otherwise load the start scene
    // first.
    if (cmd->scene != Scene::Free) ensureScene();
    // A scene loaded since the last frame has not started yet; acting on it now would reach
    // behaviours before their sceneStart, which the game itself never does.
    if (cmd->scene == Scene::Started) engine_.runPendingStarts();
    // t holds the command's own words as well, so the first argument of 'load' is t[1] and that of
    // 'expect scene' is t[2]; rest holds the raw text after the name.
    cmd->run(*this, Line{t, textAfter(body, words)});
}

// Reports the failure itself, so callers just return on an empty result. Rows marked Free may use
// it, since it loads the scene on its own.
std::optional<Vec2> ScenarioRunner::place(const std::string& p) {
    ensureScene();  // a place is looked up in the scene the run starts on
    std::string why;
    auto v = resolvePlace(p, why);
    if (!v) fail("expected a place, got '" + p + "': " + why);
    return v;
}

// The behaviour a line names: Class, Class#K, or OBJ Class (words from t[first]).
Behaviour* ScenarioRunner::resolveBehaviour(const std::vector<std::string>& t, size_t first, std::string& why) const {
    // Two words from first on mean an object and a class on it, one word a class with an optional
    // #K.
    if (t.size() > first + 1) {
        GameObject* o = resolveObject(t[first], why);
        if (!o) return nullptr;
        Behaviour* b = o->behaviourByClass(t[first + 1]);
        if (!b) why = t[first] + " carries no " + t[first + 1];
        return b;
    }
    Ref r;
    const std::string& form = t[first];
    // A bare class name is looked up first because parseRef refuses a name without '#' or '.'. A
    // reference that also names a field is refused, as a field is not a behaviour.
    if (engine_.registry().find(form)) {
        r.cls = form;
    } else if (!parseRef(form, r, why) || !r.field.empty()) {
        if (why.empty()) why = "expected Class, Class#K or OBJ Class, got '" + form + "'";
        return nullptr;
    }
    return carrier(r, why);
}

using Line = ScenarioRunner::Line;

// The table serves both runLine and help, so a new row is matched, checked and documented at once,
// and the row order is the order of the help text. It is a static local, so pointers into it stay
// valid. The argument words before the first bracket set how many words the row's function may
// index unchecked.
const std::vector<ScenarioRunner::Command>& ScenarioRunner::commands() {
    // One row a command: its words, its arguments ([optional]), whether it looks at or acts
    // on the scene (which is loaded first), its help, and what it does.
    static const std::vector<Command> table = {
    {"load", "N", Scene::Free, "load the scene with build index N (a run starts on scene 0 unless told)",
     [](ScenarioRunner& r, const Line& l) {
        int n = 0;
        if (!parseInt(l.t[1], n)) return r.fail("expected a build index, got '" + l.t[1] + "'");
        // Set whatever the outcome, so a failed load is not followed by an automatic load of the
        // start scene.
        r.sceneLoaded_ = true;
        std::string e = r.engine_.loadScene(n);
        if (!e.empty()) r.fail("expected scene " + l.t[1] + " to load, got: " + e);
    }},
    {"frames", "N", Scene::Free, "run N frames",
     [](ScenarioRunner& r, const Line& l) {
        int n = 0;
        if (!parseInt(l.t[1], n) || n < 0 || n > kMaxFrames)
            return r.fail("expected a frame count from 0 to " + std::to_string(kMaxFrames) + ", got '" + l.t[1] + "'");
        r.frames(n);
    }},
    {"wait", "S", Scene::Free, "run frames for S seconds",
     [](ScenarioRunner& r, const Line& l) {
        float f = 0;
        if (!parseFloat(l.t[1], f) || f < 0) return r.fail("expected seconds, got '" + l.t[1] + "'");
        // Rounds up to whole frames: at 1/60 s, 0.51 s is 30.6 and runs 31. The 1e-4 taken off
        // keeps float error from turning an exact 0.5 s, 30 frames, into 31.
        double n = std::ceil(double(f) / double(r.dt_) - 1e-4);
        // Compared as a double, since casting a value too large for int is undefined.
        if (n > kMaxFrames)
            return r.fail("expected a wait of at most " + std::to_string(kMaxFrames) + " frames, got '" + l.t[1] +
                          "' s, " + fmt(float(n)) + " frames of " + fmt(r.dt_) + " s");
        r.frames(int(n));
    }},
    {"dt", "S", Scene::Free, "frame time (default 1/60 s)",
     [](ScenarioRunner& r, const Line& l) {
        float f = 0;
        if (!parseFloat(l.t[1], f) || f <= 0 || f > 1)
            return r.fail("expected a frame time in (0, 1], got '" + l.t[1] + "'");
        r.dt_ = f;
    }},
    {"seed", "N", Scene::Free, "random seed",
     [](ScenarioRunner& r, const Line& l) {
        int n = 0;
        if (!parseInt(l.t[1], n)) return r.fail("expected a seed, got '" + l.t[1] + "'");
        // A negative seed wraps round to unsigned, so -1 seeds with 4294967295.
        r.engine_.seed(std::uint32_t(n));
    }},
    {"press", "P", Scene::Free, "the pointer goes down at P",
     [](ScenarioRunner& r, const Line& l) {
        auto p = r.place(l.t[1]);
        if (!p) return;
        // The pointer stays down over the following lines until a release, a tap, a hold or a drag
        // lifts it.
        r.setPointer(*p, true);
        r.frame();
    }},
    {"move", "P", Scene::Free, "the pointer moves to P (held or not)",
     [](ScenarioRunner& r, const Line& l) {
        auto p = r.place(l.t[1]);
        if (!p) return;
        r.setPointer(*p, r.pointerDown_);
        r.frame();
    }},
    {"release", "", Scene::Free, "the pointer goes up",
     [](ScenarioRunner& r, const Line&) {
        r.pointerDown_ = false;
        r.frame();
    }},
    {"tap", "P", Scene::Free, "press and release at P",
     [](ScenarioRunner& r, const Line& l) {
        auto p = r.place(l.t[1]);
        if (!p) return;
        r.setPointer(*p, true);
        // The frame in between is needed: the engine is given input once a frame, so down and up
        // without it would leave no press at all.
        r.frame();
        r.pointerDown_ = false;
        r.frame();
    }},
    {"hold", "P SECONDS", Scene::Free, "press at P, keep the pointer there for SECONDS, release",
     [](ScenarioRunner& r, const Line& l) {
        auto p = r.place(l.t[1]);
        if (!p) return;
        float s = 0;
        if (!parseFloat(l.t[2], s) || s < 0) return r.fail("expected seconds, got '" + l.t[2] + "'");
        double n = std::ceil(double(s) / double(r.dt_) - 1e-4);
        if (n > kMaxFrames) return r.fail("expected a hold of at most " + std::to_string(kMaxFrames) + " frames");
        r.setPointer(*p, true);
        // At least one frame, so 'hold P 0' still presses before it releases.
        r.frames(std::max(1, int(n)));
        r.pointerDown_ = false;
        r.frame();
    }},
    {"drag", "P P [FRAMES]", Scene::Free, "press at the first P, FRAMES moves (default 10) along a finger-like\n"
     "path to the second, release; the dragged item ends at the second P",
     [](ScenarioRunner& r, const Line& l) {
        const auto& t = l.t;
        auto a = r.place(t[1]);
        if (!a) return;
        int steps = 10;
        if (t.size() > 3 && (!parseInt(t[3], steps) || steps < 1 || steps > kMaxFrames))
            return r.fail("expected a frame count from 1 to " + std::to_string(kMaxFrames) + ", got '" + t[3] + "'");
        r.setPointer(*a, true);
        r.frame();
        for (int i = 1; i <= steps; ++i) {
            // The destination is looked up each frame: it may move while we drag.
            auto b = r.place(t[2]);
            if (!b) return;
            // A finger's path: slow off the mark, fast in the middle, slow onto the place.
            float k = float(i) / float(steps);
            // With 10 steps the first covers about 2.4 per cent of the way and the fifth half of
            // it. The last is set to 1 outright, so rounding in the cosine cannot leave the
            // pointer short.
            float eased = i == steps ? 1.f : 0.5f - 0.5f * std::cos(k * 3.14159265f);
            r.raw_.pointer = *a + (*b - *a) * eased;
            r.frame();
        }
        r.pointerDown_ = false;
        r.frame();
    }},
    {"fingers", "N", Scene::Free, "the number of touches on the screen",
     [](ScenarioRunner& r, const Line& l) {
        int n = 0;
        // The split into pointer and extras is made when this line runs: 'fingers 3' with the
        // pointer up keeps three extras, and a later press makes four touches. With the pointer
        // down it keeps two.
        if (!parseInt(l.t[1], n) || n < 0 || n > 10) return r.fail("expected 0 to 10 fingers, got '" + l.t[1] + "'");
        // The first finger is the pointer; the rest are extra touches.
        r.extraFingers_ = r.pointerDown_ ? std::max(0, n - 1) : n;
    }},
    {"key", "NAME", Scene::Free, "a key going down this frame (key back: the back key)",
     [](ScenarioRunner& r, const Line& l) {
        r.raw_.keysHeld.insert(l.t[1]);
        r.frame();
        r.raw_.keysHeld.erase(l.t[1]);
    }},
    {"axis", "NAME V", Scene::Free, "the device's own axis",
     [](ScenarioRunner& r, const Line& l) { r.setAxis(r.raw_.axes, l.t); }},
    {"button", "NAME", Scene::Free, "the device's own button, down this frame",
     [](ScenarioRunner& r, const Line& l) { r.pushButton(r.raw_.buttonsHeld, l.t[1]); }},
    {"vaxis", "NAME V", Scene::Free, "the on-screen (virtual) joystick's axis",
     [](ScenarioRunner& r, const Line& l) { r.setAxis(r.raw_.virtualAxes, l.t); }},
    {"vbutton", "NAME", Scene::Free, "the on-screen (virtual) button, down this frame",
     [](ScenarioRunner& r, const Line& l) { r.pushButton(r.raw_.virtualButtonsHeld, l.t[1]); }},
    {"tilt", "X Y Z", Scene::Free, "the accelerometer (in g)",
     [](ScenarioRunner& r, const Line& l) {
        // Read into a local first, so a bad number leaves the old tilt in place. A good one holds
        // for later frames until another tilt, apart from the frames of a shake.
        Vec3 a;
        if (!parseFloat(l.t[1], a.x) || !parseFloat(l.t[2], a.y) || !parseFloat(l.t[3], a.z))
            return r.fail("expected X Y Z in g");
        r.raw_.acceleration = a;
    }},
    {"shake", "", Scene::Free, "six frames of hard shaking",
     [](ScenarioRunner& r, const Line&) {
        Vec3 rest3 = r.raw_.acceleration;
        for (int i = 0; i < 6; ++i) {
            // The signs swap each frame, 3,-2 and then -3,2, so x jumps by 6 between neighbouring
            // frames.
            r.raw_.acceleration = Vec3{i % 2 ? -3.f : 3.f, i % 2 ? 2.f : -2.f, -1};
            r.frame();
        }
        r.raw_.acceleration = rest3;
    }},
    {"click", "OBJ", Scene::Started, "press the UI button on that object",
     [](ScenarioRunner& r, const Line& l) {
        std::string why;
        GameObject* o = r.resolveObject(l.t[1], why);
        if (!o) return r.fail("expected a button to click, got: " + why);
        if (!r.engine_.clickButton(*o)) return r.fail("expected '" + l.t[1] + "' to be an active button, it is not");
        r.frame();
    }},
    {"access", "MODE [step S] [speed P] [timers T]", Scene::Free,
     "play by keys or switches: MODE touch, keys, one-switch or two-\n"
     "switch; S the scan step in seconds (0.5 to 5, default 1.5); P the game\n"
     "speed, 50, 75 or 100 (per cent); T the timers: double (the default), off\n"
     "or normal",
     [](ScenarioRunner& r, const Line& l) {
        const auto& t = l.t;
        auto mode = accessModeNamed(t[1]);
        if (!mode) return r.fail("expected touch, keys, one-switch or two-switch, got '" + t[1] + "'");
        AccessLayer& a = r.engine_.access();
        // Options come as pairs of name and value from the third word on. They take effect as they
        // are read, so when a later pair is refused the earlier ones stay and the mode is not
        // changed.
        for (size_t i = 2; i < t.size(); i += 2) {
            if (i + 1 >= t.size()) return r.fail("'" + t[i] + "' needs a value");
            float v = 0;
            if (t[i] == "step") {
                if (!parseFloat(t[i + 1], v) || v < AccessLayer::kMinStep || v > AccessLayer::kMaxStep)
                    return r.fail("expected a scan step from 0.5 to 5 seconds, got '" + t[i + 1] + "'");
                a.setStep(v);
            } else if (t[i] == "speed") {
                // Written in per cent and passed as a factor, 75 as 0.75; setSpeed decides which
                // factors are taken.
                if (!parseFloat(t[i + 1], v) || !a.setSpeed(v / 100))
                    return r.fail("expected a speed of 50, 75 or 100, got '" + t[i + 1] + "'");
            } else if (t[i] == "timers") {
                const std::string& w = t[i + 1];
                if (w != "double" && w != "off" && w != "normal")
                    return r.fail("expected timers double, off or normal, got '" + w + "'");
                a.setTimerFactor(w == "double" ? 2.f : w == "off" ? 0.f : 1.f);
            } else {
                return r.fail("expected step, speed or timers, got '" + t[i] + "'");
            }
        }
        a.setMode(*mode);
    }},
    {"await focus", "OBJ [S]", Scene::Loaded,
     "run frames until the access focus is on OBJ (left, right, back too) and a\n"
     "press would be taken, at most S seconds (default 60), and print how many it\n"
     "took: a draft for writing 'frames N'",
     [](ScenarioRunner& r, const Line& l) {
        float limit = 60;
        if (l.t.size() > 3 && (!parseFloat(l.t[3], limit) || limit <= 0 || limit > 3600))
            return r.fail("expected at most 3600 seconds, got '" + l.t[3] + "'");
        const std::string& want = l.t[2];
        auto there = [&] {
            const AccessLayer& a = r.engine_.access();
            // These three words are compared with the focus name, so an object called left cannot
            // be awaited by its name.
            if (want == "left" || want == "right" || want == "back") return a.focusName() == want;
            std::string why;
            GameObject* o = r.resolveObject(want, why);
            // The object alone is not enough: while the focus name is back, the focus is on
            // putting the item back and not on the object.
            return o && a.focusObject() == o && a.focusName() != "back";
        };
        auto ready = [&] { return there() && r.engine_.access().ready(); };
        int n = 0, most = int(std::ceil(limit / r.dt_));
        while (!ready() && n < most && !r.engine_.quitRequested()) {
            r.frame();
            ++n;
        }
        // The loop may have ended on the limit or on a quit, so the state is asked once more.
        if (!ready())
            return r.fail("expected focus on " + want + " within " + fmt(limit) + " s, got " +
                          r.engine_.access().focusName());
        r.out_ << "await focus " << want << ": " << n << " frames" << std::endl;
    }},
    {"switch", "1|2", Scene::Free, "a switch pressed (in keys mode: select), and a frame",
     [](ScenarioRunner& r, const Line& l) {
        if (l.t[1] != "1" && l.t[1] != "2") return r.fail("expected switch 1 or 2, got '" + l.t[1] + "'");
        if (!r.engine_.access().on()) return r.fail("expected an access mode first ('access one-switch')");
        r.engine_.access().pressSwitch(l.t[1] == "1" ? 1 : 2);
        r.frame();
    }},
    {"pause-app", "", Scene::Started, "the app going to the background",
     [](ScenarioRunner& r, const Line&) { r.engine_.setAppPaused(true); }},
    {"resume-app", "", Scene::Started, "the app coming back",
     [](ScenarioRunner& r, const Line&) { r.engine_.setAppPaused(false); }},
    {"prefs set", "KEY V", Scene::Free, "write an integer into the prefs store",
     [](ScenarioRunner& r, const Line& l) {
        int n = 0;
        if (!parseInt(l.t[3], n)) return r.fail("expected an integer value, got '" + l.t[3] + "'");
        r.engine_.prefs().setInt(l.t[2], n);
    }},
    {"prefs clear", "", Scene::Free, "wipe the prefs store",
     [](ScenarioRunner& r, const Line&) { r.engine_.prefs().deleteAll(); }},
    {"prefs setting", "KEY VALUE", Scene::Free, "write a grown-ups' setting (text) into the prefs store",
     [](ScenarioRunner& r, const Line& l) {
        // rest begins with the key, so skipping one word leaves the value, spaces included.
        r.engine_.prefs().setSetting(l.t[2], textAfter(l.rest, 1));
        applySettings(r.engine_);
    }},
    {"clock advance", "SECONDS", Scene::Free, "move the date and the play clock on, as if SECONDS had been played\n"
     "(a negative SECONDS puts the date back and counts no play)",
     [](ScenarioRunner& r, const Line& l) {
        float s = 0;
        if (!parseFloat(l.t[2], s)) return r.fail("expected seconds, got '" + l.t[2] + "'");
        r.engine_.advanceClock(s);
    }},
    {"language", "CODE", Scene::Free, "draw and speak in that shipped language from now on (as the parents'\n"
     "area changes it); scenes loaded after it show it",
     [](ScenarioRunner& r, const Line& l) {
        std::string e = r.engine_.assets().setLanguage(l.t[1]);
        if (!e.empty()) r.fail("expected language " + l.t[1] + " to be taken, got: " + e);
    }},
    {"start", "[NAME=VALUE...]", Scene::Free, "start as a child's own start does, with only these variables in the\n"
     "environment: the stored language, else the environment's, else the language picker",
     [](ScenarioRunner& r, const Line& l) {
        // The process's own environment is left out, so the language settings of the machine
        // cannot change the outcome.
        std::map<std::string, std::string> env;
        for (std::size_t i = 1; i < l.t.size(); ++i) {
            // A name is required but the value may be empty: 'LANG=' looks the same as an unset
            // LANG, since both give an empty string.
            auto eq = l.t[i].find('=');
            if (eq == std::string::npos || eq == 0) return r.fail("expected NAME=VALUE, got '" + l.t[i] + "'");
            env[l.t[i].substr(0, eq)] = l.t[i].substr(eq + 1);
        }
        // False means no shipped language was chosen, and the run then starts on the picker scene
        // instead of scene 0.
        bool chosen = chooseStartLanguage(r.engine_, "", [&](const std::string& n) {
            auto it = env.find(n);
            return it == env.end() ? std::string() : it->second;
        });
        r.sceneLoaded_ = true;
        int scene = chosen ? 0 : kLanguagePickerScene;
        std::string e = r.engine_.loadScene(scene);
        if (!e.empty()) r.fail("expected scene " + std::to_string(scene) + " to load, got: " + e);
    }},
    {"say", "TEXT", Scene::Free, "print TEXT as a line of its own, at once (a mark for scripts)",
     [](ScenarioRunner& r, const Line& l) { r.out_ << l.rest << std::endl; }},
    {"where", "P", Scene::Loaded, "print P and where it is on the screen in pixels (scripts that touch the\n"
     "game from outside, such as a browser test, learn their places so)",
     [](ScenarioRunner& r, const Line& l) {
        auto p = r.place(l.t[1]);
        if (!p) return;
        r.out_ << "where " << l.t[1] << " " << fmt(p->x) << "," << fmt(p->y) << std::endl;
    }},
    {"clock", "TEXT", Scene::Free, "print TEXT, the seconds of play the run has fed so far and the\n"
     "seconds the run has taken (a long scenario tells what it covered)",
     [](ScenarioRunner& r, const Line& l) {
        // Play time comes from the engine's clock and the time taken from a steady clock, so the
        // pair shows how the run's pace compares with real time.
        double played = r.engine_.realTime() - r.playBegan_;
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - r.began_).count();
        char buf[96];
        std::snprintf(buf, sizeof buf, ": %.1f s of play in %.2f s", played, took);
        r.out_ << l.rest << buf << std::endl;
    }},
    {"print", "OBJ", Scene::Loaded, "dump an object and its behaviours' fields",
     [](ScenarioRunner& r, const Line& l) {
        std::string why;
        GameObject* o = r.resolveObject(l.t[1], why);
        if (!o) return r.fail("expected an object to print, got: " + why);
        Vec3 p = o->position();
        r.out_ << "object '" << o->name << "' tag " << o->tag << (o->activeInHierarchy() ? " active" : " inactive")
               << " at " << p.x << "," << p.y << "," << p.z << "\n";
        // Values are written by showJson, as in the failures of 'expect value', so a printed
        // number can be copied into a script.
        for (auto& b : o->behaviours) {
            r.out_ << "  " << b->className() << (b->enabled ? "" : " (disabled)") << "\n";
            for (auto& fi : b->classInfo().fields)
                r.out_ << "    " << fi.name << " = " << showJson(fi.dump(*b)) << "\n";
        }
        r.out_.flush();
    }},
    {"expect scene", "N", Scene::Loaded, "the current build index",
     [](ScenarioRunner& r, const Line& l) {
        int n = 0;
        if (!parseInt(l.t[2], n)) return r.fail("expected 'expect scene N'");
        if (r.engine_.activeSceneIndex() != n)
            r.fail("expected scene " + l.t[2] + ", got scene " + std::to_string(r.engine_.activeSceneIndex()));
    }},
    {"expect timescale", "V", Scene::Loaded, "the time scale",
     [](ScenarioRunner& r, const Line& l) {
        float f = 0;
        if (!parseFloat(l.t[2], f)) return r.fail("expected 'expect timescale V'");
        if (std::fabs(r.engine_.timeScale() - f) > 1e-4f)
            r.fail("expected time scale " + l.t[2] + ", got " + fmt(r.engine_.timeScale()));
    }},
    {"expect active", "OBJ", Scene::Loaded, "active in the scene (itself and its parents)",
     [](ScenarioRunner& r, const Line& l) { r.expectActive(l.t[2], true); }},
    {"expect inactive", "OBJ", Scene::Loaded, "there, but not active",
     [](ScenarioRunner& r, const Line& l) { r.expectActive(l.t[2], false); }},
    {"expect gone", "OBJ", Scene::Loaded, "destroyed or absent",
     [](ScenarioRunner& r, const Line& l) {
        // Whatever resolves to no object passes, a mistyped name included; an object that is just
        // inactive is still there and fails.
        std::string why;
        if (r.resolveObject(l.t[2], why)) r.fail("expected " + l.t[2] + " gone, it is still there");
    }},
    {"expect position", "OBJ X,Y[,Z] [TOL]", Scene::Loaded, "world position; Z only when given (default tolerance 0.01)",
     [](ScenarioRunner& r, const Line& l) {
        const auto& t = l.t;
        std::vector<float> want;
        if (!parseVec(t[3], want) || want.size() < 2 || want.size() > 3)
            return r.fail("expected X,Y or X,Y,Z, got '" + t[3] + "'");
        float tol = 0.01f;
        if (t.size() > 4 && !parseFloat(t[4], tol)) return r.fail("expected a tolerance, got '" + t[4] + "'");
        std::string why;
        GameObject* o = r.resolveObject(t[2], why);
        if (!o) return r.fail("expected " + t[2] + " at " + t[3] + ", got: " + why);
        Vec3 p = o->position();
        bool withZ = want.size() == 3;
        // A difference within the tolerance passes: wanted 1,2 with 0.01, a position of 1.005,2
        // holds and 1.02,2 fails. With two numbers given, z is not compared.
        if (std::fabs(p.x - want[0]) > tol || std::fabs(p.y - want[1]) > tol ||
            (withZ && std::fabs(p.z - want[2]) > tol))
            r.fail("expected " + t[2] + " at " + t[3] + ", got " + fmt(p.x) + "," + fmt(p.y) +
                   (withZ ? "," + fmt(p.z) : ""));
    }},
    {"expect z", "OBJ V [TOL]", Scene::Loaded, "the world z of an object (default tolerance 0.01)",
     [](ScenarioRunner& r, const Line& l) {
        const auto& t = l.t;
        float want = 0, tol = 0.01f;
        if (!parseFloat(t[3], want)) return r.fail("expected a z, got '" + t[3] + "'");
        if (t.size() > 4 && !parseFloat(t[4], tol)) return r.fail("expected a tolerance, got '" + t[4] + "'");
        std::string why;
        GameObject* o = r.resolveObject(t[2], why);
        if (!o) return r.fail("expected " + t[2] + " at z " + t[3] + ", got: " + why);
        if (std::fabs(o->position().z - want) > tol)
            r.fail("expected " + t[2] + " at z " + t[3] + ", got " + fmt(o->position().z));
    }},
    {"expect value", "REF V", Scene::Loaded,
     "REF is Class#K.field or Class.field (also Class.field[I]); numbers\n"
     "within 1e-4, true/false, vectors x,y,z, an object's name or none",
     [](ScenarioRunner& r, const Line& l) {
        const auto& t = l.t;
        std::string why;
        auto v = r.fieldValue(t[2], why);
        if (!v) return r.fail("expected " + t[2] + " = " + t[3] + ", got: " + why);
        const std::string& want = t[3];
        std::string got = showJson(*v);
        // Stays false for kinds not handled below, so a null value fails whatever is wanted.
        bool ok = false;
        float f = 0;
        std::vector<float> nums;
        if (v->is_boolean()) {
            ok = (want == "true" && v->get<bool>()) || (want == "false" && !v->get<bool>());
        } else if (v->is_number()) {
            ok = parseFloat(want, f) && std::fabs(v->get<double>() - double(f)) <= 1e-4;
        } else if (v->is_array() && parseVec(want, nums)) {
            // Numbers left out count as 0, so '1,2' matches a field of 1,2,0; more numbers than
            // the field has entries fail.
            ok = true;
            for (size_t i = 0; i < v->size(); ++i) {
                float want_i = i < nums.size() ? nums[i] : 0.f;
                if (!(*v)[i].is_number() || std::fabs((*v)[i].get<double>() - double(want_i)) > 1e-4) ok = false;
            }
            if (nums.size() > v->size()) ok = false;
        } else if (v->is_string()) {
            ok = v->get<std::string>() == want;
        }
        if (!ok) r.fail("expected " + t[2] + " = " + want + ", got " + got);
    }},
    {"expect enabled", "BEH", Scene::Loaded, "that behaviour is enabled",
     [](ScenarioRunner& r, const Line& l) { r.expectEnabled(l.t, true); }},
    {"expect disabled", "BEH", Scene::Loaded, "that behaviour is disabled",
     [](ScenarioRunner& r, const Line& l) { r.expectEnabled(l.t, false); }},
    {"expect collider", "OBJ on|off", Scene::Loaded, "that object's 2D collider is enabled (on) or not (off)",
     [](ScenarioRunner& r, const Line& l) {
        const auto& t = l.t;
        if (t[3] != "on" && t[3] != "off") return r.fail("expected on or off, got '" + t[3] + "'");
        std::string why;
        GameObject* o = r.resolveObject(t[2], why);
        if (!o) return r.fail("expected the collider of " + t[2] + " " + t[3] + ", got: " + why);
        // An object without a collider fails for off as well as for on.
        if (!o->collider) return r.fail("expected the collider of " + t[2] + " " + t[3] + ", it has no collider");
        if (o->collider->enabled() != (t[3] == "on"))
            r.fail("expected the collider of " + t[2] + " " + t[3] + ", got " +
                   (o->collider->enabled() ? "on" : "off"));
    }},
    {"expect nobutton", "OPERATION", Scene::Loaded, "no active UI button is bound to that operation",
     [](ScenarioRunner& r, const Line& l) {
        // An inactive or destroyed button with that operation is passed over; the first active one
        // fails the line.
        for (auto& o : r.engine_.objects())
            if (!o->destroyed && o->button && o->button->operation == l.t[2] && o->activeInHierarchy())
                return r.fail("expected no active button bound to " + l.t[2] + ", got '" + o->name + "'");
    }},
    {"expect sprite", "OBJ NAME", Scene::Loaded, "the sprite shown",
     [](ScenarioRunner& r, const Line& l) { r.expectLook(l.t); }},
    {"expect layer", "OBJ NAME", Scene::Loaded, "its sorting layer",
     [](ScenarioRunner& r, const Line& l) { r.expectLook(l.t); }},
    {"expect scale", "OBJ X,Y", Scene::Loaded, "its local scale",
     [](ScenarioRunner& r, const Line& l) {
        const auto& t = l.t;
        Vec2 want;
        if (!parsePair(t[3], want)) return r.fail("expected X,Y, got '" + t[3] + "'");
        std::string why;
        GameObject* o = r.resolveObject(t[2], why);
        if (!o) return r.fail("expected scale of " + t[2] + ", got: " + why);
        Vec3 got = o->localScale;
        if (std::fabs(got.x - want.x) > 1e-4f || std::fabs(got.y - want.y) > 1e-4f)
            r.fail("expected scale of " + t[2] + " " + t[3] + ", got " + fmt(got.x) + "," + fmt(got.y));
    }},
    {"expect sound", "CLIP", Scene::Loaded, "a clip started on any audio source since the previous sound check",
     [](ScenarioRunner& r, const Line& l) { r.expectSound(l.t[2], true); }},
    {"expect nosound", "CLIP", Scene::Loaded, "no such clip started since the previous sound check",
     [](ScenarioRunner& r, const Line& l) { r.expectSound(l.t[2], false); }},
    {"expect log", "TEXT", Scene::Loaded,
     "a console line equal to TEXT since the previous log check (a found\n"
     "line moves the mark just past it, so successive checks follow the order)",
     [](ScenarioRunner& r, const Line& l) { r.expectLog(l.rest, true); }},
    {"expect nolog", "TEXT", Scene::Loaded, "no such line since the previous log check",
     [](ScenarioRunner& r, const Line& l) { r.expectLog(l.rest, false); }},
    {"expect language", "CODE", Scene::Free, "the language drawn and spoken",
     [](ScenarioRunner& r, const Line& l) {
        if (r.engine_.assets().language() != l.t[2])
            r.fail("expected language " + l.t[2] + ", got " +
                   (r.engine_.assets().language().empty() ? "none" : r.engine_.assets().language()));
    }},
    {"expect pref", "KEY", Scene::Loaded, "the prefs store has that key",
     [](ScenarioRunner& r, const Line& l) { r.expectPref(l.t[2], true); }},
    {"expect nopref", "KEY", Scene::Loaded, "the prefs store has not that key",
     [](ScenarioRunner& r, const Line& l) { r.expectPref(l.t[2], false); }},
    {"expect setting", "KEY VALUE", Scene::Loaded, "a grown-ups' setting holds VALUE (- for no value)",
     [](ScenarioRunner& r, const Line& l) {
        const std::string want = textAfter(l.rest, 1);
        // '-' stands in for a missing key, so 'expect setting KEY -' checks that no value is
        // stored; a stored '-' would read the same.
        const std::string got = r.engine_.prefs().getSetting(l.t[2], "-");
        if (got != want) r.fail("expected setting " + l.t[2] + " " + want + ", got " + got);
    }},
    {"expect text", "OBJ TEXT", Scene::Loaded, "the object's text is TEXT",
     [](ScenarioRunner& r, const Line& l) {
        std::string why;
        GameObject* o = r.resolveObject(l.t[2], why);
        if (!o) return r.fail("expected an object, got '" + l.t[2] + "': " + why);
        if (!o->text) return r.fail("expected " + l.t[2] + " to show a text, it has none");
        const std::string want = textAfter(l.rest, 1);
        if (o->text->text != want) r.fail("expected " + l.t[2] + " text '" + want + "', got '" + o->text->text + "'");
    }},
    {"expect volume", "OBJ V", Scene::Loaded, "the volume the mixer is given for that object's audio source (within 1e-3)",
     [](ScenarioRunner& r, const Line& l) {
        std::string why;
        GameObject* o = r.resolveObject(l.t[2], why);
        if (!o) return r.fail("expected an object, got '" + l.t[2] + "': " + why);
        if (!o->audio) return r.fail(l.t[2] + " has no audio source");
        float v = 0;
        if (!parseFloat(l.t[3], v)) return r.fail("expected a volume, got '" + l.t[3] + "'");
        float got = r.engine_.mixedVolume(*o->audio);
        if (std::fabs(got - v) > 1e-3f) r.fail("expected volume of " + l.t[2] + " " + l.t[3] + ", got " + fmt(got));
    }},
    {"expect count", "TAG N", Scene::Loaded, "active objects with that tag",
     [](ScenarioRunner& r, const Line& l) {
        int n = 0;
        if (!parseInt(l.t[3], n)) return r.fail("expected 'expect count TAG N'");
        int got = int(r.engine_.findAllWithTag(l.t[2]).size());
        if (got != n)
            r.fail("expected " + l.t[3] + " active objects tagged " + l.t[2] + ", got " + std::to_string(got));
    }},
    {"expect focus", "OBJ", Scene::Loaded, "what the access focus is on: an object, or left, right (a half\n"
     "of the screen), back (put the lifted item back), none",
     [](ScenarioRunner& r, const Line& l) {
        const std::string& want = l.t[2];
        const AccessLayer& a = r.engine_.access();
        std::string got = a.focusName();
        // These words are compared by name and end here; other text is looked up as an object.
        if (want == "left" || want == "right" || want == "back" || want == "none") {
            if (got != want) r.fail("expected focus on " + want + ", got " + got);
            return;
        }
        std::string why;
        GameObject* o = r.resolveObject(want, why);
        if (!o) return r.fail("expected focus on " + want + ", got: " + why);
        if (a.focusObject() != o || got == "back") r.fail("expected focus on " + want + ", got " + got);
    }},
    {"expect flag", "OBJ NAME true|false", Scene::Loaded, "an animator flag of that object",
     [](ScenarioRunner& r, const Line& l) {
        const auto& t = l.t;
        if (t[4] != "true" && t[4] != "false") return r.fail("expected true or false, got '" + t[4] + "'");
        std::string why;
        GameObject* o = r.resolveObject(t[2], why);
        if (!o) return r.fail("expected flag " + t[3] + " of " + t[2] + ", got: " + why);
        // An object with no animator fails even when false is wanted.
        if (!o->animator) return r.fail("expected flag " + t[3] + " of " + t[2] + ", it has no animator");
        bool got = o->animator->getBool(t[3]);
        if (got != (t[4] == "true"))
            r.fail("expected flag " + t[3] + " of " + t[2] + " " + t[4] + ", got " + (got ? "true" : "false"));
    }},
    };
    return table;
}

// t[1] is the name and t[2] the value. The value stays in the map for later frames until another
// line sets that axis, and no frame runs here.
void ScenarioRunner::setAxis(std::map<std::string, float>& axes, const std::vector<std::string>& t) {
    float f = 0;
    if (!parseFloat(t[2], f)) return fail("expected a value, got '" + t[2] + "'");
    axes[t[1]] = f;
}

// Held for one frame: put in, ticked, taken out. Which of the two button sets is used is the
// caller's choice, the device's or the on-screen one.
void ScenarioRunner::pushButton(std::set<std::string>& held, const std::string& name) {
    held.insert(name);
    frame();
    held.erase(name);
}

// The object must exist for either outcome; an absent one fails 'expect inactive' too, where
// 'expect gone' would pass.
void ScenarioRunner::expectActive(const std::string& obj, bool active) {
    std::string why;
    const char* what = active ? "active" : "inactive";
    GameObject* o = resolveObject(obj, why);
    if (!o) return fail("expected " + obj + " " + what + ", got: " + why);
    if (o->activeInHierarchy() != active)
        fail("expected " + obj + " " + what + ", got " + (o->activeInHierarchy() ? "active" : "inactive"));
}

// Reads the behaviour's own flag, so an enabled behaviour on an inactive object still counts as
// enabled. t[3] is added to the message when the line used the OBJ Class form.
void ScenarioRunner::expectEnabled(const std::vector<std::string>& t, bool enabled) {
    std::string why, form = t[2] + (t.size() > 3 ? " " + t[3] : "");
    const char* what = enabled ? "enabled" : "disabled";
    Behaviour* b = resolveBehaviour(t, 2, why);
    if (!b) return fail("expected " + form + " " + what + ", got: " + why);
    if (b->enabled != enabled) fail("expected " + form + " " + what + ", got " + (b->enabled ? "enabled" : "disabled"));
}

// Serves both 'expect sprite' and 'expect layer', told apart by t[1]. A sprite name is taken from
// the sprite, else from the UI image; a layer comes from the sprite alone, so an object without
// one gives '(no sprite)'.
void ScenarioRunner::expectLook(const std::vector<std::string>& t) {
    const std::string& what = t[1];
    std::string why;
    GameObject* o = resolveObject(t[2], why);
    if (!o) return fail("expected " + what + " of " + t[2] + ", got: " + why);
    std::string got;
    if (what == "sprite")
        got = o->sprite ? o->sprite->sprite.name : (o->image ? o->image->sprite.name : "(no sprite)");
    else
        got = o->sprite ? o->sprite->layer : "(no sprite)";
    if (got != t[3]) fail("expected " + what + " of " + t[2] + " " + t[3] + ", got " + got);
}

// Looks through the clips started since the last sound check, then moves the mark to the end
// whether the clip was found or not. Two clips from the same stretch can therefore not be
// confirmed by two 'expect sound' lines in a row: the first one uses the stretch up.
void ScenarioRunner::expectSound(const std::string& clip, bool started) {
    RecentLines& log = engine_.soundLog();
    const auto& s = log.items();
    bool found = false;
    // Positions count from the log's first entry. With 40 dropped and 5 held, end is 45; a mark of
    // 43 reads items 3 and 4. The max skips entries dropped before this check.
    for (size_t i = std::max(soundMark_, log.dropped()); i < log.end(); ++i)
        if (s[i - log.dropped()] == clip) found = true;
    soundMark_ = log.end();
    log.forgetBefore(soundMark_);  // the next check looks only after this one
    if (started && !found) fail("expected sound " + clip + ", got none");
    if (!started && found) fail("expected no sound " + clip + ", got it");
}

// 'expect nolog' moves the mark to the end whether it holds or not, so an 'expect log' placed
// after it sees just what is printed later.
void ScenarioRunner::expectLog(const std::string& text, bool printed) {
    Console& con = engine_.console();
    const auto& lines = con.lines();
    const size_t base = con.linesDropped(), end = base + lines.size();
    bool found = false;
    size_t next = logMark_;  // a line not found moves nothing, so later checks still see theirs
    // Stops at the first match, so two equal lines in the log answer two checks in turn.
    for (size_t i = std::max(logMark_, base); i < end && !found; ++i)
        if (lines[i - base] == text) {
            found = true;
            next = i + 1;
        }
    // A found line moves the mark just past it, so successive checks read lines in order.
    logMark_ = printed ? next : end;
    con.forgetLinesBefore(logMark_);  // what lies before the mark is never read again
    if (printed && !found) fail("expected log line '" + text + "', got none");
    if (!printed && found) fail("expected no log line '" + text + "', got it");
}

// Tests that the key is there, not its value, so a stored 0 still counts as present.
void ScenarioRunner::expectPref(const std::string& key, bool has) {
    bool got = engine_.prefs().hasKey(key);
    if (got != has)
        fail("expected " + std::string(has ? "pref " : "no pref ") + key + ", got " + (got ? "it" : "none"));
}

}  // namespace sp
