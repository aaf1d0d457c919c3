/*
 * Turns the command line into an Options and refuses what does not fit, with one line of text for
 * the user. parseOptions walks the words once, taking a value from the following word where an
 * option has one, and stops at the first error. Rules that tie options together are checked after
 * the walk, so the order in which options are written makes no difference to them. That last part
 * also switches headless on for scenario and soak runs.
 */
#include "app/options.h"

#include <cctype>
#include <cstdlib>

namespace sp {

const char* usage() {
    return R"(usage: starpath [options]

  --headless             run without a window (needs --run or --frames)
  --run FILE             play a scenario file headless and check its expectations
  --soak N               play N events of random input headless, failing on any error
  --scene N              start on the scene with build index N (default 0, the cover; 40,
                         the grown-ups' area, is the cover with its gate's sum asked)
  --frames N             run N frames, then exit (with --screenshot: draw after N frames)
  --seed N               seed for the random numbers
  --prefs PATH           the progress store (default $XDG_DATA_HOME/starpath/prefs.db;
                         headless runs keep progress in memory unless this is given)
  --scenes DIR           load scene files from DIR
  --assets DIR           load picture and sound descriptions from DIR
  --screenshot FILE      write a PNG of what is drawn after --frames N (default 30) and exit;
                         with --run, of where the scenario ends
  --check-drawing        with --run: after every frame, fail on a scene picture under the
                         pause button or an on-screen control, a shaken camera showing
                         the clear colour past the scene, or a frame painting more than
                         2.5 times the window's area
  --lang CODE            play in that language (en, es, fr, de, pt-BR, ru, ar, hi, zh-CN, sw:
                         the folders of assets/lang), before the stored choice and the
                         environment
  --access MODE          play by touch, keys, one-switch (scanning) or two-switch (step
                         and select); the choice is kept for the next start
  --access-step S        seconds the focus rests on each thing when scanning (0.5 to 5)
  --access-keys K1,K2    the keys of switch 1 and 2, two keys by name (space, return, a, f1,
                         left shift, ...; default space,return)
  --access-speed P       the game's speed in the access modes: 50, 75 or 100 (per cent)
  --access-timers T      the timers in the access modes: double (default), off or normal
  --fullscreen           start in full screen (F11 toggles)
  --mute                 start silent
  --help                 this text
  --help-script          the commands of scenario files
)";
}

// long long: a seed runs to 2^32 - 1, past a 32-bit long (the browser build's).
static bool wholeNumber(const std::string& s, long long lo, long long hi, long long& v) {
    // strtoll would read an empty string as 0 with nothing left over, so it is refused first.
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtoll(s.c_str(), &end, 10);
    // The whole string must be used up, so '12x' fails. An overflowing number is pinned by strtoll
    // to the type's limit, which lies outside the ranges asked for here.
    return end && *end == 0 && v >= lo && v <= hi;
}

std::string parseOptions(const std::vector<std::string>& args, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) -> std::string {
            // A word beginning with two dashes is taken as the next option, so '--run --mute' is a
            // missing value. A single dash gets through: '--frames -1' is read and then refused by
            // the range.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) return a + " needs a value";
            // Moving i on here keeps the loop from reading the value as an option.
            v = args[++i];
            if (v.empty()) return a + " needs a non-empty value";
            return "";
        };
        auto number = [&](long long lo, long long hi, long long& v) -> std::string {
            std::string s;
            std::string e = value(s);
            if (!e.empty()) return e;
            if (!wholeNumber(s, lo, hi, v))
                return a + " expects a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                       ", got '" + s + "'";
            return "";
        };
        std::string e;
        long long n = 0;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--run") {
            e = value(o.runFile);
        } else if (a == "--soak") {
            e = number(1, 1000000000, n);
            // The value is stored even when number failed; the error returned at the end of this
            // pass ends the parse, so callers must not use the Options after an error.
            o.soak = n;
        } else if (a == "--scene") {
            e = number(0, 99, n);
            o.scene = int(n);
            o.sceneGiven = true;
        } else if (a == "--frames") {
            e = number(0, kMaxFrames, n);
            o.frames = int(n);
        } else if (a == "--seed") {
            e = number(0, 4294967295LL, n);
            o.seed = unsigned(n);
        } else if (a == "--prefs") {
            e = value(o.prefsPath);
        } else if (a == "--scenes") {
            e = value(o.scenesDir);
        } else if (a == "--assets") {
            e = value(o.assetsDir);
        } else if (a == "--screenshot") {
            e = value(o.screenshot);
        } else if (a == "--lang") {
            e = value(o.lang);
        } else if (a == "--check-drawing") {
            o.checkDrawing = true;
        } else if (a == "--access") {
            e = value(o.access);
            if (e.empty() && o.access != "touch" && o.access != "keys" && o.access != "one-switch" &&
                o.access != "two-switch")
                e = "--access expects touch, keys, one-switch or two-switch, got '" + o.access + "'";
        } else if (a == "--access-step") {
            std::string v;
            e = value(v);
            char* end = nullptr;
            float f = e.empty() ? std::strtof(v.c_str(), &end) : 0;
            // Written as a negated range so that 'nan', which strtof accepts and which fails both
            // comparisons, is refused. *end catches trailing text, as in '2s'.
            if (e.empty() && (!end || *end || !(f >= 0.5f && f <= 5.f)))
                e = "--access-step expects seconds from 0.5 to 5, got '" + v + "'";
            if (e.empty()) o.accessStep = f;
        } else if (a == "--access-speed") {
            e = number(50, 100, n);
            // The range lets 60 through, so the three speeds are compared one by one; when number
            // already failed, its own message is kept.
            if (e.empty() && n != 50 && n != 75 && n != 100) e = "--access-speed expects 50, 75 or 100, got '" + std::to_string(n) + "'";
            o.accessSpeed = int(n);
        } else if (a == "--access-timers") {
            std::string v;
            e = value(v);
            if (e.empty() && v != "double" && v != "off" && v != "normal")
                e = "--access-timers expects double, off or normal, got '" + v + "'";
            if (e.empty()) o.accessTimers = v;
        } else if (a == "--access-keys") {
            std::string v;
            e = value(v);
            auto comma = v.find(',');
            // Exactly one comma with text on both sides passes: 'a', ',a', 'a,' and 'a,b,c' are
            // refused.
            if (e.empty() && (comma == std::string::npos || comma == 0 || comma + 1 == v.size() ||
                              v.find(',', comma + 1) != std::string::npos))
                e = "--access-keys expects two key names, KEY1,KEY2, got '" + v + "'";
            // Key names are matched as the front end reports them, in lower case.
            for (char& c : v) c = char(std::tolower((unsigned char)c));
            // Compared after the change to lower case, so 'Space,space' counts as the same key.
            // With e still empty, comma is known to be a real position.
            if (e.empty() && v.substr(0, comma) == v.substr(comma + 1))
                e = "--access-keys gives both switches the same key, '" + v.substr(0, comma) + "'";
            // Reached with two different, non-empty names, so a filled accessKeys has exactly two
            // entries: 'F1,a' gives f1 and a.
            if (e.empty()) o.accessKeys = {v.substr(0, comma), v.substr(comma + 1)};
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--help-script") {
            o.helpScript = true;
        } else {
            e = "unknown option '" + a + "' (see --help)";
        }
        if (!e.empty()) return e;
    }
    if (o.checkDrawing && o.runFile.empty()) return "--check-drawing checks a scenario: give --run FILE";
    // Here headless can still only come from --headless itself, since the lines below have not set
    // it yet.
    if (o.headless && !o.screenshot.empty()) return "--screenshot needs the window; leave out --headless";
    // A scenario runs headless, unless a screenshot of where it ends is asked for.
    if (!o.runFile.empty() && o.screenshot.empty()) o.headless = true;
    // With --soak the run is headless without --headless being given, and a soak count above 0
    // satisfies the check below that asks for something to play.
    if (o.soak > 0) {
        if (!o.runFile.empty() || !o.screenshot.empty()) return "--soak plays on its own: leave out --run and --screenshot";
        o.headless = true;
    }
    // Headless with nothing to play would exit at once having done nothing.
    if (o.headless && o.runFile.empty() && o.frames < 0 && o.soak == 0 && !o.help && !o.helpScript)
        return "--headless needs --run FILE or --frames N";
    return "";
}

}  // namespace sp
