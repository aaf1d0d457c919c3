// The picture rasteriser: shapes, layers, glyph layers, and what bad descriptions do.
#include "media/picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/assets.h"

namespace sp::gfx {
namespace {

using nlohmann::json;

// A description that fails to draw is reported here but the image is still returned, so the
// caller's pixel checks go on. With no glyph source given, emoji and text layers are left out.
Image draw(const char* desc, int w = 100, int h = 100, GlyphSource* g = nullptr) {
    Image img;
    std::string e = drawPicture(json::parse(desc), w, h, g, img);
    EXPECT_EQ(e, "") << desc;
    return img;
}

::testing::AssertionResult near(Rgba got, Rgba want, int tol = 3) {
    // The channels are compared as ints, so a difference below zero does not wrap round. The
    // tolerance is per channel and inclusive, and alpha counts like the colours.
    auto d = [](int a, int b) { return std::abs(a - b); };
    if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol &&
        d(got.a, want.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a)
           << " want " << int(want.r) << "," << int(want.g) << "," << int(want.b) << ","
           << int(want.a);
}

// Clear here means that the colour bytes are zero too, not just alpha; the edge bleeding test
// compares against it exactly.
const Rgba kClear{0, 0, 0, 0};
const Rgba kRed{255, 0, 0, 255};

TEST(Picture, CircleIsFilledInsideClearOutsideAndSoftAtTheEdge) {
    Image img = draw(R"({"shape": "circle", "fill": "#ff0000"})");
    EXPECT_TRUE(near(img.pixel(50, 50), kRed));
    // The corner pixel is about 68 pixels from the centre, well past the circle's radius of 50, so
    // not even a soft edge may reach it.
    EXPECT_EQ(img.pixel(2, 2).a, 0);
    EXPECT_EQ(img.pixel(97, 97).a, 0);
    // Anti-aliased: along the edge some pixels are only partly covered.
    int soft = 0;
    // Row 50 from the left side to the middle crosses the circle's edge once. No partly covered
    // pixel would mean a hard edge, and more than two a blurred one.
    for (int x = 0; x < 50; ++x) {
        std::uint8_t a = img.pixel(x, 50).a;
        soft += a > 0 && a < 255;
    }
    EXPECT_GE(soft, 1);
    EXPECT_LE(soft, 2);
}

// Where each shape covers and where it leaves the canvas clear, in a 100 × 100 canvas.
TEST(Picture, ShapesCoverWhereTheyShould) {
    struct Case {
        const char* desc;
        std::vector<std::pair<int, int>> filled, clear;
    };
    // The points follow from the shapes' numbers. The ellipse at half height covers rows 25 to 75,
    // so 30 is inside and 20 is not. The line of width 10 about row 50 covers 45 to 55. The arc
    // from 0 to 180 starts at the right and passes through the bottom, as y grows downwards. The
    // thin upright box turned by 90 degrees becomes a flat band across the middle.
    const Case cases[] = {
        {R"({"shape": "box", "fill": "#ff0000"})", {{1, 1}, {98, 98}, {50, 50}}, {}},
        {R"({"shape": "roundbox", "radius": 0.3, "fill": "#ff0000"})",
         {{50, 2}, {2, 50}, {50, 50}},
         {{1, 1}, {98, 98}}},
        {R"({"shape": "ellipse", "fill": "#ff0000", "scale": [1, 0.5]})",
         {{5, 50}, {50, 30}},
         {{50, 20}, {50, 80}}},
        {R"({"shape": "star", "fill": "#ff0000"})", {{50, 50}, {50, 12}}, {{50, 97}, {20, 15}}},
        {R"({"shape": "triangle", "fill": "#ff0000"})",
         {{50, 10}, {5, 96}, {95, 96}},
         {{5, 10}, {95, 10}}},
        {R"({"shape": "polygon", "points": [[0, 0], [1, 0], [0, 1]], "fill": "#ff0000"})",
         {{10, 10}, {80, 5}},
         {{90, 90}}},
        {R"({"shape": "polygon", "sides": 6, "fill": "#ff0000"})", {{50, 50}, {50, 3}}, {{2, 2}}},
        {R"({"px": [100, 100], "shape": "line", "points": [[0.1, 0.5], [0.9, 0.5]], "width": 10, "fill": "#ff0000"})",
         {{50, 50}, {12, 52}},
         {{50, 40}, {50, 60}, {2, 50}}},
        {R"({"px": [100, 100], "shape": "arc", "start": 0, "end": 180, "width": 10, "fill": "#ff0000"})",
         {{50, 95}, {95, 50}},
         {{50, 5}, {50, 50}}},
        {R"({"shape": "heart", "fill": "#ff0000"})", {{50, 60}, {25, 30}}, {{50, 3}, {3, 97}}},
        {R"({"shape": "circle", "fill": "#ff0000", "scale": 0.5, "offset": [0.25, 0]})",
         {{75, 50}},
         {{45, 50}, {25, 50}}},
        {R"({"shape": "box", "fill": "#ff0000", "scale": [0.1, 1], "rotate": 90})",
         {{10, 50}, {90, 50}},
         {{50, 10}, {50, 90}}},
    };
    for (auto& c : cases) {
        Image img = draw(c.desc);
        // A filled point may fall a little short of 255 where an edge is near, but a clear one
        // must be exactly 0.
        for (auto [x, y] : c.filled)
            EXPECT_GT(img.pixel(x, y).a, 200) << c.desc << " at " << x << "," << y;
        for (auto [x, y] : c.clear)
            EXPECT_EQ(img.pixel(x, y).a, 0) << c.desc << " at " << x << "," << y;
    }
}

TEST(Picture, OutlineGradientLayersAndAlpha) {
    // Widths count in the pixels of the description's canvas ("px"), whatever size it is drawn at.
    Image ring = draw(
        R"({"px": [50, 50], "shape": "circle", "fill": "#0000ff", "outline": "#ffffff", "outlineWidth": 5})");
    // The canvas of 50 is drawn at 100, so an outline of 5 becomes 10 pixels wide and the pixel 5
    // rows down from the top is still white.
    EXPECT_TRUE(near(ring.pixel(50, 50), {0, 0, 255, 255}));
    EXPECT_TRUE(near(ring.pixel(50, 5), {255, 255, 255, 255}));

    // The gradient runs from "fill" at the top to "gradient" at the bottom, so the middle row is
    // half of 255.
    Image grad = draw(R"({"shape": "box", "fill": "#ffffff", "gradient": "#000000"})");
    EXPECT_GT(grad.pixel(50, 2).r, 240);
    EXPECT_LT(grad.pixel(50, 97).r, 15);
    EXPECT_NEAR(grad.pixel(50, 50).r, 127, 6);

    // Later layers cover earlier ones; alpha and grey change only their own layer.
    Image stack = draw(R"({"layers": [
        {"shape": "box", "fill": "#ff0000"},
        {"shape": "box", "fill": "#00ff00", "scale": [0.5, 1], "offset": [0.25, 0]},
        {"shape": "box", "fill": "#0000ff", "scale": [1, 0.2], "offset": [0, 0.4], "alpha": 0.5},
        {"shape": "box", "fill": "#ff0000", "scale": [0.2, 0.2], "offset": [-0.3, -0.3], "grey": true}]})");
    // The green box is half as wide and moved right by 0.25, so it covers x from 50 to 100 and
    // leaves this point red. The blue band is centred at 0.9 with height 0.2 and covers rows 80 to
    // 100; at half alpha over red it gives about 128, 0, 127.
    EXPECT_TRUE(near(stack.pixel(20, 50), kRed));
    EXPECT_TRUE(near(stack.pixel(80, 50), {0, 255, 0, 255}));
    EXPECT_TRUE(near(stack.pixel(20, 95), {128, 0, 127, 255}, 4));
    // The grey box is centred at 0.5 - 0.3 = 0.2 and covers 10 to 30 both ways. The test asks for
    // equal channels without fixing which grey red turns into.
    Rgba grey = stack.pixel(20, 20);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
}

TEST(Picture, EraseCutsHolesAndSoftBlursEdges) {
    // A dark night with a soft round hole: what a torch or a scope shows.
    Image night = draw(R"({"px": [100, 100], "layers": [
        {"shape": "box", "fill": "#000000"},
        {"shape": "circle", "scale": 0.5, "erase": true, "soft": 10}]})");
    // Scale 0.5 gives the hole a radius of 25 about the centre, so its edge crosses row 50 at x =
    // 75. The softness must not reach the middle, which stays fully cut, nor the corner, which
    // stays fully dark.
    EXPECT_EQ(night.pixel(50, 50).a, 0);
    EXPECT_EQ(night.pixel(3, 3).a, 255);
    std::uint8_t rim = night.pixel(75, 50).a;  // on the circle's edge: half cut
    EXPECT_GT(rim, 90);
    EXPECT_LT(rim, 165);
    std::uint8_t inside = night.pixel(72, 50).a;  // a little inside: still partly dark
    // Three pixels inside the edge the night must be lighter than on it but not gone, which tells
    // a soft ramp from a plain antialiased step.
    EXPECT_GT(inside, 10);
    EXPECT_LT(inside, rim);
}

// A glyph source that draws every emoji as a red 20 × 10 block and text as white.
struct FakeGlyphs : GlyphSource {
    // Counts the emoji requests, so a test can tell that a layer asked for its glyph exactly once.
    int asked = 0;
    Image emoji(const std::string&) override {
        ++asked;
        Image img(20, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                // Just red and alpha are written; green and blue rely on a new Image starting out
                // zeroed.
                std::uint8_t* p = img.at(x, y);
                p[0] = 255, p[3] = 255;
            }
        return img;
    }
    Image text(const std::string&, bool, int h) override {
        Image img(h * 2, h);
        // White and opaque throughout, so that colouring the text gives the layer's colour itself.
        // The block is twice as wide as high whatever the string is.
        std::fill(img.px.begin(), img.px.end(), 255);
        return img;
    }
};

TEST(Picture, GlyphLayersKeepTheirShapeAndTakeTheirColour) {
    FakeGlyphs g;
    Image e = draw(R"({"emoji": "⭐"})", 100, 100, &g);
    EXPECT_EQ(g.asked, 1);
    // 20 × 10 fits the square canvas as 100 × 50, centred.
    EXPECT_TRUE(near(e.pixel(50, 50), kRed));
    // Scaled by 5 the block fills the full width and rows 25 to 75. A point near the left side
    // shows that the width is used up, and rows 20 and 80 show that the block was not stretched to
    // the square.
    EXPECT_TRUE(near(e.pixel(3, 50), kRed));
    EXPECT_EQ(e.pixel(50, 20).a, 0);
    EXPECT_EQ(e.pixel(50, 80).a, 0);

    Image t = draw(R"({"text": "Hi", "color": "#00ff00"})", 100, 100, &g);
    EXPECT_TRUE(near(t.pixel(50, 50), {0, 255, 0, 255}));

    // Without glyphs the layer is left out and the rest still draws.
    Image none = draw(R"({"layers": [{"shape": "box", "fill": "#ff0000"}, {"emoji": "⭐"}]})", 40,
                      40, nullptr);
    EXPECT_TRUE(near(none.pixel(20, 20), kRed));
}

TEST(Picture, BadDescriptionsSayWhatIsWrongAndDrawAPlaceholder) {
    struct Case {
        const char* desc;
        const char* says;
    };
    // Each text is a fragment to be found in the message, so the wording around it may change
    // without breaking the test. The numbers far out of range must be refused as points, not reach
    // the drawing.
    const Case cases[] = {
        {R"("circle")", "expected a picture description"},
        {R"({"shape": "circle", "fil": "#ff0000"})", "unknown key 'fil'"},
        {R"({"shape": "blob"})", "unknown shape 'blob'"},
        {R"({"shape": "circle", "fill": "red"})", "\"fill\" expects a colour"},
        {R"({"shape": "circle", "fill": "#12345g"})", "\"fill\" expects a colour"},
        {R"({"shape": "polygon"})", "needs \"points\" or \"sides\""},
        {R"({"shape": "polygon", "points": [[0, 0], [1, 1]]})", "3 to 256 points"},
        {R"({"shape": "line", "points": [[0, 0], ["a", 1]]})", "points [x, y]"},
        {R"({"shape": "polygon", "points": [[0, 0], [5.1e307, 1], [0, 1]]})",
         "points [x, y] from 0 to 1"},
        {R"({"shape": "line", "points": [[0, 0], [1, -1e30]]})", "points [x, y] from 0 to 1"},
        {R"({"shape": "circle", "scale": -1})", "\"scale\" expects values from 0"},
        {R"({"shape": "circle", "emoji": "⭐"})", "exactly one of"},
        {R"({"layers": []})", "non-empty array"},
        {R"({"layers": [{"shape": "box"}, {"shape": "box", "radius": 2}]})", "layer 1: \"radius\""},
        {R"({"px": [0, 10], "shape": "box"})", "\"px\" expects"},
        {R"({"layers": [{"shape": "box"}], "size": 3})", "unknown key 'size'"},
        {R"({"shape": "arc", "start": 90, "end": 10})", "\"end\" must be larger"},
        {R"({"text": ""})", "non-empty string"},
    };
    // Drawing cost grows with the layers: 100,000 of them took seconds.
    json many = {{"layers", json::array()}};
    // Built in code because the text would be huge. It goes to checkPicture alone: the limit has
    // to show from the description, without drawing anything.
    for (int i = 0; i < 100000; ++i) many["layers"].push_back({{"shape", "box"}});
    EXPECT_NE(checkPicture(many).find("\"layers\" expects at most 256 layers, got 100000"),
              std::string::npos);
    for (auto& c : cases) {
        json j = json::parse(c.desc);
        // The same text is expected from drawPicture below, so a description refused by one is
        // refused by the other for the same reason.
        std::string why = checkPicture(j);
        EXPECT_NE(why.find(c.says), std::string::npos) << c.desc << " -> " << why;
        Image img;
        EXPECT_EQ(drawPicture(j, 32, 16, nullptr, img), why);
        // Even on an error the image has the size asked for. These are ASSERTs because the pixel
        // read next needs that size to be right.
        ASSERT_EQ(img.w, 32);
        ASSERT_EQ(img.h, 16);
        EXPECT_EQ(img.pixel(16, 8).a, 255) << "a placeholder is opaque and visible";
    }
}

TEST(Picture, SizeAndColoursParse) {
    // A description without "px" has a canvas 256 wide; the painted margins in a later test are
    // worked out from the same number.
    EXPECT_EQ(pictureSize(json::parse(R"({"shape": "box"})")).w, 256);
    Size s = pictureSize(json::parse(R"({"px": [640, 400], "layers": [{"shape": "box"}]})"));
    EXPECT_EQ(s.w, 640);
    EXPECT_EQ(s.h, 400);
    Rgba c;
    // Upper and lower case digits both count: 10 is 16, A0 is 160, ff is 255 and the last pair,
    // 80, is an alpha of 128.
    ASSERT_TRUE(parseColour("#10A0ff80", c));
    EXPECT_EQ(c, (Rgba{16, 160, 255, 128}));
    // In turn: nothing at all, the short form, no hash sign, seven digits, and letters that are
    // not hexadecimal.
    for (const char* bad : {"", "#fff", "10a0ff", "#10a0ff8", "#zzzzzz"})
        EXPECT_FALSE(parseColour(bad, c)) << bad;
}

TEST(Picture, ResizeAveragesWhenShrinkingAndBleedKeepsEdgesClean) {
    // Each pixel of the 2 x 2 result stands for a block of 4 x 4, half white and half black, so it
    // averages about 128. Picking a single source pixel would give 0 or 255 instead.
    Image checker(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            std::uint8_t v = (x + y) % 2 ? 255 : 0;
            std::uint8_t* p = checker.at(x, y);
            p[0] = p[1] = p[2] = v, p[3] = 255;
        }
    Image small = resize(checker, 2, 2);
    ASSERT_EQ(small.w, 2);
    EXPECT_NEAR(small.pixel(0, 0).r, 128, 10);

    // A transparent pixel next to red takes red's colour, not black.
    Image edge(3, 1);
    // One opaque red pixel followed by two untouched ones, which stay clear black.
    edge.at(0, 0)[0] = 255, edge.at(0, 0)[3] = 255;
    bleedEdges(edge);
    // The neighbour takes the colour but keeps alpha 0, so it stays invisible and just stops black
    // from being mixed in when the edge is filtered. The pixel after it is untouched: the colour
    // spreads by one pixel here.
    EXPECT_EQ(edge.pixel(1, 0), (Rgba{255, 0, 0, 0}));
    EXPECT_EQ(edge.pixel(2, 0), kClear);
}

// Every picture the game ships draws: a typo in any description fails here, not on a child's
// screen.
TEST(Picture, EveryShippedPictureDraws) {
    FakeGlyphs g;
    AssetCatalog catalog;
    ASSERT_EQ(catalog.load(std::string(STARPATH_SOURCE_DIR) + "/assets"), "");
    ASSERT_FALSE(catalog.languages().empty());
    int count = 0;
    // In each language, its words filled in.
    for (const Language& lang : catalog.languages()) {
        // The language must be set before pictures() is read, as the words in the descriptions
        // depend on it.
        ASSERT_EQ(catalog.setLanguage(lang.code), "");
        for (auto& [name, desc] : catalog.pictures()) {
            ++count;
            // This has to be tested apart from the drawing: a bad description draws an opaque
            // placeholder, which would pass the test for painted pixels below.
            EXPECT_EQ(checkPicture(desc), "") << lang.code << ": " << name;
            Image img;
            drawPicture(desc, 48, 48, &g, img);
            bool any = false;
            // Pixels are four bytes with alpha last, so starting at 3 and stepping by 4 looks at
            // the alpha bytes, and stops at the first that is not zero.
            for (std::size_t i = 3; i < img.px.size() && !any; i += 4) any = img.px[i] > 0;
            EXPECT_TRUE(any) << name << " draws nothing at all";
        }
    }
    // Guards against an empty catalogue, where the loops would pass without drawing anything. A
    // picture is counted once per language.
    EXPECT_GT(count, 20);
}

// Pictures taken as opaque are copied without blending and hide what is under them: one
// pixel short of opaque would show as a wrong colour, so every shipped one is drawn and looked
// at, at sizes that put its edges between pixels.
TEST(Picture, OpaqueOnlyWhereEveryPixelIs) {
    struct Case {
        const char* desc;
        bool opaque;
    };
    // A box is opaque just when it covers the whole canvas. At height 0.98 a strip of 0.01 is left
    // at top and bottom, and an offset of 0.01 bares the left side. At scale 1.2 with offset 0.05
    // it spans -0.05 to 1.15 across and -0.15 to 1.05 down, so nothing shows. A hole counts when
    // it comes after the box; cut before it, the box paints over it.
    const Case cases[] = {
        {R"({"shape": "box", "fill": "#336699"})", true},
        {R"({"shape": "box", "fill": "#336699", "gradient": "#000000"})", true},
        {R"({"layers": [{"shape": "box", "fill": "#336699"}, {"emoji": "🌳", "scale": 0.5}]})",
         true},
        {R"({"shape": "box", "fill": "#33669980"})", false},
        {R"({"shape": "box", "fill": "#336699", "gradient": "#00000000"})", false},
        {R"({"shape": "box", "fill": "#336699", "outline": "#ffffff80"})", false},
        {R"({"shape": "box", "fill": "#336699", "alpha": 0.9})", false},
        {R"({"shape": "box", "fill": "#336699", "soft": 4})", false},
        {R"({"shape": "box", "fill": "#336699", "scale": [1, 0.98]})", false},
        {R"({"shape": "box", "fill": "#336699", "offset": [0.01, 0]})", false},
        {R"({"shape": "box", "fill": "#336699", "scale": 1.2, "offset": [0.05, -0.05]})", true},
        {R"({"shape": "box", "fill": "#336699", "rotate": 10})", false},
        {R"({"shape": "roundbox", "fill": "#336699"})", false},
        {R"({"shape": "box", "outline": "#ffffff"})", false},
        {R"({"layers": [{"shape": "box", "fill": "#336699"},
                        {"shape": "circle", "scale": 0.3, "erase": true}]})",
         false},
        {R"({"layers": [{"shape": "circle", "scale": 0.3, "erase": true},
                        {"shape": "box", "fill": "#336699"}]})",
         true},
        {R"({"shape": "box", "fill": "#33669"})", false},
    };
    for (const Case& c : cases) EXPECT_EQ(pictureOpaque(json::parse(c.desc)), c.opaque) << c.desc;

    // The opaque part of pictures that are not opaque all over.
    struct Part {
        const char* desc;
        // The sides are shares of the canvas, from 0 to 1 and measured from the top left; an empty
        // part means that nothing is known to be opaque.
        OpaquePart part;
    };
    // The first box has height 0.9 and its centre at 0.55, so it runs from 0.1 to 1. The round box
    // loses its radius of 0.1 at the left and right but keeps its full height, 0.25 to 0.75. Of
    // two boxes the larger one is the answer here. Anything turned, round, see-through or cut by a
    // later erase layer gives an empty part.
    const Part parts[] = {
        {R"({"layers": [{"shape": "box", "fill": "#336699", "scale": [1, 0.9], "offset": [0, 0.05]},
                        {"shape": "circle", "fill": "#ffffffd0", "scale": 0.1, "offset": [0, -0.45]}]})",
         {0, 0.1f, 1, 1}},
        // Its round corners' radius counted as a share of either side: the band across.
        {R"({"shape": "roundbox", "radius": 0.1, "fill": "#336699", "scale": [1, 0.5]})",
         {0.1f, 0.25f, 0.9f, 0.75f}},
        {R"({"layers": [{"shape": "box", "fill": "#336699", "scale": 0.5},
                        {"shape": "box", "fill": "#336699", "scale": [0.9, 0.8]}]})",
         {0.05f, 0.1f, 0.95f, 0.9f}},
        {R"({"shape": "box", "fill": "#33669980", "scale": 0.5})", {}},
        {R"({"shape": "box", "fill": "#336699", "scale": 0.5, "rotate": 30})", {}},
        {R"({"shape": "circle", "fill": "#336699"})", {}},
        {R"({"layers": [{"shape": "box", "fill": "#336699", "scale": 0.5},
                        {"shape": "circle", "scale": 0.1, "erase": true}]})",
         {}},
    };
    for (const Part& c : parts) {
        OpaquePart got = opaquePart(json::parse(c.desc));
        EXPECT_EQ(got.empty(), c.part.empty()) << c.desc;
        // Two empty parts already agree; their sides carry no meaning and are not compared.
        if (got.empty() || c.part.empty()) continue;
        EXPECT_NEAR(got.l, c.part.l, 1e-5) << c.desc;
        EXPECT_NEAR(got.t, c.part.t, 1e-5) << c.desc;
        EXPECT_NEAR(got.r, c.part.r, 1e-5) << c.desc;
        EXPECT_NEAR(got.b, c.part.b, 1e-5) << c.desc;
    }

    namespace fs = std::filesystem;
    FakeGlyphs g;
    int opaque = 0;
    // The descriptions are read straight from the files instead of through AssetCatalog, so no
    // language is set for them.
    for (auto& f : fs::directory_iterator(fs::path(STARPATH_SOURCE_DIR) / "assets" / "pictures")) {
        if (f.path().extension() != ".json") continue;
        std::ifstream in(f.path());
        json all = json::parse(in);
        for (auto& [name, desc] : all.items()) {
            // All of it, or its part a pixel in from the sides inside the picture (those are
            // antialiased).
            OpaquePart part = pictureOpaque(desc) ? OpaquePart{0, 0, 1, 1} : opaquePart(desc);
            if (part.empty()) continue;
            ++opaque;
            for (auto [w, h] : {std::pair{37, 21}, std::pair{301, 169}, std::pair{203, 407}}) {
                Image img;
                drawPicture(desc, w, h, &g, img);
                // Turns a share into a pixel and moves it one pixel inwards when the side lies
                // within the picture. A side at 0 or 1 is the picture's own border, has no
                // antialiased edge and stays. With 37 pixels, 0.1 gives 3 and then 4.
                auto in = [](float f, int n, int dir) {
                    return int(std::floor(f * float(n))) + (f > 0 && f < 1 ? dir : 0);
                };
                int x0 = in(part.l, w, 1), y0 = in(part.t, h, 1);
                // The ends are exclusive, hence the added 1: at 37 pixels, 0.9 gives 33, moved in
                // to 32, so the loop stops before 33. A side at 1 gives 38 and is held to the
                // width.
                int x1 = std::min(w, in(part.r, w, -1) + 1),
                    y1 = std::min(h, in(part.b, h, -1) + 1);
                // The pixels are counted instead of tested one by one, so a bad picture gives one
                // failure per size and not thousands.
                std::size_t seeThrough = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) seeThrough += img.pixel(x, y).a != 255;
                EXPECT_EQ(seeThrough, 0u) << name << " at " << w << " x " << h;
            }
        }
    }
    // The full-window skies and seas of the scenes are among them.
    EXPECT_GT(opaque, 20);
}

// A picture is drawn only where its layers paint: outside those parts, two pixels off them,
// every pixel must be clear, at sizes of other shapes than its own too.
TEST(Picture, NothingIsPaintedOutsideItsPaintedParts) {
    struct Case {
        const char* desc;
        std::vector<OpaquePart> parts;
    };
    // A part is the layer's box grown by 4 pixels of the 256 canvas and cut off at the border. The
    // ellipse is centred at 0.875 with height 0.25, so its bottom stays at 1. A turned layer, or a
    // text that is not JSON, counts as painting the whole canvas.
    const Case cases[] = {
        {R"({"layers": [{"shape": "ellipse", "scale": [0.5, 0.25], "offset": [0, 0.375]},
                        {"shape": "circle", "scale": 0.1, "offset": [-0.4, -0.4]}]})",
         {{0.25f - 4.f / 256, 0.75f - 4.f / 256, 0.75f + 4.f / 256, 1},
          {0.05f - 4.f / 256, 0.05f - 4.f / 256, 0.15f + 4.f / 256, 0.15f + 4.f / 256}}},
        {R"({"shape": "box", "scale": 0.5, "rotate": 45})", {{0, 0, 1, 1}}},
        {R"({"shape": "box", "fill": "#ff0000", "scale": [0.5 "oops"]})", {{0, 0, 1, 1}}},
    };
    for (const Case& c : cases) {
        // With exceptions off, broken text gives a discarded value instead of throwing, so the
        // function under test receives it and has to cope.
        json desc = json::parse(c.desc, nullptr, false);
        std::vector<OpaquePart> got = paintedParts(desc);
        // An ASSERT, as the loop indexes both lists by the same number.
        ASSERT_EQ(got.size(), c.parts.size()) << c.desc;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].l, c.parts[i].l, 1e-5) << c.desc;
            EXPECT_NEAR(got[i].t, c.parts[i].t, 1e-5) << c.desc;
            EXPECT_NEAR(got[i].r, c.parts[i].r, 1e-5) << c.desc;
            EXPECT_NEAR(got[i].b, c.parts[i].b, 1e-5) << c.desc;
        }
    }

    namespace fs = std::filesystem;
    FakeGlyphs g;
    for (auto& f : fs::directory_iterator(fs::path(STARPATH_SOURCE_DIR) / "assets" / "pictures")) {
        if (f.path().extension() != ".json") continue;
        std::ifstream in(f.path());
        json all = json::parse(in);
        for (auto& [name, desc] : all.items()) {
            std::vector<OpaquePart> parts = paintedParts(desc);
            for (auto [w, h] : {std::pair{64, 64}, std::pair{301, 113}, std::pair{97, 203}}) {
                Image img;
                drawPicture(desc, w, h, &g, img);
                std::size_t stray = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        // A pixel is near when it lies in at least one part widened by two pixels.
                        // For a part from 0.25 to 0.75 at 64 pixels, that is x from 14 to 49.
                        // Being near does not require paint; the test is about paint elsewhere.
                        bool near = false;
                        for (const OpaquePart& q : parts)
                            near |= float(x) + 2 >= q.l * float(w) &&
                                    float(x) - 2 < q.r * float(w) &&
                                    float(y) + 2 >= q.t * float(h) && float(y) - 2 < q.b * float(h);
                        stray += !near && img.pixel(x, y).a != 0;
                    }
                EXPECT_EQ(stray, 0u) << name << " at " << w << " x " << h;
            }
        }
    }
}

// What an erase layer takes away whole, and nothing paints again, is clear: a frame's middle.
TEST(Picture, ClearWhereAnEraseLayerTookAllAndNothingPaintsAgain) {
    struct Case {
        std::string desc;
        OpaquePart clear;
    };
    // Two layers without the brackets round them, so that cases can add more after the hole. The
    // erased box of 0.8 by 0.6 leaves 0.1 to 0.9 across and 0.2 to 0.8 down clear.
    const char* frame = R"({"shape": "box", "fill": "#ffd43b"},
                           {"shape": "box", "scale": [0.8, 0.6], "erase": true})";
    // The corner dot spans 0.005 to 0.055 and misses the hole. The round box at scale 0.5 spans
    // 0.25 to 0.75; its radius is a share of its own size, 0.1 x 0.5 = 0.05, which narrows the
    // clear band to 0.3 to 0.7.
    const Case cases[] = {
        {R"({"layers": [)" + std::string(frame) + "]}", {0.1f, 0.2f, 0.9f, 0.8f}},
        // Dots in the corners, outside it, leave it clear; one in the middle does not.
        {R"({"layers": [)" + std::string(frame) +
             R"(, {"shape": "circle", "scale": 0.05, "offset": [-0.47, -0.47]}]})",
         {0.1f, 0.2f, 0.9f, 0.8f}},
        {R"({"layers": [)" + std::string(frame) + R"(, {"shape": "circle", "scale": 0.05}]})", {}},
        // A round box takes its band across whole.
        {R"({"layers": [{"shape": "box"},
                        {"shape": "roundbox", "radius": 0.1, "scale": 0.5, "erase": true}]})",
         {0.3f, 0.25f, 0.7f, 0.75f}},
        // Softly, partly, or round: nothing is taken whole for sure.
        {R"({"layers": [{"shape": "box"}, {"shape": "box", "scale": 0.5, "erase": true,
                                           "soft": 4}]})",
         {}},
        {R"({"layers": [{"shape": "box"}, {"shape": "box", "scale": 0.5, "erase": true,
                                           "alpha": 0.5}]})",
         {}},
        {R"({"layers": [{"shape": "box"}, {"shape": "circle", "scale": 0.5, "erase": true}]})", {}},
        // A turned layer after it may reach anywhere.
        {R"({"layers": [)" + std::string(frame) +
             R"(, {"shape": "box", "scale": 0.05, "offset": [0.45, 0.45], "rotate": 30}]})",
         {}},
        {R"({"shape": "box", "fill": "#ff0000", "scale": [0.5 "oops"]})", {}},
    };
    for (const Case& c : cases) {
        json desc = json::parse(c.desc, nullptr, false);
        OpaquePart got = clearPart(desc);
        EXPECT_EQ(got.empty(), c.clear.empty()) << c.desc;
        if (got.empty() || c.clear.empty()) continue;
        EXPECT_NEAR(got.l, c.clear.l, 1e-5) << c.desc;
        EXPECT_NEAR(got.t, c.clear.t, 1e-5) << c.desc;
        EXPECT_NEAR(got.r, c.clear.r, 1e-5) << c.desc;
        EXPECT_NEAR(got.b, c.clear.b, 1e-5) << c.desc;
    }

    // A sky opaque but for the holes cut into it after its box: where they may reach.
    struct Holed {
        const char* desc;
        // Three answers are kept apart: no value when the picture is not known to be opaque
        // outside some holes, an empty list when it is opaque all over, and otherwise the holes.
        std::optional<std::vector<OpaquePart>> holes;
    };
    // The erased circle is centred at 0.4, 0.3 with radius 0.1. Grown by 4 pixels of its 100
    // canvas, it spans 0.26 to 0.54 and 0.16 to 0.44. The moon painted before it is no hole, as it
    // covers an opaque box.
    const Holed holed[] = {
        {R"({"px": [100, 100], "layers": [{"shape": "box", "fill": "#0b1e3f"},
            {"shape": "circle", "scale": 0.2, "offset": [-0.2, -0.2]},
            {"shape": "circle", "scale": 0.2, "offset": [-0.1, -0.2], "erase": true}]})",
         std::vector<OpaquePart>{{0.26f, 0.16f, 0.54f, 0.44f}}},
        // Opaque all over, or a hole cut before the box: none.
        {R"({"shape": "box", "fill": "#0b1e3f"})", std::vector<OpaquePart>{}},
        {R"({"layers": [{"shape": "circle", "scale": 0.3, "erase": true},
                        {"shape": "box", "fill": "#336699"}]})",
         std::vector<OpaquePart>{}},
        // No opaque box under it, or a turned cut: not known.
        {R"({"layers": [{"shape": "box", "fill": "#33669980"},
                        {"shape": "circle", "scale": 0.3, "erase": true}]})",
         std::nullopt},
        {R"({"layers": [{"shape": "box"},
                        {"shape": "box", "scale": 0.3, "erase": true, "rotate": 20}]})",
         std::nullopt},
    };
    for (const Holed& c : holed) {
        auto got = opaqueBut(json::parse(c.desc));
        // Whether there is an answer must match before the lists are opened; past the next line
        // both have a value.
        ASSERT_EQ(got.has_value(), c.holes.has_value()) << c.desc;
        if (!got) continue;
        ASSERT_EQ(got->size(), c.holes->size()) << c.desc;
        for (std::size_t i = 0; i < got->size(); ++i) {
            EXPECT_NEAR((*got)[i].l, (*c.holes)[i].l, 1e-5) << c.desc;
            EXPECT_NEAR((*got)[i].t, (*c.holes)[i].t, 1e-5) << c.desc;
            EXPECT_NEAR((*got)[i].r, (*c.holes)[i].r, 1e-5) << c.desc;
            EXPECT_NEAR((*got)[i].b, (*c.holes)[i].b, 1e-5) << c.desc;
        }
    }

    // Drawn at any size, every pixel of the catalogue's clear parts is clear, a pixel in from
    // their sides (those are antialiased).
    namespace fs = std::filesystem;
    FakeGlyphs g;
    int clear = 0;
    for (auto& f : fs::directory_iterator(fs::path(STARPATH_SOURCE_DIR) / "assets" / "pictures")) {
        if (f.path().extension() != ".json") continue;
        std::ifstream in(f.path());
        json all = json::parse(in);
        for (auto& [name, desc] : all.items()) {
            OpaquePart part = clearPart(desc);
            if (part.empty()) continue;
            ++clear;
            for (auto [w, h] : {std::pair{37, 21}, std::pair{301, 169}, std::pair{980, 577}}) {
                Image img;
                drawPicture(desc, w, h, &g, img);
                // Here all four sides are moved in, even those on the border. At 37 pixels a part
                // from 0.1 to 0.9 starts at 3 + 1 = 4 and ends before 34 - 1 = 33.
                int x0 = int(std::floor(part.l * float(w))) + 1;
                int y0 = int(std::floor(part.t * float(h))) + 1;
                int x1 = int(std::ceil(part.r * float(w))) - 1;
                int y1 = int(std::ceil(part.b * float(h))) - 1;
                std::size_t painted = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) painted += img.pixel(x, y).a != 0;
                EXPECT_EQ(painted, 0u) << name << " at " << w << " x " << h;
            }
        }
    }
    // The slide show's frame is one.
    EXPECT_GT(clear, 0);
    // And every pixel of the catalogue's holed pictures outside their holes is opaque.
    int holedSkies = 0;
    for (auto& f : fs::directory_iterator(fs::path(STARPATH_SOURCE_DIR) / "assets" / "pictures")) {
        if (f.path().extension() != ".json") continue;
        std::ifstream in(f.path());
        json all = json::parse(in);
        for (auto& [name, desc] : all.items()) {
            auto holes = opaqueBut(desc);
            // Pictures with an empty list are left out: they have no hole to keep clear of, and
            // the test of opaque pictures above deals with those that are opaque all over.
            if (!holes || holes->empty()) continue;
            ++holedSkies;
            for (auto [w, h] : {std::pair{64, 36}, std::pair{1361, 763}}) {
                Image img;
                drawPicture(desc, w, h, &g, img);
                std::size_t seeThrough = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        // The holes are widened by one pixel for their soft edges. A pixel within
                        // them may have any alpha, since a hole says how far a cut may reach and
                        // not that everything there is gone.
                        bool inHole = false;
                        for (const OpaquePart& q : *holes)
                            inHole |=
                                float(x) + 1 >= q.l * float(w) && float(x) - 1 < q.r * float(w) &&
                                float(y) + 1 >= q.t * float(h) && float(y) - 1 < q.b * float(h);
                        seeThrough += !inHole && img.pixel(x, y).a != 255;
                    }
                EXPECT_EQ(seeThrough, 0u) << name << " at " << w << " x " << h;
            }
        }
    }
    // The night scope's sky, its moon cut by an erase layer, is one.
    EXPECT_GT(holedSkies, 0);
}

}  // namespace
}  // namespace sp::gfx
