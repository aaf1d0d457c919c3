// Drawn pictures kept on disk: the same description and size read back byte for byte;
// anything else, a damaged entry or one made for another key, is a miss and is removed; a
// link planted in the folder is never written through; only a private folder of the game's
// own is used, and one that cannot be used is said once. The shipped folder is read where
// the player's has no entry, never changed, and a bad entry in it is said and skipped.
#include "media/picture_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace sp::front {
namespace {

namespace fs = std::filesystem;

struct Dir {
    fs::path p = fs::temp_directory_path() / ("starpath-pc-" + std::to_string(::getpid()));
    Dir() { fs::remove_all(p); }
    ~Dir() { fs::remove_all(p); }
};

gfx::Image sample(int w, int h, int seed = 7) {
    gfx::Image img(w, h);
    for (std::size_t i = 0; i < img.px.size(); ++i) img.px[i] = std::uint8_t(i * std::size_t(seed));
    return img;
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int entries(const fs::path& dir) {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir)) n += e.path().extension() == ".px";
    return n;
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
    EXPECT_TRUE(said.empty());
    // Trimming keeps the folder under its size, dropping the oldest.
    for (int k = 0; k < 5; ++k) c.store(c.key(star, 16 + k, 16), sample(16 + k, 16));
    c.trim(3 * (16 * 16 * 4 + 64));
    EXPECT_LE(entries(d.p), 3);
    EXPECT_GE(entries(d.p), 1);
}

TEST(PictureCache, AnEntryThatDoesNotMatchIsAMissAndIsRemoved) {
    const nlohmann::json star = {{"emoji", "⭐"}}, moon = {{"emoji", "🌙"}};
    struct Case {
        const char* what;
        std::function<void(const fs::path& entry, const fs::path& other)> damage;
    };
    const Case cases[] = {
        {"other pixels behind a valid header",
         [](const fs::path& e, const fs::path&) {
             std::fstream f(e, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(-5, std::ios::end);
             f.put('\x5a');
         }},
        // Whole and with a right checksum, but drawn for another description.
        {"the entry of another key",
         [](const fs::path& e, const fs::path& o) {
             fs::copy_file(o, e, fs::copy_options::overwrite_existing);
         }},
        {"cut short", [](const fs::path& e, const fs::path&) { fs::resize_file(e, 40); }},
        {"one byte more",
         [](const fs::path& e, const fs::path&) {
             std::ofstream(e, std::ios::binary | std::ios::app) << 'x';
         }},
        {"a FIFO",
         [](const fs::path& e, const fs::path&) {
             fs::remove(e);
             ASSERT_EQ(::mkfifo(e.c_str(), 0600), 0);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Dir d;
        PictureCache c(d.p.string(), [](const std::string& l) { ADD_FAILURE() << l; });
        const auto key = c.key(star, 8, 4), other = c.key(moon, 8, 4);
        const gfx::Image img = sample(8, 4);
        c.store(key, img);
        c.store(other, sample(8, 4, 3));
        const fs::path entry = d.p / PictureCache::fileName(key);
        k.damage(entry, d.p / PictureCache::fileName(other));
        gfx::Image back;
        EXPECT_FALSE(c.load(key, 8, 4, back));
        EXPECT_FALSE(fs::exists(fs::symlink_status(entry))) << "the bad entry is still there";
        // Drawn again, it is kept again.
        c.store(key, img);
        ASSERT_TRUE(c.load(key, 8, 4, back));
        EXPECT_EQ(back.px, img.px);
    }
}

TEST(PictureCache, ALinkPlantedInTheFolderIsRemovedNeverWrittenThrough) {
    Dir d;
    PictureCache c((d.p / "pictures").string(), [](const std::string& l) { ADD_FAILURE() << l; });
    const fs::path victim = d.p / "victim";
    std::ofstream(victim) << "keep me";
    const auto key = c.key(nlohmann::json{{"shape", "box"}}, 8, 8);
    const std::string name = PictureCache::fileName(key);
    const fs::path part = d.p / "pictures" / (name + "." + std::to_string(::getpid()) + ".part");
    const fs::path entry = d.p / "pictures" / name;
    fs::create_symlink(victim, part);
    const gfx::Image img = sample(8, 8);
    c.store(key, img);
    EXPECT_EQ(readText(victim), "keep me");
    EXPECT_FALSE(fs::is_symlink(entry));
    gfx::Image back;
    ASSERT_TRUE(c.load(key, 8, 8, back));
    EXPECT_EQ(back.px, img.px);
    // A link at the entry's own name is a miss, and goes.
    fs::remove(entry);
    fs::create_symlink(victim, entry);
    EXPECT_FALSE(c.load(key, 8, 8, back));
    EXPECT_FALSE(fs::exists(fs::symlink_status(entry)));
    EXPECT_EQ(readText(victim), "keep me");
}

TEST(PictureCache, OnlyAPrivateFolderOfItsOwnIsUsed) {
    Dir d;
    auto modeOf = [](const fs::path& p) {
        struct stat st {};
        ::lstat(p.c_str(), &st);
        return st.st_mode & 07777;
    };
    {
        PictureCache c((d.p / "fresh").string(), [](const std::string& l) { ADD_FAILURE() << l; });
        EXPECT_EQ(modeOf(d.p / "fresh"), 0700u);
    }
    // A folder of an older build is closed to others.
    fs::create_directories(d.p / "older");
    fs::permissions(d.p / "older", fs::perms(0755));
    {
        PictureCache c((d.p / "older").string(), [](const std::string& l) { ADD_FAILURE() << l; });
        EXPECT_EQ(modeOf(d.p / "older"), 0700u);
    }
    // A linked folder is refused, with one line, and nothing lands where it points.
    fs::create_directories(d.p / "elsewhere");
    fs::create_symlink(d.p / "elsewhere", d.p / "linked");
    std::vector<std::string> said;
    PictureCache c((d.p / "linked").string(), [&](const std::string& l) { said.push_back(l); });
    const auto key = c.key(nlohmann::json::object(), 4, 4);
    c.store(key, sample(4, 4));
    gfx::Image back;
    EXPECT_FALSE(c.load(key, 4, 4, back));
    EXPECT_TRUE(fs::is_empty(d.p / "elsewhere"));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("symbolic link"), std::string::npos) << said[0];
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

// A shipped folder made as the build makes it: by a cache of its own, then read-only.
struct Shipped {
    Dir d;
    fs::path own = d.p / "own", shipped = d.p / "shipped";
    const nlohmann::json star = {{"emoji", "⭐"}}, moon = {{"emoji", "🌙"}};
    gfx::Image starImg = sample(8, 4), moonImg = sample(8, 4, 3);
    Shipped() {
        PictureCache maker(shipped.string(), [](const std::string& l) { ADD_FAILURE() << l; });
        maker.store(maker.key(star, 8, 4), starImg);
        maker.store(maker.key(moon, 8, 4), moonImg);
    }
    std::map<std::string, std::string> contents() const {
        std::map<std::string, std::string> out;
        for (auto& e : fs::directory_iterator(shipped))
            out[e.path().filename().string()] =
                fs::is_symlink(e.symlink_status()) ? "link" : readText(e.path());
        return out;
    }
};

TEST(PictureCache, TheShippedFolderIsReadWhereTheOwnHasNoEntryAndNeverChanged) {
    Shipped s;
    const auto before = s.contents();
    PictureCache c(
        s.own.string(), [](const std::string& l) { ADD_FAILURE() << l; }, "", s.shipped.string());
    gfx::Image back;
    ASSERT_TRUE(c.load(c.key(s.star, 8, 4), 8, 4, back));
    EXPECT_EQ(back.px, s.starImg.px);
    EXPECT_EQ(c.readShipped(), 1);
    EXPECT_EQ(entries(s.own), 0) << "a shipped entry is read where it is, not copied";
    EXPECT_FALSE(c.load(c.key(s.star, 8, 5), 8, 5, back)) << "another size";
    EXPECT_TRUE(c.has(c.key(s.moon, 8, 4), 8, 4));
    EXPECT_FALSE(c.has(c.key(s.moon, 8, 5), 8, 5));
    // The player's own entry comes first; storing, trimming and misses touch only it.
    const gfx::Image mine = sample(8, 4, 5);
    c.store(c.key(s.star, 8, 4), mine);
    ASSERT_TRUE(c.load(c.key(s.star, 8, 4), 8, 4, back));
    EXPECT_EQ(back.px, mine.px);
    EXPECT_EQ(c.readOwn(), 1);
    c.trim(0);
    EXPECT_EQ(entries(s.own), 0);
    EXPECT_EQ(s.contents(), before);
    // With no cache of the player's (none can be used), the shipped one still serves.
    PictureCache none(
        "", [](const std::string& l) { ADD_FAILURE() << l; }, "", s.shipped.string());
    ASSERT_TRUE(none.load(none.key(s.moon, 8, 4), 8, 4, back));
    EXPECT_EQ(back.px, s.moonImg.px);
    // A shipped folder that is not there is no folder, said by nobody.
    PictureCache gone(
        s.own.string(), [](const std::string& l) { ADD_FAILURE() << l; }, "",
        (s.d.p / "nowhere").string());
    EXPECT_FALSE(gone.load(gone.key(s.moon, 8, 4), 8, 4, back));
    EXPECT_EQ(gone.shippedDir(), "");
}

TEST(PictureCache, ABadShippedEntryIsSaidSkippedAndLeftAsItIs) {
    struct Case {
        const char* what;
        const char* said;
        std::function<void(const fs::path& entry, const fs::path& other)> damage;
    };
    const Case cases[] = {
        {"other pixels behind a valid header", "damaged",
         [](const fs::path& e, const fs::path&) {
             std::fstream f(e, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(-1, std::ios::end);
             f.put('\x5a');
         }},
        {"the entry of another key", "made for another picture",
         [](const fs::path& e, const fs::path& o) {
             fs::copy_file(o, e, fs::copy_options::overwrite_existing);
         }},
        {"cut short", "cut short",
         [](const fs::path& e, const fs::path&) { fs::resize_file(e, 50); }},
        {"a link", "symbolic link",
         [](const fs::path& e, const fs::path& o) {
             fs::remove(e);
             fs::create_symlink(o, e);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Shipped s;
        PictureCache probe("", nullptr);
        const fs::path entry = s.shipped / PictureCache::fileName(probe.key(s.star, 8, 4));
        k.damage(entry, s.shipped / PictureCache::fileName(probe.key(s.moon, 8, 4)));
        const auto before = s.contents();
        std::vector<std::string> said;
        PictureCache c(
            s.own.string(), [&](const std::string& l) { said.push_back(l); }, "",
            s.shipped.string());
        gfx::Image back;
        EXPECT_FALSE(c.load(c.key(s.star, 8, 4), 8, 4, back));
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(entry.string()), std::string::npos) << said[0];
        EXPECT_NE(said[0].find(k.said), std::string::npos) << said[0];
        EXPECT_EQ(s.contents(), before);
        // Drawn afresh, the player's own cache keeps it, and it is read from there on.
        c.store(c.key(s.star, 8, 4), s.starImg);
        ASSERT_TRUE(c.load(c.key(s.star, 8, 4), 8, 4, back));
        EXPECT_EQ(back.px, s.starImg.px);
        EXPECT_EQ(said.size(), 1u);
    }
}

TEST(PictureCache, TheFontStampFollowsTheFontsNotWhereTheyAre) {
    Dir d;
    fs::create_directories(d.p / "a");
    const std::string small(3000, 's');
    std::string big(3 << 20, 'b');
    std::ofstream(d.p / "a" / "sans.ttf", std::ios::binary) << small;
    std::ofstream(d.p / "a" / "emoji.ttf", std::ios::binary) << big;
    fs::copy(d.p / "a", d.p / "b");
    auto stamp = [&](const char* folder) {
        return PictureCache::fontStamp(
            {(d.p / folder / "sans.ttf").string(), (d.p / folder / "emoji.ttf").string()});
    };
    const std::string a = stamp("a");
    EXPECT_EQ(stamp("b"), a) << "the same fonts installed elsewhere";
    std::fstream f(d.p / "b" / "sans.ttf", std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(1500);
    f.put('t');
    f.close();
    EXPECT_NE(stamp("b"), a) << "a font changed inside";
    // The head of a big one carries its tables' checksums: a change there is a new font.
    fs::copy_file(d.p / "a" / "sans.ttf", d.p / "b" / "sans.ttf",
                  fs::copy_options::overwrite_existing);
    big[100] = 'x';
    std::ofstream(d.p / "b" / "emoji.ttf", std::ios::binary) << big;
    EXPECT_NE(stamp("b"), a);
    fs::remove(d.p / "b" / "emoji.ttf");
    EXPECT_NE(stamp("b"), a) << "a font gone";
}

}  // namespace
}  // namespace sp::front
