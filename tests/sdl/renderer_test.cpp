// Painting with SDL's software renderer into a plain surface: no display needed.
#include "app/sdl/renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/sdl/fonts.h"
#include "app/sdl/textures.h"
#include "tests/media/front_fixture.h"

namespace sp::front {
namespace {

class Paint : public ::testing::Test {
  protected:
    Paint() {
        catalog.load(test::frontAssets());
        surface = SDL_CreateRGBSurfaceWithFormat(0, 300, 100, 32, SDL_PIXELFORMAT_RGBA32);
        r = SDL_CreateSoftwareRenderer(surface);
        fonts = std::make_unique<Fonts>([this](const std::string& l) { said.push_back(l); });
        tex = std::make_unique<Textures>(r, catalog, *fonts,
                                         [this](const std::string& l) { said.push_back(l); });
        tex->exact = true;
        painter = std::make_unique<Renderer>(r, *tex);
    }
    ~Paint() override {
        painter.reset();
        tex.reset();
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(surface);
    }
    // Paints on a canvas as big as the surface, unless told otherwise.
    void paint(std::vector<DrawItem> items, Vec2 logical = {300, 100}) {
        DrawList l;
        l.background = {0, 0, 0, 255};
        l.items = std::move(items);
        painter->draw(l, Viewport::fit(surface->w, surface->h, logical), Overlay{}, 1.f / 60);
        SDL_RenderFlush(r);
    }
    Color at(int x, int y) {
        const auto* p =
            static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    static DrawItem image(const char* pic, Vec2 centre, Vec2 size) {
        DrawItem d;
        d.ui = true;
        d.picture = pic;
        d.centre = centre;
        d.size = size;
        return d;
    }
    // A panel's shade over the whole 300×100 picture.
    static DrawItem shade(Color tint) {
        DrawItem d;
        d.kind = DrawItem::Kind::Shade;
        d.ui = true;
        d.centre = {150, 50};
        d.size = {300, 100};
        d.tint = tint;
        return d;
    }

    AssetCatalog catalog;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* r = nullptr;
    std::unique_ptr<Fonts> fonts;
    std::unique_ptr<Textures> tex;
    std::unique_ptr<Renderer> painter;
    std::vector<std::string> said;
};

const Color kBlack{0, 0, 0, 255};
const Color kRed{255, 0, 0, 255};

TEST_F(Paint, FillAmountDrawsPartOfThePicture) {
    DrawItem half = image("red", {150, 50}, {300, 100});
    half.fill = 0.5f;
    paint({half});
    EXPECT_EQ(at(10, 50), kRed);
    EXPECT_EQ(at(140, 50), kRed);
    EXPECT_EQ(at(160, 50), kBlack);
    EXPECT_EQ(at(290, 50), kBlack);

    // Upright bars fill from the bottom; nothing at all at 0.
    DrawItem up = image("red", {150, 50}, {300, 100});
    up.fill = 0.25f;
    up.horizontalFill = false;
    paint({up});
    EXPECT_EQ(at(150, 95), kRed);
    EXPECT_EQ(at(150, 60), kBlack);
    DrawItem none = image("red", {150, 50}, {300, 100});
    none.fill = 0;
    paint({none});
    EXPECT_EQ(at(150, 50), kBlack);
}

TEST_F(Paint, TintAndLaterItemsOnTop) {
    DrawItem blue = image("blue", {100, 50}, {100, 100});
    blue.tint = {255, 255, 128, 255};
    DrawItem red = image("red", {150, 50}, {100, 100});
    paint({blue, red});
    EXPECT_EQ(at(60, 50), (Color{0, 0, 128, 255}));
    EXPECT_EQ(at(120, 50), kRed);
    EXPECT_EQ(at(250, 50), kBlack);
}

// The emulated tilt's spirit level sits where the scene puts it, and a shown panel comes
// over it as over the rest of the scene.
TEST_F(Paint, TheSpiritLevelSitsAtItsPlaceAndUnderShownPanels) {
    Overlay ov;
    ov.tiltAlpha = 1;
    ov.tiltAt = Vec2{80, 50};
    auto paintWith = [&](std::vector<DrawItem> items) {
        DrawList l;
        l.background = {0, 0, 0, 255};
        l.items = std::move(items);
        painter->draw(l, Viewport::fit(surface->w, surface->h, {300, 100}), ov, 1.f / 60);
        SDL_RenderFlush(r);
    };
    paintWith({});
    EXPECT_NE(at(80, 50), kBlack) << "the level at its place";
    EXPECT_EQ(at(220, 50), kBlack) << "and nowhere else";

    const DrawItem shade = Paint::shade({0, 0, 0, 0});
    paintWith({shade, image("red", {150, 50}, {300, 100})});
    EXPECT_EQ(at(80, 50), kRed) << "the panel over the level";
}

// The scene under a panel, kept as one picture, with a hint moving among its layers: each
// frame shows what painting it all would, with no trail where the hint was.
TEST_F(Paint, AHintMovingUnderAPanelShowsAsIfAllWerePainted) {
    painter->assumeExactClips();  // pictures on whole pixels: the software clip is exact
    const DrawItem shade = Paint::shade({0, 0, 0, 128});
    auto scene = [&](float hintX) {
        DrawList l;
        l.background = {0, 0, 0, 255};
        // A see-through layer over the hint, the shade, the panel's card in the middle.
        l.items = {image("half-green", {150, 50}, {300, 100}), image("blue", {hintX, 50}, {20, 20}),
                   image("half-green", {80, 50}, {40, 40}), shade,
                   image("red", {220, 50}, {100, 60})};
        l.items[0].ui = l.items[1].ui = l.items[2].ui = false;
        return l;
    };
    const Viewport vp = Viewport::fit(surface->w, surface->h, {300, 100});
    for (float x : {50.f, 52.f, 54.f, 56.f, 58.f}) {
        painter->draw(scene(x), vp, Overlay{}, 1.f / 60);
        SDL_RenderFlush(r);
    }
    std::vector<Color> kept;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x) kept.push_back(at(x, y));
    // The same frame painted by a renderer that has kept nothing.
    Renderer fresh(r, *tex);
    fresh.draw(scene(58), vp, Overlay{}, 1.f / 60);
    SDL_RenderFlush(r);
    int differ = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x) differ += !(kept[std::size_t(y * 300 + x)] == at(x, y));
    EXPECT_EQ(differ, 0);
    EXPECT_NE(at(41, 50), at(52, 50)) << "the hint shows where it is now, not where it was";
}

// A render target whose pixels were lost (as a graphics driver may on a reset) is not
// copied again: the next frame makes it anew.
TEST_F(Paint, AKeptPictureLostWithItsTargetIsMadeAgain) {
    const DrawItem shade = Paint::shade({0, 0, 0, 0});
    const std::vector<DrawItem> panel{image("blue", {150, 50}, {300, 100}), shade,
                                      image("red", {250, 50}, {100, 100})};
    for (bool textures : {false, true}) {
        paint(panel);
        paint(panel);  // copied from the kept picture
        ASSERT_NE(painter->keptPicture(), nullptr);
        // What a lost target holds: anything.
        SDL_SetRenderTarget(r, painter->keptPicture());
        SDL_SetRenderDrawColor(r, 255, 0, 255, 255);
        SDL_RenderClear(r);
        SDL_SetRenderTarget(r, nullptr);
        painter->lost(textures);
        paint(panel);
        EXPECT_EQ(at(50, 50), (Color{0, 0, 255, 255}))
            << (textures ? "device reset" : "targets reset");
        paint(panel);
        EXPECT_EQ(at(50, 50), (Color{0, 0, 255, 255})) << "and kept again";
        EXPECT_EQ(at(250, 50), kRed);
    }
}

TEST_F(Paint, TheCanvasKeepsItsShapeInsideBars) {
    // A 150 × 100 canvas in a 300 × 100 surface: 75 px bars on each side.
    paint({image("red", {75, 50}, {150, 100})}, {150, 100});
    EXPECT_EQ(at(10, 50), (Color{24, 26, 40, 255}));
    EXPECT_EQ(at(80, 50), kRed);
    EXPECT_EQ(at(220, 50), kRed);
    EXPECT_EQ(at(290, 50), (Color{24, 26, 40, 255}));
    // Nothing drawn spills into the bars.
    paint({image("red", {75, 50}, {600, 100})}, {150, 100});
    EXPECT_EQ(at(10, 50), (Color{24, 26, 40, 255}));
}

// A size no screen holds (a behaviour that scaled without bound): the picture is built at
// the largest side a texture may have, never from a cast of an infinity or a NaN.
TEST_F(Paint, SizesBeyondAnyScreenAreBuiltAtTheLargestSide) {
    const float inf = std::numeric_limits<float>::infinity();
    for (Vec2 size : {Vec2{3e38f, 3e38f}, Vec2{inf, 10}, Vec2{std::nanf(""), inf}}) {
        tex->dropAll();
        tex->prepare({{"red", size.x, size.y}});  // what the scene's pictures are made at first
        EXPECT_GT(tex->pictureBytes(), 0u);
        EXPECT_LE(tex->pictureBytes(), std::size_t(2048) * 2048 * 4);
        tex->dropAll();
        paint({image("red", {150, 50}, size)});
        EXPECT_NE(tex->picture("red", size.x, size.y), nullptr);
        EXPECT_LE(tex->pictureBytes(), std::size_t(2048) * 2048 * 4);
    }
    EXPECT_TRUE(said.empty()) << said[0];
}

// Dark everywhere but for the disc: lit at its middle, fading over its soft rim, dark
// beyond it, also where the disc runs off the canvas.
TEST_F(Paint, DarknessLeavesASoftDiscOfLight) {
    DrawItem dark;
    dark.kind = DrawItem::Kind::Darkness;
    dark.centre = {100, 50};
    dark.size = {80, 80};
    dark.fill = 0.5f;
    dark.tint = {0, 0, 0, 255};
    paint({image("red", {150, 50}, {300, 100}), dark});
    EXPECT_EQ(at(100, 50), kRed);
    EXPECT_EQ(at(115, 50), kRed);  // inside the lit half of the radius
    Color rim = at(130, 50);
    EXPECT_GT(rim.r, 0);
    EXPECT_LT(rim.r, 255);
    for (auto [x, y] : {std::pair{145, 50}, {290, 10}, {5, 95}, {100, 95}, {250, 50}})
        EXPECT_EQ(at(x, y), kBlack) << x << "," << y;

    dark.centre = {0, 0};  // half off the canvas
    paint({image("red", {150, 50}, {300, 100}), dark});
    EXPECT_EQ(at(2, 2), kRed);
    EXPECT_EQ(at(200, 80), kBlack);
}

TEST(Viewport, FitsAndMapsBack) {
    struct Case {
        int w, h;
        float scale, ox, oy;
    };
    const Case cases[] = {{1280, 720, 1, 0, 0},
                          {2560, 1440, 2, 0, 0},
                          {1280, 1024, 1, 0, 152},
                          {1920, 720, 1, 320, 0},
                          {640, 720, 0.5f, 0, 180}};
    for (auto& c : cases) {
        Viewport v = Viewport::fit(c.w, c.h, {1280, 720});
        EXPECT_FLOAT_EQ(v.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.ox, c.ox) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.oy, c.oy) << c.w << "x" << c.h;
        Vec2 back = v.toCanvas({c.ox + 640 * c.scale, c.oy + 360 * c.scale});
        EXPECT_FLOAT_EQ(back.x, 640);
        EXPECT_FLOAT_EQ(back.y, 360);
    }
}

TEST_F(Paint, PicturesThatCannotBeDrawnShowAPlaceholderAndAreSaidOnce) {
    paint({image("nowhere", {50, 50}, {80, 80}), image("typo", {200, 50}, {80, 80})});
    paint({image("nowhere", {50, 50}, {80, 80}), image("typo", {200, 50}, {80, 80})});
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[0].find("picture 'nowhere'"), std::string::npos) << said[0];
    EXPECT_NE(said[1].find("unknown key 'fil'"), std::string::npos) << said[1];
    EXPECT_NE(at(50, 50), kBlack);
    EXPECT_NE(at(200, 50), kBlack);
}

TEST_F(Paint, WhatCannotShowIsNeitherDrawnNorBuilt) {
    const float nan = std::nanf("");
    paint({image("red", {-500, 50}, {100, 100}), image("red", {150, 900}, {100, 100}),
           image("red", {nan, 50}, {100, 100}), image("red", {150, 50}, {1e12f, 1e12f}),
           image("red", {150, 50}, {nan, 40}), image("red", {150, 50}, {0, 40})});
    EXPECT_EQ(tex->built(), 0);
    EXPECT_EQ(at(150, 50), kBlack);
    // Big but sane, and partly on screen: drawn.
    paint({image("red", {0, 0}, {1000, 400})});
    EXPECT_EQ(at(150, 50), kRed);
}

TEST_F(Paint, PicturesAreBuiltOnceForEachSizeTheyAreDrawnAt) {
    tex->exact = false;
    paint({image("red", {50, 50}, {40, 40})});
    paint({image("red", {50, 50}, {40, 40}), image("red", {150, 50}, {39, 39})});
    EXPECT_EQ(tex->built(), 1);
    paint({image("red", {150, 50}, {100, 100})});
    EXPECT_EQ(tex->built(), 2) << "a much bigger one gets a sharper texture";
    paint({image("red", {150, 50}, {95, 95}), image("red", {50, 50}, {40, 40})});
    EXPECT_EQ(tex->built(), 2);
    tex->dropAll();
    paint({image("red", {50, 50}, {40, 40})});
    EXPECT_EQ(tex->built(), 3);
}

// A scene's pictures are made in one go before its first frame; a new scene keeps what the
// memory budget allows, the least recently drawn going first.
TEST_F(Paint, PreparedPicturesOutliveScenesWithinTheBudget) {
    tex->prepare({{"red", 40, 40}, {"red", 40, 40}, {"blue", 20, 20}, {"nothing", 10, 10}});
    EXPECT_EQ(tex->built(), 3) << "each picture and size once; the undescribed one as a placeholder";
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("picture 'nothing'"), std::string::npos) << said[0];
    paint({image("red", {50, 50}, {40, 40})});
    EXPECT_EQ(tex->built(), 3) << "prepared pictures are drawn without being built again";
    tex->sceneChanged();
    tex->prepare({{"red", 40, 40}});
    EXPECT_EQ(tex->built(), 3) << "kept across the scene change";
    // Over the budget, the one drawn longest ago goes.
    tex->beginFrame(10);
    paint({image("red", {50, 50}, {40, 40})});
    tex->memoryBudget = tex->pictureBytes() - 1;
    tex->sceneChanged();
    EXPECT_LE(tex->pictureBytes(), tex->memoryBudget);
    tex->prepare({{"red", 40, 40}});
    EXPECT_EQ(tex->built(), 3) << "the last drawn stays";
    tex->prepare({{"blue", 20, 20}});
    EXPECT_EQ(tex->built(), 4) << "an older one was dropped and is made again";
}

// The game's first frame uploads only the pictures it shows; the others wait as pixels
// until drawn or until the window uploads them all, and none is made twice.
TEST_F(Paint, WaitingPicturesAreUploadedWhenFirstDrawn) {
    auto drawn = Textures::drawAll(catalog, *fonts, nullptr, {{"red", 40, 40}, {"blue", 20, 20}});
    ASSERT_EQ(drawn.size(), 2u);
    tex->adoptWaiting(std::move(drawn));
    EXPECT_EQ(tex->waiting(), 2u);
    paint({image("red", {50, 50}, {40, 40})});
    EXPECT_EQ(at(50, 50), kRed);
    EXPECT_EQ(tex->waiting(), 1u);
    tex->prepare({{"red", 40, 40}, {"blue", 20, 20}});
    EXPECT_EQ(tex->built(), 2) << "a waiting picture counts as made";
    tex->uploadWaiting();
    EXPECT_EQ(tex->waiting(), 0u);
    paint({image("blue", {150, 50}, {20, 20})});
    EXPECT_EQ(at(150, 50), (Color{0, 0, 255, 255}));
    EXPECT_EQ(tex->built(), 2);
    EXPECT_TRUE(said.empty());
}

}  // namespace
}  // namespace sp::front
