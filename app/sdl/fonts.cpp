/*
 * Draws emoji and text into pictures with SDL_ttf. The constructor starts the library, opens the
 * emoji font and reads faces.json into a script table and a file table; text faces are opened
 * later, when face() is first asked for them. Text goes through text(), renderText() and face(),
 * then toImage() copies the surface. The drawing methods share the open fonts under one recursive
 * lock, since each call changes a font's size or fills its cache. Failures give a null or empty
 * result, and the said_ flags keep a message from repeating.
 */
#include "app/sdl/fonts.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/fields.h"
#include "engine/files.h"

#ifndef STARPATH_FONT_DIR
#define STARPATH_FONT_DIR "fonts"
#endif

namespace sp::front {

// An executable at /usr/bin/x gives /usr/share/starpath/fonts. Where /proc/self/exe cannot be
// read, or faces.json is not there, the compiled-in folder is used.
std::string Fonts::defaultFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path installed =
            exe.parent_path().parent_path() / "share" / "starpath" / "fonts";
        if (std::filesystem::is_regular_file(installed / "faces.json", ec))
            return installed.string();
    }
    return STARPATH_FONT_DIR;
}

Fonts::Fonts(std::function<void(const std::string&)> say, std::string folder)
    : say_(std::move(say)), folder_(std::move(folder)) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        say_(std::string("fonts: SDL_ttf does not start (") + TTF_GetError() +
             "); no emoji or text");
        // Keeps emoji() silent later: the line above has already told of it.
        saidEmoji_ = true;
        said_[""] = true;
        return;
    }
    ttfUp_ = true;
    // The emoji font has one bitmap strike; 109 points selects it.
    emoji_ = TTF_OpenFont(kEmojiPath, kEmojiSize);
    readFaces();
}

// faces.json: {"scripts": {"Arab": {"face": "arabic", "rtl": true}, ...},
//              "faces": {"arabic": {"regular": "arabic.ttf", "bold": "arabic-bold.ttf"}, ...}}
void Fonts::readFaces() {
    std::string path = (std::filesystem::path(folder_) / "faces.json").string();
    nlohmann::json j;
    std::string why = readJsonFile(path, j);
    // at() and get() throw on a missing key or a wrong type, so a malformed table ends in the same
    // message as an unreadable file.
    try {
        if (why.empty()) {
            for (auto& [script, d] : j.at("scripts").items())
                scripts_[script] = Script{d.at("face").get<std::string>(), d.at("rtl").get<bool>()};
            for (auto& [face, d] : j.at("faces").items()) {
                files_[face] = d.at("regular").get<std::string>();
                files_[face + "-bold"] = d.at("bold").get<std::string>();
            }
        }
    } catch (const nlohmann::json::exception& e) {
        why = e.what();
    }
    if (!why.empty()) {
        say_(oneLine("fonts: " + path + ": " + why + "; text is left out"));
        // The empty key stands for the whole table: with it set, face() does not complain again
        // for each script.
        said_[""] = true;
        // An exception may come halfway through, so what was already read is dropped too.
        scripts_.clear();
        files_.clear();
    }
}

std::vector<std::string> Fonts::files() const {
    std::vector<std::string> out{kEmojiPath, (std::filesystem::path(folder_) / "faces.json").string()};
    for (auto& [key, file] : files_) out.push_back((std::filesystem::path(folder_) / file).string());
    return out;
}

// The fonts have to be closed before TTF_Quit. open_ also holds nulls, for faces that failed to
// open.
Fonts::~Fonts() {
    if (emoji_) TTF_CloseFont(emoji_);
    for (auto& [k, f] : open_)
        if (f) TTF_CloseFont(f);
    if (ttfUp_) TTF_Quit();
}

gfx::Image Fonts::toImage(SDL_Surface* s) {
    gfx::Image img;
    if (!s) return img;
    // RGBA32 is R, G, B, A in byte order on any machine, four bytes a pixel as the copy below
    // expects.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!c) return img;
    img = gfx::Image(c->w, c->h);
    SDL_LockSurface(c);
    for (int y = 0; y < c->h; ++y) {
        // Rows are copied one by one because pitch may be larger than the width times four.
        const auto* row =
            static_cast<const std::uint8_t*>(c->pixels) + std::ptrdiff_t(y) * c->pitch;
        std::copy(row, row + std::ptrdiff_t(c->w) * 4, img.at(0, y));
    }
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
    return img;
}

void Fonts::dropGlyphs() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (emoji_) TTF_SetFontSize(emoji_, kEmojiSize);  // the same strike, its cache emptied
}

gfx::Image Fonts::emoji(const std::string& utf8) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!emoji_) {
        if (!saidEmoji_)
            say_(std::string("fonts: cannot open ") + kEmojiPath + "; emoji are left out");
        saidEmoji_ = true;
        return {};
    }
    // Blended is the only mode that keeps the colour.
    SDL_Surface* s = TTF_RenderUTF8_Blended(emoji_, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    gfx::Image img = toImage(s);
    if (s) SDL_FreeSurface(s);
    // The colour strikes come back premultiplied in a straight-alpha surface: the soft edge
    // of every emoji would be drawn dark (a seam where two pictures meet, as the cover's
    // rainbow and its mirror image do).
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            std::uint8_t* p = img.at(x, y);
            // Alpha 0 would divide by zero, and at 255 both forms are equal.
            if (p[3] == 0 || p[3] == 255) continue;
            // Divides by alpha, rounding to nearest: 64 at alpha 128 becomes (16320 + 64) / 128 =
            // 128. The min keeps a colour above its alpha from wrapping past 255.
            for (int k = 0; k < 3; ++k) p[k] = std::uint8_t(std::min(255, (p[k] * 255 + p[3] / 2) / p[3]));
        }
    return img;
}

// The font stays owned by this object, and the next call for the same face changes its size.
// renderText() therefore holds the lock from here until the drawing is done.
TTF_Font* Fonts::face(const std::string& script, bool bold, int px) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!ttfUp_) return nullptr;
    auto sc = scripts_.find(script.empty() ? "Latn" : script);
    if (sc == scripts_.end()) {
        if (!said_[script] && !said_[""])
            say_("fonts: no face draws script '" + script + "' (" + folder_ +
                 "/faces.json); its text is left out");
        said_[script] = true;
        return nullptr;
    }
    // Matches the keys readFaces() builds: "arabic" or "arabic-bold".
    std::string key = sc->second.face + (bold ? "-bold" : "");
    auto it = open_.find(key);
    if (it == open_.end()) {
        TTF_Font* f = nullptr;
        if (files_.count(key))
            f = TTF_OpenFont((std::filesystem::path(folder_) / files_[key]).string().c_str(), 32);
        if (!f && !said_[key])
            say_("fonts: cannot open the face '" + key + "' in " + folder_ +
                 "; its text is left out");
        said_[key] = true;
        // A null is stored as well, so a face that failed is not tried again. The size 32 it opens
        // with is replaced below on every call.
        it = open_.emplace(key, f).first;
    }
    TTF_Font* f = it->second;
    if (!f) return nullptr;
    TTF_SetFontSize(f, std::clamp(px, 4, 400));
    // Set for every text: one face serves every language written in its script.
    TTF_SetFontScriptName(f, (script.empty() ? "Latn" : script).c_str());
    TTF_SetFontDirection(f, sc->second.rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    return f;
}

gfx::Image Fonts::text(const std::string& utf8, bool bold, int pixelHeight) {
    return text(utf8, bold, pixelHeight, "Latn");
}

gfx::Image Fonts::text(const std::string& utf8, bool bold, int pixelHeight,
                       const std::string& script) {
    // Taken again in renderText() and face() on the same thread, which is why the mutex is
    // recursive.
    std::lock_guard<std::recursive_mutex> hold(lock_);
    SDL_Surface* s = renderText(utf8, bold, pixelHeight, 0, script);
    gfx::Image img = toImage(s);
    if (s) SDL_FreeSurface(s);
    return img;
}

// The caller frees the surface, as text() does.
SDL_Surface* Fonts::renderText(const std::string& utf8, bool bold, int pixelHeight, int wrap,
                               const std::string& script) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (utf8.empty()) return nullptr;
    // The font's line is a little taller than its point size.
    TTF_Font* f = face(script, bold, int(float(pixelHeight) * 0.86f));
    if (!f) return nullptr;
    SDL_Color white{255, 255, 255, 255};
    bool multi = wrap > 0 || utf8.find('\n') != std::string::npos;
    if (multi) {
        TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
        // Width 0 breaks at newlines only. A negative wrap would turn into a huge unsigned width,
        // hence the max.
        return TTF_RenderUTF8_Blended_Wrapped(f, utf8.c_str(), white,
                                              std::uint32_t(std::max(0, wrap)));
    }
    return TTF_RenderUTF8_Blended(f, utf8.c_str(), white);
}

}  // namespace sp::front
