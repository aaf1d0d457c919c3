#pragma once
// A shared library opened when first needed, its functions found by name: SDL_mixer and
// SDL_image come this way, so their codec libraries do not slow every start.
#include <SDL.h>

#include <string>

namespace sp::front {

class LateLibrary {
public:
    // `name` as SDL's own libraries are called ("SDL2_mixer"); opened here, kept for the run
    // (their threads may still run its code at exit).
    explicit LateLibrary(const std::string& name) : file_(fileFor(name)) {
        so_ = SDL_LoadObject(file_.c_str());
        if (!so_) why_ = "cannot load " + file_ + " (" + SDL_GetError() + ")";
    }
    // Fills f with the function called fn; the first one missing is what why() tells.
    template <class F>
    void get(F& f, const char* fn) {
        if (!so_) return;
        f = reinterpret_cast<F>(SDL_LoadFunction(so_, fn));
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
    std::string file_, why_;
    void* so_ = nullptr;
};

}  // namespace sp::front
