// Text in every language: each drawn text has a glyph for every character in the face its
// script is drawn with (no missing-glyph boxes), and Arabic comes out joined and right to
// left, as a reference shaping of the same word draws it.
#include <SDL.h>
#include <SDL_ttf.h>
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "app/sdl/fonts.h"
#include "engine/assets.h"

namespace sp::front {
namespace {

// Turns UTF-8 into code points, reading the length of each character from its lead byte. The bytes
// are taken to be well-formed and nothing is validated; the bounds check in the inner loop only
// keeps a sequence cut off at the end from reading past the string.
std::u32string codepoints(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The mask drops the length bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For C3 A9, C3 & 0x1F is 3, and 3 << 6 | 0x29 gives U+00E9.
        char32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
        for (int k = 1; k < n && i + std::size_t(k) < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + std::size_t(k)]) & 0x3F);
        out += cp;
        i += std::size_t(n);
    }
    return out;
}

// Collects the parts of a picture that carry a "text". The pointers lead into desc itself, so they
// hold only while desc lives unchanged.
std::vector<const nlohmann::json*> textLayers(const nlohmann::json& desc) {
    std::vector<const nlohmann::json*> out;
    auto one = [&](const nlohmann::json& l) {
        if (l.is_object() && l.contains("text")) out.push_back(&l);
    };
    // The else belongs to the if, not to the loop: a picture without "layers" is itself looked at
    // as one layer.
    if (desc.is_object() && desc.contains("layers"))
        for (auto& l : desc["layers"]) one(l);
    else
        one(desc);
    return out;
}

TEST(LanguageText, EveryDrawnTextOfEveryLanguageHasAllItsGlyphs) {
    AssetCatalog catalog;
    ASSERT_EQ(catalog.load(std::string(STARPATH_SOURCE_DIR) + "/assets"), "");
    std::vector<std::string> said;
    // Whatever Fonts reports is gathered here, and the test ends by requiring that nothing was.
    Fonts fonts([&](const std::string& l) { said.push_back(l); });
    ASSERT_GE(catalog.languages().size(), 5u);
    // Counts the texts checked, so that the test cannot pass by finding none to check.
    int texts = 0;
    for (const Language& lang : catalog.languages()) {
        ASSERT_EQ(catalog.setLanguage(lang.code), "");
        for (auto& [name, desc] : catalog.pictures())
            for (const nlohmann::json* layer : textLayers(desc)) {
                std::string text = (*layer)["text"].get<std::string>();
                std::string script = layer->value("script", "Latn");
                bool bold = layer->value("bold", false);
                TTF_Font* f = fonts.face(script, bold, 48);
                ASSERT_NE(f, nullptr) << lang.code << " " << name << " " << script;
                for (char32_t cp : codepoints(text)) {
                    // A line break is in the text but is not drawn, so no glyph is asked for.
                    if (cp == '\n') continue;
                    EXPECT_TRUE(TTF_GlyphIsProvided32(f, Uint32(cp)))
                        << lang.code << ": picture '" << name << "' text '" << text << "' U+"
                        << std::hex << unsigned(cp) << " has no glyph in the " << script << " face";
                }
                // The glyph check asks only the face; this also sends the whole text through the
                // drawing call.
                gfx::Image img = fonts.text(text, bold, 48, script);
                EXPECT_GT(img.w, 0) << lang.code << " " << name;
                ++texts;
            }
    }
    EXPECT_GT(texts, 100);
    EXPECT_TRUE(said.empty()) << said.front();
}

// The grown-ups' pages in every language, with what the game puts into their marks (the
// numbers and days, and the language's own name), drawn in the language's own face.
TEST(LanguageText, EveryPageTextOfEveryLanguageHasAllItsGlyphs) {
    AssetCatalog catalog;
    ASSERT_EQ(catalog.load(std::string(STARPATH_SOURCE_DIR) + "/assets"), "");
    std::vector<std::string> said;
    Fonts fonts([&](const std::string& l) { said.push_back(l); });
    for (const Language& lang : catalog.languages()) {
        ASSERT_EQ(catalog.setLanguage(lang.code), "");
        ASSERT_GT(catalog.texts().size(), 50u) << lang.code;
        TTF_Font* f = fonts.face(lang.script, false, 48);
        ASSERT_NE(f, nullptr) << lang.code;
        for (auto& [name, pattern] : catalog.texts()) {
            std::string text = pattern;
            // Cuts out each mark with its braces: in "{n} days" the braces are at 0 and 2, so
            // three characters go and " days" is left.
            for (std::size_t a; (a = text.find('{')) != std::string::npos;)
                text.erase(a, text.find('}', a) - a + 1);
            for (char32_t cp : codepoints(text + "0123456789-" + lang.name))
                EXPECT_TRUE(TTF_GlyphIsProvided32(f, Uint32(cp)))
                    << lang.code << ": text '" << name << "' ('" << pattern << "') U+" << std::hex
                    << unsigned(cp) << " has no glyph in the " << lang.script << " face";
        }
    }
    EXPECT_TRUE(said.empty()) << said.front();
}

// The ink of a grey image: its bounding box cut out, thresholded.
struct Ink {
    int w = 0, h = 0;
    // One flag per pixel, row by row, w to a row.
    std::vector<bool> on;
};

// Cutting to the inked box drops the margins, so two drawings compare whatever their place on the
// canvas. Only alpha over 127 counts, which leaves out the faint edges of anti-aliasing.
Ink inkOf(const std::vector<std::uint8_t>& alpha, int w, int h) {
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (alpha[std::size_t(y * w + x)] > 127)
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x),
                y1 = std::max(y1, y);
    Ink ink;
    // x1 is still -1 when no pixel was inked; the result is then an empty Ink of 0 by 0.
    if (x1 < 0) return ink;
    ink.w = x1 - x0 + 1;
    ink.h = y1 - y0 + 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) ink.on.push_back(alpha[std::size_t(y * w + x)] > 127);
    return ink;
}

// Of the pixels inked in either, the share inked in both (the boxes laid corner on corner).
double overlap(const Ink& a, const Ink& b) {
    int both = 0, any = 0;
    for (int y = 0; y < std::max(a.h, b.h); ++y)
        for (int x = 0; x < std::max(a.w, b.w); ++x) {
            // The loop covers the larger width and height of the two, so a pixel beyond one box
            // counts as blank there. A full 2x1 box against a full 3x1 box gives 2 / 3.
            bool p = x < a.w && y < a.h && a.on[std::size_t(y * a.w + x)];
            bool q = x < b.w && y < b.h && b.on[std::size_t(y * b.w + x)];
            both += p && q;
            any += p || q;
        }
    // Two blank drawings score 0, not 1, so nothing drawn never passes for a match.
    return any ? double(both) / any : 0;
}

// The word as HarfBuzz shapes it in the given direction and script, drawn by FreeType.
Ink reference(const std::string& fontFile, const std::string& utf8, hb_direction_t dir,
              const char* script, int px) {
    FT_Library lib;
    FT_Face face;
    // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to return
    // an Ink.
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    EXPECT_EQ(FT_New_Face(lib, fontFile.c_str(), 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
    // The HarfBuzz font takes its scale from the face, so the pixel size has to be set before
    // this.
    hb_font_t* font = hb_ft_font_create_referenced(face);
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, utf8.c_str(), -1, 0, -1);
    hb_buffer_set_direction(buf, dir);
    hb_buffer_set_script(buf, hb_script_from_string(script, -1));
    hb_shape(font, buf, nullptr, 0);
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    // A canvas with room around the word: at 55 px it is 440 by 165, with the pen starting at 55
    // and the baseline at 110.
    int w = px * 8, h = px * 3, penX = px, baseline = px * 2;
    std::vector<std::uint8_t> alpha(std::size_t(w * h), 0);
    // HarfBuzz gives the glyphs in the order they stand from left to right, for right-to-left text
    // too, so the pen moves rightwards in both directions.
    for (unsigned i = 0; i < n; ++i) {
        // After shaping, codepoint holds the glyph's index in the font, no longer a character.
        FT_Load_Glyph(face, info[i].codepoint, FT_LOAD_RENDER);
        FT_GlyphSlot g = face->glyph;
        // Positions are in 64ths of a pixel, hence the shift by 6: an offset of 128 is 2 pixels.
        int ox = penX + (pos[i].x_offset >> 6) + g->bitmap_left;
        // Offsets and bitmap_top count upwards from the baseline while rows count downwards, so
        // both are subtracted.
        int oy = baseline - (pos[i].y_offset >> 6) - g->bitmap_top;
        for (unsigned y = 0; y < g->bitmap.rows; ++y)
            for (unsigned x = 0; x < g->bitmap.width; ++x) {
                int X = ox + int(x), Y = oy + int(y);
                if (X < 0 || Y < 0 || X >= w || Y >= h) continue;
                auto& a = alpha[std::size_t(Y * w + X)];
                // Neighbouring glyph boxes can overlap, above all in joined script; keeping the
                // larger value stops a blank corner from wiping out ink.
                a = std::max<std::uint8_t>(a, g->bitmap.buffer[y * unsigned(g->bitmap.pitch) + x]);
            }
        penX += pos[i].x_advance >> 6;
    }
    hb_buffer_destroy(buf);
    // The font holds a reference to the face, so it goes before the library, which frees the face
    // along with itself.
    hb_font_destroy(font);
    FT_Done_FreeType(lib);
    return inkOf(alpha, w, h);
}

TEST(LanguageText, ArabicIsDrawnJoinedAndRightToLeftAsAReferenceShapingDrawsIt) {
    // The font file is found in two steps: the script names a face, and the face names its regular
    // file.
    std::ifstream in(std::string(STARPATH_FONT_DIR) + "/faces.json");
    nlohmann::json faces = nlohmann::json::parse(in);
    std::string file =
        std::string(STARPATH_FONT_DIR) + "/" +
        faces["faces"][faces["scripts"]["Arab"]["face"].get<std::string>()]["regular"]
            .get<std::string>();
    Fonts fonts([](const std::string& l) { ADD_FAILURE() << l; });
    const std::string word = "سلحفاة";  // turtle: six letters, joined and not
    const int px = 64;
    gfx::Image drawn = fonts.text(word, false, px, "Arab");
    ASSERT_GT(drawn.w, 0);
    std::vector<std::uint8_t> alpha;
    // Only the alpha channel is kept, the same measure of ink that the reference drawing gives.
    for (int y = 0; y < drawn.h; ++y)
        for (int x = 0; x < drawn.w; ++x) alpha.push_back(drawn.at(x, y)[3]);
    Ink ours = inkOf(alpha, drawn.w, drawn.h);
    // Fonts asks for a point size a little under the line height.
    int size = int(float(px) * 0.86f);
    Ink shaped = reference(file, word, HB_DIRECTION_RTL, "Arab", size);
    // Set as Latin and left to right, the Arabic letters do not get their joined forms.
    Ink unjoined = reference(file, word, HB_DIRECTION_LTR, "Latn", size);
    EXPECT_NEAR(ours.w, shaped.w, 3);
    EXPECT_NEAR(ours.h, shaped.h, 3);
    EXPECT_GT(overlap(ours, shaped), 0.85);
    // The same letters left to right and unjoined look otherwise: the check can tell.
    EXPECT_LT(overlap(ours, unjoined), 0.6);
}

}  // namespace
}  // namespace sp::front
