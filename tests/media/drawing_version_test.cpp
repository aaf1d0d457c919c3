// The drawing code's version keys the picture cache: drawing the reference pictures must
// give the checksum kept beside the version, so a change that draws differently cannot
// land without a new version (and old cached pixels are never shown again).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "media/picture.h"

namespace sp::gfx {
namespace {

// Glyphs with a shape of their own (a diagonal ramp), so scaling and colouring them show.
struct RampGlyphs : GlyphSource {
    static Image ramp(int w, int h) {
        Image img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = img.at(x, y);
                p[0] = std::uint8_t(255 * x / w), p[1] = std::uint8_t(255 * y / h), p[2] = 90;
                p[3] = std::uint8_t((x + y) % 7 ? 255 : 0);
            }
        return img;
    }
    Image emoji(const std::string&) override { return ramp(136, 128); }
    Image text(const std::string& s, bool, int h) override {
        return ramp(std::max(1, h * int(s.size()) / 2), h);
    }
};

std::uint64_t fnv(const void* data, std::size_t n, std::uint64_t h) {
    auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

TEST(DrawingVersion, TheReferencePicturesDrawToTheChecksumBesideTheVersion) {
    std::ifstream in(std::string(STARPATH_SOURCE_DIR) + "/tests/fixtures/drawing/reference.json");
    ASSERT_TRUE(in);
    nlohmann::json all = nlohmann::json::parse(in);
    ASSERT_GE(all.size(), 5u);
    RampGlyphs g;
    std::uint64_t sum = 1469598103934665603ull;
    // Odd sizes, both ways of scaling (shrunk from the description's canvas and grown), and
    // one big enough to be drawn in bands.
    for (auto [w, h] : {std::pair{97, 61}, std::pair{333, 250}, std::pair{1100, 700}}) {
        for (auto& [name, desc] : all.items()) {
            Image img;
            ASSERT_EQ(drawPicture(desc, w, h, &g, img), "") << name;
            sum = fnv(name.data(), name.size(), sum);
            sum = fnv(img.px.data(), img.px.size(), sum);
        }
    }
    char got[32];
    std::snprintf(got, sizeof got, "0x%016llxull", static_cast<unsigned long long>(sum));
    EXPECT_EQ(sum, kDrawingChecksum)
        << "the pictures draw differently: bump kDrawingVersion in media/picture.h and set "
           "kDrawingChecksum to "
        << got;
}

}  // namespace
}  // namespace sp::gfx
