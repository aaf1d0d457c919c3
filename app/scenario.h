#pragma once
// The headless scenario runner: plays a plain-text script of input and expectations.
#include <chrono>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace sp {

class ScenarioRunner {
public:
    ScenarioRunner(Engine& engine, std::string file, std::ostream& out);
    // Runs every line; returns the number of failed expectations and script errors.
    int run(const std::string& text);
    int failures() const { return failures_; }
    // Start scene when the script asks for a frame before any load.
    int startScene = 0;
    // Called after every frame with the scenario's FILE:LINE (the draw-list check).
    std::function<void(const std::string& where)> afterFrame;
    static const char* help();

    // Exposed for tests and the window's debug console.
    GameObject* resolveObject(const std::string& form, std::string& why) const;
    std::optional<Vec2> resolvePlace(const std::string& place, std::string& why) const;

    // One command of the table that runs scenario lines and writes --help-script.
    struct Line {
        const std::vector<std::string>& t;  // every word, the command's own first
        std::string rest;                   // the text after the command's words
    };
    // What a command needs of the scene: nothing, loaded (it looks), or started too (it acts).
    enum class Scene { Free, Loaded, Started };
    struct Command {
        const char* name;  // its words: "load", "expect scene"
        const char* args;  // as the help shows them; words in [] are optional
        Scene scene;
        const char* help;  // '\n' continues on the next help line
        void (*run)(ScenarioRunner& r, const Line& line);
    };
    static const std::vector<Command>& commands();

private:
    struct Ref {
        std::string cls;
        const ClassInfoBase* info = nullptr;
        int k = 0;
        std::string field;
        int idx = -1;
    };
    bool parseRef(const std::string& form, Ref& r, std::string& why) const;
    Behaviour* carrier(const Ref& r, std::string& why) const;
    void runLine(const std::vector<std::string>& t, const std::string& body);
    std::optional<Vec2> place(const std::string& p);
    Behaviour* resolveBehaviour(const std::vector<std::string>& t, size_t first, std::string& why) const;
    void setAxis(std::map<std::string, float>& axes, const std::vector<std::string>& t);
    void pushButton(std::set<std::string>& held, const std::string& name);
    void expectActive(const std::string& obj, bool active);
    void expectEnabled(const std::vector<std::string>& t, bool enabled);
    void expectLook(const std::vector<std::string>& t);
    void expectSound(const std::string& clip, bool started);
    void expectLog(const std::string& text, bool printed);
    void expectPref(const std::string& key, bool has);
    void frame();
    void frames(int n);
    void ensureScene();
    void setPointer(Vec2 screen, bool down);
    void fail(const std::string& what);
    std::optional<nlohmann::json> fieldValue(const std::string& ref, std::string& why) const;
    Vec2 screenOf(const GameObject& o) const;

    Engine& engine_;
    std::string file_;
    std::ostream& out_;
    int line_ = 0;
    int failures_ = 0;
    float dt_ = 1.0f / 60.0f;
    bool sceneLoaded_ = false;
    RawInput raw_;
    int extraFingers_ = 0;
    bool pointerDown_ = false;
    size_t logMark_ = 0;
    size_t soundMark_ = 0;
    // Where the run began, for `clock`: the frame times fed so far, and the wall clock.
    double playBegan_ = 0;
    std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
};

}  // namespace sp
