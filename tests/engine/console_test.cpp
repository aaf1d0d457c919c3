// The console takes lines from the picture-drawing threads as well as the game's.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"

TEST(Console, LinesFromSeveralThreadsAreAllKept) {
    sp::Console con;
    int sunk = 0;  // the sink is called under the same lock
    con.setSink([&](const std::string&) { ++sunk; });
    const int perThread = 30000, threads = 3;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([&con, t] {
            for (int i = 0; i < perThread; ++i)
                i % 10 == 0 ? con.error("picture " + std::to_string(t) + " bad")
                            : con.write("line " + std::to_string(i));
        });
    for (auto& w : writers) w.join();
    EXPECT_EQ(con.linesDropped() + con.lines().size(), size_t(threads * perThread));
    EXPECT_EQ(con.errorCount(), threads * perThread / 10);
    EXPECT_EQ(sunk, threads * perThread);
}
