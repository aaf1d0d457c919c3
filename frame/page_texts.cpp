/*
 * Looks a text up in the current language's catalogue, fills its {key} marks pair by pair, and
 * puts the result on a UI text together with the script it is drawn in.
 */
#include "frame/page_texts.h"

namespace sp {

std::string pageText(const std::string& name, const TextValues& values) {
    const AssetCatalog& assets = engine().assets();
    const std::string* pattern = assets.text(name);
    if (!pattern) {
        engine().console().error("texts: no text '" + name + "' in lang/" + assets.language() +
                                 "/texts.po");
        return name;
    }
    std::string out = *pattern;
    for (const auto& [key, value] : values) {
        const std::string mark = "{" + key + "}";
        // Stepping past the inserted value keeps one that contains its own mark from being
        // replaced forever; later pairs still search it.
        for (size_t at = 0; (at = out.find(mark, at)) != std::string::npos; at += value.size())
            out.replace(at, mark.size(), value);
    }
    return out;
}

void showPageText(const UITextRef& t, const std::string& name, const TextValues& values) {
    t->text = pageText(name, values);
    t->script = engine().assets().script();
}

}  // namespace sp
