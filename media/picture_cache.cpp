#include "media/picture_cache.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace sp::front {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'S', 'P', 'P', 'I', 'C', '0', '0', '1'};

std::uint64_t fnv(const void* data, std::size_t n, std::uint64_t h = 1469598103934665603ull) {
    auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// A new build may draw differently: its files never meet the old ones.
std::uint64_t programStamp() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return 0;
    auto size = fs::file_size(exe, ec);
    auto time = fs::last_write_time(exe, ec).time_since_epoch().count();
    std::string id = exe.string() + "|" + std::to_string(size) + "|" + std::to_string(time);
    return fnv(id.data(), id.size());
}

}  // namespace

PictureCache::PictureCache(std::string dir, std::function<void(const std::string&)> say)
    : dir_(std::move(dir)), stamp_(programStamp()), say_(std::move(say)) {
    if (dir_.empty()) return;
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec || !fs::is_directory(dir_, ec)) {
        say_("picture cache: cannot use " + dir_ + "; pictures are drawn at each start");
        said_ = true;
        dir_.clear();
    }
}

std::string PictureCache::defaultDir() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/starpath/pictures";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.cache/starpath/pictures";
    return "";
}

std::uint64_t PictureCache::key(const nlohmann::json& desc, int w, int h) const {
    std::string text = desc.dump() + "|" + std::to_string(w) + "x" + std::to_string(h);
    return fnv(text.data(), text.size(), fnv(&stamp_, sizeof stamp_));
}

std::string PictureCache::path(std::uint64_t key) const {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.px", static_cast<unsigned long long>(key));
    return dir_ + "/" + name;
}

bool PictureCache::load(std::uint64_t key, int w, int h, gfx::Image& img) const {
    if (dir_.empty() || stamp_ == 0) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path(key), ec)) return false;  // a FIFO would block
    std::ifstream in(path(key), std::ios::binary);
    if (!in) return false;
    char magic[8];
    std::int32_t size[2];
    std::uint64_t k = 0;
    in.read(magic, 8);
    in.read(reinterpret_cast<char*>(size), sizeof size);
    in.read(reinterpret_cast<char*>(&k), sizeof k);
    if (!in || std::memcmp(magic, kMagic, 8) || size[0] != w || size[1] != h || k != key)
        return false;
    gfx::Image out(w, h);
    in.read(reinterpret_cast<char*>(out.px.data()), std::streamsize(out.px.size()));
    if (in.gcount() != std::streamsize(out.px.size())) return false;
    img = std::move(out);
    return true;
}

void PictureCache::store(std::uint64_t key, const gfx::Image& img) {
    if (dir_.empty() || stamp_ == 0 || img.empty()) return;
    // Written beside and renamed, so a reader never meets half a file.
    std::string to = path(key);
    std::string part = to + "." + std::to_string(::getpid()) + ".part";
    bool ok;
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        std::int32_t size[2] = {img.w, img.h};
        out.write(kMagic, 8);
        out.write(reinterpret_cast<const char*>(size), sizeof size);
        out.write(reinterpret_cast<const char*>(&key), sizeof key);
        out.write(reinterpret_cast<const char*>(img.px.data()), std::streamsize(img.px.size()));
        ok = bool(out.flush());
    }
    std::error_code ec;
    if (ok) fs::rename(part, to, ec);
    if (!ok || ec) {
        fs::remove(part, ec);
        std::lock_guard<std::mutex> lock(sayLock_);
        if (!said_)
            say_("picture cache: cannot write in " + dir_ + "; pictures are drawn at each start");
        said_ = true;
    }
}

void PictureCache::trim(std::uintmax_t maxBytes) {
    if (dir_.empty()) return;
    struct File {
        fs::path p;
        fs::file_time_type t;
        std::uintmax_t n;
    };
    std::vector<File> files;
    std::uintmax_t total = 0;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir_, ec)) {
        if (e.path().extension() != ".px" || !e.is_regular_file(ec)) continue;
        File f{e.path(), e.last_write_time(ec), e.file_size(ec)};
        if (ec) continue;
        total += f.n;
        files.push_back(std::move(f));
    }
    if (total <= maxBytes) return;
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.t < b.t; });
    for (auto& f : files) {
        if (total <= maxBytes) break;
        if (fs::remove(f.p, ec)) total -= f.n;
    }
}

}  // namespace sp::front
