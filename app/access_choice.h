#pragma once
// Which access mode the game starts in: the command line's, else the one stored last time
// (engine/access_choice.h, which the grown-ups' area calls too).
#include "app/options.h"
#include "engine/engine.h"

namespace sp {

// Applies --access, --access-step, --access-keys, --access-speed and --access-timers, or the
// stored choice; a mode given on the command line is stored for the next start.
void applyAccessChoice(Engine& engine, const Options& opts);

}  // namespace sp
