#pragma once
// Which access mode the game starts in: the command line's, else the one stored last time.
// The grown-ups' area changes it through chooseAccess.
#include <string>

#include "app/options.h"
#include "engine/engine.h"

namespace sp {

// Applies --access, --access-step and --access-keys, or the stored choice; a choice given
// on the command line is stored for the next start.
void applyAccessChoice(Engine& engine, const Options& opts);
// Sets the mode and scan step now and stores them ("access", "access-step").
void chooseAccess(Engine& engine, AccessMode mode, float stepSeconds);

}  // namespace sp
