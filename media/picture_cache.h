#pragma once
// Drawn pictures kept on disk between runs, keyed by their description, their size, the
// drawing code's version and the glyphs' fonts, so a start or a scene change reads pixels
// instead of drawing them, and a new build that draws alike keeps them.
// Nothing in the folder is trusted: it must be one the game made for itself (not a link,
// only its owner may enter), entries are created afresh and never through a link, and each
// carries the key it was made for and a checksum of its pixels. An entry that does not
// match is removed and the picture drawn again. A cache that cannot be used is said once;
// pictures are then drawn each time.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "media/picture.h"

namespace sp::front {

class PictureCache {
  public:
    // dir "" turns the cache off. say: where the one line about an unusable cache goes.
    // glyphs: what else the pictures are drawn with (the fonts, as fontStamp gives them).
    PictureCache(std::string dir, std::function<void(const std::string&)> say,
                 std::string glyphs = "");
    // The files' paths, sizes and times: a font updated draws its glyphs anew.
    static std::string fontStamp(const std::vector<std::string>& paths);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;
    // $XDG_CACHE_HOME/starpath/pictures, else ~/.cache/starpath/pictures; "" if neither.
    static std::string defaultDir();

    // What a description drawn at w × h is kept under: the text is stored in the entry and
    // compared when read, the hash names the file.
    struct Key {
        std::uint64_t hash = 0;
        std::string text;
    };
    Key key(const nlohmann::json& desc, int w, int h) const;
    // Thread-safe. True and img filled when the entry is there and matches; an entry that
    // does not match is removed.
    bool load(const Key& key, int w, int h, gfx::Image& img) const;
    void store(const Key& key, const gfx::Image& img);
    // Removes the oldest entries until the folder holds at most maxBytes.
    void trim(std::uintmax_t maxBytes);
    const std::string& dir() const { return dir_; }
    // The file name an entry is kept under, inside dir().
    static std::string fileName(const Key& key);

  private:
    void sayOnce(const std::string& line);
    std::string dir_;
    int dirFd_ = -1;         // every entry is opened relative to the folder checked at start
    std::string drawnWith_;  // the drawing code's version and the glyphs
    std::function<void(const std::string&)> say_;
    std::mutex storeLock_;  // one writer at a time: each has the one temporary name
    std::mutex sayLock_;
    bool said_ = false;
};

}  // namespace sp::front
