/*
 * Keeps drawn pictures on disk, so a later start can read pixels back instead of rasterising them
 * again. A key joins the drawing version, the glyph stamp, the size and the description; its hash
 * names the file, and its full text is stored inside to prove the match. Lookups try the cache's
 * own folder, then a read-only shipped one, and new pictures are written only to the own folder.
 * Both folders are held as open descriptors, and a negative one means that folder is out of use.
 * When the own folder cannot be used the cache still works, but it stores nothing.
 */
#include "media/picture_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace sp::front {

namespace fs = std::filesystem;

namespace {

// Eight bytes with no terminating zero, so compare with memcmp over 8. Change it along with any
// change to the layout below, so files in the old layout are refused.
constexpr char kMagic[8] = {'S', 'P', 'P', 'I', 'C', '0', '0', '2'};

// magic, width, height, length of the key text, checksum of the pixels; then the key text
// and the pixels.
constexpr std::size_t kHeader = 8 + 4 + 4 + 4 + 8;
// Longest key text an entry may have. Both store and readEntry apply it, so nothing is written
// that could not be read back.
constexpr std::size_t kMaxKeyText = 1 << 20;

// Passing an earlier result as h continues that hash over more data; checksum uses h to mix in a
// length.
std::uint64_t fnv(const void* data, std::size_t n, std::uint64_t h = 1469598103934665603ull) {
    auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// A checksum of the pixels, fast enough to run on every picture of a start: four lanes of
// eight bytes, so the multiplications do not wait on each other.
std::uint64_t checksum(const std::uint8_t* p, std::size_t n) {
    constexpr std::uint64_t kMul = 0x9e3779b97f4a7c15ull;
    // Different starting values make equal data in two lanes give different results.
    std::uint64_t lane[4] = {1, 2, 3, 4};
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int k = 0; k < 4; ++k) {
            std::uint64_t w;
            // Copied rather than cast, because p need not be aligned for an eight-byte read. The
            // bytes are taken in the machine's own order.
            std::memcpy(&w, p + i + 8 * std::size_t(k), 8);
            lane[k] = (lane[k] ^ w) * kMul;
            // Multiplication only carries changes upwards, so the high bits are folded back down
            // before the next round.
            lane[k] ^= lane[k] >> 29;
        }
    // The tail of under 32 bytes goes through fnv, seeded with the length. A 5 × 2 picture is 40
    // bytes: one round takes 32, and fnv takes the last 8 starting from 40.
    std::uint64_t h = fnv(p + i, n - i, n);
    for (std::uint64_t l : lane) h = (h ^ l) * kMul;
    return h ^ (h >> 31);
}

// write may take fewer bytes than asked or be interrupted by a signal, so it loops until all are
// written. On false, part of the data may already be in the file.
bool writeAll(int fd, const void* data, std::size_t n) {
    auto* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t k = ::write(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= std::size_t(k);
    }
    return true;
}

// End of file before n bytes counts as failure, which is how a truncated entry shows up. Asking
// for 0 bytes succeeds.
bool readAll(int fd, void* data, std::size_t n) {
    auto* p = static_cast<char*>(data);
    while (n > 0) {
        ssize_t k = ::read(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= std::size_t(k);
    }
    return true;
}

// The folder the entries go in, opened; -1 with why when it is not one the game can trust.
int openOwnFolder(const std::string& dir, std::string& why) {
    std::error_code ec;
    // The error is not looked at here: if the parents are missing, the mkdir below fails and gives
    // the reason.
    fs::create_directories(fs::path(dir).parent_path(), ec);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return -1;
    }
    if (S_ISLNK(st.st_mode)) {
        why = "it is a symbolic link";
        return -1;
    }
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
        return -1;
    }
    // Asks about the descriptor, not the path, so the answers describe the folder that was really
    // opened, even if the name has been changed since lstat.
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = "it is not a folder";
    } else if (st.st_uid != ::geteuid()) {
        why = "it belongs to another user";
    } else if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        // A folder of an older build, made with the usual permissions: closed to others now.
        why = std::string("cannot make it private (") + std::strerror(errno) + ")";
    } else {
        // The caller now owns the descriptor; the destructor closes it.
        return fd;
    }
    ::close(fd);
    return -1;
}

// What an entry's file holds: nothing at that name, a link (never followed), one that does
// not match (why says how), or the pixels of the key.
enum class Entry { none, link, bad, good };

// img is assigned only on good, so a failed read leaves the caller's image as it was. w and h must
// be at least 1, which load checks first.
Entry readEntry(int dirFd, const std::string& name, const PictureCache::Key& key, int w, int h,
                gfx::Image& img, std::string& why) {
    // Never through a link, and never blocking on a FIFO planted at the name.
    int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A failure other than ELOOP, a refused permission included, counts as no entry, so load does
    // not remove the file.
    if (fd < 0) return errno == ELOOP ? Entry::link : Entry::none;
    // Sizes come from the caller and are compared with the header before any buffer is made, so a
    // damaged header cannot cause a huge allocation.
    const std::size_t pixels = std::size_t(w) * std::size_t(h) * 4;
    struct stat st {};
    char magic[8];
    std::int32_t size[2];
    std::uint32_t keyLen = 0;
    std::uint64_t sum = 0;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        why = "not a plain file";
    else if (!readAll(fd, magic, 8) || !readAll(fd, size, sizeof size) ||
             !readAll(fd, &keyLen, sizeof keyLen) || !readAll(fd, &sum, sizeof sum))
        why = "cut short";
    else if (std::memcmp(magic, kMagic, 8) != 0)
        why = "not a picture of this version";
    else if (size[0] != w || size[1] != h || keyLen != key.text.size() || keyLen > kMaxKeyText)
        why = "made for another picture";
    else if (std::uintmax_t(st.st_size) != kHeader + keyLen + pixels)
        why = std::uintmax_t(st.st_size) < kHeader + keyLen + pixels ? "cut short"
                                                                     : "longer than its picture";
    if (!why.empty()) {
        ::close(fd);
        return Entry::bad;
    }
    // The hash in the file name can be the same for two different keys; comparing the whole text
    // keeps one picture from being shown for another.
    std::string text(keyLen, '\0');
    gfx::Image out(w, h);
    if (!readAll(fd, text.data(), keyLen) || !readAll(fd, out.px.data(), pixels))
        why = "cut short";
    else if (text != key.text)
        why = "made for another picture";
    else if (checksum(out.px.data(), pixels) != sum)
        why = "damaged (its pixels do not match their checksum)";
    ::close(fd);
    if (!why.empty()) return Entry::bad;
    img = std::move(out);
    return Entry::good;
}

}  // namespace

// The drawing version and glyph stamp start each key, so a change in either makes older entries
// stop matching without deleting them; they stay until trim reaches them. An empty dir turns the
// own folder off silently.
PictureCache::PictureCache(std::string dir, std::function<void(const std::string&)> say,
                           std::string glyphs, std::string shipped)
    : dir_(std::move(dir)),
      drawnWith_("v" + std::to_string(gfx::kDrawingVersion) + "|" + glyphs),
      say_(std::move(say)) {
    // Shipped beside the program, owned by whoever installed it: read only, never changed.
    if (!shipped.empty()) {
        shippedFd_ = ::open(shipped.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (shippedFd_ >= 0) shippedDir_ = std::move(shipped);
    }
    if (dir_.empty()) return;
    std::string why;
    dirFd_ = openOwnFolder(dir_, why);
    if (dirFd_ < 0) {
        sayOnce("picture cache: cannot use " + dir_ + " (" + why +
                "); pictures are drawn at each start");
        dir_.clear();
    }
}

PictureCache::~PictureCache() {
    if (dirFd_ >= 0) ::close(dirFd_);
    if (shippedFd_ >= 0) ::close(shippedFd_);
}

// One message for the cache's lifetime, shared by the constructor and store, so a full disk does
// not repeat it for each picture. say_ runs with sayLock_ held and must not call back into
// anything that takes it.
void PictureCache::sayOnce(const std::string& line) {
    std::lock_guard<std::mutex> lock(sayLock_);
    if (!said_) say_(line);
    said_ = true;
}

// Gives name:size@checksum; for each font, with "-" in place of what could not be read. Only the
// file name goes in, so moving the fonts to another folder keeps the keys, while changing their
// order does not.
std::string PictureCache::fontStamp(const std::vector<std::string>& paths) {
    // Read whole up to 1 MB; of a bigger one (the emoji font) its first and last 64 KB.
    constexpr std::size_t kWhole = 1 << 20, kEnds = 64 << 10;
    std::string out;
    for (const std::string& p : paths) {
        out += fs::path(p).filename().string() + ":";
        int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            if (fd >= 0) ::close(fd);
            out += "-;";
            continue;
        }
        const std::size_t n = std::size_t(st.st_size);
        std::vector<std::uint8_t> buf(n <= kWhole ? n : 2 * kEnds);
        bool ok = n <= kWhole ? readAll(fd, buf.data(), n)
                              : readAll(fd, buf.data(), kEnds) &&
                                    ::lseek(fd, off_t(n - kEnds), SEEK_SET) >= 0 &&
                                    readAll(fd, buf.data() + kEnds, kEnds);
        ::close(fd);
        char sum[24];
        std::snprintf(sum, sizeof sum, "%016llx",
                      static_cast<unsigned long long>(checksum(buf.data(), buf.size())));
        out += std::to_string(n) + "@" + (ok ? sum : "-") + ";";
    }
    return out;
}

// Relative values are passed over. With neither variable usable it returns "", which the
// constructor takes as no own folder.
std::string PictureCache::defaultDir() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/starpath/pictures";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.cache/starpath/pictures";
    return "";
}

// The default json type keeps object keys sorted, so reordering them in a description gives the
// same text. A 64 × 32 picture has "|64x32|" before its description, so each size is an entry of
// its own. dump throws on a string that is not valid UTF-8.
PictureCache::Key PictureCache::key(const nlohmann::json& desc, int w, int h) const {
    Key k;
    k.text = drawnWith_ + "|" + std::to_string(w) + "x" + std::to_string(h) + "|" + desc.dump();
    k.hash = fnv(k.text.data(), k.text.size());
    return k;
}

// Hash 0x2a gives "000000000000002a.px". The fixed width fits the buffer, and trim recognises
// entries by the ending.
std::string PictureCache::fileName(const Key& key) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.px", static_cast<unsigned long long>(key.hash));
    return name;
}

bool PictureCache::load(const Key& key, int w, int h, gfx::Image& img) {
    if (w < 1 || h < 1) return false;
    const std::string name = fileName(key);
    std::string why;
    if (dirFd_ >= 0) {
        // A bad entry or a link is deleted by name, which removes the link and not its target, and
        // leaves the name free for a new store.
        switch (readEntry(dirFd_, name, key, w, h, img, why)) {
            case Entry::good:
                ++readOwn_;
                return true;
            case Entry::link:  // removed, never followed
            case Entry::bad:
                ::unlinkat(dirFd_, name.c_str(), 0);
                break;
            case Entry::none:
                break;
        }
    }
    if (shippedFd_ < 0) return false;
    switch (readEntry(shippedFd_, name, key, w, h, img, why)) {
        case Entry::good:
            ++readShipped_;
            return true;
        case Entry::link:
            why = "a symbolic link";
            [[fallthrough]];
        case Entry::bad: {
            // Takes sayLock_ directly instead of calling sayOnce, so each refused shipped entry is
            // named. The file itself is left alone.
            std::lock_guard<std::mutex> lock(sayLock_);
            say_("picture cache: shipped entry " + shippedDir_ + "/" + name + " is " + why +
                 "; the picture is drawn afresh");
            return false;
        }
        case Entry::none:
            break;
    }
    return false;
}

// Looks at type and size without reading, so it is cheap, but load may still refuse the entry on
// its key or checksum. With a 50-byte key, a 2 × 2 picture must be 28 + 50 + 16 = 94 bytes.
bool PictureCache::has(const Key& key, int w, int h) const {
    if (w < 1 || h < 1) return false;
    const std::string name = fileName(key);
    const auto size = kHeader + key.text.size() + std::size_t(w) * std::size_t(h) * 4;
    for (int fd : {dirFd_, shippedFd_}) {
        struct stat st {};
        if (fd >= 0 && ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && std::uintmax_t(st.st_size) == size)
            return true;
    }
    return false;
}

void PictureCache::store(const Key& key, const gfx::Image& img) {
    if (dirFd_ < 0 || img.empty() || key.text.size() > kMaxKeyText) return;
    // One store at a time: the temporary name differs by key and process but not by thread, so two
    // threads storing the same key would otherwise use the same file.
    std::lock_guard<std::mutex> one(storeLock_);
    // Written beside and renamed, so a reader never meets half a file. The temporary name
    // is made afresh: whatever sits there (a link planted to overwrite its target, a file
    // left by a crash) is removed, never written through.
    const std::string to = fileName(key);
    const std::string part = to + "." + std::to_string(::getpid()) + ".part";
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(dirFd_, part.c_str(), flags, 0600);
    if (fd < 0 && errno == EEXIST && ::unlinkat(dirFd_, part.c_str(), 0) == 0)
        fd = ::openat(dirFd_, part.c_str(), flags, 0600);
    bool ok = fd >= 0;
    if (ok) {
        const std::int32_t size[2] = {img.w, img.h};
        const auto keyLen = std::uint32_t(key.text.size());
        const std::uint64_t sum = checksum(img.px.data(), img.px.size());
        // The order must match the reads in readEntry. Numbers are written in the machine's own
        // byte order.
        ok = writeAll(fd, kMagic, 8) && writeAll(fd, size, sizeof size) &&
             writeAll(fd, &keyLen, sizeof keyLen) && writeAll(fd, &sum, sizeof sum) &&
             writeAll(fd, key.text.data(), keyLen) && writeAll(fd, img.px.data(), img.px.size());
        // close comes first so the descriptor is released even after a failed write, and because
        // it can itself report a write error. Only a complete file is renamed into place.
        ok = ::close(fd) == 0 && ok;
        ok = ok && ::renameat(dirFd_, part.c_str(), dirFd_, to.c_str()) == 0;
        if (!ok) ::unlinkat(dirFd_, part.c_str(), 0);
    }
    if (!ok)
        sayOnce("picture cache: cannot write in " + dir_ + "; pictures are drawn at each start");
}

// Deletes the files written longest ago until the total fits. Reading does not renew a file's
// time, so this goes by age and not by last use.
void PictureCache::trim(std::uintmax_t maxBytes) {
    if (dirFd_ < 0) return;
    struct File {
        std::string name;
        struct timespec t;
        std::uintmax_t n;
    };
    std::vector<File> files;
    std::uintmax_t total = 0;
    // closedir closes the descriptor it was given, so it gets a duplicate and dirFd_ stays open.
    // The two share one read position, hence the rewind before listing.
    int fd = ::dup(dirFd_);
    DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!d) {
        if (fd >= 0) ::close(fd);
        return;
    }
    ::rewinddir(d);
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        // The length test keeps size() - 3 from wrapping round. Names ending in ".part" are passed
        // over, since a store may still be writing them.
        if (name.size() < 4 || name.compare(name.size() - 3, 3, ".px") != 0) continue;
        struct stat st {};
        if (::fstatat(dirFd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        total += std::uintmax_t(st.st_size);
        files.push_back({name, st.st_mtim, std::uintmax_t(st.st_size)});
    }
    ::closedir(d);
    if (total <= maxBytes) return;
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) {
        return a.t.tv_sec != b.t.tv_sec ? a.t.tv_sec < b.t.tv_sec : a.t.tv_nsec < b.t.tv_nsec;
    });
    for (auto& f : files) {
        if (total <= maxBytes) break;
        // With files of 40, 30 and 50 bytes, oldest first, and a limit of 80, removing the 40
        // brings 120 down to 80 and the loop stops. A file that cannot be removed still counts, so
        // the next oldest is tried.
        if (::unlinkat(dirFd_, f.name.c_str(), 0) == 0) total -= f.n;
    }
}

}  // namespace sp::front
