#pragma once
// Drawn pictures kept on disk between runs, keyed by their description, their size and the
// program that drew them, so a start or a scene change reads pixels instead of drawing them.
// A cache that cannot be used is said once; pictures are then drawn each time.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "media/picture.h"

namespace sp::front {

class PictureCache {
  public:
    // dir "" turns the cache off. say: where the one line about an unusable cache goes.
    PictureCache(std::string dir, std::function<void(const std::string&)> say);
    // $XDG_CACHE_HOME/starpath/pictures, else ~/.cache/starpath/pictures; "" if neither.
    static std::string defaultDir();

    // The key of a description drawn at w × h.
    std::uint64_t key(const nlohmann::json& desc, int w, int h) const;
    // Thread-safe. load: true and img filled when the file is there and whole.
    bool load(std::uint64_t key, int w, int h, gfx::Image& img) const;
    void store(std::uint64_t key, const gfx::Image& img);
    // Removes the oldest files until the folder holds at most maxBytes.
    void trim(std::uintmax_t maxBytes);
    const std::string& dir() const { return dir_; }

  private:
    std::string path(std::uint64_t key) const;
    std::string dir_;
    std::uint64_t stamp_ = 0;  // which build of the program drew them
    std::function<void(const std::string&)> say_;
    std::mutex sayLock_;
    bool said_ = false;
};

}  // namespace sp::front
