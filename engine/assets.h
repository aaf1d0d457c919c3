#pragma once
// The catalogue of pictures and sounds: descriptions by name, read from assets/.
// The engine only checks names; a front end turns descriptions into textures and sounds.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace sp {

class AssetCatalog {
public:
    // Reads every DIR/pictures/*.json and DIR/sounds/*.json. Returns "" or one line saying what is wrong.
    std::string load(const std::string& dir);
    // "" when the name is usable, else the reason. A name with a '/' is a file under assets/.
    std::string checkPicture(const std::string& name) const;
    std::string checkSound(const std::string& name) const;
    const nlohmann::json* picture(const std::string& name) const;
    const nlohmann::json* sound(const std::string& name) const;
    const std::map<std::string, nlohmann::json>& pictures() const { return pictures_; }
    const std::map<std::string, nlohmann::json>& sounds() const { return sounds_; }
    const std::string& dir() const { return dir_; }
    // A relative path that stays inside assets/ ("" if fine, else why not).
    static std::string checkPath(const std::string& path);

private:
    std::string checkFile(const std::string& name) const;
    std::string dir_;
    std::map<std::string, nlohmann::json> pictures_, sounds_;
};

}  // namespace sp
