/*
 * Loads the picture and sound descriptions and answers whether a name can be used. load() reads
 * both folders into maps by name and then checks that speech files exist; the check and lookup
 * methods work from those maps. Errors travel as strings: "" means success, and the first problem
 * found is passed up unchanged.
 */
#include "engine/assets.h"

#include "engine/fields.h"
#include "engine/files.h"

#include <filesystem>
#include <fstream>
#include <vector>
#include <algorithm>

namespace sp {

namespace fs = std::filesystem;

static std::string readCatalog(const fs::path& file, std::map<std::string, nlohmann::json>& out) {
    nlohmann::json j;
    std::string why = readJsonFile(file.string(), j);
    if (!why.empty()) return oneLine(file.string() + ": " + why);
    if (!j.is_object()) return file.string() + ": not a JSON object of descriptions by name";
    // Moved, not copied: the catalogue is read before the first frame.
    for (auto& [k, v] : j.items()) out[k] = std::move(v);
    return "";
}

// Every *.json file in DIR/KIND/ adds descriptions; a name may be described only once.
static std::string readFolder(const fs::path& folder, std::map<std::string, nlohmann::json>& out) {
    // The error_code overloads report trouble through ec instead of throwing.
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return folder.string() + ": missing folder of descriptions";
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // Directory order is unspecified; sorting makes the same file get the blame for a clash on
    // every run.
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        // Each file is read into its own map first, because readCatalog overwrites existing keys
        // and would hide a clash. If a.json and b.json both describe "sun", b.json is reported.
        std::map<std::string, nlohmann::json> one;
        std::string e = readCatalog(f, one);
        if (!e.empty()) return e;
        for (auto& [k, v] : one) {
            if (out.count(k)) return f.string() + ": '" + k + "' is already described in another file";
            out[k] = std::move(v);
        }
    }
    return "";
}

std::string AssetCatalog::load(const std::string& dir) {
    // Set before anything is checked, because checkFile builds its paths from dir_. After an error
    // the maps may hold part of the catalogue.
    dir_ = dir;
    pictures_.clear();
    sounds_.clear();
    std::string e = readFolder(fs::path(dir) / "pictures", pictures_);
    if (e.empty()) e = readFolder(fs::path(dir) / "sounds", sounds_);
    // Spoken lines are files made at asset time: one that is missing is a broken catalogue.
    for (auto& [name, d] : sounds_) {
        // Stops on an error from the folders as well as from an earlier sound, so the first
        // message is kept.
        if (!e.empty()) break;
        if (!d.is_object()) continue;
        auto kind = d.find("kind");
        if (kind == d.end() || !kind->is_string() || *kind != "speech") continue;
        auto file = d.find("file");
        if (file == d.end() || !file->is_string())
            e = "sound '" + name + "': a speech needs \"file\"";
        else if (std::string why = checkFile(file->get<std::string>()); !why.empty())
            e = "sound '" + name + "': " + why;
    }
    return e;
}

// Looks only at the text, not the disk. Only a whole ".." part is refused: "a/../b" fails although
// it would end up inside, while "a..b" passes. A leading slash is tested separately because on
// Windows such a path does not count as absolute.
std::string AssetCatalog::checkPath(const std::string& path) {
    fs::path p(path);
    if (p.is_absolute() || path.empty() || path[0] == '/' || path[0] == '\\')
        return "asset path '" + path + "' must be relative to assets/";
    for (auto& part : p)
        if (part == "..") return "asset path '" + path + "' leaves assets/";
    if (path.find('\\') != std::string::npos) return "asset path '" + path + "' uses a backslash";
    return "";
}

std::string AssetCatalog::checkFile(const std::string& name) const {
    // Must come before the join below: joining an absolute path would discard dir_ altogether.
    std::string why = checkPath(name);
    if (!why.empty()) return why;
    fs::path p = fs::path(dir_) / name;
    if (!staysInside(dir_, p.string())) return "asset path '" + name + "' leaves assets/";
    if (!fs::is_regular_file(p)) return "asset file '" + name + "' is missing from assets/";
    return "";
}

std::string AssetCatalog::checkPicture(const std::string& name) const {
    // A slash or ".." makes the name a file path, so "props/sun.png" is looked for on disk and
    // "sun" among the descriptions.
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) return checkFile(name);
    if (!pictures_.count(name)) return "picture '" + name + "' is not described in assets/pictures/";
    return "";
}

std::string AssetCatalog::checkSound(const std::string& name) const {
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) return checkFile(name);
    if (!sounds_.count(name)) return "sound '" + name + "' is not described in assets/sounds/";
    return "";
}

// Returns null for a name without a description, which includes files that checkPicture accepts by
// path. The pointer refers into the map, so it must not be kept across another load().
const nlohmann::json* AssetCatalog::picture(const std::string& name) const {
    auto it = pictures_.find(name);
    return it == pictures_.end() ? nullptr : &it->second;
}

const nlohmann::json* AssetCatalog::sound(const std::string& name) const {
    auto it = sounds_.find(name);
    return it == sounds_.end() ? nullptr : &it->second;
}

}  // namespace sp
