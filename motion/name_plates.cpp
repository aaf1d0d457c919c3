/*
 * Collects the name plates the hero touches into a row of picture frames and opens the wall at the
 * twelfth. A touched plate plays its sounds, leaves its sprite in the controller's static list,
 * raises the change flag and destroys itself. The controller empties that list in its next
 * frameTick, so the physics callback never touches the frames.
 */
#include "motion/name_plates.h"

#include "frame/frame_common.h"

namespace sp {

// ---- the controller ----

void controlPelakScript::describe(ClassInfo<controlPelakScript>& c) {
    using T = controlPelakScript;
    c.field(SP_MEMBER(T, pelaksFrames))
        .field(SP_MEMBER(T, change))
        .staticField(SP_MEMBER(T, pelakSprite))
        .field(SP_MEMBER(T, boy))
        .field(SP_MEMBER(T, initialBoyPosition))
        .field(SP_MEMBER(T, wallTemp))
        .field(SP_MEMBER(T, audioSGeneral))
        .field(SP_MEMBER(T, removeWallSound))
        .field(SP_MEMBER(T, newCounter))
        .method(SP_MEMBER(T, restart));
}

void controlPelakScript::sceneStart() {
    newCounter = 0;
    change = false;
    taken.clear();  // plates of a scene before are not ours
    initialBoyPosition = boy->position();
    wallTemp->setActive(true);
}

void controlPelakScript::frameTick() {
    if (change) {
        change = false;
        if (taken.empty()) taken.push_back(pelakSprite);  // raised without a plate's picture
        std::vector<Sprite> shown;
        // Emptied before the loop: setPelak can throw, and the same plates would otherwise be
        // tried again when change is next raised.
        shown.swap(taken);
        for (const Sprite& s : shown) setPelak(s);
    }
    if (newCounter == 12) {
        // Stepping back to 11 keeps the next frame from opening the wall and playing the sound
        // again.
        newCounter = 11;
        wallTemp->setActive(false);
        playClip(audioSGeneral, removeWallSound);
    }
}

// newCounter is both the number of plates shown and the index of the next free frame: at 3, the
// plate goes to pelaksFrames[3], the fourth, and a failure names plate 4.
void controlPelakScript::setPelak(const Sprite& pelakTaken) {
    if (newCounter < 0 || size_t(newCounter) >= pelaksFrames.size())
        throw BrokenRef("pelaksFrames", "no free frame for plate " + std::to_string(newCounter + 1));
    UIImageRef& frame = pelaksFrames[size_t(newCounter)];
    frame->sprite = pelakTaken;
    // Set after the sprite, so each framed picture is 130 by 130 whatever the size of its plate.
    frame->size = {130, 130};
    ++newCounter;
}

void controlPelakScript::restart() {
    boy->setPosition(initialBoyPosition);
    boy->setActive(true);
    loadScene(activeSceneIndex());
}

// ---- a plate ----

void pelakScript::describe(ClassInfo<pelakScript>& c) {
    using T = pelakScript;
    c.field(SP_MEMBER(T, takeSound))
        .field(SP_MEMBER(T, audioSGeneral))
        .field(SP_MEMBER(T, controloGO))
        .field(SP_MEMBER(T, nameGameObject))
        .field(SP_MEMBER(T, audioSName))
        .field(SP_MEMBER(T, myname));
}

void pelakScript::sceneStart() {
    // The name is spoken from a source looked up on nameGameObject, not on the plate, which is
    // destroyed as soon as it is touched.
    audioSName = componentOf<AudioSource>(nameGameObject, "audioSName");
}

void pelakScript::triggerEntered(GameObject& other) {
    if (other.name != "boy") return;
    playClip(audioSGeneral, takeSound);
    playClip(audioSName, myname);
    controloGO->behaviour<controlPelakScript>().change = true;
    // A reference into this plate's own renderer, so it has to be copied into both statics before
    // the destroy below.
    const Sprite& mine = ownComponent<SpriteRenderer>(*this, "sprite")->sprite;
    controlPelakScript::pelakSprite = mine;
    controlPelakScript::taken.push_back(mine);
    destroy(gameObjectPtr());
}

}  // namespace sp
