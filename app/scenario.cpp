// Scenario scripts: the command table, and reading and running a script.
// Sections:
//   1. The command table: every command, its arguments, what it does, its handler
//   2. Reading a script: words, quotes, arguments checked against the table
//   3. Running a script; the table as Markdown
// The handlers and the arguments' shapes are in scenario_runner.h/.cpp.
#include "scenario.h"
#include "scenario_runner.h"

#include "touch/virtual_buttons.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace app {

using namespace script;

// --- 1. The command table ------------------------------------------------------------------

// One row per command: its name as a script writes it (one word, or two: "expect log"),
// its arguments, what it does (the README's table), and its handler. A Text or
// Json argument takes the rest of the line, so it comes last.
struct ScenarioCommand {
    // A two-word name holds exactly one space: readCommand() joins the two words it read with one,
    // so `expect   log` in a script still finds "expect log". Names must be unique, because
    // commandNamed() stops at the first match.
    std::string name;
    // In the order a script writes them. An optional one may only be followed by other optional
    // ones, since readArgs() stops at the first optional argument the line does not give.
    std::vector<Param> params;
    // Markdown text for scenarioCommandTable(), which escapes bars itself, so write them plainly
    // here.
    std::string help;
    // Called by runScenario() on its one Runner, with arguments that already passed readArgs().
    // Rows may share a handler: `pad axis` and `pad trigger` both run padAxis and differ only in
    // the names and range they accept.
    void (Runner::*run)(const Args&);
};

namespace {

// Copies the views into strings, so a row can list the constants of touch/virtual_buttons.h as its
// allowed words and follows them when their spelling changes.
std::vector<std::string> names(std::initializer_list<std::string_view> list) { return {list.begin(), list.end()}; }

// Built on the first call and never changed afterwards. That matters beyond speed: every parsed
// ScenarioLine keeps a pointer to its row, so the vector must not grow or move once a script has
// been read.
const std::vector<ScenarioCommand>& commands() {
    // Built by a lambda that runs once, so that parameters used by several rows can be named first
    // and the table itself can stay const.
    static const std::vector<ScenarioCommand> table = [] {
        // A path is a single word, so an object path with blanks in it has to be quoted in the
        // script.
        const Param path = word("PATH");
        // Shared by `press` and `hold`, so both take the same set of virtual buttons.
        const Param button =
            oneOf("BUTTON", names({touch::kFire, touch::kUse, touch::kBackKey, touch::kAim, touch::kTouchLook}));
        // Fractions of the screen, as PlayerDevices takes its positions, so a script does not
        // depend on the resolution it runs at.
        const Param screenX = number("X", 0, 1), screenY = number("Y", 0, 1);
        // The three numbers of a position or a rotation, used one by one in the rows `expect
        // position` and `expect rotation`.
        const Param far[] = {number("X", -kFar, kFar), number("Y", -kFar, kFar), number("Z", -kFar, kFar)};
        return std::vector<ScenarioCommand>{
            {"step", {number("S", 1e-4, 1)}, "fixed frame step in seconds (default 1/60)", &Runner::step},
            {"frames", {count("N", 1e7)}, "run N frames", &Runner::frames},
            {"seconds", {number("S", 0, 1e5)}, "run S seconds of frames", &Runner::seconds},
            {"press",
             {button},
             "virtual button (`Fire1`, `Use`, `Escape`, `Aim`) pressed in the next frame",
             &Runner::press},
            {"hold", {button, truth("HELD")}, "hold or release a virtual button until changed", &Runner::hold},
            {"axis",
             {oneOf("AXIS", names({touch::kMoveX, touch::kMoveY, touch::kLookX, touch::kLookY})),
              number("VALUE", -1000, 1000)},
             "set an input axis until changed (`Vertical 1` walks forward; `\"Mouse X\" 5` turns)",
             &Runner::axis},
            {"click", {path}, "click the button at PATH; fails unless it is active and interactable", &Runner::click},
            {"call",
             {path, word("TYPE"), word("OP"), optional(json("ARG"))},
             "invoke a bound operation (ARG is JSON: `3`, `\"text\"`, `\"Path/To/Object\"`; only an operation that "
             "takes one)",
             &Runner::call},
            {"set", {path, word("TYPE"), word("FIELD"), json("JSON")}, "set a component field", &Runner::set},
            {"asset",
             {word("FILE"), word("FIELD"), json("JSON")},
             "set a field of a loaded asset, e.g. `asset assets/player_data.json levelChosen 3`",
             &Runner::asset},
            {"load", {word("SCENE")}, "request a scene load", &Runner::load},
            {"timescale", {number("X", 0, 100)}, "set the time scale (0 to 100)", &Runner::timescale},
            {"wait scene",
             {word("NAME")},
             "run frames until NAME is active, at most 10 s of them: for asynchronous loads",
             &Runner::waitScene},
            {"expect log", {text("TEXT")}, "a debug log line that is TEXT", &Runner::expectLog},
            {"expect log-contains", {text("TEXT")}, "a debug log line containing TEXT", &Runner::expectLogContains},
            {"expect no-log", {text("TEXT")}, "no debug log line that is TEXT", &Runner::expectNoLog},
            {"expect active",
             {path, truth("ACTIVE")},
             "an object's active state (with its parents)",
             &Runner::expectActive},
            {"expect text",
             {path, optional(text("TEXT"))},
             "a label's text (the rest of the line; none: empty)",
             &Runner::expectText},
            {"expect scene", {word("NAME")}, "the active scene", &Runner::expectScene},
            {"expect timescale", {number("X", 0, 100)}, "the time scale", &Runner::expectTimescale},
            {"expect pref",
             {word("KEY"), json("JSON")},
             "a preference value (`1`, `1.5`, `\"True\"`)",
             &Runner::expectPref},
            {"expect field",
             {path, word("TYPE"), word("FIELD"), json("JSON")},
             "a component field's value",
             &Runner::expectField},
            {"expect url", {text("URL")}, "an address opened in the browser", &Runner::expectUrl},
            {"expect exists", {path}, "an object is there", &Runner::expectExists},
            {"expect missing", {path}, "no object is there", &Runner::expectMissing},
            {"expect playing",
             {path, truth("STATE")},
             "an audio source's playback state (the first source on PATH; `PATH#2` the second)",
             &Runner::expectPlaying},
            {"expect paused",
             {path, truth("STATE")},
             "an audio source's paused state (as `expect playing`)",
             &Runner::expectPaused},
            {"expect audio-time",
             {path, number("SECONDS", 0, 1e5), optional(number("TOLERANCE", 0, 1e5))},
             "the source's playback position (tolerance 0.05 s unless given)",
             &Runner::expectAudioTime},
            {"expect enabled",
             {path, word("TYPE"), truth("ENABLED")},
             "a component's enabled flag, e.g. `expect enabled CameraRig AudioListener false`",
             &Runner::expectEnabled},
            {"expect position",
             {path, far[0], far[1], far[2], optional(number("TOLERANCE", 0, kFar))},
             "the world position (tolerance 0.01 unless given)",
             &Runner::expectPosition},
            {"expect rotation",
             {path, far[0], far[1], far[2], optional(number("TOLERANCE", 0, 360))},
             "the world rotation in Euler degrees, compared as a turn (0.5 degrees unless given)",
             &Runner::expectRotation},
            {"expect asset",
             {word("FILE"), word("FIELD"), json("JSON")},
             "a field of a loaded data asset, e.g. `expect asset assets/player_data.json levelUnlocked 2`",
             &Runner::expectAsset},
            {"log mark",
             {},
             "the log checks below look only at lines written from here on (at first: since the script started)",
             &Runner::logMark},
            {"expect log-count",
             {word("TEXT"), count("N")},
             "exactly N log lines contain TEXT",
             &Runner::expectLogCount},
            {"expect log-order",
             {text("TEXTS", "TEXT1 || TEXT2 || ...")},
             "a line containing each text, each after the one before",
             &Runner::expectLogOrder},
            {"expect log-level",
             {oneOf("LEVEL", {"info", "warning", "error"}, true), text("TEXT")},
             "a line containing TEXT at that level",
             &Runner::expectLogLevel},
            {"expect no-errors", {}, "no error-level line", &Runner::expectNoErrors},
            {"expect no-pref", {word("KEY")}, "the preference store has no entry KEY", &Runner::expectNoPref},
            {"expect no-url", {}, "no address opened in the browser in this run", &Runner::expectNoUrl},
            {"expect urls", {count("N")}, "exactly N addresses opened in the browser in this run", &Runner::expectUrls},
            {"expect count",
             {word("NAME"), count("N")},
             "N objects named NAME in the open scenes, active or not",
             &Runner::expectCount},
            {"expect ad",
             {oneOf("KIND", {"banner", "interstitial", "video"}), word("FIELD"), json("JSON")},
             "the offline ad networks' records. KIND `banner`: `placement` (of the last banner view made), `count`, "
             "`requests`, "
             "`shows`, `shown` (on screen); `interstitial`: the same with `showing`; `video`: `placement` (of the last "
             "video "
             "shown), `shows`, `showing`. E.g. `expect ad video shows 0`",
             &Runner::expectAd},
            {"expect quit", {}, "the game asked to quit", &Runner::expectQuit},
            {"load-progress hold",
             {},
             "hold asynchronous scene loads: a held load does not activate and reports its progress as it was",
             &Runner::holdLoads},
            {"load-progress set",
             {number("F", 0, 1)},
             "hold them, reporting progress F (0 to 1), so a loading bar can be checked",
             &Runner::setLoadProgress},
            {"load-progress release", {}, "let held loads finish", &Runner::releaseLoads},
            {"restart",
             {},
             "end the run as quitting would (objects removed, preferences saved) and start a new one in the same "
             "process on the "
             "same preference folder: what survives is what was saved",
             &Runner::restart},
            {"touch",
             {oneOf("PHASE", {"down", "move", "up"}, true), count("ID", 999), screenX, screenY},
             "finger ID on the touch screen at X, Y (fractions of the screen from its top-left corner)",
             &Runner::touch},
            {"mouse move", {screenX, screenY}, "the mouse to X, Y (fractions of the screen)", &Runner::mouseMove},
            {"mouse",
             {oneOf("PHASE", {"down", "up"}, true), oneOf("BUTTON", {"left", "middle", "right"}, true)},
             "press or release a mouse button where the mouse is",
             &Runner::mouseButton},
            {"key",
             {oneOf("PHASE", {"down", "up"}, true), word("NAME")},
             "a key by its name: `W`, `A`, `Space`, `E`, `Escape`, `Left`, ...",
             &Runner::key},
            {"tap",
             {text("TEXT")},
             "a finger's tap at the centre of the shown, interactable button labelled TEXT; fails when none is on "
             "screen",
             &Runner::tap},
            {"tap-on",
             {word("PATH")},
             "a finger's tap at the centre of the object PATH as it is drawn, for a control whose label is not its own "
             "(a "
             "setting's `-` and `+`); what lies on top there takes it; fails when PATH is not on screen",
             &Runner::tapOn},
            {"pad connect",
             {},
             "plug a game controller in (SDL's virtual pad, with rumble): SDL announces it as it does a real one",
             &Runner::padConnect},
            {"pad disconnect", {}, "pull the pad out", &Runner::padDisconnect},
            {"pad button",
             {oneOf("NAME", PlayerDevices::padButtonNames()), oneOf("PHASE", {"down", "up"}, true)},
             "press or release a pad button by SDL's name: `a`, `b`, `x`, `y`, `start`, `dpup`, `dpdown`, `dpleft`, "
             "`dpright`, "
             "`rightstick`, ...",
             &Runner::padButton},
            {"pad axis",
             {oneOf("NAME", {"leftx", "lefty", "rightx", "righty"}, true), number("VALUE", -1, 1)},
             "hold a pad stick's axis at VALUE (-1 to 1, right and down positive) until changed",
             &Runner::padAxis},
            {"pad trigger",
             {oneOf("NAME", {"lefttrigger", "righttrigger"}, true), number("VALUE", 0, 1)},
             "hold a pad trigger pulled VALUE of the way (0 released, 1 fully) until changed",
             &Runner::padAxis},
            {"screenshot", {word("FILE")}, "save what is on screen as a PNG (window runs only)", &Runner::screenshot},
            {"autoplay",
             {oneOf("DEVICE", {"touch", "mouse", "pad"}), oneOf("SKILL", {"novice", "thumb", "expert"}),
              optional(count("SEED", 4e9))},
             "the bot plays the mission on screen to its outcome by DEVICE alone (touches, mouse and keys, or the "
             "pad), seeing only "
             "the screen, as `--autoplay` does (at most 300 s of game time); the script goes on at the result panel",
             &Runner::autoplay},
        };
    }();
    return table;
}

// Exact, case-sensitive match; null when no row has that name. The pointer stays valid as long as
// the program runs, because the table is static and const.
const ScenarioCommand* commandNamed(std::string_view name) {
    for (const auto& c : commands())
        if (c.name == name) return &c;
    return nullptr;
}

// Whether some command consists of `first`, a space and more. The space is what counts: "expect"
// and "mouse" qualify, while "load" does not, although "load-progress hold" begins with it. The
// size test comes first so that the index after the prefix is inside the name. Only the wording of
// an error depends on the answer.
bool startsTwoWordCommand(std::string_view first) {
    for (const auto& c : commands())
        if (c.name.size() > first.size() && c.name.starts_with(first) && c.name[first.size()] == ' ') return true;
    return false;
}

// The command's usage line, its optional arguments in square brackets, as in `call PATH TYPE OP
// [ARG]`. It serves both the error messages of readArgs() and the Markdown table, so the two
// cannot disagree.
std::string syntax(const ScenarioCommand& c) {
    std::string s = c.name;
    for (const Param& p : c.params) s += " " + (p.optional ? "[" + p.shown() + "]" : p.shown());
    return s;
}

// --- 2. Reading a script --------------------------------------------------------------------

// One quoting rule for every command: blanks separate words, and a word in
// double quotes may hold blanks (the quotes are not part of it). Reads from
// `at`; false at the end of the line, or with *error on a bad quote.
bool nextWord(const std::string& line, std::size_t& at, std::string& word, std::string* error) {
    // Starting at or past the end is fine: the search then finds nothing, and the call reports the
    // end of the line.
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) {
        // Left at the end rather than at npos, so that a further call, or restOf(), can take `at`
        // as it is and finds nothing again.
        at = line.size();
        return false;
    }
    // Only a quote at the start of a word opens a quoted one; in `a"b` the quote is an ordinary
    // character of the word.
    if (line[at] != '"') {
        // The last word has no blank after it: the search gives npos, the largest value there is,
        // and min() turns that into the line's end.
        const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
        word = line.substr(at, end - at);
        at = end;
        return true;
    }
    // The next quote always closes the word. There is no escape, so a quoted word can never
    // contain a quote; lineText() relies on that.
    const std::size_t close = line.find('"', at + 1);
    if (close == std::string::npos) {
        *error = "a quote that is not closed";
        return false;
    }
    // Refuses `"a"b`, which would otherwise fall apart into two words with no blank between them.
    if (close + 1 < line.size() && line[close + 1] != ' ' && line[close + 1] != '\t') {
        *error = "a closing quote must end its word";
        return false;
    }
    // For `"a b" c` read from 0, `close` is 4: the word is the 3 characters from 1, `a b`, and
    // `at` moves on to 5, the blank before `c`.
    word = line.substr(at + 1, close - at - 1);
    // Together with the unquoted case, which has at least one character, this makes every word
    // returned non-empty. lineText() looks at an argument's first and last character without
    // checking.
    if (word.empty()) {
        *error = "an empty quoted word";
        return false;
    }
    at = close + 1;
    return true;
}

// The rest of the line from `at`, without its blanks at either end.
std::string restOf(const std::string& line, std::size_t& at) {
    // `last` is searched from the end of the whole line, which is enough: if a non-blank exists
    // from `at` on, the last one cannot lie before it. With `tap  Play ` and `at` 3, `first` is 5
    // and `last` is 8, which gives `Play`. With only blanks left the result is empty.
    const std::size_t first = line.find_first_not_of(" \t", at);
    const std::size_t last = line.find_last_not_of(" \t");
    // The rest is used up even when it was blank, so the check for surplus arguments in readArgs()
    // finds nothing after it.
    at = line.size();
    return first == std::string::npos ? std::string() : line.substr(first, last + 1 - first);
}

// The command the line starts with: two words when they name one ("expect log"), else one.
const ScenarioCommand* readCommand(const std::string& text, std::size_t& at, std::string* error) {
    // The caller passes a line that begins with a non-blank character, so there is a first word to
    // look at.
    std::string first, second;
    nextWord(text, at, first, error);
    // Remembered because the second word is read only on trial; it may turn out to be the first
    // argument.
    std::size_t afterFirst = at;
    // A bad quote in the second word is not reported from here: if that word is an argument,
    // readArgs() reads it again and knows from the argument's kind whether the quote matters.
    std::string ignored;
    // Two words are tried before one because `mouse` and `mouse move` both exist. The other way
    // round, `mouse move 0.5 0.5` would be read as `mouse` with the unknown phase `move`.
    if (nextWord(text, at, second, &ignored))
        if (const ScenarioCommand* c = commandNamed(first + " " + second)) return c;
    // Back to just after the first word: in `mouse down left`, "mouse down" names no command, so
    // `down` has to be read again as the first argument of `mouse`.
    at = afterFirst;
    // If this fails too, the error quotes both words only when the first one begins some two-word
    // command: `expect foo` is reported whole, while `jump high` is reported as 'jump'.
    if (const ScenarioCommand* c = commandNamed(first)) return c;
    *error =
        "unknown command '" + (startsTwoWordCommand(first) && !second.empty() ? first + " " + second : first) + "'";
    return nullptr;
}

// Reads the arguments of `line` after its command into line.args; an empty string, else what is wrong.
std::string readArgs(ScenarioLine& line, std::size_t at) {
    // Set by readCommand(), and must not be null here.
    const ScenarioCommand& c = *line.command;
    const std::string usage = " (" + syntax(c) + ")";
    // Arguments are matched to parameters by position alone, each one read from where the one
    // before it ended.
    for (const Param& p : c.params) {
        std::string value, problem;
        // A JSON value is the rest of the line as written; so is a text, unless it is one quoted word.
        const std::size_t next = line.text.find_first_not_of(" \t", at);
        // Only a look ahead: `at` stays where it is, and whichever reader is chosen below skips
        // the blanks itself.
        const bool quoted = next != std::string::npos && line.text[next] == '"';
        // JSON keeps its quotes because they are part of the value: `expect pref KEY "True"`
        // compares with the string "True". A quoted text is read as a word instead, which lets it
        // keep blanks at its ends and means nothing may follow it.
        const bool rest = p.kind == Kind::Json || (p.kind == Kind::Text && !quoted);
        // Either reader leaves `value` non-empty on success, and both move `at` past what they
        // took.
        const bool got = rest ? !(value = restOf(line.text, at)).empty() : nextWord(line.text, at, value, &problem);
        // Tested before `got`, since nextWord() returns false both for a bad quote and for the end
        // of the line, and only the first of these fills `problem`. An optional argument with a
        // bad quote is thus an error, not a missing argument.
        if (!problem.empty()) return problem;
        if (!got) {
            // Leaves line.args shorter than the command's parameters, which is how an argument
            // that was not given is represented.
            if (p.optional) break;
            return "'" + c.name + "' needs " + p.shown() + usage;
        }
        // Words, ranges and JSON are checked while reading, so a wrong value stops the script
        // before its first command runs.
        if (const std::string why = misfit(p, value); !why.empty()) return "'" + c.name + "' " + p.name + " " + why;
        // Kept as the text that was read, without the quotes of a quoted word; lineText() adds
        // them again where they are needed.
        line.args.push_back(std::move(value));
    }
    // Whatever is left now is surplus: `click A B` gets here with `B` unread. After an argument
    // that took the rest of the line, `at` is already at the end.
    std::string extra, problem;
    if (nextWord(line.text, at, extra, &problem)) return "too many arguments for '" + c.name + "'" + usage;
    // Empty for a good line; otherwise the surplus word had a bad quote.
    return problem;
}

// "# scene: NAME" on the first line: the scene a run of the script starts at.
std::string sceneHeader(const std::string& raw, std::string& scene) {
    // Split by the stream at white space, not by nextWord(): quotes mean nothing here, so a scene
    // name with a blank in it cannot be given.
    std::istringstream in(raw);
    std::string hash, key, name, more;
    in >> hash >> key;
    // Any other first line is no error, and `scene` stays as the caller set it. The `#` must stand
    // alone: `#scene: X` is an ordinary comment.
    if (hash != "#" || key != "scene:") return {};
    // Fails both for no name and for a second word after it, so a remark cannot follow the name.
    if (!(in >> name) || (in >> more)) return "'# scene:' names one scene";
    scene = name;
    return {};
}

}  // namespace

// ScenarioCommand is defined only in this source file, so code elsewhere that holds a pointer to
// one gets its name through here.
const std::string& commandName(const ScenarioCommand& command) { return command.name; }

// The reverse of reading: the command and its arguments as a line that parses to the same ones.
// Spacing and needless quotes are not kept, so the result can differ from line.text.
std::string lineText(const ScenarioLine& line) {
    std::string s = line.command->name;
    // Runs over the arguments given, not the parameters, because optional ones may be absent at
    // the end.
    for (std::size_t i = 0; i < line.args.size(); ++i) {
        const std::string& a = line.args[i];
        // Quoted only where reading it back needs the quotes: a word with blanks, a
        // text with blanks at an end (a quoted word holds no quote, so this is safe).
        const Kind kind = line.command->params[i].kind;
        // The text `Wave 2` goes out bare, since an unquoted text takes the rest of the line, but
        // a path `Main Menu/Play` needs quotes or it would be read back as two words. Taking
        // front() and back() requires a non-empty argument, which readArgs() guarantees.
        const bool asWritten =
            kind == Kind::Json || (kind == Kind::Text ? a.front() != '"' && a.front() != ' ' && a.front() != '\t' &&
                                                            a.back() != ' ' && a.back() != '\t'
                                                      : a.find_first_of(" \t") == std::string::npos);
        s += " " + (asWritten ? a : "\"" + a + "\"");
    }
    return s;
}

// Appends to out.lines without clearing them, and on failure leaves the lines read so far in
// place, so pass a fresh Scenario and drop it when this returns false. `label` is used only in
// front of messages, as in `label:3: `.
bool parseScenario(const std::string& text, const std::string& label, Scenario& out, std::string* error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counts blank lines and comments too, so the number in a message is the one a text editor
        // shows.
        ++number;
        // For files with Windows line ends: getline() leaves the carriage return on. Just one is
        // taken off, at the end; any other is refused below as a control character.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string where = label + ":" + std::to_string(number) + ": ";
        // A script is text: a control character (a stray carriage return, a
        // NUL) could not be told apart from the blanks around it when the line
        // is read again or shown in an error.
        if (const auto bad =
                std::find_if(raw.begin(), raw.end(),
                             [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f; });
            bad != raw.end()) {
            char hex[8];
            // Four characters and the terminator, `0x1b` for example, so the buffer has room to
            // spare. The byte becomes unsigned char first, as a plain char may be signed.
            std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned>(static_cast<unsigned char>(*bad)));
            *error = where + "a control character (byte " + hex + ") in the line";
            return false;
        }
        // Must come before comments are skipped, because the header itself starts with `#`. On any
        // later line the same words are just a comment.
        if (number == 1)
            if (const std::string problem = sceneHeader(raw, out.scene); !problem.empty()) {
                *error = where + problem;
                return false;
            }
        // A `#` starts a comment only as the first non-blank character. Further on it belongs to
        // an argument, as in `PATH#2`.
        std::size_t start = raw.find_first_not_of(" \t");
        if (start == std::string::npos || raw[start] == '#') continue;
        // The text is cut to start at the command, which is what readCommand() expects; blanks at
        // the end stay and are dealt with as the arguments are read.
        ScenarioLine line{number, raw.substr(start), nullptr, {}};
        std::size_t at = 0;
        std::string problem;
        line.command = readCommand(line.text, at, &problem);
        // With a command found, the result of readArgs() replaces whatever `problem` held; without
        // one, it keeps the reason from readCommand().
        if (line.command) problem = readArgs(line, at);
        if (!problem.empty()) {
            *error = where + problem;
            return false;
        }
        out.lines.push_back(std::move(line));
    }
    return true;
}

bool readScenario(const std::string& file, Scenario& out, std::string* error) {
    // A folder opens as a stream that reads nothing, which would pass as a script of no commands.
    std::error_code ec;
    // A path that does not exist passes this test and is reported by the failed open below. The
    // overloads with an error code are used so that a file system error does not throw.
    if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec)) {
        *error = "cannot read the script '" + file + "': it is not a regular file";
        return false;
    }
    // Binary, so that parseScenario() sees the bytes as they are and treats line ends the same way
    // on every platform.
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
    // The file name becomes the label of the messages. An empty file is a valid script with no
    // commands.
    return parseScenario(ss.str(), file, out, error);
}

// --- 3. Running a script; the table as Markdown -----------------------------------------

int runScenario(Runtime& runtime, Frames& frames, const std::string& label, const std::vector<ScenarioLine>& lines) {
    // One Runner for the whole script: what a line sets, such as the frame step or the log mark,
    // must still hold for the lines after it.
    Runner runner(runtime, frames);
    for (const ScenarioLine& line : lines) {
        // Only a Failure ends the script in an orderly way; any other exception passes on to the
        // caller. The first failure stops the run, since later lines build on what the earlier
        // ones did.
        try {
            (runner.*line.command->run)(Args(line.command->params, line.args));
        } catch (const Failure& f) {
            // Shows the line as the script wrote it, not as lineText() would rebuild it, so that
            // it can be found by searching the file.
            std::cerr << label << ":" << line.number << ": " << line.text << "\n  " << f.what() << "\n";
            // The handler that threw chose this code, and the caller gets it unchanged; 0 below
            // stands for success.
            return f.code;
        }
    }
    // Goes to the standard output, whereas failures go to the error stream. The count is of
    // commands, without blank lines and comments.
    std::cout << label << ": " << lines.size() << " commands, all expectations met\n";
    return 0;
}

std::string scenarioCommandTable() {
    // A bar inside a cell would end it: Markdown wants it escaped.
    const auto cell = [](const std::string& s) {
        // Built one character at a time; `||` becomes `\|\|`, for both bars have to be escaped.
        std::string out;
        for (char ch : s) out += ch == '|' ? std::string("\\|") : std::string(1, ch);
        return out;
    };
    std::string table = "| command | what it does |\n|---|---|\n";
    // One row per command in the table's own order. The syntax is escaped inside its backquotes as
    // well, because a bar ends a Markdown cell even in a code span.
    for (const auto& c : commands()) table += "| `" + cell(syntax(c)) + "` | " + cell(c.help) + " |\n";
    return table;
}

}  // namespace app
