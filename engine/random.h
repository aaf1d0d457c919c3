#pragma once
// Draws from the game's random numbers the same way with every C++ library: the standard
// distributions are each library's own, and scenarios made for a seed must play alike in
// the desktop and the browser builds. These are the draws GCC's library makes from a
// 32-bit generator, so the desktop's numbers stay as they were.
#include <cmath>
#include <cstdint>
#include <random>

namespace sp {

// A number in [0, n), n >= 1 (Lemire's multiply-and-reject; 0 stands for 2^32).
inline std::uint32_t drawBelow(std::mt19937& g, std::uint32_t n) {
    if (n == 0) return std::uint32_t(g());
    std::uint64_t product = std::uint64_t(std::uint32_t(g())) * n;
    auto low = std::uint32_t(product);
    if (low < n) {
        std::uint32_t threshold = std::uint32_t(-n) % n;
        while (low < threshold) {
            product = std::uint64_t(std::uint32_t(g())) * n;
            low = std::uint32_t(product);
        }
    }
    return std::uint32_t(product >> 32);
}

// A float in [a, b): one 32-bit draw scaled to [0, 1), never 1 itself.
inline float drawFloat(std::mt19937& g, float a, float b) {
    float u = float(std::uint32_t(g())) / 4294967296.0f;
    if (u >= 1.0f) u = std::nextafter(1.0f, 0.0f);
    return u * (b - a) + a;
}

}  // namespace sp
