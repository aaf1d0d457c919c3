#pragma once
// The fonts: Noto Color Emoji (one fixed bitmap strike, scaled by whoever draws it) and
// DejaVu Sans for text. A missing font is said once; what needed it is left out.
#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <mutex>
#include <string>

#include "media/picture.h"

namespace sp::front {

class Fonts : public gfx::GlyphSource {
  public:
    static constexpr int kEmojiSize = 109;  // picks the font's one strike, 136 x 128
    static constexpr const char* kEmojiPath = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    static constexpr const char* kSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    // say: where the one line about a missing font goes.
    explicit Fonts(std::function<void(const std::string&)> say);
    ~Fonts() override;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    gfx::Image emoji(const std::string& utf8) override;
    gfx::Image text(const std::string& utf8, bool bold, int pixelHeight) override;
    // White text at pixelHeight, wrapped at wrap pixels when wrap > 0; nullptr when it cannot.
    SDL_Surface* renderText(const std::string& utf8, bool bold, int pixelHeight, int wrap);

    static gfx::Image toImage(SDL_Surface* s);  // frees nothing
    // Lets go of the glyphs the emoji font keeps once rendered (70 KB a colour one, a few
    // hundred of them): once a scene's pictures are drawn they are not asked for again soon.
    void dropGlyphs();

  private:
    TTF_Font* sans(bool bold, int px);
    // Pictures are drawn on several threads; a font face is not to be shared between them.
    std::recursive_mutex lock_;
    std::function<void(const std::string&)> say_;
    bool ttfUp_ = false;
    TTF_Font* emoji_ = nullptr;
    TTF_Font* sans_ = nullptr;
    TTF_Font* bold_ = nullptr;
    bool saidEmoji_ = false, saidSans_ = false;
};

}  // namespace sp::front
