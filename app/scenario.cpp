/*
 * Turns a text script into commands and plays them against a running game, stopping at the first
 * that fails. parseScenario() checks each line against the kCommands table, so the code that runs
 * a line can index its fixed words without testing for them. runScenario() hands the lines in
 * order to one Runner, which tries device input first, then the game commands, then
 * runChecksAndControls(). The Runner keeps the step length and the log mark between lines, so a
 * command can depend on earlier ones. A failure travels as an exception up to runScenario(), which
 * prints the line and returns its code.
 */
#include "scenario.h"

#include "adnet/networks.h"
#include "adnet/offline_banner_network.h"
#include "adnet/offline_video_network.h"
#include "engine/audio/audio_source.h"
#include "engine/data/registry.h"
#include "engine/data/scene_loader.h"
#include "engine/core/transform.h"
#include "engine/ui/ui.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace app {

namespace {

// Commands and how many words they take before "the rest of the line".
struct CommandShape {
    // The joined spelling with dashes, as parseScenario() builds it from two words: "expect
    // log-count" in a script is looked up as "expect-log-count".
    const char* name;
    int fixedWords;     // words after the command
    bool restOfLine;    // one more argument: the rest of the line (may hold blanks)
    // A command with restOfLine set never gets to these: parseScenario() takes the rest of the
    // line and goes on to the next one.
    int optionalWords = 0;  // further single words that may follow the fixed ones
};

// A new command needs a row here and a branch in runDevice(), run() or runChecksAndControls(). The
// counts decide which indexes of line.words exist: "expect-audio-time" has 2 fixed words and 1
// optional, so w[1] and w[2] are there, while w[3] must be tested with w.size(). The same goes for
// the rest of the line, which may be absent.
const CommandShape kCommands[] = {
    {"step", 1, false},          {"frames", 1, false},   {"seconds", 1, false},   {"press", 1, false},
    {"click", 1, false},         {"call", 3, true},      {"set", 3, true},        {"asset", 2, true},
    {"load", 1, false},          {"wait-scene", 1, false},  {"axis", 2, false},  {"hold", 2, false},          {"timescale", 1, false}, {"expect-log", 0, true}, {"expect-log-contains", 0, true},
    {"expect-no-log", 0, true},  {"expect-active", 2, false}, {"expect-text", 1, true}, {"expect-scene", 1, false},
    {"expect-timescale", 1, false}, {"expect-pref", 1, true}, {"expect-field", 3, true}, {"expect-url", 0, true},
    {"expect-exists", 1, false}, {"expect-missing", 1, false},
    // Sound, poses, data, log, preferences, addresses, ads; load and run controls.
    {"expect-playing", 2, false},  {"expect-paused", 2, false},   {"expect-audio-time", 2, false, 1},
    {"expect-enabled", 3, false},  {"expect-position", 4, false, 1}, {"expect-rotation", 4, false, 1},
    {"expect-asset", 2, true},     {"expect-log-count", 2, false}, {"expect-log-order", 0, true},
    {"expect-log-level", 1, true}, {"expect-no-errors", 0, false}, {"log-mark", 0, false},
    {"expect-no-pref", 1, false},  {"expect-no-url", 0, false},   {"expect-urls", 1, false},
    {"expect-count", 2, false},    {"expect-ad", 2, true},        {"expect-quit", 0, false},
    {"load-progress", 1, false, 1}, {"restart", 0, false},
    // Device-level input (see runDevice).
    {"touch-down", 3, false},    {"touch-move", 3, false},  {"touch-up", 3, false},     {"key-down", 1, false},
    {"key-up", 1, false},        {"mouse-move", 2, false},  {"mouse-down", 1, false},   {"mouse-up", 1, false},
    {"tap", 0, true},            {"screenshot", 1, false},
};

// Commands of two words: "expect log X" reads better in a script; it is the
// command "expect-log" (so "wait scene", "log mark", "touch down", "key up", "mouse move").
bool joinsNextWord(const std::string& word) {
    // Only the first word of a line is tested, and it must match in full, so "log-mark" typed with
    // its dash is left alone. "load" is not in the list, so "load-progress" has to be written with
    // the dash.
    return word == "expect" || word == "wait" || word == "log" || word == "touch" || word == "key" || word == "mouse";
}

// The result points into the static table and stays valid; null means the command is unknown.
const CommandShape* shapeOf(const std::string& name) {
    for (const auto& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

// Ends the script from any depth of the command code. It derives from std::runtime_error, which
// the handlers here for std::logic_error do not catch.
class Failure : public std::runtime_error {
public:
    Failure(const std::string& m, int code) : std::runtime_error(m), code(code) {}
    // What runScenario() returns: 1 for an expectation that was not met, 2 for a command that
    // could not be carried out.
    int code;
};

// For a script that asks for something impossible, such as a malformed number or an unknown field.
// Both helpers are [[noreturn]], so functions like levelNamed() can end in a call to one without
// returning a value.
[[noreturn]] void bad(const std::string& m) { throw Failure(m, 2); }
// For a game that is not in the state the script expects; the two texts become "expected ..., saw
// ...".
[[noreturn]] void unmet(const std::string& expected, const std::string& seen) {
    throw Failure("expected " + expected + ", saw " + seen, 1);
}

// Takes the word only as a whole. std::stod stops at the first character it can't use, so "12abc"
// gives 12 with used = 2, which differs from the word's length of 5 and is refused. Infinities and
// NaN, which std::stod can read, are refused too, so the range checks of the callers work on
// finite values.
double number(const std::string& word) {
    try {
        std::size_t used = 0;
        const double v = std::stod(word, &used);
        if (used != word.size() || !std::isfinite(v)) bad("not a number: '" + word + "'");
        return v;
    } catch (const std::logic_error&) {
        // std::stod throws std::invalid_argument for no number and std::out_of_range for one like
        // 1e999; both are logic errors and end here. The Failure thrown inside the try passes this
        // handler by.
        bad("not a number: '" + word + "'");
    }
}

// Turns a parse error into a Failure with code 2. A plain word such as red is not JSON; the script
// has to write "red" with its quotes.
engine::Json jsonArg(const std::string& text) {
    try {
        return engine::parseJsonText(text, "argument");
    } catch (const engine::DataError& e) {
        bad(std::string("argument is not JSON (strings need quotes): ") + text);
    }
}

// A LoadContext for arguments typed in a script: paths name live objects.
class LiveContext : public engine::LoadContext {
public:
    // Made afresh for each command that decodes a value, so it holds the world as it is at that
    // moment; a restart replaces the world.
    explicit LiveContext(engine::World& w) : world_(w) {}
    const engine::Registry& registry() const override { return engine::ContentLoader::of(world_).registry(); }
    engine::SceneObject* resolveObject(std::string_view path) override { return world_.findPath(path); }
    const engine::Prototype* resolveTemplate(std::string_view path) override {
        // A template that does not load is thrown as DataError, which the call, set and asset
        // commands catch around decoding and report as a bad argument.
        engine::Template t = world_.loadTemplate(path);
        if (!t) throw engine::DataError("template '" + std::string(path) + "' did not load");
        return t.get();
    }
    // Clips, sprites, materials and data assets by path ("audio/click.wav"): the run's one instance.
    std::shared_ptr<void> resolveAsset(std::string_view path, std::type_index type) override {
        // Passes this context on, so paths met while the asset is read are resolved by the same
        // rules.
        return engine::ContentLoader::of(world_).assets(world_).get(path, type, *this);
    }

private:
    engine::World& world_;
};

// Carries out the parsed lines one at a time. One instance serves a whole script, and every check
// reports through bad() or unmet(), so returning normally means the command succeeded.
class Runner {
public:
    // The mark starts at the current end of the captured log, so what was logged while the runtime
    // started is outside the checks that use logSinceMark().
    Runner(Runtime& rt, Frames& frames) : rt_(rt), frames_(frames), logMark_(rt.captured().size()) {}

    // Relies on parseScenario() for the fixed words: w[0] is the command and w[1] up to its fixed
    // count exist. Anything beyond them is tested with w.size() in the branch that needs it.
    void run(const ScenarioLine& line) {
        const auto& w = line.words;
        const std::string& cmd = w[0];
        if (runDevice(line)) return;
        if (cmd == "step") {
            // Sets the length of the frames that later frames, seconds and wait-scene commands
            // run; no frame runs here. Zero is refused because seconds and wait-scene divide by
            // the step.
            step_ = number(w[1]);
            if (step_ <= 0 || step_ > 1) bad("step must be in (0, 1] seconds");
        } else if (cmd == "frames") {
            const double n = number(w[1]);
            if (n < 0 || n != std::floor(n) || n > 1e7) bad("frames needs a whole number");
            for (long i = 0; i < static_cast<long>(n); ++i) frames_.step(step_);
        } else if (cmd == "seconds") {
            const double s = number(w[1]);
            if (s < 0 || s > 1e5) bad("seconds out of range");
            // Rounds to the nearest whole frame: 0.5 s at the default step of 1/60 runs 30 frames,
            // and 0.005 s, being 0.3 of a frame, runs none.
            const long frames = std::lround(s / step_);
            for (long i = 0; i < frames; ++i) frames_.step(step_);
        } else if (cmd == "press") {
            // Goes straight to the world's input, as axis and hold do, without passing through
            // PlayerDevices; the key, mouse and touch commands take that way.
            world().input().press(w[1]);
        } else if (cmd == "click") {
            // Clicks the component found by its path, wherever it is on screen. The tap command
            // instead looks for a label in the layout and sends touch events, so an ad over the
            // screen stops a tap but is not asked about here.
            auto* button = object(w[1]).getComponent<engine::Button>();
            if (!button) bad("'" + w[1] + "' has no Button");
            if (!button->click()) unmet("'" + w[1] + "' clickable (active and interactable)", "not clickable");
        } else if (cmd == "call") {
            // The operation is looked up by type name before the object is, so a misspelt type or
            // operation is reported with code 2 even when the object is missing as well.
            // typeSpec() drops a "#N" that only component() needs.
            const engine::OpInfo* op = typeOf(typeSpec(w[2]).first)->op(w[3]);
            if (!op) bad(w[2] + " has no operation '" + w[3] + "'");
            engine::Component* c = &component(w[1], w[2]);
            std::any arg;
            LiveContext ctx(world());
            // An operation without an argument type is invoked with an empty std::any, and any
            // text after its name is ignored.
            if (!op->argType.empty()) {
                if (w.size() < 5) bad(w[2] + "." + w[3] + " needs an argument (" + op->argType + ")");
                try {
                    arg = op->decodeArg(jsonArg(w[4]), ctx);
                } catch (const engine::DataError& e) {
                    bad(std::string("argument: ") + e.what());
                }
            }
            // The label is a temporary string that lives until the end of this statement, so the
            // pointer is valid during the guarded call but must not be kept after it.
            world().guarded(*c, ("operation " + w[3]).c_str(), [&] { op->invoke(*c, arg); });
        } else if (cmd == "set") {
            engine::Component& c = component(w[1], w[2]);
            // Looks the field up on the type info of the component found, not on the type the
            // script named.
            const engine::FieldInfo* f = engine::typeInfo(c)->field(w[3]);
            if (!f) bad(w[2] + " has no field '" + w[3] + "'");
            if (w.size() < 5) bad("set needs a value");
            LiveContext ctx(world());
            try {
                // Writes into the live component's memory, with the field's own decoder choosing
                // how the JSON is read.
                f->decode(static_cast<void*>(&c), jsonArg(w[4]), ctx);
            } catch (const engine::DataError& e) {
                bad(std::string("value: ") + e.what());
            }
        } else if (cmd == "asset") {
            std::type_index type = typeid(void);
            // Fills in the asset's type along with its address. That type picks the record whose
            // fields may be applied to the untyped pointer, so the two must come from the same
            // call.
            void* asset = world().loadedAsset(w[1], &type);
            if (!asset) bad("asset '" + w[1] + "' is not loaded");
            const engine::RecordInfo* info = engine::ContentLoader::of(world()).registry().findRecord(type);
            // A type with no registered record and a record without the field end in the same
            // message.
            const engine::FieldInfo* f = info ? info->field(w[2]) : nullptr;
            if (!f) bad("asset '" + w[1] + "' has no field '" + w[2] + "'");
            if (w.size() < 4) bad("asset needs a value");
            LiveContext ctx(world());
            try {
                f->decode(asset, jsonArg(w[3]), ctx);
            } catch (const engine::DataError& e) {
                bad(std::string("value: ") + e.what());
            }
        } else if (cmd == "axis") {
            // The setting is not undone here, so it stays until a later command or the game
            // changes it.
            world().input().setAxis(w[1], static_cast<float>(number(w[2])));
        } else if (cmd == "hold") {
            if (w[2] != "true" && w[2] != "false") bad("hold needs true or false");
            world().input().setHeld(w[1], w[2] == "true");
        } else if (cmd == "wait-scene") {
            // Asynchronous loads finish on a frame of their own: run frames until the scene is active.
            const long limit = std::lround(10.0 / step_);
            // The scene is compared before the limit, so a scene that is already active runs no
            // frame, and one that becomes active on the last allowed frame still passes. The limit
            // counts game time: at the default step it is 600 frames.
            for (long i = 0; world().activeSceneName() != w[1]; ++i) {
                if (i >= limit) unmet("scene " + w[1] + " within 10 s of frames", world().activeSceneName());
                frames_.step(step_);
            }
        } else if (cmd == "load") {
            if (!world().loadScene(w[1])) bad("no scene '" + w[1] + "'");
        } else if (cmd == "timescale") {
            world().time().timeScale = static_cast<float>(number(w[1]));
        } else if (cmd == "expect-log") {
            // This check and the next two look through the whole captured log, whatever log-mark
            // was last set; the ones that use logSinceMark() do not. The captured log also
            // outlives a restart.
            if (!rt_.captured().contains(rest(line))) unmet("log line \"" + rest(line) + "\"", "none");
        } else if (cmd == "expect-log-contains") {
            if (!rt_.captured().containsSubstring(rest(line))) unmet("a log line containing \"" + rest(line) + "\"", "none");
        } else if (cmd == "expect-no-log") {
            if (rt_.captured().contains(rest(line))) unmet("no log line \"" + rest(line) + "\"", "one");
        } else if (cmd == "expect-active") {
            if (w[2] != "true" && w[2] != "false") bad("expect-active needs true or false");
            // Compares the state in the hierarchy, so an inactive parent counts too, not just the
            // object's own switch.
            const bool want = w[2] == "true";
            const bool is = object(w[1]).activeInHierarchy();
            if (is != want) unmet("'" + w[1] + "' active " + w[2], is ? "true" : "false");
        } else if (cmd == "expect-text") {
            auto* t = object(w[1]).getComponent<engine::Text>();
            if (!t) bad("'" + w[1] + "' has no Text");
            // With nothing after the path the command expects an empty text. The wanted text is
            // taken as typed, so quotes around it would be part of it.
            const std::string want = w.size() > 2 ? w[2] : "";
            if (t->text != want) unmet("text \"" + want + "\"", "\"" + t->text + "\"");
        } else if (cmd == "expect-scene") {
            if (world().activeSceneName() != w[1]) unmet("scene " + w[1], world().activeSceneName());
        } else if (cmd == "expect-timescale") {
            const double want = number(w[1]);
            // The scale is set as a float, so 0.1 comes back as about 0.1000000015; the slack
            // absorbs such differences.
            if (std::abs(world().time().timeScale - want) > 1e-6)
                unmet("time scale " + w[1], std::to_string(world().time().timeScale));
        } else if (cmd == "expect-pref") {
            if (w.size() < 3) bad("expect-pref needs a value");
            const engine::Json want = jsonArg(w[2]);
            auto& prefs = world().prefs();
            // Doubles as a flag: it stays empty when the key exists, which lets the comparison
            // run. For a missing key it already holds the text for the failure, and ok stays
            // false.
            std::string seen = prefs.hasKey(w[1]) ? "" : "no entry";
            bool ok = false;
            if (seen.empty()) {
                // The spelling of the number picks the kind of preference: 2 is read as an int,
                // 2.0 as a float.
                if (want.is_number_integer()) {
                    // The default differs from the wanted value on purpose. Expecting 3 passes 4
                    // as the default, so a getInt() that falls back to it can't look like a match.
                    ok = prefs.getInt(w[1], want.get<int>() + 1) == want.get<int>();
                    seen = std::to_string(prefs.getInt(w[1], 0));
                } else if (want.is_number()) {
                    // NAN equals nothing, itself included, so falling back to the default fails
                    // the check. Both sides are floats, so 0.1 in the script meets a stored 0.1f
                    // exactly, without slack.
                    ok = prefs.getFloat(w[1], NAN) == want.get<float>();
                    seen = std::to_string(prefs.getFloat(w[1], 0));
                } else if (want.is_string()) {
                    ok = prefs.getString(w[1], "\x01") == want.get<std::string>();
                    seen = "\"" + prefs.getString(w[1], "") + "\"";
                } else {
                    bad("expect-pref takes an int, a float or a string");
                }
            }
            if (!ok) unmet(w[1] + " = " + w[2], seen);
        } else if (cmd == "expect-field") {
            engine::Component& c = component(w[1], w[2]);
            const engine::FieldInfo* f = engine::typeInfo(c)->field(w[3]);
            if (!f) bad(w[2] + " has no field '" + w[3] + "'");
            if (w.size() < 5) bad("expect-field needs a value");
            const engine::Json want = jsonArg(w[4]);
            // Compares through JSON, so the script must write the value in the form the field's
            // encoder gives. Numbers get a slack of 1e-5; numbers inside arrays or objects are
            // compared exactly.
            const engine::Json seen = f->encode(static_cast<const void*>(&c));
            const bool same = (want.is_number() && seen.is_number()) ? std::abs(want.get<double>() - seen.get<double>()) < 1e-5
                                                                      : want == seen;
            if (!same) unmet(w[3] + " = " + want.dump(), seen.dump());
        } else if (cmd == "expect-url") {
            auto* rec = rt_.recordingBrowser();
            // This is the record HeadlessBrowser writes to, and it leaves out links that were
            // refused. Runtime makes a SystemBrowser for window runs and does not hand it this
            // record.
            const auto& urls = rec->opened();
            if (std::find(urls.begin(), urls.end(), rest(line)) == urls.end())
                unmet("URL " + rest(line) + " opened", urls.empty() ? "none" : "last " + urls.back());
        } else if (cmd == "expect-exists") {
            if (!world().findPath(w[1])) unmet("object '" + w[1] + "'", "none");
        } else if (cmd == "expect-missing") {
            if (world().findPath(w[1])) unmet("no object '" + w[1] + "'", "one");
        } else {
            runChecksAndControls(line);
        }
    }

private:
    // --- device-level input: enters as the window's events do --------------------------
    static glm::vec2 screenPoint(const std::string& x, const std::string& y) {
        // Refuses positions off the screen before they reach PlayerDevices, which takes fractions;
        // the ends 0 and 1 are allowed.
        const double fx = number(x), fy = number(y);
        if (fx < 0 || fx > 1 || fy < 0 || fy > 1) bad("a screen position is two fractions from 0 to 1, got " + x + " " + y);
        return {static_cast<float>(fx), static_cast<float>(fy)};
    }
    // The upper limit keeps script fingers apart from those PlayerDevices uses for taps, which are
    // numbered from 1000.
    static std::int64_t fingerId(const std::string& word) {
        const double id = number(word);
        if (id < 0 || id > 999 || id != std::floor(id)) bad("a finger is a whole number from 0 to 999, got " + word);
        return static_cast<std::int64_t>(id);
    }

    // True when `line` was a device command.
    bool runDevice(const ScenarioLine& line) {
        // Called first for every line, so a device command never reaches the chain in run().
        const auto& w = line.words;
        const std::string& cmd = w[0];
        using Touch = PlayerDevices::Touch;
        if (cmd == "touch-down" || cmd == "touch-move" || cmd == "touch-up") {
            const Touch phase = cmd == "touch-down" ? Touch::Down : cmd == "touch-move" ? Touch::Move : Touch::Up;
            const std::int64_t finger = fingerId(w[1]);
            // Keeps each finger's events in the order a touch screen gives: down, any number of
            // moves, up. A second down, or a move or up without a down, stops the script instead
            // of sending the game an impossible sequence.
            const bool held = frames_.devices().fingerAt(finger).has_value();
            if (phase == Touch::Down && held) bad("finger " + w[1] + " is already down");
            if (phase != Touch::Down && !held) bad("finger " + w[1] + " is not down");
            frames_.devices().touch(phase, finger, screenPoint(w[2], w[3]));
        } else if (cmd == "key-down" || cmd == "key-up") {
            if (!frames_.devices().key(w[1], cmd == "key-down")) bad("no key named '" + w[1] + "' (W, Space, Escape, E, Left, ...)");
        } else if (cmd == "mouse-move") {
            frames_.devices().mouseMove(screenPoint(w[1], w[2]));
        } else if (cmd == "mouse-down" || cmd == "mouse-up") {
            if (!frames_.devices().mouseButton(w[1], cmd == "mouse-down")) bad("a mouse button is left, middle or right, got '" + w[1] + "'");
        } else if (cmd == "tap") {
            // Finds the control by what the player reads on it, not by its path, and taps the
            // centre of its rectangle. A control that is missing, hidden or under an ad is an
            // unmet expectation, code 1, not a mistake in the script.
            const std::string label = rest(line);
            const std::optional<engine::ScreenRect> rect = frames_.devices().controlLabelled(label);
            if (!rect) unmet("a button \"" + label + "\" on screen", "none");
            frames_.devices().tap(*rect);
        } else if (cmd == "screenshot") {
            std::string error;
            if (!frames_.screenshot(w[1], &error)) bad(error);
        } else {
            // Nothing has been done to the game at this point, so run() can go on to its own
            // commands.
            return false;
        }
        return true;
    }

    // Meant for commands whose only argument is the rest of the line. The last word is then that
    // whole text, blanks and quotes included; a command standing alone gives an empty string.
    static std::string rest(const ScenarioLine& line) { return line.words.size() > 1 ? line.words.back() : ""; }
    engine::SceneObject& object(const std::string& path) {
        engine::SceneObject* o = world().findPath(path);
        // A missing object counts as an unmet expectation even for commands that act, such as
        // click or set, so they end with code 1.
        if (!o) unmet("object '" + path + "'", "none");
        return *o;
    }
    const engine::TypeInfo* typeOf(const std::string& name) {
        const engine::TypeInfo* t = engine::ContentLoader::of(world()).registry().findType(name);
        if (!t) bad("unknown component type '" + name + "'");
        return t;
    }
    // "TYPE" or "TYPE#N": the type's name and which of its components on an object, counted from 1.
    static std::pair<std::string, int> typeSpec(const std::string& spec) {
        // Splits at the last '#': "Button#2" gives {"Button", 2}, and "Button" gives {"Button",
        // 1}. Unlike in audioSource(), whatever follows the '#' must be a number.
        const auto hash = spec.rfind('#');
        if (hash == std::string::npos) return {spec, 1};
        const double n = number(spec.substr(hash + 1));
        // The upper bound keeps the value well inside the range of int for the cast below.
        if (n < 1 || n != std::floor(n) || n > 1e6) bad("'" + spec + "': the number after # counts from 1");
        return {spec.substr(0, hash), static_cast<int>(n)};
    }
    engine::Component& component(const std::string& path, const std::string& spec) {
        engine::SceneObject& o = object(path);
        const auto [typeName, nth] = typeSpec(spec);
        const engine::TypeInfo* type = typeOf(typeName);
        // Counts the components isInstance() accepts, in the order the object holds them, and
        // returns the N-th. "Button#2" on an object with one Button ends below with "2 of Button"
        // expected and 1 seen.
        int found = 0;
        for (const auto& c : o.components())
            if (type->isInstance(*c) && ++found == nth) return *c;
        unmet("'" + path + "' with " + (nth == 1 ? "a " + typeName : std::to_string(nth) + " of " + typeName),
              found == 0 ? "none" : std::to_string(found));
    }

    engine::World& world() { return rt_.world(); }  // restart replaces the world

    // Sound, poses, data, the log since the mark, preferences, addresses, ads
    // and quitting; holding loads and restarting the run. Defined below.
    void runChecksAndControls(const ScenarioLine& line);
    // Takes the same "PATH#N" text as its definition below; the path part goes through object(),
    // so a missing object is unmet too.
    engine::AudioSource& audioSource(const std::string& path);
    // Each call asks for the entries anew, so lines logged since the last check are included.
    std::vector<engine::LogEntry> logSinceMark() const { return rt_.captured().since(logMark_); }

    Runtime& rt_;
    Frames& frames_;
    // In seconds. It keeps its value through a restart, as does the log mark, because the Runner
    // outlives the world.
    double step_ = 1.0 / 60.0;
    std::size_t logMark_ = 0;  // the log lines the log checks look at start here
};


// --- Checks on sound, poses, data, the log, preferences, addresses and ads;
// --- holding loads and restarting the run. Kept apart from the commands above.

bool truthWord(const std::string& word, const char* command) {
    if (word != "true" && word != "false") bad(std::string(command) + " needs true or false");
    return word == "true";
}

const char* yesNo(bool b) { return b ? "true" : "false"; }

// Half of the last digit shown is the cut: -0.0004 becomes 0.000, while -0.0006 prints as -0.001.
std::string fixed3(double v) {
    if (std::abs(v) < 5e-4) v = 0.0;  // no "-0.000"
    std::ostringstream o;
    o.setf(std::ios::fixed);
    o.precision(3);
    o << v;
    return o.str();
}

// Appended piece by piece: GCC 12's -O3 restrict warning misfires on a chain of operator+.
std::string vec3Text(glm::vec3 v) {
    std::string s = "(";
    s += fixed3(v.x);
    s += ", ";
    s += fixed3(v.y);
    s += ", ";
    s += fixed3(v.z);
    s += ")";
    return s;
}

// Numbers compare with a little slack (fields keep floats); everything else exactly.
bool sameJson(const engine::Json& want, const engine::Json& seen) {
    // A float field holding 0.1 encodes to a double about 1.5e-9 away from the script's 0.1, well
    // inside the slack. Numbers nested in arrays or objects do not get it.
    if (want.is_number() && seen.is_number()) return std::abs(want.get<double>() - seen.get<double>()) < 1e-5;
    return want == seen;
}

engine::LogLevel levelNamed(const std::string& word) {
    if (word == "info") return engine::LogLevel::Info;
    if (word == "warning") return engine::LogLevel::Warning;
    if (word == "error") return engine::LogLevel::Error;
    bad("log level must be info, warning or error, not '" + word + "'");
}

// The offline ad networks' records: what a script can ask of each kind.
engine::Json adRecord(const std::string& kind, const std::string& field) {
    // With no networks installed both pointers stay null, and the check fails as unmet for a known
    // kind of ad.
    adnet::Networks* installed = adnet::installedNetworks();
    adnet::OfflineBannerNetwork* banners = installed ? installed->offlineBanner() : nullptr;
    adnet::OfflineVideoNetwork* videos = installed ? installed->offlineVideo() : nullptr;
    // Sums requests and shows over all records of a kind, while placement comes from the last
    // record only. Two records with 1 and 2 requests answer 3 for "requests" and 2 for "count".
    const auto totals = [&](const std::vector<adnet::AdRecord>& records) -> engine::Json {
        int requests = 0, shows = 0;
        for (const auto& r : records) {
            requests += r.requests;
            shows += r.shows;
        }
        // Null is a real answer here: no ad has been recorded yet, and a script can expect it by
        // writing null.
        if (field == "placement") return records.empty() ? engine::Json(nullptr) : engine::Json(records.back().placement);
        if (field == "count") return static_cast<int>(records.size());
        if (field == "requests") return requests;
        if (field == "shows") return shows;
        return engine::Json();
    };
    engine::Json seen;
    if (kind == "banner") {
        if (!banners) unmet("the offline banner network", "none");
        // Whether a banner is shown now is asked of the network; the other fields are worked out
        // from its records.
        seen = field == "shown" ? engine::Json(banners->bannerShown()) : totals(banners->bannerViews());
    } else if (kind == "interstitial") {
        if (!banners) unmet("the offline banner network", "none");
        seen = field == "showing" ? engine::Json(banners->interstitialShowing()) : totals(banners->interstitials());
    } else if (kind == "video") {
        if (!videos) unmet("the offline video network", "none");
        const auto& shown = videos->shown();
        // The video network is asked for a list of placements, so "shows" is the length of that
        // list. A field not named here leaves seen null and is refused below.
        if (field == "placement") seen = shown.empty() ? engine::Json(nullptr) : engine::Json(shown.back());
        else if (field == "shows") seen = static_cast<int>(shown.size());
        else if (field == "showing") seen = videos->screen().showing;
    } else {
        bad("ad kind must be banner, interstitial or video, not '" + kind + "'");
    }
    // Null stands for an unknown field, except for placement, where it means that there has been
    // no ad.
    if (seen.is_null() && field != "placement")
        bad("no field '" + field + "' for " + kind + " ads (placement, count, requests, shows, " +
            (kind == "video" ? "showing)" : kind == "banner" ? "shown)" : "showing)"));
    return seen;
}

// "PATH" or "PATH#N": the first (or N-th, from 1) audio source on the object.
engine::AudioSource& Runner::audioSource(const std::string& spec) {
    std::string path = spec;
    int nth = 1;
    const auto hash = spec.rfind('#');
    // The '#' counts as a selector only when digits alone follow it. "Radio#2" is the second
    // source on Radio, while "Radio#" or "Radio #A" is taken whole as a path.
    if (hash != std::string::npos && hash + 1 < spec.size() &&
        std::all_of(spec.begin() + static_cast<std::ptrdiff_t>(hash) + 1, spec.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        path = spec.substr(0, hash);
        nth = static_cast<int>(number(spec.substr(hash + 1)));
    }
    // Counts only audio sources, so other components between them do not shift the number.
    int found = 0;
    for (const auto& c : object(path).components())
        if (auto* source = dynamic_cast<engine::AudioSource*>(c.get()); source && ++found == nth) return *source;
    unmet("'" + path + "' with " + (nth == 1 ? std::string("an AudioSource") : std::to_string(nth) + " AudioSources"),
          std::to_string(found));
}

// Takes what runDevice() and run() did not recognise. The chain has no final else: a command that
// has a row in kCommands but no branch would do nothing and count as met.
void Runner::runChecksAndControls(const ScenarioLine& line) {
    const auto& w = line.words;
    const std::string& cmd = w[0];
    if (cmd == "expect-playing" || cmd == "expect-paused") {
        // The word is checked before the source is looked up, so a misspelt true or false is
        // reported as a script error whatever the scene holds.
        const bool want = truthWord(w[2], cmd.c_str());
        const engine::AudioSource& source = audioSource(w[1]);
        const bool is = cmd == "expect-playing" ? source.isPlaying() : source.isPaused();
        if (is != want) unmet("'" + w[1] + "' " + (cmd == "expect-playing" ? "playing " : "paused ") + w[2], yesNo(is));
    } else if (cmd == "expect-audio-time") {
        const double want = number(w[2]);
        // In seconds, and inclusive. The default of 0.05 s is three frames at the default step.
        const double tolerance = w.size() > 3 ? number(w[3]) : 0.05;
        const double is = audioSource(w[1]).time();
        if (std::abs(is - want) > tolerance) unmet("'" + w[1] + "' at " + w[2] + " s (within " + fixed3(tolerance) + ")", fixed3(is) + " s");
    } else if (cmd == "expect-enabled") {
        const bool want = truthWord(w[3], "expect enabled");
        const bool is = component(w[1], w[2]).enabled();
        if (is != want) unmet("'" + w[1] + "' " + w[2] + " enabled " + w[3], yesNo(is));
    } else if (cmd == "expect-position" || cmd == "expect-rotation") {
        const glm::vec3 want(number(w[2]), number(w[3]), number(w[4]));
        engine::SceneObject& o = object(w[1]);
        if (cmd == "expect-position") {
            // A straight-line distance in world space, not a limit for each axis: being off by
            // 0.008 in both x and y is 0.0113 away and fails the default.
            const double tolerance = w.size() > 5 ? number(w[5]) : 0.01;
            const glm::vec3 is = o.worldPosition();
            if (glm::distance(is, want) > tolerance) unmet("'" + w[1] + "' at " + vec3Text(want), vec3Text(is));
        } else {
            // Compared as rotations, so 360 and 0, or other Euler spellings of one turn, agree.
            const double tolerance = w.size() > 5 ? number(w[5]) : 0.5;
            const glm::quat is = o.worldRotation();
            // The dot product of two unit quaternions is the cosine of half the angle between
            // them. abs() is needed because q and -q are the same turn, and min() keeps rounding
            // from pushing acos() out of its domain. Wanting 90 degrees about one axis from an
            // unturned object gives 0.7071, so acos() gives 45 and off is 90.
            const float cosHalf = std::min(1.0f, std::abs(glm::dot(is, engine::fromEulerDegrees(want))));
            const double off = glm::degrees(2.0 * std::acos(static_cast<double>(cosHalf)));
            if (off > tolerance) unmet("'" + w[1] + "' turned " + vec3Text(want) + " degrees", vec3Text(engine::toEulerDegrees(is)));
        }
    } else if (cmd == "expect-asset") {
        std::type_index type = typeid(void);
        const void* asset = world().loadedAsset(w[1], &type);
        // Unlike in the asset command, an asset that is not loaded is an unmet expectation here
        // and gives code 1.
        if (!asset) unmet("asset '" + w[1] + "' loaded", "not loaded");
        const engine::RecordInfo* info = engine::ContentLoader::of(world()).registry().findRecord(type);
        const engine::FieldInfo* f = info ? info->field(w[2]) : nullptr;
        if (!f) bad("asset '" + w[1] + "' has no field '" + w[2] + "'");
        if (w.size() < 4) bad("expect asset needs a value");
        const engine::Json want = jsonArg(w[3]);
        const engine::Json seen = f->encode(asset);
        if (!sameJson(want, seen)) unmet(w[2] + " = " + want.dump(), seen.dump());
    } else if (cmd == "expect-log-count") {
        const double want = number(w[2]);
        if (want < 0 || want != std::floor(want)) bad("expect log-count needs a whole number");
        long seen = 0;
        // Counts lines, not occurrences: a line that holds the text twice adds 1. The text is a
        // single word of the script, so one with blanks needs double quotes.
        for (const auto& e : logSinceMark()) seen += e.message.find(w[1]) != std::string::npos;
        if (seen != static_cast<long>(want)) unmet(w[2] + " log lines containing \"" + w[1] + "\"", std::to_string(seen));
    } else if (cmd == "expect-log-order") {
        if (w.size() < 2) bad("expect log-order needs texts separated by ||");
        std::vector<std::string> texts;
        // Cuts the text at each "||" and trims the parts: "a || b" gives "a" and "b". With "||" at
        // the very end, from equals the length, substr() gives an empty part and the command is
        // refused.
        for (std::size_t from = 0;;) {
            const std::size_t bar = w[1].find("||", from);
            std::string part = w[1].substr(from, bar == std::string::npos ? std::string::npos : bar - from);
            // For a part of blanks only, find_first_not_of() gives npos and everything is erased;
            // in the next line npos + 1 wraps to 0, which is harmless on the empty string.
            part.erase(0, part.find_first_not_of(" \t"));
            part.erase(part.find_last_not_of(" \t") + 1);
            if (part.empty()) bad("expect log-order has an empty text between ||");
            texts.push_back(part);
            if (bar == std::string::npos) break;
            from = bar + 2;
        }
        const auto entries = logSinceMark();
        // Moves forward only. Each text takes the earliest line left that contains it, which
        // leaves the most lines for the texts after it, so a valid order is never missed.
        std::size_t next = 0;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            while (next < entries.size() && entries[next].message.find(texts[i]) == std::string::npos) ++next;
            if (next == entries.size()) {
                // Only picks the wording. With the log lines A, B and the texts "B || A", B
                // matches the second line, nothing is left for A, and the message says it was seen
                // only before.
                const bool anywhere = std::any_of(entries.begin(), entries.end(),
                                                  [&](const engine::LogEntry& e) { return e.message.find(texts[i]) != std::string::npos; });
                unmet("\"" + texts[i] + "\" logged" + (i ? " after \"" + texts[i - 1] + "\"" : ""),
                      anywhere ? "it only before" : "it not at all");
            }
            // Steps past the matched line, so one line can't satisfy two texts; "a || a" needs two
            // lines.
            ++next;
        }
    } else if (cmd == "expect-log-level") {
        const engine::LogLevel want = levelNamed(w[1]);
        if (w.size() < 3) bad("expect log-level needs a text");
        std::string levels;
        for (const auto& e : logSinceMark()) {
            if (e.message.find(w[2]) == std::string::npos) continue;
            // One matching line at the wanted level is enough, even if others hold the text at
            // another level. Those others are collected only for the failure message.
            if (e.level == want) return;
            levels += std::string(levels.empty() ? "" : ", ") + engine::toString(e.level);
        }
        unmet("a " + w[1] + " line containing \"" + w[2] + "\"", levels.empty() ? "no such line" : "it at " + levels);
    } else if (cmd == "expect-no-errors") {
        for (const auto& e : logSinceMark())
            if (e.level == engine::LogLevel::Error) unmet("no error in the log", "\"" + e.message + "\"");
    } else if (cmd == "log-mark") {
        // Moves the start of the log checks to the present; earlier lines stay in the capture and
        // are still seen by expect-log.
        logMark_ = rt_.captured().size();
    } else if (cmd == "expect-no-pref") {
        if (world().prefs().hasKey(w[1])) unmet("no preference " + w[1], "one");
    } else if (cmd == "expect-no-url" || cmd == "expect-urls") {
        const auto& urls = rt_.recordingBrowser()->opened();
        // expect-no-url is the same check with a wanted count of 0. The count runs from the start
        // of the game or the last restart, which clears the record; log-mark has no effect on it.
        const double want = cmd == "expect-urls" ? number(w[1]) : 0;
        if (want < 0 || want != std::floor(want)) bad("expect urls needs a whole number");
        if (urls.size() != static_cast<std::size_t>(want))
            unmet(std::to_string(static_cast<long>(want)) + " addresses opened",
                  std::to_string(urls.size()) + (urls.empty() ? "" : ", last " + urls.back()));
    } else if (cmd == "expect-count") {
        const double want = number(w[2]);
        if (want < 0 || want != std::floor(want)) bad("expect count needs a whole number");
        long seen = 0;
        // Compares the object's own name, not a path. Objects waiting to be removed are left out,
        // while inactive ones are counted.
        for (const auto& o : world().objects()) seen += o->name == w[1] && !o->removalPending();
        if (seen != static_cast<long>(want)) unmet(w[2] + " objects named '" + w[1] + "'", std::to_string(seen));
    } else if (cmd == "expect-ad") {
        if (w.size() < 4) bad("expect ad needs a value");
        const engine::Json want = jsonArg(w[3]);
        const engine::Json seen = adRecord(w[1], w[2]);
        if (!sameJson(want, seen)) unmet(w[1] + " " + w[2] + " " + want.dump(), seen.dump());
    } else if (cmd == "expect-quit") {
        // The flag is part of the device state, which a restart resets along with the rest.
        if (!world().device().quitRequested) unmet("the game asked to quit", "not asked");
    } else if (cmd == "load-progress") {
        // The size tests catch a stray or missing number, since the parser lets one optional word
        // follow any of the three forms.
        if (w[1] == "hold" && w.size() == 2) {
            world().holdSceneLoads();
        } else if (w[1] == "release" && w.size() == 2) {
            world().releaseSceneLoads();
        } else if (w[1] == "set" && w.size() == 3) {
            const double p = number(w[2]);
            if (p < 0 || p > 1) bad("load-progress set needs a progress from 0 to 1");
            world().holdSceneLoads(static_cast<float>(p));
        } else {
            bad("load-progress takes hold, release or set F");
        }
    } else if (cmd == "restart") {
        std::string error;
        if (!rt_.restart(&error)) bad("restart: " + error);
        // The old world is gone once restart() returns, so Frames has to be given the new one
        // before another frame runs. References to objects must not be kept across this command;
        // the Runner looks them up for each line.
        frames_.worldReplaced(world());
    }
}

} // namespace

namespace {

// Splits a line into words: blanks separate them, and a word in double quotes
// may hold blanks ("(singleton) SoundManager"). Reads from `at`; false at the
// end of the line, or with *error on a bad quote.
bool nextWord(const std::string& line, std::size_t& at, std::string& word, std::string* error) {
    // Leaves `at` just behind the word read, or at the end of the line when only blanks are left,
    // so repeated calls walk through the line. An end of line leaves *error untouched, which is
    // how callers tell it from a bad quote.
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) {
        at = line.size();
        return false;
    }
    if (line[at] != '"') {
        // Without a blank after the word, find_first_of() gives npos, and min() turns that into
        // the line's length. A quote inside such a word is an ordinary character.
        const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
        word = line.substr(at, end - at);
        at = end;
        return true;
    }
    const std::size_t close = line.find('"', at + 1);
    if (close == std::string::npos) {
        *error = "a quote that is not closed";
        return false;
    }
    // Refuses text glued to a closing quote, as in "Sound Manager"x, instead of splitting it into
    // two words.
    if (close + 1 < line.size() && line[close + 1] != ' ' && line[close + 1] != '\t') {
        *error = "a closing quote must end its word";
        return false;
    }
    word = line.substr(at + 1, close - at - 1);
    if (word.empty()) {
        *error = "an empty quoted word";
        return false;
    }
    at = close + 1;
    return true;
}

} // namespace

// Appends to out without clearing it, and checks the whole script before anything runs. On an
// error the lines read so far stay in out, so callers must go by the return value.
bool parseScenario(const std::string& text, const std::string& label, std::vector<ScenarioLine>& out, std::string* error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // std::getline removes only the line feed. A script with CRLF line ends would otherwise
        // carry the '\r' into its last word or its rest of the line.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::size_t start = raw.find_first_not_of(" \t");
        // A '#' starts a comment only as the first character that is not blank; later in a line it
        // is part of a word, as in "Button#2".
        if (start == std::string::npos || raw[start] == '#') continue;
        // Positions used below count within this trimmed text, not within raw. The number counts
        // blank and comment lines too, so it matches the file in an editor.
        ScenarioLine line{number, raw.substr(start), {}};
        const std::string where = label + ":" + std::to_string(number) + ": ";
        std::size_t at = 0;
        std::string word, problem;
        nextWord(line.text, at, word, &problem);
        // Joins at most one word: "expect log-count boom 2" becomes "expect-log-count", while
        // "expect log count" becomes "expect-log" looking for the text "count".
        if (joinsNextWord(word)) {
            std::string what;
            if (nextWord(line.text, at, what, &problem)) word += "-" + what;
        }
        const CommandShape* shape = shapeOf(word);
        if (!shape) {
            *error = where + "unknown command '" + word + "'";
            return false;
        }
        line.words.push_back(word);
        for (int i = 0; i < shape->fixedWords; ++i) {
            // An empty problem means that the line ended too early, which gives for example
            // "'touch-down' needs 3 arguments"; otherwise nextWord() has named the bad quote.
            if (!nextWord(line.text, at, word, &problem)) {
                *error = where + (problem.empty() ? "'" + std::string(shape->name) + "' needs " +
                                                        std::to_string(shape->fixedWords) +
                                                        (shape->restOfLine || shape->optionalWords ? " or more" : "") + " arguments"
                                                  : problem);
                return false;
            }
            line.words.push_back(word);
        }
        if (shape->restOfLine) {
            const auto first = line.text.find_first_not_of(" \t", at);
            // Taken as typed, quotes and trailing blanks included. The JSON arguments depend on
            // this: a string value keeps the quotes jsonArg() needs. Nothing is pushed when the
            // text is missing, so the commands decide whether they can do without it.
            if (first != std::string::npos) line.words.push_back(line.text.substr(first));
            out.push_back(std::move(line));
            continue;
        }
        for (int i = 0; i < shape->optionalWords && nextWord(line.text, at, word, &problem); ++i) line.words.push_back(word);
        // Looks for one word more than allowed. A bad quote found here or among the optional words
        // sets problem as well, so the test below covers both.
        if (problem.empty() && nextWord(line.text, at, word, &problem)) problem = "too many arguments for '" + std::string(shape->name) + "'";
        if (!problem.empty()) {
            *error = where + problem;
            return false;
        }
        out.push_back(std::move(line));
    }
    return true;
}

bool readScenario(const std::string& file, std::vector<ScenarioLine>& out, std::string* error) {
    // A folder opens as a stream that reads nothing, which would pass as a script of no commands.
    std::error_code ec;
    // A file that does not exist goes on to the stream, which reports it when it fails to open.
    // The overloads with an error code are used so that file system errors do not throw.
    if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec)) {
        *error = "cannot read the script '" + file + "': it is not a regular file";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *error = "cannot read the script '" + file + "'";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        *error = "cannot read the script '" + file + "'";
        return false;
    }
    // The path serves as the label in error messages. A file that is empty or holds only comments
    // gives no commands and succeeds.
    return parseScenario(ss.str(), file, out, error);
}

// Returns 0 when every line succeeded, else the code of the first failure, 1 or 2; the lines after
// it are not run. Exceptions other than Failure are not caught here and reach the caller.
int runScenario(Runtime& runtime, Frames& frames, const std::string& label, const std::vector<ScenarioLine>& lines) {
    // Made once, outside the loop, so that the step length and the log mark carry over from line
    // to line.
    Runner runner(runtime, frames);
    for (const ScenarioLine& line : lines) {
        try {
            runner.run(line);
        } catch (const Failure& f) {
            // Shows the line as the script has it, with the reason below, in the "label:number:"
            // form the parser's errors use as well.
            std::cerr << label << ":" << line.number << ": " << line.text << "\n  " << f.what() << "\n";
            return f.code;
        }
    }
    std::cout << label << ": " << lines.size() << " commands, all expectations met\n";
    return 0;
}

} // namespace app
