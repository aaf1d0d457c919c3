#pragma once
// Pointer routing: a press goes to the UI button or scene object on top under it, a move
// past the drag threshold becomes a drag of what was pressed, a release ends it, and a
// release over the button that was pressed clicks it.
#include "engine/object.h"

namespace sp {

class Engine;

class PointerRouter {
public:
    explicit PointerRouter(Engine& e) : e_(e) {}

    // This frame's press, drag and release hooks and clicks; false when one asked for a
    // scene load (the frame stops).
    bool run();
    // Presses a UI button as a click would; false when it is not there to press.
    bool clickButton(GameObject& buttonObject);
    // The UI object a press at `screen` reaches: none when it falls on the scene, or when
    // a shown panel swallows it.
    GameObject* uiObjectAt(Vec2 screen) const { return uiHit(screen).object; }
    // True while a panel is shown and `o` is not inside the one on top: touches cannot
    // reach it (a panel opened over another holds that one's buttons too).
    bool heldBehindPanel(const GameObject& o) const;
    GameObject* objectAtWorld(Vec2 world) const;
    // Forgets what was pressed (the scene is going).
    void reset();

private:
    struct UiHit {
        GameObject* object = nullptr;
        bool swallowed = false;  // a shown panel took the touch
    };
    UiHit uiHit(Vec2 screen) const;
    // The shown panel drawn over the others (the last in the scene's order), or none.
    const GameObject* topPanel() const;

    Engine& e_;
    ObjRef pressed_;
    ObjRef pressedButton_;
    bool dragging_ = false;
    Vec2 pressStart_, lastPointer_;
};

}  // namespace sp
