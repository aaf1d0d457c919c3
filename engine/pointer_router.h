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
    GameObject* uiObjectAt(Vec2 screen) const;
    GameObject* objectAtWorld(Vec2 world) const;
    // Forgets what was pressed (the scene is going).
    void reset();

private:
    Engine& e_;
    ObjRef pressed_;
    ObjRef pressedButton_;
    bool dragging_ = false;
    Vec2 pressStart_, lastPointer_;
};

}  // namespace sp
