/*
 * Offers languages as tiles on a two-tap rule: one tap to hear, another on the same tile to pick.
 * The index in armed carries the state between taps; sceneStart clears it and choose moves it.
 * Tiles and languages are parallel lists, so one index serves both, and a pick ends by loading
 * nextScene.
 */
#include "frame/language_picker.h"

#include "engine/languages.h"
#include "frame/frame_common.h"

namespace sp {

void languagePickerScript::describe(ClassInfo<languagePickerScript>& c) {
    using T = languagePickerScript;
    c.field(SP_MEMBER(T, tiles))
        .field(SP_MEMBER(T, languages))
        .field(SP_MEMBER(T, audioS))
        .field(SP_MEMBER(T, armedScale))
        .field(SP_MEMBER(T, nextScene))
        .method(SP_MEMBER(T, choose));
}

void languagePickerScript::sceneStart() {
    armed = -1;
    audioS = ownComponent<AudioSource>(*this, "audioS");
    // A mismatch is only reported, since choose checks its index against both lists: with five
    // tiles and four languages, tile 4 is refused and the others still work.
    if (tiles.size() != languages.size())
        engine().console().error("languagePickerScript: " + std::to_string(tiles.size()) +
                                 " tiles for " + std::to_string(languages.size()) + " languages");
    for (auto& code : languages)
        if (!findLanguage(engine().assets().languages(), code))
            engine().console().error("languagePickerScript: language '" + code +
                                     "' is not shipped");
}

void languagePickerScript::choose(int tile) {
    if (tile < 0 || std::size_t(tile) >= languages.size() || std::size_t(tile) >= tiles.size()) {
        engine().console().error("languagePickerScript: no tile " + std::to_string(tile));
        return;
    }
    const std::string& code = languages[std::size_t(tile)];
    const Language* lang = findLanguage(engine().assets().languages(), code);
    if (!lang) return;
    if (armed != tile) {
        // The first tap only lets the language be heard.
        armed = tile;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            float s = int(i) == tile ? armedScale : 1.f;
            tiles[i]->setScale(Vec2{s, s});
        }
        playClip(audioS, AudioClip{engine().assets().speechFile(lang->sample, code)});
        return;
    }
    // An empty string means the language was set. Otherwise nothing is stored, the scene stays and
    // the tile remains armed, so the next tap on it tries again.
    std::string why = engine().assets().setLanguage(code);
    if (!why.empty()) {
        engine().console().error(why);
        return;
    }
    storeLanguage(engine().prefs(), code);
    sp::loadScene(nextScene);
}

}  // namespace sp
