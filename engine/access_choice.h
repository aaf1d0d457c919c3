#pragma once
// The access mode kept in the store's settings ("access", "access-step"), so a choice made
// once (on the command line, or in the grown-ups' area) holds at every start.
#include "engine/engine.h"

namespace sp {

// Sets the mode and scan step now and stores them.
void chooseAccess(Engine& engine, AccessMode mode, float stepSeconds);
// Sets what the store holds; a value the game cannot read is said in one line and play
// goes on by touch (the step at its default).
void restoreAccessChoice(Engine& engine);

}  // namespace sp
