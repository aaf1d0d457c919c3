#pragma once
// The catalogue of pictures and sounds: descriptions by name, read from assets/.
// The engine only checks names; a front end turns descriptions into textures and sounds.
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/languages.h"

namespace sp {

class AssetCatalog {
public:
  // Reads every DIR/pictures/*.json and DIR/sounds/*.json, and the languages of DIR/lang/,
  // and takes the source language. Returns "" or one line saying what is wrong.
  std::string load(const std::string& dir);
  // Draws and speaks in that shipped language from now on: a picture's {"word": NAME}
  // layers take its words (DIR/lang/CODE/words.po) and a spoken line's "{lang}" in its
  // file names its folder. Returns "" or why not; the language in use then stays.
  std::string setLanguage(const std::string& code);
  const std::string& language() const { return language_; }
  // The script the language being played is written in ("Latn" before any is).
  const std::string& script() const { return script_; }
  // A text drawn on the grown-ups' pages, by its name, in the language being played
  // (DIR/lang/CODE/texts.po); nullptr when the catalogue has none of that name. A language
  // whose catalogue lacks a name the English one has is refused by setLanguage.
  const std::string* text(const std::string& name) const;
  const std::map<std::string, std::string>& texts() const { return texts_; }
  // The file a spoken line has in another language ("" when the name is no spoken line),
  // so a language can be heard before it is chosen.
  // With code "": whether the name is a spoken line at all ("" when not).
  std::string speechFile(const std::string& name, const std::string& code) const;
  // A sound as read, before any language filled it in; never changes after load(), so
  // other threads may read it while the language changes.
  const nlohmann::json* rawSound(const std::string& name) const;
  const std::vector<Language>& languages() const { return languages_; }
  // Grows each time the language changes, so whatever holds made sounds knows to drop them.
  int generation() const { return generation_; }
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

  // Folders whose files come after the start (DIR/later.json, which only the browser build
  // writes): until a folder is marked arrived its files may be absent. A missing file is
  // still refused where a scene names it, and one missing once its folder came is missing.
  bool arrivesLater(const std::string& file) const;
  void arrived(const std::string& folder);
  const std::vector<std::string>& laterFolders() const { return later_; }

private:
    std::string checkFile(const std::string& name, bool atLoad = false) const;
    std::string readLater();
    std::string readTexts(const Language& lang, std::map<std::string, std::string>& out) const;
    std::string dir_;
    std::map<std::string, nlohmann::json> pictures_, sounds_;
    // As read, before a language filled them in.
    std::map<std::string, nlohmann::json> rawPictures_, rawSounds_;
    std::vector<Language> languages_;
    std::string language_;
    std::string script_ = "Latn";
    std::map<std::string, std::string> texts_;
    int generation_ = 0;
    // Changed only by arrived(), which the browser build (one thread) calls: elsewhere the
    // sound workers may read it.
    std::vector<std::string> later_;
};

}  // namespace sp
