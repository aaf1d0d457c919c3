#pragma once
// A shared library opened when first needed, its functions found by name: SDL_mixer and
// SDL_image come this way, so their codec libraries do not slow every start.
#include <SDL.h>

#include <string>

namespace sp::front {

#if defined(__EMSCRIPTEN__)
// The browser has no shared libraries: the browser build links these in, and its table
// (app/web/linked.cpp) gives their functions by name; nullptr for a name it lacks.
void* linkedFunction(const std::string& library, const char* fn);
#endif

class LateLibrary {
public:
    // `name` as SDL's own libraries are called ("SDL2_mixer"); opened here, kept for the run
    // (their threads may still run its code at exit).
    explicit LateLibrary(const std::string& name) : name_(name), file_(fileFor(name)) {
#if !defined(__EMSCRIPTEN__)
        so_ = SDL_LoadObject(file_.c_str());
        if (!so_) why_ = "cannot load " + file_ + " (" + SDL_GetError() + ")";
#endif
    }
    // Fills f with the function called fn; the first one missing is what why() tells.
    template <class F>
    void get(F& f, const char* fn) {
#if defined(__EMSCRIPTEN__)
        f = reinterpret_cast<F>(linkedFunction(name_, fn));
#else
        if (!so_) return;
        f = reinterpret_cast<F>(SDL_LoadFunction(so_, fn));
#endif
        if (!f && why_.empty()) why_ = file_ + " has no " + fn;
    }
    // Empty once the library and every function asked for were found.
    const std::string& why() const { return why_; }

private:
    static std::string fileFor(const std::string& name) {
#if defined(_WIN32)
        return name + ".dll";
#elif defined(__APPLE__)
        return "lib" + name + "-2.0.0.dylib";
#elif defined(__ANDROID__)
        return "lib" + name + ".so";
#else
        return "lib" + name + "-2.0.so.0";
#endif
    }
    std::string name_, file_, why_;
#if !defined(__EMSCRIPTEN__)
    void* so_ = nullptr;
#endif
};

}  // namespace sp::front
