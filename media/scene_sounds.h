#pragma once
// The clips a scene can play, read from what it holds: its audio sources and the sound
// fields of its behaviours, in its objects and templates. Those that start with the scene
// come first, so they are made first.
#include <string>
#include <vector>

#include "engine/engine.h"

namespace sp::sfx {

std::vector<std::string> soundsOf(const Engine& engine);

}  // namespace sp::sfx
