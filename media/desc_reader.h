#pragma once
// Reading a picture or sound description: the first fault is kept as one line.
#include <string>

#include <nlohmann/json.hpp>

namespace sp {

struct DescReader {
    std::string where;  // put before every fault, e.g. "layer 2: "
    std::string err;
    bool ok() const { return err.empty(); }
    void fail(const std::string& what) {
        if (err.empty()) err = where + what;
    }
    float number(const nlohmann::json& j, const char* key, float lo, float hi, float fallback) {
        auto it = j.find(key);
        if (it == j.end()) return fallback;
        if (!it->is_number()) {
            fail(std::string("\"") + key + "\" expects a number, got " + it->type_name());
            return fallback;
        }
        float v = it->get<float>();
        if (!(v >= lo && v <= hi)) {
            fail(std::string("\"") + key + "\" expects a number from " + fmt(lo) + " to " + fmt(hi) +
                 ", got " + fmt(v));
            return fallback;
        }
        return v;
    }
    // 0.5 rather than 0.500000.
    static std::string fmt(float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
};

}  // namespace sp
