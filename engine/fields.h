/*
 * Reads one scene field from JSON and writes it back, with the code picked at compile time by the
 * field's C++ type. Every FieldCodec specialization offers the same static calls: load checks and
 * stores, dump shows, bind labels handles with the field's name, objects lists the game objects
 * pointed at, and copy fills a clone. Vectors and arrays pass each call on to their element's
 * codec, so they nest. A bad value leaves through LoadContext::fail as a SceneError, which ends
 * the load. Call bind after load, since loading a vector builds its elements anew.
 */
#pragma once
// How each kind of scene-set field is read from scene data and shown back.
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/object.h"

namespace sp {

// One bad thing in a scene file, already worded as the one line the user sees.
struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Names quoted from a file may hold line breaks; an error stays one line.
inline std::string oneLine(const std::string& s) {
    std::string out;
    // Bytes are taken as unsigned so that UTF-8 bytes from 0x80 up pass through unchanged. As
    // signed chars they would be negative, fall below 0x20 and come out as '?'.
    for (unsigned char ch : s) {
        if (ch == '\n') out += "\\n";
        else if (ch == '\r') out += "\\r";
        else if (ch == '\t') out += "\\t";
        else if (ch < 0x20 || ch == 0x7f) out += '?';
        else out += char(ch);
    }
    return out;
}

// What a load needs besides the JSON: the place reached so far, for error text, and the checks on
// names. An empty string drops its part of the message.
struct LoadContext {
    std::string file;
    std::string object;  // id of the object being read
    std::string like;    // the object it was written as a copy of, if any
    std::string behaviour;
    std::function<std::shared_ptr<GameObject>(const std::string&)> findObject;
    std::function<std::string(const std::string&)> checkPicture;  // "" when fine, else why not
    std::function<std::string(const std::string&)> checkSound;
    std::function<std::string(const std::string&)> checkText;  // a catalogue text's name

    // Builds the place from the outside in, then throws, so nothing after a failed check in a load
    // runs. File a.json, object door, like gate, behaviour Hinge and field speed give "a.json:
    // object 'door' (like 'gate'): Hinge.speed: " and then the reason. Without a behaviour the
    // field stands alone, and like shows only beside an object.
    [[noreturn]] void fail(const std::string& field, const std::string& what) const {
        std::string where = file;
        if (!object.empty()) where += ": object '" + object + "'" + (like.empty() ? "" : " (like '" + like + "')");
        if (!behaviour.empty()) where += ": " + behaviour + (field.empty() ? "" : "." + field);
        else if (!field.empty()) where += ": " + field;
        // The whole line is cleaned here, so callers may pass names from the file as they are.
        throw SceneError(oneLine(where + ": " + what));
    }
};

// Maps a handle in a cloned template to its counterpart in the clone.
using Remap = std::function<ObjRef(const ObjRef&)>;

// Declared without a body: a field whose type has no specialization below stops the build.
template <class T>
struct FieldCodec;

template <>
struct FieldCodec<int> {
    static const char* typeName() { return "integer"; }
    static void load(int& v, const nlohmann::json& j, LoadContext& c, const char* n) {
        // The JSON library parses 3.0 as a floating-point number, so it is refused even though its
        // value is whole.
        if (!j.is_number_integer()) c.fail(n, "expected an integer, got " + std::string(j.type_name()));
        v = j.get<int>();
    }
    static nlohmann::json dump(const int& v) { return v; }
    // Plain values hold no label and point at no object, so bind and objects do nothing and copy
    // ignores the Remap. They must still exist, because the vector and array codecs call them on
    // whatever element type they hold.
    static void bind(int&, const char*) {}
    static void objects(const int&, std::vector<GameObject*>&) {}
    static void copy(const int& a, int& b, const Remap&) { b = a; }
};

template <>
struct FieldCodec<float> {
    static const char* typeName() { return "number"; }
    static void load(float& v, const nlohmann::json& j, LoadContext& c, const char* n) {
        if (!j.is_number()) c.fail(n, "expected a number, got " + std::string(j.type_name()));
        v = j.get<float>();
        // Checked after narrowing: 1e39 is finite as a JSON double but too large for a float,
        // where it turns infinite and is refused.
        if (!std::isfinite(v)) c.fail(n, "expected a finite number, got " + j.dump());
    }
    // JSON holds the value as a double, so 0.1f is shown as 0.10000000149011612.
    static nlohmann::json dump(const float& v) { return v; }
    static void bind(float&, const char*) {}
    static void objects(const float&, std::vector<GameObject*>&) {}
    static void copy(const float& a, float& b, const Remap&) { b = a; }
};

template <>
struct FieldCodec<double> {
    static const char* typeName() { return "number"; }
    static void load(double& v, const nlohmann::json& j, LoadContext& c, const char* n) {
        if (!j.is_number()) c.fail(n, "expected a number, got " + std::string(j.type_name()));
        // Nothing is narrowed here, so the 1e39 that the float codec refuses is accepted.
        v = j.get<double>();
        if (!std::isfinite(v)) c.fail(n, "expected a finite number, got " + j.dump());
    }
    static nlohmann::json dump(const double& v) { return v; }
    static void bind(double&, const char*) {}
    static void objects(const double&, std::vector<GameObject*>&) {}
    static void copy(const double& a, double& b, const Remap&) { b = a; }
};

template <>
struct FieldCodec<bool> {
    static const char* typeName() { return "boolean"; }
    static void load(bool& v, const nlohmann::json& j, LoadContext& c, const char* n) {
        // 0 and 1 are numbers in JSON, so they are refused.
        if (!j.is_boolean()) c.fail(n, "expected true or false, got " + std::string(j.type_name()));
        v = j.get<bool>();
    }
    static nlohmann::json dump(const bool& v) { return v; }
    static void bind(bool&, const char*) {}
    static void objects(const bool&, std::vector<GameObject*>&) {}
    static void copy(const bool& a, bool& b, const Remap&) { b = a; }
};

template <>
struct FieldCodec<std::string> {
    static const char* typeName() { return "string"; }
    static void load(std::string& v, const nlohmann::json& j, LoadContext& c, const char* n) {
        // null is refused here, while the picture and sound codecs take it as empty.
        if (!j.is_string()) c.fail(n, "expected a string, got " + std::string(j.type_name()));
        v = j.get<std::string>();
    }
    static nlohmann::json dump(const std::string& v) { return v; }
    static void bind(std::string&, const char*) {}
    static void objects(const std::string&, std::vector<GameObject*>&) {}
    static void copy(const std::string& a, std::string& b, const Remap&) { b = a; }
};

// One coordinate for the two vector codecs, under the float codec's rules. n names the whole
// vector, so the message does not tell which coordinate was bad.
inline float readNumber(const nlohmann::json& j, LoadContext& c, const std::string& n) {
    if (!j.is_number()) c.fail(n, "expected a number, got " + std::string(j.type_name()));
    float v = j.get<float>();
    if (!std::isfinite(v)) c.fail(n, "expected a finite number, got " + j.dump());
    return v;
}

template <>
struct FieldCodec<Vec2> {
    static const char* typeName() { return "vector [x, y]"; }
    static void load(Vec2& v, const nlohmann::json& j, LoadContext& c, const char* n) {
        if (!j.is_array() || j.size() != 2) c.fail(n, "expected [x, y]");
        // Braces evaluate left to right, so a bad x is reported before a bad y, and v keeps its
        // old value if either fails.
        v = {readNumber(j[0], c, n), readNumber(j[1], c, n)};
    }
    static nlohmann::json dump(const Vec2& v) { return {v.x, v.y, 0.0f}; }
    static void bind(Vec2&, const char*) {}
    static void objects(const Vec2&, std::vector<GameObject*>&) {}
    static void copy(const Vec2& a, Vec2& b, const Remap&) { b = a; }
};

template <>
struct FieldCodec<Vec3> {
    static const char* typeName() { return "vector [x, y, z]"; }
    static void load(Vec3& v, const nlohmann::json& j, LoadContext& c, const char* n) {
        if (!j.is_array() || (j.size() != 2 && j.size() != 3)) c.fail(n, "expected [x, y, z]");
        // Two numbers are enough: [4, 5] gives z = 0. The size has to be tested before this, as
        // j[2] must not be read from a shorter array.
        v = {readNumber(j[0], c, n), readNumber(j[1], c, n), j.size() == 3 ? readNumber(j[2], c, n) : 0.f};
    }
    static nlohmann::json dump(const Vec3& v) { return {v.x, v.y, v.z}; }
    static void bind(Vec3&, const char*) {}
    static void objects(const Vec3&, std::vector<GameObject*>&) {}
    static void copy(const Vec3& a, Vec3& b, const Remap&) { b = a; }
};

// A null result means a reference to nothing; both handle codecs below turn it into an empty
// handle.
std::shared_ptr<GameObject> loadObjectId(const nlohmann::json& j, LoadContext& c, const char* n);

template <>
struct FieldCodec<ObjRef> {
    static const char* typeName() { return "object id"; }
    static void load(ObjRef& v, const nlohmann::json& j, LoadContext& c, const char* n) {
        auto o = loadObjectId(j, c, n);
        v = o ? ObjRef(o) : ObjRef();
    }
    static nlohmann::json dump(const ObjRef& v) {
        return v.get() ? nlohmann::json(v.get()->name) : nlohmann::json("none");
    }
    // Keeps the pointer and not a copy of the text, so n has to outlive the handle.
    static void bind(ObjRef& v, const char* n) { v.fieldName = n; }
    // An empty handle adds a null, so whoever walks the list must check each entry.
    static void objects(const ObjRef& v, std::vector<GameObject*>& out) { out.push_back(v.get()); }
    static void copy(const ObjRef& a, ObjRef& b, const Remap& r) {
        // The handle that r returns replaces b whole, label included. b's own label is put aside
        // and restored, so the clone's handle goes on naming the field it sits in.
        const char* n = b.fieldName;
        b = r(a);
        b.fieldName = n;
    }
};

template <class C>
struct FieldCodec<CompRef<C>> {
    static const char* typeName() { return componentName<C>(); }
    static void load(CompRef<C>& v, const nlohmann::json& j, LoadContext& c, const char* n) {
        auto o = loadObjectId(j, c, n);
        // A wrong target is caught while loading, where the file and field can still be named. A
        // reference to nothing skips the test.
        if (o && !o->template component<C>())
            c.fail(n, "object '" + j.get<std::string>() + "' has no " + componentName<C>());
        v = o ? CompRef<C>(ObjRef(o)) : CompRef<C>();
    }
    static nlohmann::json dump(const CompRef<C>& v) {
        return v.get() ? nlohmann::json(v.object()->name) : nlohmann::json("none");
    }
    static void bind(CompRef<C>& v, const char* n) { v.obj.fieldName = n; }
    static void objects(const CompRef<C>& v, std::vector<GameObject*>& out) {
        // Goes by the component: when get() gives none, a null is listed even if the handle still
        // has an object.
        out.push_back(v.get() ? v.object() : nullptr);
    }
    static void copy(const CompRef<C>& a, CompRef<C>& b, const Remap& r) {
        // Only the object is remapped. The component is not looked up at this point, so a
        // counterpart without a C raises no error here.
        FieldCodec<ObjRef>::copy(a.obj, b.obj, r);
    }
};

template <>
struct FieldCodec<Sprite> {
    static const char* typeName() { return "picture name"; }
    static void load(Sprite& v, const nlohmann::json& j, LoadContext& c, const char* n) {
        // null clears the picture without asking checkPicture.
        if (j.is_null()) { v = {}; return; }
        if (!j.is_string()) c.fail(n, "expected a picture name, got " + std::string(j.type_name()));
        // With no checkPicture set, any string is accepted as a name.
        std::string why = c.checkPicture ? c.checkPicture(j.get<std::string>()) : "";
        if (!why.empty()) c.fail(n, why);
        v.name = j.get<std::string>();
    }
    static nlohmann::json dump(const Sprite& v) { return v.empty() ? "none" : v.name; }
    static void bind(Sprite& v, const char* n) { v.fieldName = n; }
    static void objects(const Sprite&, std::vector<GameObject*>&) {}
    // Only the name moves, so b keeps its own label, as in the ObjRef codec.
    static void copy(const Sprite& a, Sprite& b, const Remap&) { b.name = a.name; }
};

// Works step by step like the Sprite codec, with checkSound in place of checkPicture.
template <>
struct FieldCodec<AudioClip> {
    static const char* typeName() { return "sound name"; }
    static void load(AudioClip& v, const nlohmann::json& j, LoadContext& c, const char* n) {
        if (j.is_null()) { v = {}; return; }
        if (!j.is_string()) c.fail(n, "expected a sound name, got " + std::string(j.type_name()));
        std::string why = c.checkSound ? c.checkSound(j.get<std::string>()) : "";
        if (!why.empty()) c.fail(n, why);
        v.name = j.get<std::string>();
    }
    static nlohmann::json dump(const AudioClip& v) { return v.empty() ? "none" : v.name; }
    static void bind(AudioClip& v, const char* n) { v.fieldName = n; }
    static void objects(const AudioClip&, std::vector<GameObject*>&) {}
    static void copy(const AudioClip& a, AudioClip& b, const Remap&) { b.name = a.name; }
};

template <class E>
struct FieldCodec<std::vector<E>> {
    static std::string typeNameStr() { return std::string("array of ") + FieldCodec<E>::typeName(); }
    static const char* typeName() {
        // Built once per element type and kept for the whole run, so the returned pointer stays
        // valid.
        static const std::string s = typeNameStr();
        return s.c_str();
    }
    static void load(std::vector<E>& v, const nlohmann::json& j, LoadContext& c, const char* n) {
        if (!j.is_array()) c.fail(n, std::string("expected an ") + typeName());
        // Clearing before the resize makes each element start from its default and not from what
        // the field held before.
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            // The index goes into the name, so a bad third entry of path is reported as path[2].
            // Nested arrays add theirs in turn, as in path[2][0].
            std::string ni = std::string(n) + "[" + std::to_string(i) + "]";
            FieldCodec<E>::load(v[i], j[i], c, ni.c_str());
        }
    }
    static nlohmann::json dump(const std::vector<E>& v) {
        nlohmann::json a = nlohmann::json::array();
        for (auto& e : v) a.push_back(FieldCodec<E>::dump(e));
        return a;
    }
    static void bind(std::vector<E>& v, const char* n) {
        // Elements all get the plain field name, without an index.
        for (auto& e : v) FieldCodec<E>::bind(e, n);
    }
    static void objects(const std::vector<E>& v, std::vector<GameObject*>& out) {
        for (auto& e : v) FieldCodec<E>::objects(e, out);
    }
    static void copy(const std::vector<E>& a, std::vector<E>& b, const Remap& r) {
        // Elements added by the resize are fresh, and copy leaves labels alone, so handles among
        // them have no field name until bind runs.
        b.resize(a.size());
        for (size_t i = 0; i < a.size(); ++i) FieldCodec<E>::copy(a[i], b[i], r);
    }
};

template <class E, size_t N>
struct FieldCodec<std::array<E, N>> {
    static const char* typeName() {
        static const std::string s = std::string("array of ") + std::to_string(N) + " " +
                                     FieldCodec<E>::typeName();
        return s.c_str();
    }
    static void load(std::array<E, N>& v, const nlohmann::json& j, LoadContext& c, const char* n) {
        // The length is part of the type: more or fewer than N entries are refused before any
        // element is touched. Nothing needs clearing, as each slot is loaded over.
        if (!j.is_array() || j.size() != N) c.fail(n, std::string("expected an ") + typeName());
        for (size_t i = 0; i < N; ++i) {
            std::string ni = std::string(n) + "[" + std::to_string(i) + "]";
            FieldCodec<E>::load(v[i], j[i], c, ni.c_str());
        }
    }
    static nlohmann::json dump(const std::array<E, N>& v) {
        nlohmann::json a = nlohmann::json::array();
        for (auto& e : v) a.push_back(FieldCodec<E>::dump(e));
        return a;
    }
    static void bind(std::array<E, N>& v, const char* n) {
        for (auto& e : v) FieldCodec<E>::bind(e, n);
    }
    static void objects(const std::array<E, N>& v, std::vector<GameObject*>& out) {
        for (auto& e : v) FieldCodec<E>::objects(e, out);
    }
    static void copy(const std::array<E, N>& a, std::array<E, N>& b, const Remap& r) {
        for (size_t i = 0; i < N; ++i) FieldCodec<E>::copy(a[i], b[i], r);
    }
};

}  // namespace sp
