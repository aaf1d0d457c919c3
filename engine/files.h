#pragma once
// Reading the files the game opens. Only regular files of a bounded size are read and JSON
// is bounded in depth, so a directory, a FIFO, a device or a huge file gives one line
// instead of a crash, a hang or all the memory.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace sp {

constexpr std::size_t kMaxFileBytes = 16u << 20;  // far above any scene, catalogue or scenario
constexpr int kMaxJsonDepth = 64;

// "" with the file's bytes in `out`, or why not ("a directory, not a file", "not a regular
// file", "larger than 16 MB", "cannot be read: ...").
std::string readRegularFile(const std::string& path, std::string& out, std::size_t limit = kMaxFileBytes);
// "" with the value in `out`, or why not: the reasons above, "nested more than 64 levels
// deep", "not valid JSON: ...". Every JSON file the game opens is read through here.
std::string readJsonFile(const std::string& path, nlohmann::json& out);
// The same limits for text already read.
std::string parseJson(const std::string& text, nlohmann::json& out);
// True when `path` lies inside `folder` once every link in both is resolved.
bool staysInside(const std::string& folder, const std::string& path);

}  // namespace sp
