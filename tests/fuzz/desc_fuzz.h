#pragma once
// Shared by the description fuzz test and the libFuzzer target: a picture or a sound
// description, damaged or not, goes through the real painter and synthesiser, and must come
// out as one line saying what is wrong or as a whole picture or sound.
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "media/picture.h"
#include "media/synth.h"

namespace sp::fuzz {

// "" when the rules held, else which one broke.
inline std::string checkPictureDescription(const nlohmann::json& desc) {
    constexpr int w = 24, h = 16;
    gfx::Image img;
    const std::string e = gfx::drawPicture(desc, w, h, nullptr, img);
    if (e.find('\n') != std::string::npos) return "picture: the error spans several lines: " + e;
    if (img.w != w || img.h != h || img.px.size() != std::size_t(w) * h * 4)
        return "picture: not drawn at the size asked (" + std::to_string(img.w) + " x " +
               std::to_string(img.h) + ")";
    if (gfx::checkPicture(desc) != e) return "picture: checking and drawing disagree: '" + e + "'";
    return "";
}

inline std::string checkSoundDescription(const nlohmann::json& desc, const std::string& assetsDir) {
    std::vector<float> s{0.5f};
    const std::string e = sfx::synthesise(desc, s, assetsDir);
    if (e.find('\n') != std::string::npos) return "sound: the error spans several lines: " + e;
    if (!e.empty()) return s.empty() ? "" : "sound: refused (" + e + ") yet samples are left";
    if (s.empty()) return "sound: accepted, yet empty";
    if (s.size() > std::size_t(sfx::kMaxSeconds * sfx::kRate) + sfx::kRate)
        return "sound: accepted at " + std::to_string(s.size() / sfx::kRate) + " s, past the bound";
    for (float v : s)
        if (!std::isfinite(v) || std::fabs(v) > sfx::kPeak + 1e-4f)
            return "sound: a sample beyond full scale or not finite";
    return "";
}

}  // namespace sp::fuzz
