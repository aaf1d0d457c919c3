#pragma once
// The access mode kept in the store's settings ("access", "access-step", "access-speed",
// "access-timers"), so a choice made once (on the command line, or in the grown-ups' area)
// holds at every start.
#include <optional>
#include <string>

#include "engine/engine.h"

namespace sp {

// Sets the mode and scan step now and stores them.
void chooseAccess(Engine& engine, AccessMode mode, float stepSeconds);
// The game's speed in the access modes, 50, 75 or 100 per cent: set now and stored; false
// (nothing changed) for any other.
bool chooseAccessSpeed(Engine& engine, int percent);
// The timer bars in the access modes, "double", "off" or "normal": set now and stored;
// false (nothing changed) for any other.
bool chooseAccessTimers(Engine& engine, const std::string& timers);
// The timers' factor a name gives (2, 0, 1), and the name of the factor the layer has.
std::optional<float> timerFactorNamed(const std::string& timers);
std::string timersName(float factor);
// Sets what the store holds; a value the game cannot read is said in one line and that
// part stays as it is (touch, the default step, full speed, doubled timers).
void restoreAccessChoice(Engine& engine);

}  // namespace sp
