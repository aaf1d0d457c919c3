#pragma once
// Small helpers shared by the frame's behaviours.
#include <string>

#include "engine/engine.h"

namespace sp {

// The number of activities: build indices 2 to 27, one star and one prefs key each.
constexpr int kActivityCount = 26;
constexpr int kFirstActivityScene = 2;
constexpr int kHomeScene = 1;
constexpr int kCoverScene = 0;

// A component of a referenced object, named after the field it fills, so that a broken
// reference line says which field was missing.
template <class C>
CompRef<C> componentOf(const ObjRef& o, const char* field) {
    CompRef<C> r(o);
    r.obj.fieldName = field;
    return r;
}

// The same for the behaviour's own object.
template <class C>
CompRef<C> ownComponent(Behaviour& b, const char* field) {
    return componentOf<C>(b.gameObject().ref(), field);
}

// An object of the scene found by its name, as a handle that names the field it fills
// (empty when there is none, which that field's first use reports).
inline ObjRef namedObject(const std::string& name, const char* field) {
    GameObject* o = findObject(name);
    ObjRef r = o ? o->ref() : ObjRef();
    r.fieldName = field;
    return r;
}

// Sets a clip on a source and starts it, cutting off what the source was playing.
inline void playClip(const AudioSourceRef& source, const AudioClip& clip) {
    source->clip = clip;
    source->play();
}

}  // namespace sp
