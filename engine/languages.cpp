/*
 * Lists the game's languages, reads their texts and picks the one to use. readLanguages builds the
 * list from one folder per language; findLanguage, matchLocale and chooseLanguage only search it,
 * so it has to be filled first. readCatalogue stands apart and turns one .po file into a map from
 * a text's name to its translation. Both readers return an empty string on success or else the
 * reason, and then out may be partly filled.
 */
#include "engine/languages.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/fields.h"
#include "engine/files.h"
#include "engine/prefs.h"

namespace sp {

namespace fs = std::filesystem;

static std::string lower(std::string s) {
    // The cast matters: tolower is undefined for a negative char, which a byte from 0x80 up can
    // be.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string readLanguages(const std::string& assetsDir, std::vector<Language>& out) {
    out.clear();
    fs::path root = fs::path(assetsDir) / "lang";
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return root.string() + ": missing folder of languages";
    std::vector<fs::path> dirs;
    for (auto& e : fs::directory_iterator(root, ec))
        if (e.is_directory(ec)) dirs.push_back(e.path());
    // Directory order is unspecified. Sorting fixes which error is met first and which language
    // wins in matchLocale when several share a parent.
    std::sort(dirs.begin(), dirs.end());
    for (auto& d : dirs) {
        fs::path file = d / "language.json";
        nlohmann::json j;
        if (std::string why = readJsonFile(file.string(), j); !why.empty())
            return oneLine(file.string() + ": " + why);
        if (!j.is_object()) return file.string() + ": expected an object describing the language";
        Language L;
        L.code = d.filename().string();
        // All seven keys are required. The same table serves to refuse unknown keys below, so the
        // two checks cannot drift apart.
        const std::pair<const char*, std::string*> fields[] = {
            {"name", &L.name},    {"direction", &L.direction}, {"script", &L.script},
            {"font", &L.font},    {"voice", &L.voice},         {"parent", &L.parent},
            {"sample", &L.sample}};
        for (auto& [key, into] : fields) {
            auto it = j.find(key);
            if (it == j.end() || !it->is_string())
                return file.string() + ": \"" + key + "\" expects a string";
            *into = it->get<std::string>();
        }
        // A plain name, not a structured binding: clang 14 (the browser build's) cannot
        // capture one.
        for (auto& item : j.items()) {
            const std::string k = item.key();
            if (std::none_of(std::begin(fields), std::end(fields),
                             [&](auto& f) { return k == f.first; }))
                return file.string() + ": unknown key '" + k + "'";
        }
        if (L.direction != "ltr" && L.direction != "rtl")
            return file.string() + ": \"direction\" expects \"ltr\" or \"rtl\"";
        if (L.script.size() != 4)
            return file.string() + ": \"script\" expects a four-letter script code";
        // font, voice, parent and sample may be empty; an empty parent takes no part in
        // matchLocale.
        if (L.name.empty()) return file.string() + ": \"name\" is empty";
        out.push_back(std::move(L));
    }
    if (!findLanguage(out, kSourceLanguage))
        return root.string() + ": no " + kSourceLanguage + "/language.json for the source language";
    return "";
}

namespace {

// One quoted string of a .po line, its escapes undone; false when it is not one.
bool unquote(const std::string& s, std::string& out) {
    out.clear();
    // The size test catches a lone quote, which would count as both the opening and the closing
    // one.
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        char c = s[i];
        if (c == '"') return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        // Refuses a backslash that escapes the closing quote. In "ab\" it sits at 3, i becomes 4,
        // and 4 + 1 reaches the size of 5.
        if (++i + 1 >= s.size()) return false;
        switch (s[i]) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                return false;
        }
    }
    return true;
}

std::string trim(const std::string& s) {
    // Cutting \r makes files with CRLF line ends read the same.
    std::size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

}  // namespace

// Walks the lines with one open entry, cur, which close checks and stores when the next begins.
// The key is msgctxt; msgid must be present but is not kept. With msgctxt "menu.play", msgid
// "Play" and msgstr "Jouer", out["menu.play"] is "Jouer".
std::string readCatalogue(const std::string& path, std::map<std::string, std::string>& out) {
    out.clear();
    std::string text;
    if (std::string why = readRegularFile(path, text); !why.empty())
        return oneLine(path + ": " + why);
    struct Entry {
        bool hasCtx = false, hasId = false, hasStr = false;
        std::string ctx, id, str;
        int line = 0;
    } cur;
    // The string that continuation lines add to, null until the first keyword. Resetting cur
    // assigns in place, so the pointer stays good.
    std::string* field = nullptr;
    std::string err;
    auto close = [&]() -> bool {
        if (!cur.hasId && !cur.hasCtx) return true;
        std::string at = path + ":" + std::to_string(cur.line) + ": ";
        if (!cur.hasCtx) {
            if (cur.id.empty()) return true;  // the header
            err = at + "an entry without msgctxt (every text is looked up by its name)";
            return false;
        }
        if (!cur.hasId || !cur.hasStr) {
            err = at + "'" + cur.ctx + "' needs msgid and msgstr";
            return false;
        }
        if (cur.str.empty()) {
            err = at + "'" + cur.ctx + "' is not translated";
            return false;
        }
        // emplace leaves an existing entry alone, so a repeated name shows up as a failed insert.
        if (!out.emplace(cur.ctx, cur.str).second) {
            err = at + "'" + cur.ctx + "' is given twice";
            return false;
        }
        return true;
    };
    std::istringstream in(text);
    std::string raw;
    for (int n = 1; std::getline(in, raw); ++n) {
        std::string line = trim(raw);
        // Skipped lines still count in n, so errors give the real line. A flag such as "#, fuzzy"
        // is skipped too and changes nothing.
        if (line.empty() || line[0] == '#') continue;
        std::string value;
        std::string word = line.substr(0, line.find_first_of(" \t"));
        std::string rest = trim(line.substr(word.size()));
        // A text may span lines: msgstr "" followed by "Hello " and "world" gives "Hello world".
        if (line[0] == '"') {
            if (!field || !unquote(line, value))
                return path + ":" + std::to_string(n) + ": a string that continues nothing";
            *field += value;
            continue;
        }
        // Whole words are compared, so the plural forms msgid_plural and msgstr[0] are refused.
        if ((word != "msgctxt" && word != "msgid" && word != "msgstr") || !unquote(rest, value))
            return path + ":" + std::to_string(n) +
                   ": expected msgctxt, msgid or msgstr with a quoted string";
        // msgid opens an entry only when the current one has no msgctxt, as for the header. An
        // entry's msgctxt therefore has to come before its msgid.
        if (word == "msgctxt" || (word == "msgid" && !cur.hasCtx)) {
            if (!close()) return err;
            cur = Entry{};
            cur.line = n;
        }
        if (word == "msgctxt") cur.hasCtx = true, field = &cur.ctx;
        if (word == "msgid") cur.hasId = true, field = &cur.id;
        if (word == "msgstr") cur.hasStr = true, field = &cur.str;
        *field = value;
    }
    // No keyword follows the last entry, so it is closed here.
    if (!close()) return err;
    return "";
}

// Ignores case. The pointer leads into the list and is good only while the vector is unchanged.
const Language* findLanguage(const std::vector<Language>& languages, const std::string& code) {
    for (auto& L : languages)
        if (lower(L.code) == lower(code)) return &L;
    return nullptr;
}

// Tries the full tag, then its base, then a language whose parent is that base. pt_BR.UTF-8 is
// looked up as pt-BR, then as pt; failing both, a pt-PT with parent pt is taken.
std::string matchLocale(const std::vector<Language>& languages, const std::string& locale) {
    std::string tag = locale.substr(0, locale.find_first_of(".@"));
    std::replace(tag.begin(), tag.end(), '_', '-');
    // Tested after the encoding is cut off, so C.UTF-8 counts as C.
    if (tag.empty() || tag == "C" || tag == "POSIX") return "";
    if (const Language* L = findLanguage(languages, tag)) return L->code;
    std::string base = lower(tag.substr(0, tag.find('-')));
    if (const Language* L = findLanguage(languages, base)) return L->code;
    for (auto& L : languages)
        if (!L.parent.empty() && lower(L.parent) == base) return L.code;
    return "";
}

std::string chooseLanguage(const std::vector<Language>& languages, const std::string& commanded,
                           const std::string& stored, const EnvLookup& env) {
    // An empty or unknown code matches nothing and falls through, so a stored language whose
    // folder is gone does not block the choice.
    for (const std::string* code : {&commanded, &stored})
        if (const Language* L = findLanguage(languages, *code)) return L->code;
    std::string locale;
    // The first variable that is not empty decides alone, even if it matches no language.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = env(name);
        if (!locale.empty()) break;
    }
    // As gettext does: LANGUAGE counts only where a locale other than C is set.
    std::string base = locale.substr(0, locale.find_first_of(".@"));
    // With LANG=de_DE.UTF-8 and LANGUAGE=fr:de, fr is tried before de.
    if (!locale.empty() && base != "C" && base != "POSIX") {
        std::stringstream list(env("LANGUAGE"));
        for (std::string one; std::getline(list, one, ':');)
            if (std::string code = matchLocale(languages, one); !code.empty()) return code;
    }
    // An empty result leaves the default to the caller.
    return matchLocale(languages, locale);
}

// Must use the same key as storeLanguage. The code comes back unchecked; chooseLanguage looks it
// up in the list.
std::string storedLanguage(const PrefsStore& prefs) { return prefs.getSetting("language"); }

void storeLanguage(PrefsStore& prefs, const std::string& code) { prefs.setSetting("language", code); }

}  // namespace sp
