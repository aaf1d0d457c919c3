#pragma once
// The fonts: Noto Color Emoji (one fixed bitmap strike, scaled by whoever draws it) and, for
// text, the faces cut down at build time to the game's texts (scripts/subset-fonts), one per
// script: each text is shaped by HarfBuzz in its script and direction. A missing font is
// said once; what needed it is left out.
#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "media/picture.h"

namespace sp::front {

class Fonts : public gfx::GlyphSource {
  public:
    static constexpr int kEmojiSize = 109;  // picks the font's one strike, 136 x 128
    static constexpr const char* kEmojiPath = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

    // The build's faces (faces.json and the cut-down fonts): beside an installed program in
    // PREFIX/share/starpath/fonts, else the build folder's.
    static std::string defaultFolder();

    // say: where the one line about a missing font goes.
    explicit Fonts(std::function<void(const std::string&)> say,
                   std::string folder = defaultFolder());
    ~Fonts() override;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Every font file it draws with, for whatever keeps pictures made with them.
    std::vector<std::string> files() const;

    gfx::Image emoji(const std::string& utf8) override;
    gfx::Image text(const std::string& utf8, bool bold, int pixelHeight) override;
    gfx::Image text(const std::string& utf8, bool bold, int pixelHeight,
                    const std::string& script) override;
    // White text at pixelHeight, wrapped at wrap pixels when wrap > 0; nullptr when it cannot.
    SDL_Surface* renderText(const std::string& utf8, bool bold, int pixelHeight, int wrap,
                            const std::string& script = "Latn");
    // The face a script's text is drawn with at that size, shaped in its script and
    // direction; nullptr (said once) when there is none.
    TTF_Font* face(const std::string& script, bool bold, int px);

    static gfx::Image toImage(SDL_Surface* s);  // frees nothing
    // Lets go of the glyphs the emoji font keeps once rendered (70 KB a colour one, a few
    // hundred of them): once a scene's pictures are drawn they are not asked for again soon.
    void dropGlyphs();

  private:
    struct Script {
        std::string face;
        bool rtl = false;
    };
    void readFaces();
    // Pictures are drawn on several threads; a font face is not to be shared between them.
    std::recursive_mutex lock_;
    std::function<void(const std::string&)> say_;
    bool ttfUp_ = false;
    std::string folder_;
    TTF_Font* emoji_ = nullptr;
    std::map<std::string, Script> scripts_;
    std::map<std::string, std::string> files_;  // "face" and "face-bold" → file
    std::map<std::string, TTF_Font*> open_;     // the same keys, opened once
    std::map<std::string, bool> said_;
    bool saidEmoji_ = false;
};

}  // namespace sp::front
