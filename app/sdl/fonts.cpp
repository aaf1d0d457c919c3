#include "app/sdl/fonts.h"

#include <algorithm>

namespace sp::front {

Fonts::Fonts(std::function<void(const std::string&)> say) : say_(std::move(say)) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        say_(std::string("fonts: SDL_ttf does not start (") + TTF_GetError() +
             "); no emoji or text");
        saidEmoji_ = saidSans_ = true;
        return;
    }
    ttfUp_ = true;
    // The emoji font has one bitmap strike; 109 points selects it.
    emoji_ = TTF_OpenFont(kEmojiPath, kEmojiSize);
    sans_ = TTF_OpenFont(kSansPath, 32);
    bold_ = TTF_OpenFont(kBoldPath, 32);
}

Fonts::~Fonts() {
    for (TTF_Font* f : {emoji_, sans_, bold_})
        if (f) TTF_CloseFont(f);
    if (ttfUp_) TTF_Quit();
}

gfx::Image Fonts::toImage(SDL_Surface* s) {
    gfx::Image img;
    if (!s) return img;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!c) return img;
    img = gfx::Image(c->w, c->h);
    SDL_LockSurface(c);
    for (int y = 0; y < c->h; ++y) {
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
            if (p[3] == 0 || p[3] == 255) continue;
            for (int k = 0; k < 3; ++k)
                p[k] = std::uint8_t(std::min(255, (p[k] * 255 + p[3] / 2) / p[3]));
        }
    return img;
}

TTF_Font* Fonts::sans(bool bold, int px) {
    TTF_Font* f = bold && bold_ ? bold_ : sans_;
    if (!f) {
        if (!saidSans_) say_(std::string("fonts: cannot open ") + kSansPath + "; text is left out");
        saidSans_ = true;
        return nullptr;
    }
    TTF_SetFontSize(f, std::clamp(px, 4, 400));
    return f;
}

gfx::Image Fonts::text(const std::string& utf8, bool bold, int pixelHeight) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    SDL_Surface* s = renderText(utf8, bold, pixelHeight, 0);
    gfx::Image img = toImage(s);
    if (s) SDL_FreeSurface(s);
    return img;
}

SDL_Surface* Fonts::renderText(const std::string& utf8, bool bold, int pixelHeight, int wrap) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (utf8.empty()) return nullptr;
    // The font's line is a little taller than its point size.
    TTF_Font* f = sans(bold, int(float(pixelHeight) * 0.86f));
    if (!f) return nullptr;
    SDL_Color white{255, 255, 255, 255};
    bool multi = wrap > 0 || utf8.find('\n') != std::string::npos;
    if (multi) {
        TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
        return TTF_RenderUTF8_Blended_Wrapped(f, utf8.c_str(), white,
                                              std::uint32_t(std::max(0, wrap)));
    }
    return TTF_RenderUTF8_Blended(f, utf8.c_str(), white);
}

}  // namespace sp::front
