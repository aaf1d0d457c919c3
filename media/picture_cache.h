#pragma once
// Drawn pictures kept on disk between runs, keyed by their description, their size, the
// drawing code's version and the glyphs' fonts, so a start or a scene change reads pixels
// instead of drawing them, and a new build that draws alike keeps them.
// Nothing in the folder is trusted: it must be one the game made for itself (not a link,
// only its owner may enter), entries are created afresh and never through a link, and each
// carries the key it was made for and a checksum of its pixels. An entry that does not
// match is removed and the picture drawn again. A cache that cannot be used is said once;
// pictures are then drawn each time.
// Beside it, a read-only folder shipped with the game (the first scenes' pictures drawn at
// build time, in the same format and under the same keys) is read when the player's own
// cache has no entry: a first start reads them instead of drawing them. Its entries are
// checked alike; a bad one is said, left in place and the picture drawn afresh.
#include <atomic>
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
    // shipped: the read-only folder read after dir ("" for none; a missing one is none).
    PictureCache(std::string dir, std::function<void(const std::string&)> say,
                 std::string glyphs = "", std::string shipped = "");
    // The files' names, sizes and a checksum of their contents (of the start and end of a
    // big one, whose table of contents carries its tables' checksums): a font updated
    // draws its glyphs anew, and the same fonts installed elsewhere keep the same keys.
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
    // Thread-safe. True and img filled when the entry is there and matches, in the
    // player's cache or else in the shipped one; an entry of the player's that does not
    // match is removed, a shipped one is said.
    bool load(const Key& key, int w, int h, gfx::Image& img);
    // Thread-safe. True when either folder holds an entry of the key's size, unread: enough
    // to know it need not be drawn into the cache now (load checks it once it is shown).
    bool has(const Key& key, int w, int h) const;
    void store(const Key& key, const gfx::Image& img);
    // Removes the oldest entries until the folder holds at most maxBytes.
    void trim(std::uintmax_t maxBytes);
    const std::string& dir() const { return dir_; }
    const std::string& shippedDir() const { return shippedDir_; }
    // Entries read so far from each folder (for the start-up benches).
    int readOwn() const { return readOwn_; }
    int readShipped() const { return readShipped_; }
    // The file name an entry is kept under, inside dir().
    static std::string fileName(const Key& key);

  private:
    void sayOnce(const std::string& line);
    std::string dir_;
    int dirFd_ = -1;         // every entry is opened relative to the folder checked at start
    std::string shippedDir_;
    int shippedFd_ = -1;
    std::string drawnWith_;  // the drawing code's version and the glyphs
    std::function<void(const std::string&)> say_;
    std::mutex storeLock_;  // one writer at a time: each has the one temporary name
    std::mutex sayLock_;
    bool said_ = false;
    std::atomic<int> readOwn_{0}, readShipped_{0};
};

}  // namespace sp::front
