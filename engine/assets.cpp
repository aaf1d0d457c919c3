/*
 * Loads the descriptions of pictures and sounds, checks names and paths against them, and fills in
 * the parts that depend on the language. Loading reads into the working maps, copies them as the
 * raw state, then takes the source language; each later change of language starts from the raw
 * state again, so nothing of the earlier language remains. Errors travel as one-line strings,
 * empty for success, and loading stops at the first. Folders listed as coming later may lack their
 * files at load, until they are marked arrived.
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

// Adds the file's top-level entries to out and replaces one of the same name without complaint.
// That is why readFolder gives each file an empty map of its own and looks for duplicates between
// files itself.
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
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return folder.string() + ": missing folder of descriptions";
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // The order of a directory listing is unspecified; sorting makes the file blamed for a
    // duplicate name the same on every machine.
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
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

// The spoken lines of every language share one description; the chosen one's folder goes
// where the file name says {lang}.
static constexpr const char* kLangMark = "{lang}";

// Clears what an earlier load left, then runs each step only while e is empty. The generation is
// not reset: it goes on counting across loads, so a number from before a reload does not come
// round again.
std::string AssetCatalog::load(const std::string& dir) {
    dir_ = dir;
    pictures_.clear();
    sounds_.clear();
    languages_.clear();
    language_.clear();
    script_ = "Latn";
    texts_.clear();
    later_.clear();
    // Comes first because checkFile, used on the spoken lines below, asks arrivesLater, which
    // needs this list.
    std::string e = readLater();
    if (e.empty()) e = readFolder(fs::path(dir) / "pictures", pictures_);
    if (e.empty()) e = readFolder(fs::path(dir) / "sounds", sounds_);
    std::error_code ec;
    if (e.empty() && fs::is_directory(fs::path(dir) / "lang", ec))
        e = readLanguages(dir, languages_);
    // Spoken lines are files made at asset time: one that is missing is a broken catalogue.
    // One per language is looked for when it is played: a language's missing clip is silent
    // and said then, never a reason to refuse the whole game.
    for (auto& [name, d] : sounds_) {
        if (!e.empty()) break;
        if (!d.is_object()) continue;
        auto kind = d.find("kind");
        if (kind == d.end() || !kind->is_string() || *kind != "speech") continue;
        auto file = d.find("file");
        if (file == d.end() || !file->is_string())
            e = "sound '" + name + "': a speech needs \"file\"";
        else if (std::string f = file->get<std::string>(); f.find(kLangMark) != std::string::npos) {
            if (std::string why = checkPath(f); !why.empty()) e = "sound '" + name + "': " + why;
        } else if (std::string why = checkFile(f, true); !why.empty())
            e = "sound '" + name + "': " + why;
    }
    // Must be taken before setLanguage runs: it fills the pictures from these copies, and
    // speechFile finds the {lang} mark only here.
    rawPictures_ = pictures_;
    rawSounds_ = sounds_;
    if (e.empty() && !languages_.empty()) e = setLanguage(kSourceLanguage);
    return e;
}

namespace {

// Fills the {"word": NAME} layers of one picture with the language's words.
std::string fillWords(const std::string& picture, nlohmann::json& desc, const Language& lang,
                      const std::map<std::string, std::string>& words, const std::string& from) {
    auto fill = [&](nlohmann::json& layer) -> std::string {
        if (!layer.is_object() || !layer.contains("word")) return "";
        const nlohmann::json& w = layer["word"];
        if (!w.is_string()) return "picture '" + picture + "': \"word\" expects a word's name";
        // The word is about to be written into "text", so a text already there would be lost.
        if (layer.contains("text"))
            return "picture '" + picture + "': a layer has both \"word\" and \"text\"";
        auto it = words.find(w.get<std::string>());
        if (it == words.end())
            return from + ": no word '" + w.get<std::string>() + "' (picture '" + picture + "')";
        // w refers to the value inside the layer, so it may not be used after this erase.
        layer.erase("word");
        layer["text"] = it->second;
        layer["script"] = lang.script;
        return "";
    };
    if (desc.is_object() && desc.contains("layers") && desc["layers"].is_array()) {
        for (auto& layer : desc["layers"])
            if (std::string e = fill(layer); !e.empty()) return e;
        return "";
    }
    // A description without a list of layers is itself treated as the one layer.
    return fill(desc);
}

}  // namespace

// Replaces every mark in the name: "lang/{lang}/speech/a.ogg" with code "fr" becomes
// "lang/fr/speech/a.ogg". A name without the mark comes back unchanged.
static std::string inLanguage(std::string file, const std::string& code) {
    for (std::size_t at; (at = file.find(kLangMark)) != std::string::npos;)
        file.replace(at, std::string(kLangMark).size(), code);
    return file;
}

// The pointer leads into rawSounds_, which setLanguage only reads, so it holds until the next
// load.
const nlohmann::json* AssetCatalog::rawSound(const std::string& name) const {
    auto it = rawSounds_.find(name);
    return it == rawSounds_.end() ? nullptr : &it->second;
}

// Works from the raw description, since setLanguage has already put a language's folder in place
// of the mark in sounds_. A code that is not shipped is not refused here; it simply goes into the
// path.
std::string AssetCatalog::speechFile(const std::string& name, const std::string& code) const {
    auto it = rawSounds_.find(name);
    if (it == rawSounds_.end() || !it->second.is_object() ||
        it->second.value("kind", "") != "speech" || !it->second.contains("file") ||
        !it->second["file"].is_string())
        return "";
    return inLanguage(it->second["file"].get<std::string>(), code);
}

// The pages' texts of a language: all of the source language's names, or none when the
// source has no catalogue of texts.
std::string AssetCatalog::readTexts(const Language& lang, std::map<std::string, std::string>& out) const {
    const fs::path source = fs::path(dir_) / "lang" / kSourceLanguage / "texts.po";
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return "";
    const std::string from = (fs::path(dir_) / "lang" / lang.code / "texts.po").string();
    if (std::string e = readCatalogue(from, out); !e.empty()) return e;
    if (lang.code == kSourceLanguage) return "";
    std::map<std::string, std::string> english;
    if (std::string e = readCatalogue(source.string(), english); !e.empty()) return e;
    // Checked one way only: a name the language has beyond the source's is let through.
    for (auto& [name, text] : english)
        if (!out.count(name)) return from + ": no text '" + name + "'";
    return "";
}

const std::string* AssetCatalog::text(const std::string& name) const {
    auto it = texts_.find(name);
    return it == texts_.end() ? nullptr : &it->second;
}

// All that can fail is done on local copies, and the members are replaced only after the last
// check. An early return therefore leaves pictures, texts, script and sounds still matching each
// other.
std::string AssetCatalog::setLanguage(const std::string& code) {
    const Language* lang = findLanguage(languages_, code);
    if (!lang) {
        std::string known;
        for (auto& L : languages_) known += (known.empty() ? "" : ", ") + L.code;
        return "language '" + code + "' is not shipped (" + (known.empty() ? "none is" : known) +
               ")";
    }
    std::string from = (fs::path(dir_) / "lang" / lang->code / "words.po").string();
    std::map<std::string, std::string> words;
    if (std::string e = readCatalogue(from, words); !e.empty()) return e;
    // A fresh copy of the raw pictures is needed each time, because fillWords erases "word" as it
    // fills: pictures already filled have no names left to look up.
    auto pictures = rawPictures_;
    for (auto& [name, desc] : pictures)
        if (std::string e = fillWords(name, desc, *lang, words, from); !e.empty()) return e;
    std::map<std::string, std::string> texts;
    if (std::string e = readTexts(*lang, texts); !e.empty()) return e;
    pictures_ = std::move(pictures);
    texts_ = std::move(texts);
    script_ = lang->script;
    // Only the spoken lines change, in place: the sound device's workers may be reading the
    // other descriptions meanwhile.
    for (auto& [name, raw] : rawSounds_)
        if (std::string f = speechFile(name, lang->code); !f.empty()) sounds_[name]["file"] = f;
    language_ = lang->code;
    // Grows on every success, even when the language in use is chosen again.
    ++generation_;
    return "";
}

// Judges the text alone, without looking at the disk. Parts are compared whole, so "a..b/c"
// passes, while "a/../b" is refused although it would end inside. A leading slash is tested by
// hand because is_absolute depends on the platform: on Windows "/a" has no drive and does not
// count as absolute.
std::string AssetCatalog::checkPath(const std::string& path) {
    fs::path p(path);
    if (p.is_absolute() || path.empty() || path[0] == '/' || path[0] == '\\')
        return "asset path '" + path + "' must be relative to assets/";
    for (auto& part : p)
        if (part == "..") return "asset path '" + path + "' leaves assets/";
    if (path.find('\\') != std::string::npos) return "asset path '" + path + "' uses a backslash";
    return "";
}

// later.json: {"folders": ["lang/ar/speech", ...]}, folders inside assets/.
std::string AssetCatalog::readLater() {
    fs::path file = fs::path(dir_) / "later.json";
    std::error_code ec;
    // Having no later.json is no error: the list stays empty and every file is expected at load.
    if (!fs::exists(file, ec)) return "";
    nlohmann::json j;
    if (std::string why = readJsonFile(file.string(), j); !why.empty())
        return oneLine(file.string() + ": " + why);
    // Anything that is not an object gives end(), so it shares the message for a missing
    // "folders".
    auto folders = j.is_object() ? j.find("folders") : j.end();
    if (folders == j.end() || !folders->is_array())
        return file.string() + ": \"folders\" must be a list of folders inside assets/";
    for (auto& f : *folders) {
        if (!f.is_string())
            return file.string() + ": \"folders\" holds a " + f.type_name() + ", not a folder";
        std::string folder = f.get<std::string>();
        while (!folder.empty() && folder.back() == '/') folder.pop_back();
        // Trailing slashes are gone by now, the form arrivesLater and arrived compare with. A lone
        // "/" has become empty, which checkPath refuses.
        if (std::string why = checkPath(folder); !why.empty()) return file.string() + ": " + why;
        later_.push_back(folder);
    }
    return "";
}

// The character after the folder's name must be a slash: "lang/ar" covers "lang/ar/a.ogg" but
// neither "lang/arc/a.ogg" nor "lang/ar" itself.
bool AssetCatalog::arrivesLater(const std::string& file) const {
    for (auto& f : later_)
        if (file.size() > f.size() && file.compare(0, f.size(), f) == 0 && file[f.size()] == '/')
            return true;
    return false;
}

// Strips trailing slashes as readLater does, so "lang/ar/speech/" takes "lang/ar/speech" off the
// list. A folder not listed changes nothing.
void AssetCatalog::arrived(const std::string& folder) {
    std::string f = folder;
    while (!f.empty() && f.back() == '/') f.pop_back();
    later_.erase(std::remove(later_.begin(), later_.end(), f), later_.end());
}

// At load a file still to come is fine; a scene that names it needs it now.
std::string AssetCatalog::checkFile(const std::string& name, bool atLoad) const {
    std::string why = checkPath(name);
    if (!why.empty()) return why;
    fs::path p = fs::path(dir_) / name;
    // checkPath has judged only the name; this asks about the path once joined to the asset
    // folder.
    if (!staysInside(dir_, p.string())) return "asset path '" + name + "' leaves assets/";
    if (fs::is_regular_file(p)) return "";
    if (atLoad && arrivesLater(name)) return "";
    return "asset file '" + name + "' is missing from assets/" +
           (arrivesLater(name) ? " (it comes after the start and has not come yet)" : "");
}

std::string AssetCatalog::checkPicture(const std::string& name) const {
    // A name with ".." takes the file way even without a slash. atLoad stays false here, so a file
    // still to come is refused.
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) return checkFile(name);
    if (!pictures_.count(name)) return "picture '" + name + "' is not described in assets/pictures/";
    return "";
}

// A described speech passes on its name alone. load has already checked its file, or only the form
// of the path when that holds the {lang} mark.
std::string AssetCatalog::checkSound(const std::string& name) const {
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) return checkFile(name);
    if (!sounds_.count(name)) return "sound '" + name + "' is not described in assets/sounds/";
    return "";
}

// The pointer leads into pictures_, which setLanguage replaces as a whole, so fetch it again after
// a change of language.
const nlohmann::json* AssetCatalog::picture(const std::string& name) const {
    auto it = pictures_.find(name);
    return it == pictures_.end() ? nullptr : &it->second;
}

// Unlike a picture's, this pointer stays valid when the language changes, because setLanguage
// edits sounds_ in place; the "file" of a spoken line under it may then differ. The next load ends
// it.
const nlohmann::json* AssetCatalog::sound(const std::string& name) const {
    auto it = sounds_.find(name);
    return it == sounds_.end() ? nullptr : &it->second;
}

}  // namespace sp
