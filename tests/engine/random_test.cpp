// The game's draws are the same with every C++ library: here, where the desktop build's own
// library (GCC's) is the reference, each draw must be the one its distributions made, so
// scenarios recorded for a seed play as before and as in the browser build.
#include "engine/random.h"

#include <gtest/gtest.h>

#include <random>

namespace sp::test {
namespace {

#if defined(__GLIBCXX__)
TEST(Random, IntegerDrawsAreTheDesktopLibrarysOwn) {
    // Small, odd, power-of-two, the float grid's, and ranges where rejection is frequent.
    for (std::uint32_t n :
         {1u, 2u, 3u, 7u, 10u, 64u, 1000u, (1u << 24) + 1, (1u << 31) + 5, 0xFFFFFFFFu}) {
        std::mt19937 ours(1234), theirs(1234);
        std::uniform_int_distribution<std::uint32_t> d(0, n - 1);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(drawBelow(ours, n), d(theirs)) << "n " << n << " draw " << i;
    }
    std::mt19937 ours(5), theirs(5);
    std::uniform_int_distribution<std::uint32_t> whole;
    for (int i = 0; i < 100; ++i) ASSERT_EQ(drawBelow(ours, 0), whole(theirs));
}

TEST(Random, FloatDrawsAreTheDesktopLibrarysOwn) {
    struct Range {
        float a, b;
    };
    for (Range r : {Range{0, 6.2831855f}, Range{0.4f, 1}, Range{0.6f, 1}, Range{-3, 3}}) {
        std::mt19937 ours(12345), theirs(12345);
        std::uniform_real_distribution<float> d(r.a, r.b);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(drawFloat(ours, r.a, r.b), d(theirs)) << r.a << ".." << r.b;
    }
}
#else
TEST(Random, NeedsGccsLibraryAsTheReference) { GTEST_SKIP() << "built without libstdc++"; }
#endif

}  // namespace
}  // namespace sp::test
