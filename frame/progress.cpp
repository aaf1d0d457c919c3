#include "frame/progress.h"

namespace sp {

// ---- setStarsAsDoneScript ----

void setStarsAsDoneScript::describe(ClassInfo<setStarsAsDoneScript>& c) {
    c.field(SP_MEMBER(setStarsAsDoneScript, sceneIndex))
        .method(SP_MEMBER(setStarsAsDoneScript, colorStar));
}

void setStarsAsDoneScript::sceneStart() {
    sceneIndex = activeSceneIndex();
    log(std::to_string(sceneIndex));
}

void setStarsAsDoneScript::colorStar() {
    int k = sceneIndex - kFirstActivityScene;
    if (k < 0 || k >= kActivityCount) {
        // Only activity scenes have a star; anywhere else there is no flag to set.
        engine().console().error("colorStar: scene " + std::to_string(sceneIndex) +
                                 " is not an activity (2 to 27); nothing marked");
        return;
    }
    mainSceneStarsScript::completedLevels[size_t(k)] = true;
    // Committed at once: a child who closes the app on the win panel keeps the star.
    prefs().recordCompletion(k);
}

// ---- mainSceneStarsScript ----

void mainSceneStarsScript::restoreRecorded(const PrefsStore& store) {
    for (int k : store.recordedCompletions())
        if (k >= 0 && k < kActivityCount) completedLevels[size_t(k)] = true;
}

void mainSceneStarsScript::describe(ClassInfo<mainSceneStarsScript>& c) {
    using T = mainSceneStarsScript;
    c.field(SP_MEMBER(T, accomplishedScenes))
        .field(SP_MEMBER(T, yellowStars))
        .field(SP_MEMBER(T, whiteStars))
        .staticField(SP_MEMBER(T, completedLevels))
        .field(SP_MEMBER(T, winPanel))
        .field(SP_MEMBER(T, intromusic))
        .field(SP_MEMBER(T, buttons))
        .field(SP_MEMBER(T, road))
        .field(SP_MEMBER(T, ball))
        .method(SP_MEMBER(T, changeStar))
        .method(SP_MEMBER(T, removeWinPanel));
}

SpriteRenderer& mainSceneStarsScript::star(int k) {
    if (k < 0 || size_t(k) >= accomplishedScenes.size())
        throw BrokenRef("accomplishedScenes", "has no star " + std::to_string(k) + " (it holds " +
                                                  std::to_string(accomplishedScenes.size()) + ")");
    return *SpriteRendererRef(accomplishedScenes[size_t(k)]);
}

void mainSceneStarsScript::changeStar(int levelCompleted) {
    star(levelCompleted).sprite = yellowStars;
}

void mainSceneStarsScript::sceneStart() {
    winPanel->setActive(false);
    intromusic->setActive(true);
    buttons->setActive(true);
    road->setActive(true);
    ball->setActive(true);

    // Completions made since the last home map reach the store's keys here; their
    // records have done their job once the key is there.
    for (int k = 0; k < kActivityCount; ++k) {
        if (!completedLevels[size_t(k)]) continue;
        if (!prefs().hasKey(prefsKey(k))) {
            log(std::to_string(k) + "chaNGlED");
            prefs().setInt(prefsKey(k), 0);
        }
        prefs().dropCompletion(k);
    }
    for (int k = 0; k < kActivityCount; ++k) {
        if (prefs().hasKey(prefsKey(k))) {
            --counter;
            changeStar(k);
            log(std::to_string(counter));
        }
    }
    if (counter > 0) return;

    // Everything is done: celebrate, then start the game afresh.
    winPanel->setActive(true);
    counter = kActivityCount;
    prefs().deleteAll();
    intromusic->setActive(false);
    buttons->setActive(false);
    scheduleCall(SP_METHOD(removeWinPanel), 13);
    for (int k = 0; k < kActivityCount; ++k) {
        completedLevels[size_t(k)] = false;
        star(k).sprite = whiteStars;
    }
    road->setActive(false);
    ball->setActive(false);
}

void mainSceneStarsScript::removeWinPanel() {
    road->setActive(true);
    winPanel->setActive(false);
    ball->setActive(true);
    intromusic->setActive(true);
    buttons->setActive(true);
}

// ---- mainScreenBallScript ----

void mainScreenBallScript::describe(ClassInfo<mainScreenBallScript>&) {}

void mainScreenBallScript::sceneStart() {
    // An activity left won, lost or paused leaves the time scale at 0.
    setTimeScale(1);
    body = ownComponent<Body2D>(*this, "body");
    moveSpeed = 10;
}

void mainScreenBallScript::frameTick() { dirX = input().virtualAxis("Horizontal") * moveSpeed; }

void mainScreenBallScript::physicsTick() { body->setVelocity({dirX, body->velocity().y}); }

}  // namespace sp
