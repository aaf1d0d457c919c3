// Languages: which one a start plays in, the catalogues' format, and a catalogue of assets
// filled in with a language's words and clips.
#include "engine/languages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/assets.h"

namespace sp {
namespace {

namespace fs = std::filesystem;

// The codes and parents that the choice cases are matched against. "pt-BR" and "zh-CN" name a
// parent, which is what lets a locale such as pt_PT or zh_TW settle on them. "es" and "ar" have
// none, and es_MX reaches "es" by its own code. Other fields keep their defaults, so the expected
// results may rest on code and parent alone.
std::vector<Language> shipped() {
    std::vector<Language> out;
    for (auto [code, parent] : std::vector<std::pair<const char*, const char*>>{
             {"en", ""}, {"es", ""}, {"pt-BR", "pt"}, {"zh-CN", "zh"}, {"ar", ""}}) {
        Language L;
        L.code = code;
        L.parent = parent;
        out.push_back(L);
    }
    return out;
}

TEST(Languages, ChoiceFollowsCommandStoreThenEnvironmentInGettextOrder) {
    using Env = std::map<std::string, std::string>;
    // `env` holds just the variables that count as set, and an empty `want` means that no language
    // is chosen.
    struct Case {
        const char* commanded;
        const char* stored;
        Env env;
        const char* want;
    };
    // The rows build up precedence one source at a time. With LC_MESSAGES=es_ES over LANG=ar_EG
    // the answer is "es"; adding LC_ALL=zh_CN.UTF-8 to the same pair turns it into "zh-CN". In
    // "de:ar:es", "de" is not shipped, so "ar" wins although "es" is shipped too and the locale
    // itself says English.
    const std::vector<Case> cases = {
        {"", "", {}, ""},                                       // nothing: the picker asks
        {"", "", {{"LANG", "C"}}, ""},                          // C names no language
        {"", "", {{"LANG", "POSIX"}, {"LANGUAGE", "es"}}, ""},  // LANGUAGE is ignored under C
        {"", "", {{"LANG", "C.UTF-8"}, {"LANGUAGE", "es"}}, ""},
        {"ar", "es", {{"LANG", "fr_FR.UTF-8"}}, "ar"},  // the command line first
        {"xx", "es", {{"LANG", "ar_EG"}}, "es"},        // an unshipped code is no choice
        {"", "es", {{"LANG", "ar_EG.UTF-8"}}, "es"},    // then the stored choice
        {"", "gone", {{"LANG", "ar_EG.UTF-8"}}, "ar"},  // a stored code no longer shipped
        {"", "", {{"LANG", "es_MX.UTF-8"}}, "es"},      // the language of a region
        {"", "", {{"LANG", "pt_BR.UTF-8"}}, "pt-BR"},   // exact
        {"", "", {{"LANG", "pt_PT.UTF-8"}}, "pt-BR"},   // the variant of its parent
        {"", "", {{"LANG", "zh_TW"}}, "zh-CN"},
        {"", "", {{"LANG", "de_DE.UTF-8@euro"}}, ""},  // not shipped
        {"",
         "",
         {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "de:ar:es"}},
         "ar"},                                                         // LANGUAGE's first shipped
        {"", "", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "de"}}, "en"},  // none: the locale's own
        {"", "", {{"LC_MESSAGES", "es_ES"}, {"LANG", "ar_EG"}}, "es"},
        {"", "", {{"LC_ALL", "zh_CN.UTF-8"}, {"LC_MESSAGES", "es_ES"}, {"LANG", "ar_EG"}}, "zh-CN"},
        {"", "", {{"LC_ALL", "C"}, {"LANG", "es_ES"}, {"LANGUAGE", "ar"}}, ""},  // LC_ALL rules
        {"", "", {{"LANG", "ES_es"}}, "es"},  // letters of either case
    };
    for (const Case& c : cases) {
        // Lookups go to the row's map and not to the process's environment, so the machine's own
        // LANG cannot change a result. An unset variable reads as an empty string.
        auto env = [&](const std::string& n) {
            auto it = c.env.find(n);
            return it == c.env.end() ? std::string() : it->second;
        };
        // Rows carry no name, so a failure prints the inputs instead. A stored "es" with
        // LANG=ar_EG.UTF-8 shows as "|es|LANG=ar_EG.UTF-8".
        std::string what = std::string(c.commanded) + "|" + c.stored;
        for (auto& [k, v] : c.env) what += "|" + k + "=" + v;
        EXPECT_EQ(chooseLanguage(shipped(), c.commanded, c.stored, env), c.want) << what;
    }
}

// A small but complete assets folder on disk: two languages, one picture that needs a word and one
// speech clip. The constructor builds it and the destructor removes it. The process id keeps
// parallel test runs apart, but two live objects in one process would share the folder, so a test
// holds one at a time.
struct TempAssets {
    fs::path dir = fs::temp_directory_path() / ("starpath-lang-" + std::to_string(::getpid()));
    TempAssets() {
        // A folder left by an earlier process with the same id could still hold files such as
        // texts.po, which would change what a test loads.
        fs::remove_all(dir);
        // Folders have to exist before write() is called, since opening an output stream does not
        // create them.
        fs::create_directories(dir / "pictures");
        fs::create_directories(dir / "sounds");
        for (const char* code : {"en", "ar"}) {
            fs::create_directories(dir / "lang" / code);
            language(code, std::string(code) == "ar" ? "rtl" : "ltr",
                     std::string(code) == "ar" ? "Arab" : "Latn");
        }
        write("lang/en/words.po", po({{"cat", "cat"}}));
        write("lang/ar/words.po", po({{"cat", "قطة"}}));
        // Layer 1 asks for the word "cat", so both words.po files must have it. The clip's {lang}
        // is replaced by a language code; the .ogg itself is not written, and loading succeeds all
        // the same.
        write("pictures/p.json",
              R"({"tile": {"layers": [{"shape": "box"}, {"word": "cat", "bold": true}]}})");
        write("sounds/s.json",
              R"({"hi": {"kind": "speech", "file": "lang/{lang}/speech/hi.ogg"}})");
    }
    ~TempAssets() { fs::remove_all(dir); }
    // Replaces the whole file. The stream is a temporary that closes at the end of the statement,
    // so the text is on disk before the next load reads it.
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(dir / rel) << text;
    }
    // `dir_` is the writing direction, not the member `dir`. The values are pasted between quotes
    // unescaped, so they must not contain quotes or backslashes.
    void language(const std::string& code, const std::string& dir_, const std::string& script) {
        write("lang/" + code + "/language.json",
              R"({"name": "N", "direction": ")" + dir_ + R"(", "script": ")" + script +
                  R"(", "font": "sans", "voice": "v", "parent": "", "sample": "hi"})");
    }
    // Writes the header entry with its empty msgid, then one entry per word, with the key as both
    // msgctxt and msgid. Nothing is escaped here, so a quote in a word would break the entry.
    static std::string po(const std::map<std::string, std::string>& words) {
        std::string s = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
        for (auto& [k, v] : words)
            s += "msgctxt \"" + k + "\"\nmsgid \"" + k + "\"\nmsgstr \"" + v + "\"\n\n";
        return s;
    }
};

TEST(Languages, CatalogueTakesALanguagesWordsAndClips) {
    TempAssets a;
    AssetCatalog cat;
    ASSERT_EQ(cat.load(a.dir.string()), "");
    EXPECT_EQ(cat.language(), "en");
    EXPECT_EQ((*cat.picture("tile"))["layers"][1]["text"], "cat");
    EXPECT_EQ((*cat.sound("hi"))["file"], "lang/en/speech/hi.ogg");  // missing: silent when played
    // Taken before the switch. The check further down asks only that the number grew, not by how
    // much.
    int before = cat.generation();
    ASSERT_EQ(cat.setLanguage("ar"), "");
    const nlohmann::json& layer = (*cat.picture("tile"))["layers"][1];
    EXPECT_EQ(layer["text"], "قطة");
    EXPECT_EQ(layer["script"], "Arab");
    // The "word" key is gone from the filled-in layer, replaced by "text" and "script", while
    // unrelated keys such as "bold" pass through.
    EXPECT_FALSE(layer.contains("word"));
    EXPECT_TRUE(layer["bold"].get<bool>());
    EXPECT_EQ((*cat.sound("hi"))["file"], "lang/ar/speech/hi.ogg");
    // A clip can be asked for in a language other than the one in use, here English while Arabic
    // is set.
    EXPECT_EQ(cat.speechFile("hi", "en"), "lang/en/speech/hi.ogg");
    EXPECT_GT(cat.generation(), before);

    // A language that lacks a word is refused whole, and the one in use stays.
    a.write("lang/ar/words.po", TempAssets::po({{"dog", "كلب"}}));
    // Arabic is already in use, yet setting it again reads the changed file, which now has "dog"
    // but no "cat".
    std::string why = cat.setLanguage("ar");
    EXPECT_NE(why.find("words.po: no word 'cat' (picture 'tile')"), std::string::npos) << why;
    EXPECT_EQ(cat.setLanguage("fr"), "language 'fr' is not shipped (ar, en)");
    EXPECT_EQ(cat.language(), "ar");
    // The picture still has the word from the earlier successful switch, although the file on disk
    // no longer contains it.
    EXPECT_EQ((*cat.picture("tile"))["layers"][1]["text"], "قطة");
}

// The grown-ups' pages' texts follow the language, in its script; a language whose
// catalogue lacks a text the English one has is refused whole.
TEST(Languages, PageTextsFollowTheLanguageAndAreComplete) {
    // The folder has no texts.po to begin with and loads without one in the other tests, so the
    // page texts are added here for both languages.
    TempAssets a;
    a.write("lang/en/texts.po", TempAssets::po({{"title", "Grown-ups"}, {"today", "Today: {m}"}}));
    a.write("lang/ar/texts.po", TempAssets::po({{"title", "الكبار"}, {"today", "اليوم: {m}"}}));
    AssetCatalog cat;
    ASSERT_EQ(cat.load(a.dir.string()), "");
    // Stops the test before the next line dereferences a null pointer, which is what an unknown
    // text gives.
    ASSERT_NE(cat.text("title"), nullptr);
    EXPECT_EQ(*cat.text("title"), "Grown-ups");
    EXPECT_EQ(cat.script(), "Latn");
    EXPECT_EQ(cat.text("nothing"), nullptr);
    ASSERT_EQ(cat.setLanguage("ar"), "");
    EXPECT_EQ(*cat.text("today"), "اليوم: {m}");
    EXPECT_EQ(cat.script(), "Arab");

    a.write("lang/ar/texts.po", TempAssets::po({{"title", "الكبار"}}));
    // English is set first so that the refused switch has a different language to fall back on.
    // Were Arabic still in use, the check that "en" stays would mean nothing.
    ASSERT_EQ(cat.setLanguage("en"), "");
    std::string why = cat.setLanguage("ar");
    EXPECT_NE(why.find("lang/ar/texts.po: no text 'today'"), std::string::npos) << why;
    EXPECT_EQ(cat.language(), "en");
    EXPECT_EQ(*cat.text("title"), "Grown-ups");
}

// One file of a good folder is replaced per row, and load() must name it. Faults in Arabic's
// description stop the load too, although English is the language a catalogue starts in.
TEST(Languages, BadDescriptionsAndCataloguesAreNamedInOneLine) {
    struct Case {
        const char* file;
        const char* text;
        const char* says;  // a part of the one line
    };
    const std::vector<Case> cases = {
        {"lang/ar/language.json", R"({"name": "N"})", "\"direction\" expects a string"},
        {"lang/ar/language.json",
         R"({"name": "N", "direction": "up", "script": "Arab", "font": "f", "voice": "v", "parent": "", "sample": "hi"})",
         "\"direction\" expects \"ltr\" or \"rtl\""},
        {"lang/ar/language.json",
         R"({"name": "N", "direction": "rtl", "script": "Arab", "font": "f", "voice": "v", "parent": "", "sample": "hi", "flag": "x"})",
         "unknown key 'flag'"},
        {"lang/en/words.po", "msgctxt \"cat\"\nmsgid \"cat\"\nmsgstr \"\"\n",
         "words.po:1: 'cat' is not translated"},
        {"lang/en/words.po", "msgid \"cat\"\nmsgstr \"cat\"\n", "an entry without msgctxt"},
        {"lang/en/words.po",
         "msgctxt \"cat\"\nmsgid \"cat\"\nmsgstr \"a\"\nmsgctxt \"cat\"\nmsgid \"cat\"\nmsgstr "
         "\"b\"\n",
         "words.po:4: 'cat' is given twice"},
        {"lang/en/words.po", "msgctxt \"cat\"\nmsgid \"cat\nmsgstr \"a\"\n",
         "words.po:2: expected msgctxt, msgid or msgstr"},
        {"lang/en/words.po", "msgctxt \"cat\"\nmsgid \"cat\"\nmsgstr \"a\\q\"\n", "words.po:3:"},
    };
    for (const Case& c : cases) {
        // Made inside the loop so that the folder is removed and rebuilt for every row; a broken
        // file from one row would otherwise spoil the next.
        TempAssets a;
        a.write(c.file, c.text);
        AssetCatalog cat;
        std::string why = cat.load(a.dir.string());
        EXPECT_NE(why.find(c.says), std::string::npos) << c.file << ": " << why;
        EXPECT_NE(why.find(c.file), std::string::npos) << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    }
}

TEST(Languages, CatalogueStringsJoinAndUnescape) {
    TempAssets a;
    // The msgstr of "cat" starts empty and goes on over two quoted lines, which join with nothing
    // between them: "two\nlines, " and "a \"quote\"" become one string. The header entry is split
    // in the same way.
    a.write(
        "lang/en/words.po",
        "# a comment\nmsgid \"\"\nmsgstr \"\"\n\"Language: en\\n\"\n\n"
        "msgctxt \"cat\"\nmsgid \"cat\"\nmsgstr \"\"\n\"two\\nlines, \"\n\"a \\\"quote\\\"\"\n");
    std::map<std::string, std::string> words;
    ASSERT_EQ(readCatalogue((a.dir / "lang/en/words.po").string(), words), "");
    // Comparing the whole map also shows that the header, whose msgid is empty, leaves no entry
    // behind.
    EXPECT_EQ(words, (std::map<std::string, std::string>{{"cat", "two\nlines, a \"quote\""}}));
}

}  // namespace
}  // namespace sp
