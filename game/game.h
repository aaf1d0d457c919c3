#pragma once
// Every behaviour class of the game, registered by subsystem.
#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/prefs.h"

namespace sp {

void registerGameBehaviours(Registry& r);

// The registry of all game classes, built once.
const Registry& gameRegistry();

// Once at start-up, with the prefs store the run uses: brings back what the store
// remembers beyond its keys (completions won but not yet shown on the home map).
void restoreProgress(const PrefsStore& store);

// Once at start-up: the grown-ups' volumes and calm mode from the store.
void applySettings(Engine& engine);

}  // namespace sp
