#pragma once
// The languages the game speaks and writes: their descriptions (assets/lang/CODE/
// language.json), their catalogues (gettext .po files keyed by msgctxt), and which one a
// start plays in.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sp {

struct Language {
    std::string code;       // "es", "pt-BR", "zh-CN": the folder's name
    std::string name;       // its own name in its own script, for the picker
    std::string direction;  // "ltr" or "rtl"
    std::string script;     // ISO 15924: "Latn", "Arab", "Deva", "Hans"
    std::string font;       // a face of assets/lang/fonts.json
    std::string voice;      // the espeak-ng voice its clips were made with
    std::string parent;     // the language a regional variant belongs to ("pt" for "pt-BR")
    std::string sample;     // the clip the picker plays for it
};

constexpr const char* kSourceLanguage = "en";

// Every DIR/lang/*/language.json, sorted by code. Returns "" or one line naming the file
// and field that is wrong.
std::string readLanguages(const std::string& assetsDir, std::vector<Language>& out);

// msgctxt → msgstr of a gettext catalogue (the header entry left out). "" or one line
// naming the file, its line and what is wrong; an entry without msgctxt, one given twice or
// one left untranslated is wrong too, since every game text is looked up by its name.
std::string readCatalogue(const std::string& path, std::map<std::string, std::string>& out);

// The shipped language a locale names ("es_MX.UTF-8", "pt-BR", "zh_CN"), or "": the exact
// code, then the language alone, then a variant whose parent it is. "C" and "POSIX" name none.
std::string matchLocale(const std::vector<Language>& languages, const std::string& locale);

// The language a start plays in, or "" when nothing chooses one (the picker then asks):
// the command line's, then the stored choice, then the environment in gettext's order
// (LANGUAGE's list, unless the locale is C; then the first of LC_ALL, LC_MESSAGES, LANG that
// is set). A stored or commanded code that is not shipped counts as no choice.
using EnvLookup = std::function<std::string(const std::string& name)>;
std::string chooseLanguage(const std::vector<Language>& languages, const std::string& commanded,
                           const std::string& stored, const EnvLookup& env);

const Language* findLanguage(const std::vector<Language>& languages, const std::string& code);

}  // namespace sp

namespace sp {

class PrefsStore;

// The language chosen once (by the picker or the parents), kept in the store's settings
// under "language"; "" when none was.
std::string storedLanguage(const PrefsStore& prefs);
void storeLanguage(PrefsStore& prefs, const std::string& code);

}  // namespace sp
