#pragma once
// Setting up an engine from the command line, and the two ways of running it.
#include <memory>

#include "app/options.h"
#include "engine/engine.h"

namespace sp {

// Where the scenes and assets are: PREFIX/share/starpath for an installed program, else the
// source tree the program was built from.
std::string dataDir();
// An engine with the game's classes, folders, seed and prefs store as the options say.
// Problems that leave the game running (a corrupt prefs store) are logged.
std::unique_ptr<Engine> makeEngine(const Options& opts);
// "" or the one line saying that --scene names a build index no scene file has, or --lang
// a language that is not shipped.
std::string missingStartScene(const Options& opts, const Engine& engine);
// Runs that must repeat (headless, scenarios, screenshots) read no environment.
bool repeatableRun(const Options& opts);
// Takes the start's language and says where play begins: --scene's, else the cover, or the
// language picker when a child's own start finds no language chosen.
int startSceneOf(const Options& opts, Engine& engine);
// The engine of a run without a window, or null with the exit code once the reason is said
// (1: the game cannot start, 2: --scene names no scene file).
std::unique_ptr<Engine> makeRunEngine(const Options& opts, int& exitCode);
// Plays the --run scenario on engine: 0 when every expectation held, 1 when one failed, 2
// when the file cannot be read (said on stderr).
int playScenario(Engine& engine, const Options& opts);
int runHeadless(const Options& opts);
// "" with a scenario file's text, or the line saying why it cannot be played (exit 2).
std::string readScenario(const std::string& path, std::string& text);
int runWindowed(const Options& opts);  // the SDL front end
// "" once --access-keys' names are the front end's own names for two keys (written as it
// reports them), or the line saying which name no key has.
std::string checkAccessKeys(Options& opts);

}  // namespace sp
