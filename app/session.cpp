#include "app/session.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/access_choice.h"
#include "app/drawing_check.h"
#include "app/language_start.h"
#include "app/scenario.h"
#include "app/soak.h"
#include "engine/fields.h"
#include "engine/files.h"
#include "frame/frame_common.h"
#include "frame/grownups.h"
#include "frame/grownups_gate.h"
#include "game/game.h"

#ifndef STARPATH_DATA_DIR
#define STARPATH_DATA_DIR "."
#endif

namespace sp {

std::string dataDir() {
    // Installed, the data stands beside the program: PREFIX/bin/starpath and
    // PREFIX/share/starpath. A build folder's program uses the source tree it was built from.
    std::error_code ec;
    // A failure lands in ec instead of throwing, so a system without /proc falls through to the
    // built-in folder.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // The first parent_path drops the program's name, the second its folder: /opt/bin/starpath
        // gives /opt/share/starpath.
        std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "starpath";
        if (std::filesystem::is_directory(installed / "scenes", ec)) return installed.string();
    }
    return STARPATH_DATA_DIR;
}

constexpr double kRepeatableNoon = 1798804800;

std::unique_ptr<Engine> makeEngine(const Options& opts) {
    EngineOptions eo;
    std::string data = opts.scenesDir.empty() || opts.assetsDir.empty() ? dataDir() : "";
    eo.scenesDir = opts.scenesDir.empty() ? data + "/scenes" : opts.scenesDir;
    eo.assetsDir = opts.assetsDir.empty() ? data + "/assets" : opts.assetsDir;
    eo.seed = opts.seed.value_or(repeatableRun(opts) ? 1u : std::random_device{}());
    auto e = std::make_unique<Engine>(gameRegistry(), eo);
    // Repeatable runs start on one fixed noon (2027-01-01 12:00 UTC), so their dates repeat.
    if (repeatableRun(opts)) e->fixWallClock(kRepeatableNoon);
    e->console().setSink([](const std::string& line) { std::cout << line << std::endl; });
    for (auto& line : e->console().lines()) std::cout << line << std::endl;
    // Headless runs never touch the child's real progress unless asked to.
    std::string path = opts.prefsPath;
    if (path.empty() && !opts.headless) path = PrefsStore::defaultPath();
    if (!path.empty()) e->setPrefs(PrefsStore::open(path));
    std::string pe = e->prefs().takeNewError();
    if (!pe.empty()) e->console().error(pe);
    restoreProgress(e->prefs());
    applySettings(*e);
    applyAccessChoice(*e, opts);
    return e;
}

bool repeatableRun(const Options& opts) {
    // Only a child's own play is left to chance: runs, scenarios and screenshots repeat.
    return opts.headless || !opts.runFile.empty() || !opts.screenshot.empty();
}

int startSceneOf(const Options& opts, Engine& engine) {
    bool repeatable = repeatableRun(opts);
    bool chosen = chooseStartLanguage(engine, opts.lang, repeatable ? noEnv : processEnv);
    // A folder of scenes without the picker (a fixture) starts where it always did.
    bool ask = !chosen && !repeatable && !opts.sceneGiven &&
               !engine.scenePath(kLanguagePickerScene).empty();
    if (ask) return kLanguagePickerScene;
    // The grown-ups' area is reached only through its gate, whatever the command line says:
    // asked for, it is the cover with the gate's sum already put.
    if (opts.scene == grownups::kAreaScene) {
        grownupsGateScript::openAtStart();
        return kCoverScene;
    }
    return opts.scene;
}

std::string missingStartScene(const Options& opts, const Engine& engine) {
    const auto& shipped = engine.assets().languages();
    if (!opts.lang.empty() && !shipped.empty() && !findLanguage(shipped, opts.lang)) {
        std::string known;
        for (auto& L : shipped) known += (known.empty() ? "" : ", ") + L.code;
        return "--lang " + opts.lang + ": no such language (shipped: " + known + ")";
    }
    if (!opts.sceneGiven || !engine.scenePath(opts.scene).empty()) return "";
    return "--scene " + std::to_string(opts.scene) + ": no scene file has that build index in " +
           engine.options().scenesDir;
}

std::string readScenario(const std::string& path, std::string& text) {
    std::string why = readRegularFile(path, text);
    return why.empty() ? "" : oneLine("cannot read scenario " + path + ": " + why);
}

std::unique_ptr<Engine> makeRunEngine(const Options& opts, int& exitCode) {
    auto engine = makeEngine(opts);
    if (!engine->startupError().empty()) {
        exitCode = 1;
        return nullptr;
    }
    if (std::string m = missingStartScene(opts, *engine); !m.empty()) {
        std::cerr << "starpath: " << m << std::endl;
        exitCode = 2;
        return nullptr;
    }
    return engine;
}

int playScenario(Engine& engine, const Options& opts) {
    std::string text, why = readScenario(opts.runFile, text);
    if (!why.empty()) {
        std::cerr << "starpath: " << why << std::endl;
        return 2;
    }
    ScenarioRunner runner(engine, opts.runFile, std::cout);
    runner.startScene = startSceneOf(opts, engine);
    DrawingCheck check(engine, std::cout);
    if (opts.checkDrawing)
        runner.afterFrame = [&check](const std::string& where) { check.afterFrame(where); };
    return runner.run(text) + check.faults() == 0 ? 0 : 1;
}

int runHeadless(const Options& opts) {
    if (opts.soak > 0) return Soak(opts, std::cout).run(opts.soak);
    int failed = 0;
    auto engine = makeRunEngine(opts, failed);
    if (!engine) return failed;
    if (!opts.runFile.empty()) return playScenario(*engine, opts);
    std::string e = engine->loadScene(startSceneOf(opts, *engine));
    if (!e.empty()) return 1;
    RawInput none;
    for (int i = 0; i < std::max(0, opts.frames); ++i) {
        engine->setInput(none);
        engine->tick(1.0f / 60.0f);
        if (engine->quitRequested()) break;
    }
    return 0;
}

}  // namespace sp
