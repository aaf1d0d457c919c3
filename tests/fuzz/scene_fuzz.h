/*
 * Turns small valid scenes into damaged ones and judges how an Engine takes them. The texts of
 * seeds() go into mutants(), which edits them as bytes, as tokens or as parsed values;
 * nestingMutants() adds deeply nested ones. LoadChecker::check() loads one Mutant at a time. The
 * engine needs registry() for the class names in the seeds and a folder from makeScenesDir() for
 * the files they use. A rejected load has to leave the base scene in place, while an accepted one
 * replaces it, and the next check then loads the base again first.
 */
#pragma once
// Shared by the loader fuzz test and the libFuzzer target: two behaviour classes with a
// field of every kind a scene can set, small seed scenes that use every section of the
// format, a deterministic corpus of damaged variants, and the check each load must pass.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace sp::fuzz {

using nlohmann::json;

// The strings in describe() are the keys that the seeds use under "fields", so a renamed field or
// method has to change in both places.
struct FuzzProbe : Behaviour {
    int count = 0;
    float speed = 0;
    double weight = 0;
    bool flag = false;
    std::string label;
    ObjRef target;
    AudioSourceRef sound;
    BodyRef body;
    Sprite picture;
    AudioClip clip;
    Vec2 offset;
    Vec3 spot;
    std::vector<ObjRef> targets;
    std::vector<Sprite> frames;
    // A fixed length of two, unlike the vectors above; the seed that sets it gives exactly two
    // ids.
    std::array<ObjRef, 2> pair;
    // Not registered in describe(), so no scene field sets it; it changes only through ping() and
    // pick().
    int pings = 0;
    void ping() { ++pings; }
    // Takes an argument, unlike ping(): the "go" button in the first seed names it with "arg": 2,
    // so one such call adds 2 to pings.
    void pick(int n) { pings += n; }
    static void describe(ClassInfo<FuzzProbe>& c) {
        c.field("count", &FuzzProbe::count)
            .field("speed", &FuzzProbe::speed)
            .field("weight", &FuzzProbe::weight)
            .field("flag", &FuzzProbe::flag)
            .field("label", &FuzzProbe::label)
            .field("target", &FuzzProbe::target)
            .field("sound", &FuzzProbe::sound)
            .field("body", &FuzzProbe::body)
            .field("picture", &FuzzProbe::picture)
            .field("clip", &FuzzProbe::clip)
            .field("offset", &FuzzProbe::offset)
            .field("spot", &FuzzProbe::spot)
            .field("targets", &FuzzProbe::targets)
            .field("frames", &FuzzProbe::frames)
            .field("pair", &FuzzProbe::pair)
            .method("ping", &FuzzProbe::ping)
            .method("pick", &FuzzProbe::pick);
    }
};

// Covers the field kinds that FuzzProbe lacks: lists of numbers and of clips, and references to a
// collider and a UI image. As a second class it also lets the "shared" seed change one behaviour
// on an object and add another.
struct FuzzHelper : Behaviour {
    std::vector<int> counts;
    std::vector<AudioClip> clips;
    ColliderRef zone;
    UIImageRef bar;
    void go() {}
    static void describe(ClassInfo<FuzzHelper>& c) {
        c.field("counts", &FuzzHelper::counts)
            .field("clips", &FuzzHelper::clips)
            .field("zone", &FuzzHelper::zone)
            .field("bar", &FuzzHelper::bar)
            .method("go", &FuzzHelper::go);
    }
};

// Built once on the first call and kept until the program ends, so an Engine may be constructed
// from the returned reference at any time. The registered names are the "class" values in the
// seeds.
inline const Registry& registry() {
    static const Registry r = [] {
        Registry reg;
        reg.add<FuzzProbe>("FuzzProbe");
        reg.add<FuzzHelper>("FuzzHelper");
        return reg;
    }();
    return r;
}

// ---- seeds: valid scenes against tests/fixtures/assets ----

// Lives beside the seeds in the scenes folder, for "uses".
inline const char* kSharedFile = "shared.json";
// The "shared" seed overrides the ids "frame" and "spark" and aims a button at "frame", so these
// ids have to stay in step with it.
inline const char* kSharedText = R"({
  "objects": [{"id": "frame", "name": "frame", "tag": "Frame",
               "behaviours": [{"class": "FuzzHelper", "fields": {"counts": [1, 2]}}]}],
  "templates": [{"id": "spark", "sprite": {"picture": "dot"}, "particles": {"burst": 3}}]
})";

// The order matters: the libFuzzer target takes the entry at index 2, "physics", as its base
// scene. The name serves as a file name for the starting corpus and also seeds the random edits in
// mutants().
inline const std::vector<std::pair<std::string, std::string>>& seeds() {
    static const std::vector<std::pair<std::string, std::string>> s = {
        {"everything", R"({
  "scene": "every section",
  "comment": "one of each",
  "objects": [
    {"id": "cam", "name": "Main Camera", "position": [0, 0, -10], "camera": {"halfHeight": 5, "background": "#87ceeb"}},
    {"id": "ground", "position": [0, -4], "scale": [10, 1], "rotation": 0,
     "collider": {"shape": "box", "size": [1, 1], "friction": 0.5, "bounce": 0.1, "density": 1}},
    {"id": "ball", "name": "ball", "tag": "Player", "position": [0, 2, 0],
     "sprite": {"picture": "dot", "layer": "Default", "order": 2, "size": [1, 1], "tint": "#ff000080",
                "enabled": true, "flipX": false},
     "collider": {"shape": "circle", "radius": 0.5, "offset": [0, 0], "ignoreRaycast": false},
     "body": {"type": "dynamic", "gravityScale": 1, "mass": 2, "fixedRotation": false, "damping": 0.1,
              "angularDamping": 0.05, "bullet": false},
     "audio": {"clip": "beep", "loop": false, "playOnStart": true, "mute": false, "volume": 0.5},
     "animator": {"enabled": true, "flags": {"roll": false},
                  "clips": [{"name": "roll", "flag": "roll", "value": true, "path": [[0, 0], [1, 0]],
                             "duration": 1, "loop": true, "rotate": 90, "frames": ["dot", "box"], "hold": false}]},
     "behaviours": [{"class": "FuzzProbe", "enabled": true, "fields": {
        "count": 3, "speed": 1.5, "weight": 0.25, "flag": true, "label": "ball",
        "target": "wedge", "sound": "ball", "body": "ball", "picture": "box", "clip": "boop",
        "offset": [1, 2], "spot": [1, 2, 3], "targets": ["ground", "wedge", null],
        "frames": ["dot", "box"], "pair": ["cam", "ball"]}}],
     "children": [{"id": "shadow", "position": [0, -0.5], "sprite": {"picture": "box"}}]},
    {"id": "wedge", "parent": "ground", "position": [0.2, 1], "active": false,
     "collider": {"shape": "polygon", "points": [[0, 0], [1, 0], [0, 1]], "trigger": true, "angle": 15},
     "body": {"type": "kinematic"},
     "particles": {"burst": 5, "life": 0.5, "speed": 2, "size": 0.1, "gravity": -1, "colors": ["#ffffff"],
                   "playOnStart": false}},
    {"id": "hud", "ui": true, "position": [640, 60],
     "children": [
       {"id": "bar", "image": {"picture": "box", "size": [200, 20], "fill": 0.5, "fillHorizontal": true,
                               "tint": "#00ff00", "enabled": true, "blocksPointer": false}},
       {"id": "go", "position": [0, 80], "image": {"picture": "dot", "size": [100, 100]},
        "button": {"target": "ball", "behaviour": "FuzzProbe", "operation": "pick", "arg": 2,
                   "size": [100, 100], "interactable": true}},
       {"id": "caption", "text": {"text": "hello", "size": 24, "color": "#202020"}},
       {"id": "helper", "behaviours": [{"class": "FuzzHelper", "fields": {
          "counts": [1, 2, 3], "clips": ["beep", null], "zone": "wedge", "bar": "bar"}}]}]}
  ],
  "templates": [{"id": "puff", "sprite": {"picture": "dot"}, "children": [{"id": "puff-core"}],
                 "behaviours": [{"class": "FuzzProbe", "fields": {"target": "puff-core"}}]}]
})"},
        {"shared", R"({
  "uses": ["shared.json"],
  "overrides": {
    "frame": {"tag": "Changed", "behaviours": [{"class": "FuzzHelper", "fields": {"counts": [4]}},
                                               {"class": "FuzzProbe", "fields": {"label": "added"}}],
              "children": [{"id": "frame-child", "sprite": {"picture": "box"}}]},
    "spark": {"position": [1, 1]}
  },
  "objects": [{"id": "button", "ui": true, "button": {"target": "frame", "operation": "go"}}]
})"},
        {"physics", R"({
  "objects": [
    {"id": "floor", "position": [0, -3], "collider": {"size": [20, 1]}},
    {"id": "a", "position": [0, 0], "collider": {"size": [1, 1]}, "body": {},
     "behaviours": [{"class": "FuzzProbe", "fields": {"body": "a", "target": "zone"}}]},
    {"id": "b", "position": [0.3, 2], "rotation": 30, "collider": {"shape": "circle", "radius": 0.4},
     "body": {"type": "dynamic", "mass": 1}},
    {"id": "zone", "position": [0, -1], "collider": {"size": [4, 1], "trigger": true}},
    {"id": "mover", "position": [-3, -1], "collider": {"size": [1, 1], "trigger": true},
     "body": {"type": "kinematic"}, "animator": {"clips": [{"path": [[0, 0], [6, 0]], "duration": 0.5}]}}
  ]
})"},
    };
    return s;
}

// ---- the damaged variants ----

struct Mutant {
    std::string label;  // how it was made, for the failure message
    std::string text;
    // When false, the text has to be well-formed JSON, because check() passes it to json::parse,
    // which throws otherwise.
    bool viaFile = false;  // through loadSceneFile (text) instead of loadSceneJson (parsed)
};

namespace detail {

// A half-open byte range: end is one past the last byte, so end - begin is the length.
struct Token {
    size_t begin, end;
};

// JSON tokens with their byte ranges; enough for deleting and duplicating them.
inline std::vector<Token> tokens(const std::string& s) {
    // For {"a": 1} the ranges are 0-1, 1-4, 4-5, 6-7 and 7-8; the space at byte 5 belongs to no
    // token. The scan never rejects anything, so damaged text gives tokens too.
    std::vector<Token> out;
    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '"') {
            // A backslash skips two bytes, so an escaped quote does not end the string. In an
            // unterminated string j can pass the end of the text, which is why the stored end is
            // clamped.
            size_t j = i + 1;
            while (j < s.size() && s[j] != '"') j += s[j] == '\\' ? 2 : 1;
            out.push_back({i, std::min(j + 1, s.size())});
            i = j + 1;
        } else if (std::string_view("{}[]:,").find(c) != std::string_view::npos) {
            out.push_back({i, i + 1});
            ++i;
        } else {
            // The earlier branches took every character in this stop set, so the first byte always
            // belongs to the token and the outer loop always moves on.
            size_t j = i;
            while (j < s.size() && std::string_view("{}[]:,\" \n\t\r").find(s[j]) == std::string_view::npos) ++j;
            out.push_back({i, j});
            i = j;
        }
    }
    return out;
}

// Lists the path of every value, with the empty pointer for the root. An explicit stack replaces
// recursion, so depth costs heap and not call stack. The final reversal puts children before their
// parents and the root last: {"a": [1]} gives /a/0, /a and then the root.
inline std::vector<json::json_pointer> nodes(const json& root) {
    std::vector<json::json_pointer> out;
    std::vector<json::json_pointer> todo{json::json_pointer()};
    while (!todo.empty()) {
        json::json_pointer p = todo.back();
        todo.pop_back();
        out.push_back(p);
        const json& v = root[p];
        if (v.is_object())
            for (auto& [k, x] : v.items()) todo.push_back(p / k);
        else if (v.is_array())
            for (size_t i = 0; i < v.size(); ++i) todo.push_back(p / i);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// Collects ids at any depth, templates and overrides included, and keeps duplicates. The root is
// skipped before back() is called, since an empty pointer has no last key and back() would throw.
inline std::vector<std::string> ids(const json& root) {
    std::vector<std::string> out;
    for (auto& p : nodes(root))
        if (!p.empty() && p.back() == "id" && root[p].is_string()) out.push_back(root[p].get<std::string>());
    return out;
}

// Values that are the wrong type, out of range or absurd for most fields.
inline const std::vector<json>& oddValues() {
    // Several sit just past a limit: 2147483648 is one more than a 32-bit int holds, and 1e39 fits
    // a double but not a float, whose largest value is about 3.4e38. 3e38 still fits a float,
    // though doubling it does not.
    static const std::vector<json> v = {
        nullptr, true, false, 0, -1, 0.5, 2147483648LL, -2147483649LL, 1e39, -1e39, 3e38, 1e20, 1e-45,
        std::uint64_t(18446744073709551615ULL), std::int64_t(-9223372036854775807LL - 1), "", "x",
        json::array(), json::object(), json::array({0}), json::array({1e39, 1e39}), json::array({1, 2, 3, 4}),
        json{{"id", "x"}}, json{{"class", "FuzzProbe"}}};
    return v;
}

// Strings aimed at ids, class names and asset paths.
inline const std::vector<std::string>& oddStrings() {
    // The explicit length of 8 keeps the nul and the text behind it; without it the string would
    // stop after "nul".
    static const std::vector<std::string> v = {
        "", "no-such-id", "..", "../pictures/test.json", "/etc/passwd", "files/../../x", "..\\x",
        "files/plain.txt", "files/missing.txt", "a/./b", "#rrggbb", "#12345", "Recorder", "FuzzHelper",
        "two\nlines", std::string("nul\0byte", 8), std::string(5000, 'a')};
    return v;
}

// Number tokens the parser itself must survive.
inline const std::vector<std::string>& oddNumberTokens() {
    // Kept as text because a json value could not hold these spellings. Some are legal JSON, such
    // as -0 and 1e39; others, such as 0x10, 01 and NaN, are not.
    static const std::vector<std::string> v = {"1e999", "-1e999", "1e39", "99999999999999999999999", "-0", "1e-400",
                                               "0x10", "01", "1.", "NaN", "Infinity"};
    return v;
}

inline std::string repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace detail

// Every damaged variant of one seed, the same on every run. maxCount > 0 keeps an even
// sample of that many (large real scenes).
inline std::vector<Mutant> mutants(const std::string& name, const std::string& text, size_t maxCount = 0) {
    using namespace detail;
    // Recipes first, texts only for the ones kept: a big scene has thousands of variants.
    std::vector<std::function<Mutant()>> recipes;
    auto add = [&](bool viaFile, auto make) {
        // The recipe refers to name, and the lambdas passed in refer to text or seed, so every
        // recipe has to run before mutants() returns. A label must say enough to find the edit
        // again.
        recipes.push_back([&name, viaFile, make] {
            auto [label, t] = make();
            return Mutant{name + ": " + label, std::move(t), viaFile};
        });
    };
    using Made = std::pair<std::string, std::string>;
    // Each seed name gets its own sequence; the mask keeps the 32 bits that the generator is
    // seeded with.
    std::mt19937 rng(std::hash<std::string>{}(name) & 0xffffffffu);

    // Bytes: truncations, flips, deleted and doubled tokens, odd number spellings.
    const size_t step = std::max<size_t>(1, text.size() / 48);
    // Makes roughly 48 cuts however long the text is: 480 bytes give a step of 10, and texts under
    // 96 bytes are cut at every byte. The cut at 0 is an empty file.
    for (size_t n = 0; n < text.size(); n += step)
        add(true, [&text, n] { return Made{"cut at byte " + std::to_string(n), text.substr(0, n)}; });
    // Mostly characters with a meaning in JSON. The \\0 is a backslash followed by the digit zero,
    // not a nul, and \xff can never occur in valid UTF-8.
    const std::string flips = "{}[]:,\"\\0-e.tfn \x01\x7f\xff";
    for (int k = 0; k < 64; ++k) {
        // Drawn now and not inside the recipe, so sampling with maxCount does not shift the other
        // edits. The text must not be empty, as its size is the divisor. The new character may
        // equal the old one, which leaves a valid scene; check() accepts either outcome.
        const size_t at = rng() % text.size();
        const char c = flips[rng() % flips.size()];
        add(true, [&text, at, c] {
            std::string t = text;
            t[at] = c;
            return Made{"byte " + std::to_string(at) + " flipped", t};
        });
    }
    const auto toks = tokens(text);
    const size_t tstep = std::max<size_t>(1, toks.size() / 60);
    // Like the cuts, this thins long texts: 600 tokens give a step of 10 and 60 tokens edited.
    for (size_t i = 0; i < toks.size(); i += tstep) {
        const Token tk = toks[i];
        const std::string tok = text.substr(tk.begin, tk.end - tk.begin);
        const std::string before = "token " + std::to_string(i);
        add(true, [&text, tk, before] {
            return Made{before + " deleted", text.substr(0, tk.begin) + text.substr(tk.end)};
        });
        // The copy follows with nothing between, so the number 12 becomes 1212 and may still load,
        // while a doubled comma breaks the syntax.
        add(true, [&text, tk, tok, before] {
            return Made{before + " doubled", text.substr(0, tk.end) + tok + text.substr(tk.end)};
        });
        if (!tok.empty() && (std::isdigit(static_cast<unsigned char>(tok[0])) || tok[0] == '-')) {
            // The token index picks the spelling, so numbers along the text get different ones:
            // token 24 with 11 spellings takes index 2, which is 1e39.
            const std::string num = oddNumberTokens()[i % oddNumberTokens().size()];
            add(true, [&text, tk, tok, num] {
                return Made{"number " + tok + " spelled " + num, text.substr(0, tk.begin) + num + text.substr(tk.end)};
            });
        }
    }

    // Values: type swaps, huge numbers, dangling ids, escaping paths, lost keys, doubled items.
    const json seed = json::parse(text);
    const auto ptrs = nodes(seed);
    const auto sceneIds = ids(seed);
    // Runs on across all nodes and all three lists, so neighbouring values get different
    // replacements. The first node takes odd values 0 to 2; if it is a number, the next node takes
    // 3 to 5.
    size_t k = 0;
    auto set = [&](const json::json_pointer& p, const json& v) {
        // Each recipe edits its own copy of the seed, so variants never build on one another. The
        // result comes from dump() and parses again, hence viaFile is false.
        add(false, [&seed, p, v] {
            json t = seed;
            t[p] = v;
            // The value is cut to 40 characters because one of the odd strings is 5000 long.
            return Made{"set " + p.to_string() + " = " + v.dump().substr(0, 40), t.dump()};
        });
    };
    for (const auto& p : ptrs) {
        const json& v = seed[p];
        for (int r = 0; r < 3; ++r) set(p, oddValues()[(k++) % oddValues().size()]);
        if (v.is_number()) {
            set(p, 1e39);
            set(p, -3e38);
        }
        if (v.is_string()) {
            for (int r = 0; r < 3; ++r) set(p, oddStrings()[(k++) % oddStrings().size()]);
            if (!sceneIds.empty()) set(p, sceneIds[(k++) % sceneIds.size()]);  // a live id of the wrong kind
        }
        // The root can be replaced, as above, but has no parent to be removed from or doubled in.
        if (p.empty()) continue;
        add(false, [&seed, p] {
            json t = seed;
            json& parent = t[p.parent_pointer()];
            // The last part of a pointer is text in both cases; in an array it is an index such as
            // "2" and has to become a number, or erase() would look for a key.
            if (parent.is_object())
                parent.erase(p.back());
            else
                parent.erase(std::stoul(p.back()));
            return Made{"removed " + p.to_string(), t.dump()};
        });
        if (seed[p.parent_pointer()].is_array())
            add(false, [&seed, p] {
                // Only array items are doubled, since a json object holds each key once. Doubling
                // an entry of "objects" puts two objects with the same id in the scene.
                json t = seed;
                json& arr = t[p.parent_pointer()];
                // Inserts the copy before the original: doubling item 0 of [a, b] gives [a, a, b].
                arr.insert(arr.begin() + long(std::stoul(p.back())), seed[p]);
                return Made{"doubled " + p.to_string(), t.dump()};
            });
    }

    std::vector<Mutant> out;
    const size_t n = maxCount > 0 ? std::min(maxCount, recipes.size()) : recipes.size();
    // Spreads the kept recipes evenly: 4 out of 1000 are numbers 0, 250, 500 and 750, and without
    // a limit the index is simply i. With no recipes n is 0 and the division is never reached.
    for (size_t i = 0; i < n; ++i) out.push_back(recipes[i * recipes.size() / n]());
    return out;
}

// Absurd nesting and size, built as text: they must be refused, not blow the stack.
inline std::vector<Mutant> nestingMutants() {
    using detail::repeat;
    std::vector<Mutant> out;
    // Each level wraps the next in an object and its "children" list, so the JSON nests two deeper
    // per level. A depth of 1 gives n0 with the leaf as its only child.
    auto chain = [](size_t depth) {
        std::string open, close;
        for (size_t i = 0; i < depth; ++i) {
            open += R"({"id": "n)" + std::to_string(i) + R"(", "children": [)";
            close += "]}";
        }
        return R"({"objects": [)" + open + R"({"id": "leaf"})" + close + "]}";
    };
    out.push_back({"nesting: children 64 deep", chain(64), true});
    out.push_back({"nesting: children 40000 deep", chain(40000), true});
    out.push_back({"nesting: field value in 200000 arrays",
                   R"({"objects": [{"id": "a", "name": )" + repeat("[", 200000) + repeat("]", 200000) + "}]}", true});
    out.push_back({"nesting: objects list in 200000 arrays",
                   R"({"objects": )" + repeat("[", 200000) + repeat("]", 200000) + "}", true});
    out.push_back({"nesting: scene comment in 300000 arrays",
                   R"({"comment": )" + repeat("[", 300000) + repeat("]", 300000) + R"(, "objects": []})", true});
    // The JSON itself stays flat here; the depth of 3000 comes only from the parent ids, so a
    // limit on nested JSON does not catch it.
    std::string parents = R"({"objects": [{"id": "p0"})";
    for (int i = 1; i < 3000; ++i)
        parents += R"(, {"id": "p)" + std::to_string(i) + R"(", "parent": "p)" + std::to_string(i - 1) + R"("})";
    out.push_back({"nesting: 3000 objects each the parent of the next", parents + "]}", true});
    // Each object waits for the other, so neither is a root from which the tree could be built.
    out.push_back({"nesting: a parent cycle",
                   R"({"objects": [{"id": "a", "parent": "b"}, {"id": "b", "parent": "a"}]})", false});
    // Relies on the self.json that makeScenesDir() writes, which lists itself under "uses".
    out.push_back({"nesting: a file that uses itself", R"({"uses": ["self.json"], "objects": []})", false});
    return out;
}

// ---- one load, checked ----

// A scenes folder holding the shared file the seeds use (and the self-using one).
inline std::string makeScenesDir(const std::string& dir) {
    // An existing folder is fine, and its two files are written anew. Each stream is a temporary
    // that closes at the end of its statement, so the files are complete on return.
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/" + kSharedFile) << kSharedText;
    std::ofstream(dir + "/self.json") << R"({"uses": ["self.json"], "objects": []})";
    return dir;
}

// Drives one engine through many loads and remembers between calls whether the base scene is the
// current one. It keeps a reference, so the engine has to outlive it, and a scene loaded by other
// code between two checks would upset what it expects.
class LoadChecker {
public:
    // base: a valid scene that must survive every rejected load.
    LoadChecker(Engine& e, json base, std::string scratchFile, bool tickAccepted)
        : e_(e), base_(std::move(base)), scratch_(std::move(scratchFile)), tick_(tickAccepted) {}

    // "" when the load held the rules, else what went wrong.
    std::string check(const Mutant& m) {
        // The base is loaded only at the start and after an accepted variant. After a rejection it
        // must still be there, so a run of rejected inputs tests the same living scene again and
        // again.
        if (!onBase_) {
            std::string err = e_.loadSceneJson(base_, "base.json", kBaseIndex);
            if (!err.empty()) return "the base scene no longer loads: " + err;
            onBase_ = true;
        }
        const size_t objects = e_.objects().size();
        // Counted, not measured: the console keeps a bounded number of recent lines.
        const int errors = e_.console().errorCount();
        // The address can reveal a scene that was rebuilt with the same number of objects. It
        // stays null for an empty scene, where front() must not be called.
        const GameObject* first = objects ? e_.objects().front().get() : nullptr;
        const std::string file = e_.sceneFile();

        std::string err;
        if (m.viaFile) {
            // Binary mode keeps the damaged bytes as they are, and the temporary stream closes
            // before the next line reads the file.
            std::ofstream(scratch_, std::ios::binary | std::ios::trunc) << m.text;
            err = e_.loadSceneFile(scratch_, kMutantIndex);
        } else {
            err = e_.loadSceneJson(json::parse(m.text), "mutant.json", kMutantIndex);
        }

        const auto& lines = e_.console().errors();
        const int fresh = e_.console().errorCount() - errors;
        if (err.empty()) {
            // Set before the returns below, so the next check reloads the base even when this one
            // reports a broken rule.
            onBase_ = false;
            if (fresh != 0) return "accepted, yet logged: " + lines.back();
            if (e_.activeSceneIndex() != kMutantIndex) return "accepted, yet the scene index did not change";
            // Errors logged during these ticks do not count against the load, as fresh was
            // computed before them.
            if (tick_)
                for (int i = 0; i < 2; ++i) e_.tick(0.02f);
            return "";
        }
        // Zero lines break the rule just as two do: a rejection has to be logged, and once.
        if (fresh != 1) return "rejected with " + std::to_string(fresh) + " error lines: " + err;
        if (lines.back() != err) return "the logged line differs from the returned one: " + lines.back();
        if (err.find('\n') != std::string::npos) return "the error spans several lines: " + err;
        // Index, file, object count and first object must all be as they were before the load; a
        // change in one of them is enough to fail.
        if (e_.activeSceneIndex() != kBaseIndex || e_.sceneFile() != file || e_.objects().size() != objects ||
            (objects && e_.objects().front().get() != first))
            return "rejected, yet the previous scene was replaced: " + err;
        return "";
    }

    // The two indices have to differ, since the active index is what tells the base scene from a
    // variant.
    static constexpr int kBaseIndex = 3;
    static constexpr int kMutantIndex = 7;

private:
    Engine& e_;
    json base_;
    // Overwritten by each variant that goes through a file.
    std::string scratch_;
    bool tick_;
    // Starts false so that the first check loads the base.
    bool onBase_ = false;
};

}  // namespace sp::fuzz
