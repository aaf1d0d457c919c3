// The picture cache on the drawing path: a picture whose kept entry was tampered with is
// drawn again, not shown as found; a shipped one is read when the player's cache has none,
// and a damaged shipped one is drawn afresh.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/sdl/textures.h"

namespace sp::front {
namespace {

namespace fs = std::filesystem;

// Through the drawing path: an entry whose pixels were changed is not shown but drawn again.
TEST(PictureCache, PicturesWithTamperedEntriesAreDrawnAfresh) {
    const fs::path dir = fs::temp_directory_path() / ("starpath-tc-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    AssetCatalog catalog;
    ASSERT_EQ(catalog.load(std::string(STARPATH_SOURCE_DIR) + "/tests/fixtures/front/assets"), "");
    Fonts fonts([](const std::string&) {});
    PictureCache cache(dir.string(), [](const std::string& l) { ADD_FAILURE() << l; });
    const std::vector<Textures::Want> want{{"red", 16, 16}};
    auto first = Textures::drawAll(catalog, fonts, &cache, want);
    ASSERT_EQ(first.size(), 1u);
    int kept = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        ++kept;
        std::fstream f(e.path(), std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(-4, std::ios::end);
        f.write("\0\0\xff\xff", 4);  // the last pixel blue
    }
    ASSERT_EQ(kept, 1);
    auto again = Textures::drawAll(catalog, fonts, &cache, want);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].img.px, first[0].img.px);
    // And kept again, whole.
    gfx::Image back;
    ASSERT_TRUE(cache.load(cache.key(*catalog.picture("red"), first[0].w, first[0].h), first[0].w,
                           first[0].h, back));
    EXPECT_EQ(back.px, first[0].img.px);
    fs::remove_all(dir);
}

TEST(PictureCache, ShippedPicturesAreReadAndADamagedOneIsDrawnAfresh) {
    const fs::path dir = fs::temp_directory_path() / ("starpath-ts-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    AssetCatalog catalog;
    ASSERT_EQ(catalog.load(std::string(STARPATH_SOURCE_DIR) + "/tests/fixtures/front/assets"), "");
    Fonts fonts([](const std::string&) {});
    const std::vector<Textures::Want> want{{"red", 16, 16}, {"red", 24, 24}};
    const auto drawn = Textures::drawAll(catalog, fonts, nullptr, want);
    ASSERT_EQ(drawn.size(), 2u);
    {
        PictureCache maker((dir / "shipped").string(),
                           [](const std::string& l) { ADD_FAILURE() << l; });
        Textures::drawAll(catalog, fonts, &maker, want);
    }
    // The 24 x 24 one damaged: its last pixel blue.
    PictureCache probe("", nullptr);
    const fs::path bad =
        dir / "shipped" / PictureCache::fileName(probe.key(*catalog.picture("red"), 24, 24));
    {
        std::fstream f(bad, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(-4, std::ios::end);
        f.write("\0\0\xff\xff", 4);
    }
    std::vector<std::string> said;
    PictureCache cache((dir / "own").string(), [&](const std::string& l) { said.push_back(l); }, "",
                       (dir / "shipped").string());
    auto got = Textures::drawAll(catalog, fonts, &cache, want);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].img.px, drawn[0].img.px);
    EXPECT_EQ(got[1].img.px, drawn[1].img.px) << "the damaged shipped picture was shown";
    EXPECT_EQ(cache.readShipped(), 1);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(bad.string()), std::string::npos) << said[0];
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sp::front
