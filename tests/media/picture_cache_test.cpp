// Drawn pictures kept on disk: the same description and size read back byte for byte;
// anything else, or a damaged file, is a miss; a cache that cannot be written is said once.
#include "media/picture_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace sp::front {
namespace {

namespace fs = std::filesystem;

struct Dir {
    fs::path p = fs::temp_directory_path() / ("starpath-pc-" + std::to_string(::getpid()));
    Dir() { fs::remove_all(p); }
    ~Dir() { fs::remove_all(p); }
};

gfx::Image sample(int w, int h) {
    gfx::Image img(w, h);
    for (std::size_t i = 0; i < img.px.size(); ++i) img.px[i] = std::uint8_t(i * 7);
    return img;
}

TEST(PictureCache, ReadsBackOnlyWhatWasStoredForThatDescriptionAndSize) {
    Dir d;
    std::vector<std::string> said;
    PictureCache c(d.p.string(), [&](const std::string& l) { said.push_back(l); });
    nlohmann::json star = {{"emoji", "⭐"}}, moon = {{"emoji", "🌙"}};
    gfx::Image img = sample(8, 4), back;
    c.store(c.key(star, 8, 4), img);
    ASSERT_TRUE(c.load(c.key(star, 8, 4), 8, 4, back));
    EXPECT_EQ(back.px, img.px);
    EXPECT_FALSE(c.load(c.key(star, 8, 5), 8, 5, back)) << "another size";
    EXPECT_FALSE(c.load(c.key(moon, 8, 4), 8, 4, back)) << "another description";
    // A file cut short (a crash while another copy wrote it) is a miss, not garbage.
    for (auto& e : fs::directory_iterator(d.p)) fs::resize_file(e.path(), 40);
    EXPECT_FALSE(c.load(c.key(star, 8, 4), 8, 4, back));
    EXPECT_TRUE(said.empty());
    // Trimming keeps the folder under its size, dropping the oldest.
    for (int k = 0; k < 5; ++k) c.store(c.key(star, 16 + k, 16), sample(16 + k, 16));
    c.trim(3 * (16 * 16 * 4 + 64));
    int left = 0;
    for (auto& e : fs::directory_iterator(d.p)) left += e.path().extension() == ".px";
    EXPECT_LE(left, 3);
    EXPECT_GE(left, 1);
}

TEST(PictureCache, AFolderThatCannotBeUsedIsSaidOnce) {
    Dir d;
    fs::create_directories(d.p);
    std::ofstream(d.p / "file") << "x";
    std::vector<std::string> said;
    PictureCache c((d.p / "file" / "pictures").string(), [&](const std::string& l) { said.push_back(l); });
    gfx::Image back;
    c.store(c.key(nlohmann::json::object(), 4, 4), sample(4, 4));
    EXPECT_FALSE(c.load(c.key(nlohmann::json::object(), 4, 4), 4, 4, back));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("picture cache: cannot use"), std::string::npos) << said[0];
}

}  // namespace
}  // namespace sp::front
