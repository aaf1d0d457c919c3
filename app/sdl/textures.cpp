/*
 * Keeps three caches of SDL textures: rasterised pictures in several sizes, image files, and
 * rendered texts. A request goes through picture or own to variantFor, which reuses a fitting
 * variant, falls back to the biggest one when the frame's budget is spent, or draws a new one. The
 * bulk path splits this: drawAll rasterises on several threads without touching the renderer, then
 * adopt or adoptWaiting takes the results in on the caller's thread. Variants may hold pixels
 * instead of a texture until ready uploads them. bytes_ counts both kinds and has to change with
 * every variant added or removed.
 */
#include "app/sdl/textures.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <thread>
#include <tuple>

#include "app/sdl/image_files.h"

namespace sp::front {

namespace {
// Longest side of a rasterised picture; sizeFor shrinks both sides together to stay within it.
constexpr int kMaxSide = 2048;
constexpr size_t kMaxVariants = 4;
constexpr size_t kMaxTexts = 300;
}  // namespace

#ifndef STARPATH_PICTURE_DIR
#define STARPATH_PICTURE_DIR "pictures"
#endif

// For a program at /opt/x/bin/game this looks in /opt/x/share/starpath, and the scenes folder
// there marks an installation. Where /proc/self/exe cannot be read, ec is set and the built-in
// path is used.
std::string shippedPictures() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // An installed program reads its own, or none: never a build folder's.
        std::filesystem::path share = exe.parent_path().parent_path() / "share" / "starpath";
        if (std::filesystem::is_directory(share / "scenes", ec))
            return (share / "pictures").string();
    }
    return STARPATH_PICTURE_DIR;
}

// The catalogue, fonts and cache are not owned and must outlive this object; the cache may be
// null.
Textures::Textures(SDL_Renderer* r, const AssetCatalog& catalog, Fonts& fonts,
                   std::function<void(const std::string&)> sayError, PictureCache* cache)
    : r_(r), catalog_(catalog), fonts_(fonts), sayError_(std::move(sayError)), cache_(cache) {}

// Must run while the renderer still exists, because SDL frees a renderer's textures along with it.
Textures::~Textures() { dropAll(); }

// Waiting pixels go too, and so do remembered file failures, so those files are tried again. said_
// stays, which keeps old complaints from being repeated.
void Textures::dropAll() {
    for (auto& [k, vs] : pictures_)
        for (auto& v : vs)
            if (v.tex) SDL_DestroyTexture(v.tex);
    pictures_.clear();
    bytes_ = 0;
    for (auto& [k, t] : files_)
        if (t) SDL_DestroyTexture(t);
    files_.clear();
    for (auto& [k, t] : texts_) SDL_DestroyTexture(t.tex);
    texts_.clear();
}

SDL_Texture* Textures::upload(const gfx::Image& img) {
    if (img.empty()) return nullptr;
    // The surface borrows the image's pixels without copying them, so img has to live until the
    // texture is made; freeing the surface leaves the pixels alone.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(img.px.data()), img.w, img.h,
                                           32, img.w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r_, s);
    SDL_FreeSurface(s);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return t;
}

// One texture serves every size of a file. It is not counted in bytes_, and sceneChanged does not
// drop it. A failed load is remembered as null, so the disk is not read again on each frame.
SDL_Texture* Textures::file(const std::string& name) {
    auto it = files_.find(name);
    if (it != files_.end()) return it->second;
    std::string path = (std::filesystem::path(catalog_.dir()) / name).string();
    SDL_Texture* t = nullptr;
    if (SDL_Surface* s = loadImageFile(path.c_str())) {
        t = SDL_CreateTextureFromSurface(r_, s);
        SDL_FreeSurface(s);
        if (t) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        }
    }
    // The message is filed under the plain name, so the placeholder that picture then asks
    // variantFor for adds no second one.
    if (!t && said_.insert(name).second)
        sayError_("picture '" + name + "': cannot load " + path + " (" + SDL_GetError() +
                  "); drawn as a placeholder");
    files_[name] = t;
    return t;
}

void Textures::sizeFor(float w, float h, int& outW, int& outH) {
    // Sizes come from scene data: keep them finite and within what a texture can be.
    w = w >= 1 ? std::min(w, 1e6f) : 1;  // NaN and infinity too
    h = h >= 1 ? std::min(h, 1e6f) : 1;
    // Both sides shrink by one factor to keep the shape: 3000 × 1000 becomes 2048 × 683. The 0.01
    // taken off before rounding up absorbs float noise, so 100.005 gives 100 and not 101.
    float k = std::min(1.f, float(kMaxSide) / std::max(w, h));
    outW = std::clamp(int(std::ceil(w * k - 0.01f)), 4, kMaxSide);
    outH = std::clamp(int(std::ceil(h * k - 0.01f)), 4, kMaxSide);
}

// Without exact, a wanted side of 100 accepts 97 to 147, and the smallest variant that fits wins.
// The match is marked as used in this frame, which protects it in sceneChanged. The pointer leads
// into vs and is good only until vs changes.
Textures::Variant* Textures::fitting(std::vector<Variant>& vs, int want_w, int want_h) {
    // Shrinking a little is sharp enough; growing is not.
    Variant* best = nullptr;
    for (auto& v : vs) {
        bool fits = exact ? (v.w == want_w && v.h == want_h)
                          : (v.w >= want_w * 0.97f && v.h >= want_h * 0.97f &&
                             v.w <= want_w * 1.45f + 2 && v.h <= want_h * 1.45f + 2);
        if (fits && (!best || v.w * v.h < best->w * best->h)) best = &v;
    }
    if (best) best->used = frame_;
    return best;
}

gfx::Image Textures::draw(const nlohmann::json& desc, int w, int h, Fonts& fonts,
                          PictureCache* cache, std::string& err) {
    gfx::Image img;
    PictureCache::Key k = cache ? cache->key(desc, w, h) : PictureCache::Key{};
    if (cache && cache->load(k, w, h, img)) return img;
    err = gfx::drawPicture(desc, w, h, &fonts, img);
    // Only pictures drawn without error are stored, so a failure does not carry over to later
    // runs.
    if (err.empty() && cache) cache->store(k, img);
    return img;
}

// Takes ownership of t and files it as a new variant. A null t with pixels means the upload waits,
// and null is returned; with neither, the upload failed and an existing variant stands in if there
// is one.
SDL_Texture* Textures::keep(const std::string& key, SDL_Texture* t, int want_w, int want_h,
                            gfx::Image pixels) {
    auto& vs = pictures_[key];
    if (!t && pixels.empty()) {
        if (said_.insert(key + "#upload").second)
            sayError_("picture '" + key + "': no texture (" + SDL_GetError() + ")");
        return vs.empty() ? nullptr : ready(key, vs, &vs[0]);
    }
    if (vs.size() >= kMaxVariants) {
        // Drop the one least like the size asked for now.
        auto far = std::max_element(vs.begin(), vs.end(), [&](const Variant& a, const Variant& b) {
            // The logarithm makes half and double the width equally far: for a wanted width of
            // 200, widths 100 and 400 both score 0.69, and 50 scores 1.39 and is dropped.
            return std::fabs(std::log(float(a.w) / float(want_w))) <
                   std::fabs(std::log(float(b.w) / float(want_w)));
        });
        if (far->tex) SDL_DestroyTexture(far->tex);
        bytes_ -= std::size_t(far->w) * std::size_t(far->h) * 4;
        vs.erase(far);
    }
    vs.push_back({t, want_w, want_h, frame_, std::move(pixels)});
    bytes_ += std::size_t(want_w) * std::size_t(want_h) * 4;
    return t;
}

SDL_Texture* Textures::variantFor(const std::string& key, const nlohmann::json* desc,
                                  const std::string& problem, float w, float h) {
    int want_w, want_h;
    sizeFor(w, h, want_w, want_h);
    auto& vs = pictures_[key];
    // When a waiting variant fails to upload, ready erases it and returns null, and the code goes
    // on as if nothing had fitted.
    if (Variant* best = fitting(vs, want_w, want_h))
        if (SDL_Texture* t = ready(key, vs, best)) return t;
    // A picture with no variant yet is built even when the budget is spent, so there is something
    // to show; the budget can therefore fall below zero. Otherwise the biggest variant is
    // stretched or shrunk for now.
    if (budget_ <= 0 && !vs.empty()) {
        Variant* big = &vs[0];
        for (auto& v : vs)
            if (v.w * v.h > big->w * big->h) big = &v;
        big->used = frame_;
        return ready(key, vs, big);
    }
    --budget_;
    ++built_;
    gfx::Image img;
    if (desc && problem.empty()) {
        std::string err;
        img = draw(*desc, want_w, want_h, fonts_, cache_, err);
        if (!err.empty() && said_.insert(key).second)
            sayError_("picture '" + key + "': " + err + "; drawn as a placeholder");
    } else {
        // The placeholder is kept as a normal variant, so later frames find it instead of trying
        // again.
        img = gfx::placeholder(want_w, want_h);
        if (said_.insert(key).second)
            sayError_("picture '" + key + "': " + problem + "; drawn as a placeholder");
    }
    return keep(key, upload(img), want_w, want_h);
}

namespace {

// fn(i) for every i below n, on up to 4 threads (this one among them): more cores would
// not be much faster for a start, and each holds a canvas and a glyph or two.
template <class Fn>
void onAllCores(std::size_t n, const Fn& fn, unsigned most = 4) {
    // The shared counter hands each index to exactly one thread, so quick items do not leave a
    // thread idle while others remain.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < n;) fn(i);
    };
    // hardware_concurrency may report 0, which becomes 1. With 8 cores, the default limit and 3
    // items, the result is 3: two new threads and this one.
    unsigned threads =
        std::clamp<unsigned>(std::thread::hardware_concurrency(), 1u, std::max(1u, most));
    threads = unsigned(std::min<std::size_t>(threads, n));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads here (a browser gives none): this one does the rest
        }
    }
    if (n > 0) work();
    // The threads use next and fn by reference, so all must end before this returns. Callers also
    // rely on it: one pass is complete before the next begins.
    for (auto& t : pool) t.join();
}

}  // namespace

// Results follow the order of wants, without unknown, skipped and repeated ones. describe and skip
// are called on the calling thread before any worker starts, but the descriptions they lead to
// must stay valid until the end.
std::vector<Textures::Drawn> Textures::drawAll(const Describe& describe, Fonts& fonts,
                                               PictureCache* cache, const std::vector<Want>& wants,
                                               const Skip& skip, unsigned threads) {
    struct Job {
        const nlohmann::json* desc;
        Drawn out;
    };
    std::vector<Job> jobs;
    std::set<std::tuple<std::string, int, int>> queued;
    for (const Want& want : wants) {
        const nlohmann::json* desc = describe(want.name);
        if (!desc) continue;
        int w, h;
        sizeFor(want.w, want.h, w, h);
        if (skip && skip(want.name, w, h)) continue;
        // Duplicates are found after rounding: widths 100.2 and 100.7 both become 101 and, at
        // equal heights, are drawn once.
        if (queued.insert({want.name, w, h}).second)
            jobs.push_back({desc, {want.name, w, h, {}, {}}});
    }
    // Drawing is pure computation (the fonts lock themselves): every core takes a share.
    // Cached ones are read first; the rest are drawn in bands, so one big picture is
    // spread over the cores instead of holding up the start on one, then finished whole.
    std::vector<PictureCache::Key> keys(jobs.size());
    // Bytes rather than vector<bool>, whose elements share words: threads setting neighbouring
    // flags would race.
    std::vector<char> toDraw(jobs.size(), 0);
    onAllCores(
        jobs.size(),
        [&](std::size_t i) {
            Drawn& d = jobs[i].out;
            if (cache) {
                keys[i] = cache->key(*jobs[i].desc, d.w, d.h);
                if (cache->load(keys[i], d.w, d.h, d.img)) return;
            }
            // A faulty description gets its placeholder here and leaves toDraw at 0, so it is
            // neither drawn in bands nor stored in the cache.
            d.err = gfx::checkPicture(*jobs[i].desc);
            d.img = d.err.empty() ? gfx::Image(d.w, d.h) : gfx::placeholder(d.w, d.h);
            toDraw[i] = d.err.empty();
        },
        threads);
    struct Band {
        std::size_t job;
        int y0, y1;
    };
    std::vector<Band> bands;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (!toDraw[i]) continue;
        const Drawn& d = jobs[i].out;
        // The last band may be shorter: with a step of 300, a height of 700 gives rows 0–300,
        // 300–600 and 600–700.
        for (int y = 0, step = gfx::bandRows(d.w); y < d.h; y += step)
            bands.push_back({i, y, std::min(d.h, y + step)});
    }
    onAllCores(
        bands.size(),
        [&](std::size_t k) {
            const Band& b = bands[k];
            Drawn& d = jobs[b.job].out;
            gfx::drawPictureRows(*jobs[b.job].desc, d.w, d.h, &fonts, d.img, b.y0, b.y1);
        },
        threads);
    onAllCores(
        jobs.size(),
        [&](std::size_t i) {
            if (!toDraw[i]) return;
            Drawn& d = jobs[i].out;
            // Edges are treated only once all bands of the picture are in, and before storing, so
            // the cache holds the finished image. Pictures read from the cache skip this pass.
            gfx::bleedEdges(d.img);
            if (cache) cache->store(keys[i], d.img);
        },
        threads);
    std::vector<Drawn> out;
    out.reserve(jobs.size());
    for (Job& j : jobs) out.push_back(std::move(j.out));
    return out;
}

void Textures::adopt(std::vector<Drawn> drawn) { adoptAll(std::move(drawn), false); }

std::vector<std::vector<Textures::Want>> Textures::inBatches(const std::vector<Want>& wants,
                                                             std::size_t maxBytes) {
    std::vector<std::vector<Want>> out;
    std::size_t bytes = 0;
    for (const Want& want : wants) {
        int w, h;
        sizeFor(want.w, want.h, w, h);
        std::size_t n = std::size_t(w) * std::size_t(h) * 4;
        // With the default limit, two pictures of 1024 × 1024 (4 MiB each) fill a batch and a
        // third opens the next. One of 2048 × 2048 takes 16 MiB and goes alone.
        if (out.empty() || (bytes + n > maxBytes && !out.back().empty())) {
            out.emplace_back();
            bytes = 0;
        }
        out.back().push_back(want);
        bytes += n;
    }
    return out;
}

void Textures::adoptWaiting(std::vector<Drawn> drawn) { adoptAll(std::move(drawn), true); }

void Textures::adoptAll(std::vector<Drawn> drawn, bool wait) {
    for (Drawn& d : drawn) {
        // The tolerance of fitting applies here too: after a 120 × 120 version is taken in, one of
        // 100 × 100 is discarded as already covered.
        if (fitting(pictures_[d.name], d.w, d.h)) continue;
        ++built_;
        if (!d.err.empty() && said_.insert(d.name).second)
            sayError_("picture '" + d.name + "': " + d.err + "; drawn as a placeholder");
        // An empty image takes the upload path even when waiting is asked for, so that keep
        // reports it.
        if (wait && !d.img.empty())
            keep(d.name, nullptr, d.w, d.h, std::move(d.img));
        else
            keep(d.name, upload(d.img), d.w, d.h);
    }
}

SDL_Texture* Textures::ready(const std::string& key, std::vector<Variant>& vs, Variant* v) {
    // bytes_ does not change on a successful upload, since keep already counted the variant while
    // it waited.
    if (v->tex || v->pixels.empty()) return v->tex;
    v->tex = upload(v->pixels);
    v->pixels = {};
    if (v->tex) return v->tex;
    if (said_.insert(key + "#upload").second)
        sayError_("picture '" + key + "': no texture (" + SDL_GetError() + ")");
    bytes_ -= std::size_t(v->w) * std::size_t(v->h) * 4;
    // v must point into vs, as its index is worked out from the address. After this, pointers to
    // it or to later variants are no longer valid.
    vs.erase(vs.begin() + (v - vs.data()));
    return nullptr;
}

void Textures::uploadWaiting() {
    // Counting down matters because ready may erase the variant at i; only entries already visited
    // move.
    for (auto& [key, vs] : pictures_)
        for (std::size_t i = vs.size(); i-- > 0;) ready(key, vs, &vs[i]);
}

std::size_t Textures::waiting() const {
    std::size_t n = 0;
    for (auto& [key, vs] : pictures_)
        for (auto& v : vs) n += !v.pixels.empty();
    return n;
}

// Asking also marks the variants found as used in this frame, so they are among the last that
// sceneChanged drops.
std::vector<Textures::Want> Textures::missing(const std::vector<Want>& wants) {
    std::vector<Want> out;
    for (const Want& want : wants) {
        if (!catalog_.picture(want.name)) continue;
        int w, h;
        sizeFor(want.w, want.h, w, h);
        auto it = pictures_.find(want.name);
        if (it == pictures_.end() || !fitting(it->second, w, h)) out.push_back(want);
    }
    return out;
}

void Textures::prepare(const std::vector<Want>& wants) {
    std::vector<Want> described;
    for (const Want& want : wants) {
        if (!catalog_.picture(want.name) || want.name.find('/') != std::string::npos)
            picture(want.name, want.w, want.h);  // files, and what cannot be drawn, said once
        else
            described.push_back(want);
    }
    // Each batch is uploaded before the next is drawn, which limits the raw pixels held at once.
    // The skip function may touch pictures_ because drawAll calls it before starting its threads.
    for (auto& batch : inBatches(described))
        adopt(
            drawAll(catalog_, fonts_, cache_, batch, [this](const std::string& name, int w, int h) {
                return fitting(pictures_[name], w, h) != nullptr;
            }));
}

void Textures::sceneChanged() {
    for (auto& [k, t] : texts_) SDL_DestroyTexture(t.tex);
    texts_.clear();
    // The least recently drawn go first, until what is left fits the budget.
    while (bytes_ > memoryBudget) {
        std::vector<Variant>* from = nullptr;
        std::size_t at = 0;
        // With 16 MiB allowed and five 4 MiB variants last used in frames 5, 9, 12, 30 and 31,
        // only the one from frame 5 goes. A waiting variant counts like an uploaded one.
        for (auto& [k, vs] : pictures_)
            for (std::size_t i = 0; i < vs.size(); ++i)
                if (!from || vs[i].used < (*from)[at].used) from = &vs, at = i;
        if (!from) break;
        Variant& v = (*from)[at];
        if (v.tex) SDL_DestroyTexture(v.tex);
        bytes_ -= std::size_t(v.w) * std::size_t(v.h) * 4;
        from->erase(from->begin() + std::ptrdiff_t(at));
    }
}

SDL_Texture* Textures::picture(const std::string& name, float w, float h) {
    // A slash in the name means an image file under the catalogue's folder; other names are looked
    // up as descriptions.
    if (name.find('/') != std::string::npos) {
        if (SDL_Texture* t = file(name)) return t;
        return variantFor(name, nullptr, "the file cannot be loaded", w, h);
    }
    const nlohmann::json* desc = catalog_.picture(name);
    return variantFor(name, desc, desc ? "" : "not described in assets/pictures", w, h);
}

// The prefix keeps these keys apart from catalogue names. A fitting variant is reused without
// looking at desc, so a different description needs a different key.
SDL_Texture* Textures::own(const std::string& key, const nlohmann::json& desc, float w, float h) {
    return variantFor("front:" + key, &desc, "", w, h);
}

SDL_Texture* Textures::text(const std::string& text, int pixelHeight, int wrap, int& tw, int& th,
                            const std::string& script) {
    // Clamped before the key is made, so heights 400 and 500 share one entry.
    pixelHeight = std::clamp(pixelHeight, 4, 400);
    std::string key =
        std::to_string(pixelHeight) + "|" + std::to_string(wrap) + "|" + script + "|" + text;
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        tw = it->second.w;
        th = it->second.h;
        return it->second.tex;
    }
    // Counters and timers change their text every frame: keep the cache from growing.
    if (texts_.size() >= kMaxTexts) {
        // This also destroys textures handed out earlier, so a returned pointer must not be kept
        // past a later call of text.
        for (auto& [k, t] : texts_) SDL_DestroyTexture(t.tex);
        texts_.clear();
    }
    SDL_Surface* s = fonts_.renderText(text, false, pixelHeight, wrap, script.empty() ? "Latn" : script);
    // Failures are not cached, so the next call tries again; tw and th are left unset here.
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r_, s);
    tw = s->w;
    th = s->h;
    SDL_FreeSurface(s);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    texts_[key] = {t, tw, th};
    return t;
}

}  // namespace sp::front
