#include "scenario.h"

#include "engine/registry.h"
#include "engine/scene_loader.h"
#include "engine/ui.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <fstream>
#include <iostream>
#include <sstream>

namespace app {

namespace {

// Commands and how many words they take before "the rest of the line".
struct CommandShape {
    const char* name;
    int fixedWords;     // words after the command
    bool restOfLine;    // one more argument: the rest of the line (may hold blanks)
};

const CommandShape kCommands[] = {
    {"step", 1, false},          {"frames", 1, false},   {"seconds", 1, false},   {"press", 1, false},
    {"click", 1, false},         {"call", 3, true},      {"set", 3, true},        {"asset", 2, true},
    {"load", 1, false},          {"wait-scene", 1, false},  {"axis", 2, false},  {"hold", 2, false},          {"timescale", 1, false}, {"expect-log", 0, true}, {"expect-log-contains", 0, true},
    {"expect-no-log", 0, true},  {"expect-active", 2, false}, {"expect-text", 1, true}, {"expect-scene", 1, false},
    {"expect-timescale", 1, false}, {"expect-pref", 1, true}, {"expect-field", 3, true}, {"expect-url", 0, true},
    {"expect-exists", 1, false}, {"expect-missing", 1, false},
};

const CommandShape* shapeOf(const std::string& name) {
    for (const auto& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

class Failure : public std::runtime_error {
public:
    Failure(const std::string& m, int code) : std::runtime_error(m), code(code) {}
    int code;
};

[[noreturn]] void bad(const std::string& m) { throw Failure(m, 2); }
[[noreturn]] void unmet(const std::string& expected, const std::string& seen) {
    throw Failure("expected " + expected + ", saw " + seen, 1);
}

double number(const std::string& word) {
    try {
        std::size_t used = 0;
        const double v = std::stod(word, &used);
        if (used != word.size() || !std::isfinite(v)) bad("not a number: '" + word + "'");
        return v;
    } catch (const std::logic_error&) {
        bad("not a number: '" + word + "'");
    }
}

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
    explicit LiveContext(engine::World& w) : world_(w) {}
    const engine::Registry& registry() const override { return world_.registry(); }
    engine::SceneObject* resolveObject(std::string_view path) override { return world_.findPath(path); }
    const engine::Prototype* resolveTemplate(std::string_view path) override {
        engine::Template t = world_.loadTemplate(path);
        if (!t) throw engine::DataError("template '" + std::string(path) + "' did not load");
        return t.get();
    }
    std::shared_ptr<void> resolveAsset(std::string_view, std::type_index) override {
        throw engine::DataError("assets cannot be named in a script argument");
    }

private:
    engine::World& world_;
};

class Runner {
public:
    explicit Runner(Runtime& rt) : rt_(rt), world_(rt.world()) {}

    void run(const ScenarioLine& line) {
        const auto& w = line.words;
        const std::string& cmd = w[0];
        if (cmd == "step") {
            step_ = number(w[1]);
            if (step_ <= 0 || step_ > 1) bad("step must be in (0, 1] seconds");
        } else if (cmd == "frames") {
            const double n = number(w[1]);
            if (n < 0 || n != std::floor(n) || n > 1e7) bad("frames needs a whole number");
            for (long i = 0; i < static_cast<long>(n); ++i) world_.step(step_);
        } else if (cmd == "seconds") {
            const double s = number(w[1]);
            if (s < 0 || s > 1e5) bad("seconds out of range");
            const long frames = std::lround(s / step_);
            for (long i = 0; i < frames; ++i) world_.step(step_);
        } else if (cmd == "press") {
            world_.input().press(w[1]);
        } else if (cmd == "click") {
            auto* button = object(w[1]).getComponent<engine::Button>();
            if (!button) bad("'" + w[1] + "' has no Button");
            if (!button->click()) unmet("'" + w[1] + "' clickable (active and interactable)", "not clickable");
        } else if (cmd == "call") {
            engine::SceneObject& o = object(w[1]);
            const engine::TypeInfo* type = typeOf(w[2]);
            const engine::OpInfo* op = type->op(w[3]);
            if (!op) bad(w[2] + " has no operation '" + w[3] + "'");
            engine::Component* c = type->findOn(o);
            if (!c) bad("'" + w[1] + "' has no " + w[2]);
            std::any arg;
            LiveContext ctx(world_);
            if (!op->argType.empty()) {
                if (w.size() < 5) bad(w[2] + "." + w[3] + " needs an argument (" + op->argType + ")");
                try {
                    arg = op->decodeArg(jsonArg(w[4]), ctx);
                } catch (const engine::DataError& e) {
                    bad(std::string("argument: ") + e.what());
                }
            }
            world_.guarded(*c, ("operation " + w[3]).c_str(), [&] { op->invoke(*c, arg); });
        } else if (cmd == "set") {
            engine::Component& c = component(w[1], w[2]);
            const engine::FieldInfo* f = c.type()->field(w[3]);
            if (!f) bad(w[2] + " has no field '" + w[3] + "'");
            if (w.size() < 5) bad("set needs a value");
            LiveContext ctx(world_);
            try {
                f->decode(static_cast<void*>(&c), jsonArg(w[4]), ctx);
            } catch (const engine::DataError& e) {
                bad(std::string("value: ") + e.what());
            }
        } else if (cmd == "asset") {
            std::type_index type = typeid(void);
            void* asset = world_.loadedAsset(w[1], &type);
            if (!asset) bad("asset '" + w[1] + "' is not loaded");
            const engine::RecordInfo* info = world_.registry().findRecord(type);
            const engine::FieldInfo* f = info ? info->field(w[2]) : nullptr;
            if (!f) bad("asset '" + w[1] + "' has no field '" + w[2] + "'");
            if (w.size() < 4) bad("asset needs a value");
            LiveContext ctx(world_);
            try {
                f->decode(asset, jsonArg(w[3]), ctx);
            } catch (const engine::DataError& e) {
                bad(std::string("value: ") + e.what());
            }
        } else if (cmd == "axis") {
            world_.input().setAxis(w[1], static_cast<float>(number(w[2])));
        } else if (cmd == "hold") {
            if (w[2] != "true" && w[2] != "false") bad("hold needs true or false");
            world_.input().setHeld(w[1], w[2] == "true");
        } else if (cmd == "wait-scene") {
            // Asynchronous loads take real time: run frames (1 ms apart) until the scene is active.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (world_.activeSceneName() != w[1]) {
                if (std::chrono::steady_clock::now() > deadline) unmet("scene " + w[1] + " within 10 s", world_.activeSceneName());
                world_.step(step_);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        } else if (cmd == "load") {
            if (!world_.loadScene(w[1])) bad("no scene '" + w[1] + "'");
        } else if (cmd == "timescale") {
            world_.time().timeScale = static_cast<float>(number(w[1]));
        } else if (cmd == "expect-log") {
            if (!rt_.captured().contains(rest(line))) unmet("log line \"" + rest(line) + "\"", "none");
        } else if (cmd == "expect-log-contains") {
            if (!rt_.captured().containsSubstring(rest(line))) unmet("a log line containing \"" + rest(line) + "\"", "none");
        } else if (cmd == "expect-no-log") {
            if (rt_.captured().contains(rest(line))) unmet("no log line \"" + rest(line) + "\"", "one");
        } else if (cmd == "expect-active") {
            if (w[2] != "true" && w[2] != "false") bad("expect-active needs true or false");
            const bool want = w[2] == "true";
            const bool is = object(w[1]).activeInHierarchy();
            if (is != want) unmet("'" + w[1] + "' active " + w[2], is ? "true" : "false");
        } else if (cmd == "expect-text") {
            auto* t = object(w[1]).getComponent<engine::Text>();
            if (!t) bad("'" + w[1] + "' has no Text");
            const std::string want = w.size() > 2 ? w[2] : "";
            if (t->text != want) unmet("text \"" + want + "\"", "\"" + t->text + "\"");
        } else if (cmd == "expect-scene") {
            if (world_.activeSceneName() != w[1]) unmet("scene " + w[1], world_.activeSceneName());
        } else if (cmd == "expect-timescale") {
            const double want = number(w[1]);
            if (std::abs(world_.time().timeScale - want) > 1e-6)
                unmet("time scale " + w[1], std::to_string(world_.time().timeScale));
        } else if (cmd == "expect-pref") {
            if (w.size() < 3) bad("expect-pref needs a value");
            const engine::Json want = jsonArg(w[2]);
            auto& prefs = world_.prefs();
            std::string seen = prefs.hasKey(w[1]) ? "" : "no entry";
            bool ok = false;
            if (seen.empty()) {
                if (want.is_number_integer()) {
                    ok = prefs.getInt(w[1], want.get<int>() + 1) == want.get<int>();
                    seen = std::to_string(prefs.getInt(w[1], 0));
                } else if (want.is_number()) {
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
            const engine::FieldInfo* f = c.type()->field(w[3]);
            if (!f) bad(w[2] + " has no field '" + w[3] + "'");
            if (w.size() < 5) bad("expect-field needs a value");
            const engine::Json want = jsonArg(w[4]);
            const engine::Json seen = f->encode(static_cast<const void*>(&c));
            const bool same = (want.is_number() && seen.is_number()) ? std::abs(want.get<double>() - seen.get<double>()) < 1e-5
                                                                      : want == seen;
            if (!same) unmet(w[3] + " = " + want.dump(), seen.dump());
        } else if (cmd == "expect-url") {
            auto* rec = rt_.recordingBrowser();
            const auto& urls = rec->opened();
            if (std::find(urls.begin(), urls.end(), rest(line)) == urls.end())
                unmet("URL " + rest(line) + " opened", urls.empty() ? "none" : "last " + urls.back());
        } else if (cmd == "expect-exists") {
            if (!world_.findPath(w[1])) unmet("object '" + w[1] + "'", "none");
        } else if (cmd == "expect-missing") {
            if (world_.findPath(w[1])) unmet("no object '" + w[1] + "'", "one");
        }
    }

private:
    static std::string rest(const ScenarioLine& line) { return line.words.size() > 1 ? line.words.back() : ""; }
    engine::SceneObject& object(const std::string& path) {
        engine::SceneObject* o = world_.findPath(path);
        if (!o) unmet("object '" + path + "'", "none");
        return *o;
    }
    const engine::TypeInfo* typeOf(const std::string& name) {
        const engine::TypeInfo* t = world_.registry().findType(name);
        if (!t) bad("unknown component type '" + name + "'");
        return t;
    }
    engine::Component& component(const std::string& path, const std::string& typeName) {
        engine::SceneObject& o = object(path);
        engine::Component* c = typeOf(typeName)->findOn(o);
        if (!c) unmet("'" + path + "' with a " + typeName, "none");
        return *c;
    }

    Runtime& rt_;
    engine::World& world_;
    double step_ = 1.0 / 60.0;
};

} // namespace

bool parseScenario(const std::string& text, const std::string& label, std::vector<ScenarioLine>& out, std::string* error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::size_t start = raw.find_first_not_of(" \t");
        if (start == std::string::npos || raw[start] == '#') continue;
        ScenarioLine line{number, raw.substr(start), {}};
        std::istringstream words(line.text);
        std::string word;
        words >> word;
        // "expect log X" reads better in a script; it is the command "expect-log" (so "wait scene").
        if (word == "expect" || word == "wait") {
            std::string what;
            words >> what;
            word += "-" + what;
        }
        const CommandShape* shape = shapeOf(word);
        if (!shape) {
            *error = label + ":" + std::to_string(number) + ": unknown command '" + word + "'";
            return false;
        }
        line.words.push_back(word);
        for (int i = 0; i < shape->fixedWords; ++i) {
            if (!(words >> word)) {
                *error = label + ":" + std::to_string(number) + ": '" + shape->name + "' needs " +
                         std::to_string(shape->fixedWords) + (shape->restOfLine ? " or more" : "") + " arguments";
                return false;
            }
            line.words.push_back(word);
        }
        if (shape->restOfLine) {
            std::string restText;
            std::getline(words, restText);
            const auto first = restText.find_first_not_of(" \t");
            if (first != std::string::npos) line.words.push_back(restText.substr(first));
        } else if (words >> word) {
            *error = label + ":" + std::to_string(number) + ": too many arguments for '" + shape->name + "'";
            return false;
        }
        out.push_back(std::move(line));
    }
    return true;
}

bool readScenario(const std::string& file, std::vector<ScenarioLine>& out, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *error = "cannot read the script '" + file + "'";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return parseScenario(ss.str(), file, out, error);
}

int runScenario(Runtime& runtime, const std::string& label, const std::vector<ScenarioLine>& lines) {
    Runner runner(runtime);
    for (const ScenarioLine& line : lines) {
        try {
            runner.run(line);
        } catch (const Failure& f) {
            std::cerr << label << ":" << line.number << ": " << line.text << "\n  " << f.what() << "\n";
            return f.code;
        }
    }
    std::cout << label << ": " << lines.size() << " commands, all expectations met\n";
    return 0;
}

} // namespace app
