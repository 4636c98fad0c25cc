// Scenario scripts, read and run. Sections:
//   1. Failures and the arguments' shapes (Param, Args)
//   2. The runner: one handler per command
//   3. The command table: every command, its arguments, what it does
//   4. Reading a script: words, quotes, arguments checked against the table
//   5. Running a script; the table as Markdown
#include "scenario.h"

#include "adnet/networks.h"
#include "adnet/offline_banner_network.h"
#include "adnet/offline_video_network.h"
#include "engine/audio/audio_source.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/data/scene_loader.h"
#include "engine/ui/ui.h"
#include "touch/virtual_buttons.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace app {

// --- 1. Failures and the arguments' shapes ----------------------------------------------

namespace {

class Failure : public std::runtime_error {
public:
    Failure(const std::string& m, int code) : std::runtime_error(m), code(code) {}
    int code;
};

[[noreturn]] void bad(const std::string& m) { throw Failure(m, 2); }
[[noreturn]] void unmet(const std::string& expected, const std::string& seen) {
    throw Failure("expected " + expected + ", saw " + seen, 1);
}

std::string shortNumber(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

enum class Kind {
    Word,    // one word (or a quoted one): a path, a name, a file
    Number,  // a finite number within [min, max], whole when asked
    Truth,   // true or false
    Choice,  // one of `choices`
    Text,    // the rest of the line (or one quoted word); last only
    Json,    // the rest of the line as JSON, its strings in quotes; last only
};

struct Param {
    Kind kind = Kind::Word;
    std::string name;     // what handlers ask for and errors name: "PATH", "X"
    std::string spelled;  // what the table shows, when not the name: "true|false"
    bool optional = false;
    double min = 0, max = 0;
    bool whole = false;
    std::vector<std::string> choices;

    const std::string& shown() const { return spelled.empty() ? name : spelled; }
};

Param param(Kind kind, std::string name, std::string spelled = {}) {
    Param p;
    p.kind = kind;
    p.name = std::move(name);
    p.spelled = std::move(spelled);
    return p;
}
Param word(std::string name) { return param(Kind::Word, std::move(name)); }
Param number(std::string name, double min, double max, bool whole = false) {
    Param p = param(Kind::Number, std::move(name));
    p.min = min;
    p.max = max;
    p.whole = whole;
    return p;
}
Param count(std::string name, double max = 1e9) { return number(std::move(name), 0, max, true); }
Param truth(std::string name) { return param(Kind::Truth, std::move(name), "true|false"); }
Param text(std::string name, std::string spelled = {}) { return param(Kind::Text, std::move(name), std::move(spelled)); }
Param json(std::string name) { return param(Kind::Json, std::move(name)); }
// A choice shown by its name ("BUTTON"), or by its choices when `inlined` ("down|up").
Param oneOf(std::string name, std::vector<std::string> choices, bool inlined = false) {
    Param p = param(Kind::Choice, std::move(name));
    p.choices = std::move(choices);
    if (inlined)
        for (const auto& c : p.choices) p.spelled += (p.spelled.empty() ? "" : "|") + c;
    return p;
}
Param optional(Param p) {
    p.optional = true;
    return p;
}

// Positions and poses a script can name: well inside a float, beyond any level.
constexpr double kFar = 1e6;

// Whether `value` fits `p`; an empty string when it does, else why not.
std::string misfit(const Param& p, const std::string& value) {
    switch (p.kind) {
    case Kind::Word:
    case Kind::Text:
        return {};
    case Kind::Truth:
        return value == "true" || value == "false" ? "" : "must be true or false, not '" + value + "'";
    case Kind::Choice: {
        if (std::find(p.choices.begin(), p.choices.end(), value) != p.choices.end()) return {};
        std::string list;
        for (const auto& c : p.choices) list += (list.empty() ? "" : ", ") + c;
        return "must be one of " + list + ", not '" + value + "'";
    }
    case Kind::Number: {
        double v = NAN;
        try {
            std::size_t used = 0;
            v = std::stod(value, &used);
            if (used != value.size()) v = NAN;
        } catch (const std::logic_error&) {
        }
        const std::string range = std::string(p.whole ? "a whole number" : "a number") + " from " + shortNumber(p.min) +
                                  " to " + shortNumber(p.max);
        if (!std::isfinite(v) || v < p.min || v > p.max || (p.whole && v != std::floor(v)))
            return "must be " + range + ", not '" + value + "'";
        return {};
    }
    case Kind::Json:
        try {
            engine::parseJsonText(value, "argument");
            return {};
        } catch (const engine::DataError&) {
            return "is not JSON (strings need quotes): " + value;
        }
    }
    return {};
}

// A handler's view of its line's arguments, by the names the table gives them.
// The reader has checked each against its Param, so these only convert.
class Args {
public:
    Args(const std::vector<Param>& params, const std::vector<std::string>& values) : params_(params), values_(values) {}
    bool has(std::string_view name) const { return index(name) < values_.size(); }
    const std::string& word(std::string_view name) const {
        const std::size_t i = index(name);
        if (i >= values_.size()) {
            static const std::string none;
            return none;
        }
        return values_[i];
    }
    double number(std::string_view name, double otherwise = 0) const { return has(name) ? std::stod(word(name)) : otherwise; }
    bool truth(std::string_view name) const { return word(name) == "true"; }
    engine::Json json(std::string_view name) const { return engine::parseJsonText(word(name), "argument"); }

private:
    std::size_t index(std::string_view name) const {
        for (std::size_t i = 0; i < params_.size(); ++i)
            if (params_[i].name == name) return i;
        throw std::logic_error("scenario handler asks for an argument its command does not have: " + std::string(name));
    }
    const std::vector<Param>& params_;
    const std::vector<std::string>& values_;
};

// A LoadContext for arguments typed in a script: paths name live objects.
class LiveContext : public engine::LoadContext {
public:
    explicit LiveContext(engine::World& w) : world_(w) {}
    const engine::Registry& registry() const override { return engine::ContentLoader::of(world_).registry(); }
    engine::SceneObject* resolveObject(std::string_view path) override { return world_.findPath(path); }
    const engine::Prototype* resolveTemplate(std::string_view path) override {
        engine::Template t = world_.loadTemplate(path);
        if (!t) throw engine::DataError("template '" + std::string(path) + "' did not load");
        return t.get();
    }
    // Clips, sprites, materials and data assets by path ("audio/click.wav"): the run's one instance.
    std::shared_ptr<void> resolveAsset(std::string_view path, std::type_index type) override {
        return engine::ContentLoader::of(world_).assets(world_).get(path, type, *this);
    }

private:
    engine::World& world_;
};

const char* yesNo(bool b) { return b ? "true" : "false"; }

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
    if (want.is_number() && seen.is_number()) return std::abs(want.get<double>() - seen.get<double>()) < 1e-5;
    return want == seen;
}

engine::LogLevel levelNamed(const std::string& word) {
    if (word == "warning") return engine::LogLevel::Warning;
    if (word == "error") return engine::LogLevel::Error;
    return engine::LogLevel::Info;
}

// --- 2. The runner: one handler per command -----------------------------------------------

class Runner {
public:
    Runner(Runtime& rt, Frames& frames) : rt_(rt), frames_(frames), logMark_(rt.captured().size()) {}

    // Frames and input.
    void step(const Args& a) { step_ = a.number("S"); }
    void frames(const Args& a) { runFrames(std::lround(a.number("N"))); }
    void seconds(const Args& a) { runFrames(std::lround(a.number("S") / step_)); }
    void press(const Args& a) { world().input().press(a.word("BUTTON")); }
    void hold(const Args& a) { world().input().setHeld(a.word("BUTTON"), a.truth("HELD")); }
    void axis(const Args& a) { world().input().setAxis(a.word("AXIS"), static_cast<float>(a.number("VALUE"))); }
    void click(const Args& a);
    void call(const Args& a);
    void set(const Args& a) {
        engine::Component& c = component(a.word("PATH"), a.word("TYPE"));
        decode(field(*engine::typeInfo(c), a.word("TYPE"), a.word("FIELD")), &c, a.json("JSON"));
    }
    void asset(const Args& a) {
        void* target = loadedAsset(a.word("FILE"));
        decode(assetField(a.word("FILE"), a.word("FIELD")), target, a.json("JSON"));
    }
    void load(const Args& a) {
        if (!world().loadScene(a.word("SCENE"))) bad("no scene '" + a.word("SCENE") + "'");
    }
    void timescale(const Args& a) { world().time().timeScale = static_cast<float>(a.number("X")); }
    void waitScene(const Args& a);

    // Expectations on the log, objects, texts, scenes, preferences, fields and addresses.
    void expectLog(const Args& a) {
        if (!rt_.captured().contains(a.word("TEXT"))) unmet("log line \"" + a.word("TEXT") + "\"", "none");
    }
    void expectLogContains(const Args& a) {
        if (!rt_.captured().containsSubstring(a.word("TEXT")))
            unmet("a log line containing \"" + a.word("TEXT") + "\"", "none");
    }
    void expectNoLog(const Args& a) {
        if (rt_.captured().contains(a.word("TEXT"))) unmet("no log line \"" + a.word("TEXT") + "\"", "one");
    }
    void expectActive(const Args& a) {
        const bool is = object(a.word("PATH")).activeInHierarchy();
        if (is != a.truth("ACTIVE")) unmet("'" + a.word("PATH") + "' active " + a.word("ACTIVE"), yesNo(is));
    }
    void expectText(const Args& a);
    void expectScene(const Args& a) {
        if (world().activeSceneName() != a.word("NAME")) unmet("scene " + a.word("NAME"), world().activeSceneName());
    }
    void expectTimescale(const Args& a) {
        if (std::abs(world().time().timeScale - a.number("X")) > 1e-6)
            unmet("time scale " + a.word("X"), std::to_string(world().time().timeScale));
    }
    void expectPref(const Args& a);
    void expectField(const Args& a) {
        engine::Component& c = component(a.word("PATH"), a.word("TYPE"));
        const engine::Json want = a.json("JSON");
        const engine::Json seen = field(*engine::typeInfo(c), a.word("TYPE"), a.word("FIELD")).encode(static_cast<const void*>(&c));
        if (!sameJson(want, seen)) unmet(a.word("FIELD") + " = " + want.dump(), seen.dump());
    }
    void expectUrl(const Args& a) {
        const auto& urls = rt_.recordingBrowser()->opened();
        if (std::find(urls.begin(), urls.end(), a.word("URL")) == urls.end())
            unmet("URL " + a.word("URL") + " opened", urls.empty() ? "none" : "last " + urls.back());
    }
    void expectExists(const Args& a) {
        if (!world().findPath(a.word("PATH"))) unmet("object '" + a.word("PATH") + "'", "none");
    }
    void expectMissing(const Args& a) {
        if (world().findPath(a.word("PATH"))) unmet("no object '" + a.word("PATH") + "'", "one");
    }

    // Sound, poses, data assets.
    void expectPlaying(const Args& a) { expectSource(a, "playing", &engine::AudioSource::isPlaying); }
    void expectPaused(const Args& a) { expectSource(a, "paused", &engine::AudioSource::isPaused); }
    void expectAudioTime(const Args& a);
    void expectEnabled(const Args& a) {
        const bool is = component(a.word("PATH"), a.word("TYPE")).enabled();
        if (is != a.truth("ENABLED")) unmet("'" + a.word("PATH") + "' " + a.word("TYPE") + " enabled " + a.word("ENABLED"), yesNo(is));
    }
    void expectPosition(const Args& a);
    void expectRotation(const Args& a);
    void expectAsset(const Args& a) {
        const void* asset = loadedAsset(a.word("FILE"), "loaded");
        const engine::Json want = a.json("JSON");
        const engine::Json seen = assetField(a.word("FILE"), a.word("FIELD")).encode(asset);
        if (!sameJson(want, seen)) unmet(a.word("FIELD") + " = " + want.dump(), seen.dump());
    }

    // The log since the mark.
    void logMark(const Args&) { logMark_ = rt_.captured().size(); }
    void expectLogCount(const Args& a);
    void expectLogOrder(const Args& a);
    void expectLogLevel(const Args& a);
    void expectNoErrors(const Args&) {
        for (const auto& e : logSinceMark())
            if (e.level == engine::LogLevel::Error) unmet("no error in the log", "\"" + e.message + "\"");
    }

    // Preferences, addresses, objects by name, ads, quitting.
    void expectNoPref(const Args& a) {
        if (world().prefs().hasKey(a.word("KEY"))) unmet("no preference " + a.word("KEY"), "one");
    }
    void expectNoUrl(const Args&) { expectUrlCount(0); }
    void expectUrls(const Args& a) { expectUrlCount(std::lround(a.number("N"))); }
    void expectCount(const Args& a);
    void expectAd(const Args& a) {
        const engine::Json want = a.json("JSON");
        const engine::Json seen = adRecord(a.word("KIND"), a.word("FIELD"));
        if (!sameJson(want, seen)) unmet(a.word("KIND") + " " + a.word("FIELD") + " " + want.dump(), seen.dump());
    }
    void expectQuit(const Args&) {
        if (!world().device().quitRequested) unmet("the game asked to quit", "not asked");
    }

    // Holding loads; restarting the run.
    void holdLoads(const Args&) { world().holdSceneLoads(); }
    void setLoadProgress(const Args& a) { world().holdSceneLoads(static_cast<float>(a.number("F"))); }
    void releaseLoads(const Args&) { world().releaseSceneLoads(); }
    void restart(const Args&) {
        std::string error;
        if (!rt_.restart(&error)) bad("restart: " + error);
        frames_.worldReplaced(world());
    }

    // Device-level input: enters as the window's events do, between frames.
    void touch(const Args& a);
    void key(const Args& a) {
        if (!frames_.devices().key(a.word("NAME"), a.word("PHASE") == "down"))
            bad("no key named '" + a.word("NAME") + "' (W, Space, Escape, E, Left, ...)");
    }
    void mouseMove(const Args& a) { frames_.devices().mouseMove(screenPoint(a)); }
    void mouseButton(const Args& a) { frames_.devices().mouseButton(a.word("BUTTON"), a.word("PHASE") == "down"); }
    void tap(const Args& a) {
        const std::optional<engine::ScreenRect> rect = frames_.devices().controlLabelled(a.word("TEXT"));
        if (!rect) unmet("a button \"" + a.word("TEXT") + "\" on screen", "none");
        frames_.devices().tap(*rect);
    }
    void screenshot(const Args& a) {
        std::string error;
        if (!frames_.screenshot(a.word("FILE"), &error)) bad(error);
    }

private:
    engine::World& world() { return rt_.world(); }  // restart replaces the world
    void runFrames(long n) {
        for (long i = 0; i < n; ++i) frames_.step(step_);
    }
    static glm::vec2 screenPoint(const Args& a) {
        return {static_cast<float>(a.number("X")), static_cast<float>(a.number("Y"))};
    }
    engine::SceneObject& object(const std::string& path) {
        engine::SceneObject* o = world().findPath(path);
        if (!o) unmet("object '" + path + "'", "none");
        return *o;
    }
    const engine::TypeInfo* typeOf(const std::string& name) {
        const engine::TypeInfo* t = engine::ContentLoader::of(world()).registry().findType(name);
        if (!t) bad("unknown component type '" + name + "'");
        return t;
    }
    // "TYPE" or "TYPE#N": the type's name and which of its components on an object, counted from 1.
    static std::pair<std::string, int> typeSpec(const std::string& spec);
    engine::Component& component(const std::string& path, const std::string& spec);
    static const engine::FieldInfo& field(const engine::TypeInfo& type, const std::string& typeName, const std::string& name) {
        const engine::FieldInfo* f = type.field(name);
        if (!f) bad(typeName + " has no field '" + name + "'");
        return *f;
    }
    void* loadedAsset(const std::string& file, const char* unmetAs = nullptr) {
        std::type_index type = typeid(void);
        void* asset = world().loadedAsset(file, &type);
        if (!asset && unmetAs) unmet("asset '" + file + "' " + unmetAs, "not loaded");
        if (!asset) bad("asset '" + file + "' is not loaded");
        return asset;
    }
    const engine::FieldInfo& assetField(const std::string& file, const std::string& name) {
        std::type_index type = typeid(void);
        world().loadedAsset(file, &type);
        const engine::RecordInfo* info = engine::ContentLoader::of(world()).registry().findRecord(type);
        const engine::FieldInfo* f = info ? info->field(name) : nullptr;
        if (!f) bad("asset '" + file + "' has no field '" + name + "'");
        return *f;
    }
    void decode(const engine::FieldInfo& f, void* target, const engine::Json& value) {
        LiveContext ctx(world());
        try {
            f.decode(target, value, ctx);
        } catch (const engine::DataError& e) {
            bad(std::string("value: ") + e.what());
        }
    }
    engine::AudioSource& audioSource(const std::string& spec);
    void expectSource(const Args& a, const char* what, bool (engine::AudioSource::*state)() const) {
        const bool is = (audioSource(a.word("PATH")).*state)();
        if (is != a.truth("STATE")) unmet("'" + a.word("PATH") + "' " + what + " " + a.word("STATE"), yesNo(is));
    }
    void expectUrlCount(long want) {
        const auto& urls = rt_.recordingBrowser()->opened();
        if (urls.size() != static_cast<std::size_t>(want))
            unmet(std::to_string(want) + " addresses opened", std::to_string(urls.size()) + (urls.empty() ? "" : ", last " + urls.back()));
    }
    static engine::Json adRecord(const std::string& kind, const std::string& field);
    std::vector<engine::LogEntry> logSinceMark() const { return rt_.captured().since(logMark_); }

    Runtime& rt_;
    Frames& frames_;
    double step_ = 1.0 / 60.0;
    std::size_t logMark_ = 0;  // the log lines the log checks look at start here
};

void Runner::click(const Args& a) {
    auto* button = object(a.word("PATH")).getComponent<engine::Button>();
    if (!button) bad("'" + a.word("PATH") + "' has no Button");
    if (!button->click()) unmet("'" + a.word("PATH") + "' clickable (active and interactable)", "not clickable");
}

void Runner::call(const Args& a) {
    const std::string& type = a.word("TYPE");
    const std::string& name = a.word("OP");
    const engine::OpInfo* op = typeOf(typeSpec(type).first)->op(name);
    if (!op) bad(type + " has no operation '" + name + "'");
    engine::Component* c = &component(a.word("PATH"), type);
    std::any arg;
    if (op->argType.empty() && a.has("ARG")) bad(type + "." + name + " takes no argument, got " + a.word("ARG"));
    if (!op->argType.empty()) {
        if (!a.has("ARG")) bad(type + "." + name + " needs an argument (" + op->argType + ")");
        LiveContext ctx(world());
        try {
            arg = op->decodeArg(a.json("ARG"), ctx);
        } catch (const engine::DataError& e) {
            bad("ARG of " + type + "." + name + " (" + op->argType + "): " + e.what());
        }
    }
    world().guarded(*c, ("operation " + name).c_str(), [&] { op->invoke(*c, arg); });
}

void Runner::waitScene(const Args& a) {
    // Asynchronous loads finish on a frame of their own: run frames until the scene is active.
    const std::string& name = a.word("NAME");
    const long limit = std::lround(10.0 / step_);
    for (long i = 0; world().activeSceneName() != name; ++i) {
        if (i >= limit) unmet("scene " + name + " within 10 s of frames", world().activeSceneName());
        frames_.step(step_);
    }
}

void Runner::expectText(const Args& a) {
    auto* t = object(a.word("PATH")).getComponent<engine::Text>();
    if (!t) bad("'" + a.word("PATH") + "' has no Text");
    if (t->text != a.word("TEXT")) unmet("text \"" + a.word("TEXT") + "\"", "\"" + t->text + "\"");
}

void Runner::expectPref(const Args& a) {
    const std::string& key = a.word("KEY");
    const engine::Json want = a.json("JSON");
    auto& prefs = world().prefs();
    std::string seen = prefs.hasKey(key) ? "" : "no entry";
    bool ok = false;
    if (want.is_number_integer()) {
        ok = seen.empty() && prefs.getInt(key, want.get<int>() + 1) == want.get<int>();
        if (seen.empty()) seen = std::to_string(prefs.getInt(key, 0));
    } else if (want.is_number()) {
        ok = seen.empty() && prefs.getFloat(key, NAN) == want.get<float>();
        if (seen.empty()) seen = std::to_string(prefs.getFloat(key, 0));
    } else if (want.is_string()) {
        ok = seen.empty() && prefs.getString(key, "\x01") == want.get<std::string>();
        if (seen.empty()) seen = "\"" + prefs.getString(key, "") + "\"";
    } else {
        bad("expect pref takes an int, a float or a string");
    }
    if (!ok) unmet(key + " = " + a.word("JSON"), seen);
}

void Runner::expectAudioTime(const Args& a) {
    const double want = a.number("SECONDS");
    const double tolerance = a.number("TOLERANCE", 0.05);
    const double is = audioSource(a.word("PATH")).time();
    if (std::abs(is - want) > tolerance)
        unmet("'" + a.word("PATH") + "' at " + a.word("SECONDS") + " s (within " + fixed3(tolerance) + ")", fixed3(is) + " s");
}

void Runner::expectPosition(const Args& a) {
    const glm::vec3 want(a.number("X"), a.number("Y"), a.number("Z"));
    const glm::vec3 is = object(a.word("PATH")).worldPosition();
    if (glm::distance(is, want) > a.number("TOLERANCE", 0.01)) unmet("'" + a.word("PATH") + "' at " + vec3Text(want), vec3Text(is));
}

void Runner::expectRotation(const Args& a) {
    // Compared as rotations, so 360 and 0, or other Euler spellings of one turn, agree.
    const glm::vec3 want(a.number("X"), a.number("Y"), a.number("Z"));
    const glm::quat is = object(a.word("PATH")).worldRotation();
    const float cosHalf = std::min(1.0f, std::abs(glm::dot(is, engine::fromEulerDegrees(want))));
    const double off = glm::degrees(2.0 * std::acos(static_cast<double>(cosHalf)));
    if (off > a.number("TOLERANCE", 0.5))
        unmet("'" + a.word("PATH") + "' turned " + vec3Text(want) + " degrees", vec3Text(engine::toEulerDegrees(is)));
}

void Runner::expectLogCount(const Args& a) {
    const std::string& text = a.word("TEXT");
    long seen = 0;
    for (const auto& e : logSinceMark()) seen += e.message.find(text) != std::string::npos;
    if (seen != std::lround(a.number("N"))) unmet(a.word("N") + " log lines containing \"" + text + "\"", std::to_string(seen));
}

void Runner::expectLogOrder(const Args& a) {
    const std::string& line = a.word("TEXTS");
    std::vector<std::string> texts;
    for (std::size_t from = 0;;) {
        const std::size_t bar = line.find("||", from);
        std::string part = line.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        part.erase(0, part.find_first_not_of(" \t"));
        part.erase(part.find_last_not_of(" \t") + 1);
        if (part.empty()) bad("expect log-order has an empty text between ||");
        texts.push_back(part);
        if (bar == std::string::npos) break;
        from = bar + 2;
    }
    const auto entries = logSinceMark();
    const auto holds = [](const std::string& text) {
        return [&text](const engine::LogEntry& e) { return e.message.find(text) != std::string::npos; };
    };
    auto next = entries.begin();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        next = std::find_if(next, entries.end(), holds(texts[i]));
        if (next == entries.end()) {
            const bool anywhere = std::any_of(entries.begin(), entries.end(), holds(texts[i]));
            unmet("\"" + texts[i] + "\" logged" + (i ? " after \"" + texts[i - 1] + "\"" : ""), anywhere ? "it only before" : "it not at all");
        }
        ++next;
    }
}

void Runner::expectLogLevel(const Args& a) {
    const engine::LogLevel want = levelNamed(a.word("LEVEL"));
    const std::string& text = a.word("TEXT");
    std::string levels;
    for (const auto& e : logSinceMark()) {
        if (e.message.find(text) == std::string::npos) continue;
        if (e.level == want) return;
        levels += std::string(levels.empty() ? "" : ", ") + engine::toString(e.level);
    }
    unmet("a " + a.word("LEVEL") + " line containing \"" + text + "\"", levels.empty() ? "no such line" : "it at " + levels);
}

void Runner::expectCount(const Args& a) {
    const auto seen = static_cast<long>(world().findNamed(a.word("NAME")).size());
    if (seen != std::lround(a.number("N"))) unmet(a.word("N") + " objects named '" + a.word("NAME") + "'", std::to_string(seen));
}

void Runner::touch(const Args& a) {
    using Touch = PlayerDevices::Touch;
    const std::string& phaseWord = a.word("PHASE");
    const Touch phase = phaseWord == "down" ? Touch::Down : phaseWord == "move" ? Touch::Move : Touch::Up;
    const auto finger = static_cast<std::int64_t>(a.number("ID"));
    const bool held = frames_.devices().fingerAt(finger).has_value();
    if (phase == Touch::Down && held) bad("finger " + a.word("ID") + " is already down");
    if (phase != Touch::Down && !held) bad("finger " + a.word("ID") + " is not down");
    frames_.devices().touch(phase, finger, screenPoint(a));
}

std::pair<std::string, int> Runner::typeSpec(const std::string& spec) {
    const auto hash = spec.rfind('#');
    if (hash == std::string::npos) return {spec, 1};
    const std::string digits = spec.substr(hash + 1);
    const bool counted = !digits.empty() && digits.size() <= 6 && digits != "0" &&
                         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!counted) bad("'" + spec + "': the number after # counts from 1");
    return {spec.substr(0, hash), std::stoi(digits)};
}

engine::Component& Runner::component(const std::string& path, const std::string& spec) {
    engine::SceneObject& o = object(path);
    const auto [typeName, nth] = typeSpec(spec);
    const engine::TypeInfo* type = typeOf(typeName);
    int found = 0;
    for (const auto& c : o.components())
        if (type->isInstance(*c) && ++found == nth) return *c;
    unmet("'" + path + "' with " + (nth == 1 ? "a " + typeName : std::to_string(nth) + " of " + typeName),
          found == 0 ? "none" : std::to_string(found));
}

// "PATH" or "PATH#N": the first (or N-th, from 1) audio source on the object.
engine::AudioSource& Runner::audioSource(const std::string& spec) {
    std::string path = spec;
    int nth = 1;
    const auto hash = spec.rfind('#');
    if (hash != std::string::npos && hash + 1 < spec.size() &&
        std::all_of(spec.begin() + static_cast<std::ptrdiff_t>(hash) + 1, spec.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        path = spec.substr(0, hash);
        nth = typeSpec(spec).second;
    }
    int found = 0;
    for (const auto& c : object(path).components())
        if (auto* source = dynamic_cast<engine::AudioSource*>(c.get()); source && ++found == nth) return *source;
    unmet("'" + path + "' with " + (nth == 1 ? std::string("an AudioSource") : std::to_string(nth) + " AudioSources"),
          std::to_string(found));
}

// The offline ad networks' records: what a script can ask of each kind.
engine::Json Runner::adRecord(const std::string& kind, const std::string& field) {
    adnet::Networks* installed = adnet::installedNetworks();
    adnet::OfflineBannerNetwork* banners = installed ? installed->offlineBanner() : nullptr;
    adnet::OfflineVideoNetwork* videos = installed ? installed->offlineVideo() : nullptr;
    const auto totals = [&](const std::vector<adnet::AdRecord>& records) -> engine::Json {
        int requests = 0, shows = 0;
        for (const auto& r : records) {
            requests += r.requests;
            shows += r.shows;
        }
        if (field == "placement") return records.empty() ? engine::Json(nullptr) : engine::Json(records.back().placement);
        if (field == "count") return static_cast<int>(records.size());
        if (field == "requests") return requests;
        if (field == "shows") return shows;
        return engine::Json();
    };
    engine::Json seen;
    if (kind == "banner") {
        if (!banners) unmet("the offline banner network", "none");
        seen = field == "shown" ? engine::Json(banners->bannerShown()) : totals(banners->bannerViews());
    } else if (kind == "interstitial") {
        if (!banners) unmet("the offline banner network", "none");
        seen = field == "showing" ? engine::Json(banners->interstitialShowing()) : totals(banners->interstitials());
    } else {
        if (!videos) unmet("the offline video network", "none");
        const auto& shown = videos->shown();
        if (field == "placement") seen = shown.empty() ? engine::Json(nullptr) : engine::Json(shown.back());
        else if (field == "shows") seen = static_cast<int>(shown.size());
        else if (field == "showing") seen = videos->screen().showing;
    }
    if (seen.is_null() && field != "placement")
        bad("no field '" + field + "' for " + kind + " ads (placement, count, requests, shows, " +
            (kind == "video" ? "showing)" : kind == "banner" ? "shown)" : "showing)"));
    return seen;
}

} // namespace

// --- 3. The command table ------------------------------------------------------------------

// One row per command: its name as a script writes it (one word, or two: "expect log"),
// its arguments, what it does (the README's table), and its handler. A Text or
// Json argument takes the rest of the line, so it comes last.
struct ScenarioCommand {
    std::string name;
    std::vector<Param> params;
    std::string help;
    void (Runner::*run)(const Args&);
};

namespace {

std::vector<std::string> names(std::initializer_list<std::string_view> list) { return {list.begin(), list.end()}; }

const std::vector<ScenarioCommand>& commands() {
    static const std::vector<ScenarioCommand> table = [] {
        const Param path = word("PATH");
        const Param button = oneOf("BUTTON", names({touch::kFire, touch::kUse, touch::kBackKey, touch::kAim, touch::kTouchLook}));
        const Param screenX = number("X", 0, 1), screenY = number("Y", 0, 1);
        const Param far[] = {number("X", -kFar, kFar), number("Y", -kFar, kFar), number("Z", -kFar, kFar)};
        return std::vector<ScenarioCommand>{
        {"step", {number("S", 1e-4, 1)}, "fixed frame step in seconds (default 1/60)", &Runner::step},
        {"frames", {count("N", 1e7)}, "run N frames", &Runner::frames},
        {"seconds", {number("S", 0, 1e5)}, "run S seconds of frames", &Runner::seconds},
        {"press", {button}, "virtual button (`Fire1`, `Use`, `Escape`, `Aim`) pressed in the next frame", &Runner::press},
        {"hold", {button, truth("HELD")}, "hold or release a virtual button until changed", &Runner::hold},
        {"axis",
         {oneOf("AXIS", names({touch::kMoveX, touch::kMoveY, touch::kLookX, touch::kLookY})), number("VALUE", -1000, 1000)},
         "set an input axis until changed (`Vertical 1` walks forward; `\"Mouse X\" 5` turns)", &Runner::axis},
        {"click", {path}, "click the button at PATH; fails unless it is active and interactable", &Runner::click},
        {"call", {path, word("TYPE"), word("OP"), optional(json("ARG"))},
         "invoke a bound operation (ARG is JSON: `3`, `\"text\"`, `\"Path/To/Object\"`; only an operation that takes one)",
         &Runner::call},
        {"set", {path, word("TYPE"), word("FIELD"), json("JSON")}, "set a component field", &Runner::set},
        {"asset", {word("FILE"), word("FIELD"), json("JSON")},
         "set a field of a loaded asset, e.g. `asset assets/player_data.json levelChosen 3`", &Runner::asset},
        {"load", {word("SCENE")}, "request a scene load", &Runner::load},
        {"timescale", {number("X", 0, 100)}, "set the time scale (0 to 100)", &Runner::timescale},
        {"wait scene", {word("NAME")}, "run frames until NAME is active, at most 10 s of them: for asynchronous loads",
         &Runner::waitScene},
        {"expect log", {text("TEXT")}, "a debug log line that is TEXT", &Runner::expectLog},
        {"expect log-contains", {text("TEXT")}, "a debug log line containing TEXT", &Runner::expectLogContains},
        {"expect no-log", {text("TEXT")}, "no debug log line that is TEXT", &Runner::expectNoLog},
        {"expect active", {path, truth("ACTIVE")}, "an object's active state (with its parents)", &Runner::expectActive},
        {"expect text", {path, optional(text("TEXT"))}, "a label's text (the rest of the line; none: empty)", &Runner::expectText},
        {"expect scene", {word("NAME")}, "the active scene", &Runner::expectScene},
        {"expect timescale", {number("X", 0, 100)}, "the time scale", &Runner::expectTimescale},
        {"expect pref", {word("KEY"), json("JSON")}, "a preference value (`1`, `1.5`, `\"True\"`)", &Runner::expectPref},
        {"expect field", {path, word("TYPE"), word("FIELD"), json("JSON")}, "a component field's value", &Runner::expectField},
        {"expect url", {text("URL")}, "an address opened in the browser", &Runner::expectUrl},
        {"expect exists", {path}, "an object is there", &Runner::expectExists},
        {"expect missing", {path}, "no object is there", &Runner::expectMissing},
        {"expect playing", {path, truth("STATE")},
         "an audio source's playback state (the first source on PATH; `PATH#2` the second)", &Runner::expectPlaying},
        {"expect paused", {path, truth("STATE")}, "an audio source's paused state (as `expect playing`)", &Runner::expectPaused},
        {"expect audio-time", {path, number("SECONDS", 0, 1e5), optional(number("TOLERANCE", 0, 1e5))},
         "the source's playback position (tolerance 0.05 s unless given)", &Runner::expectAudioTime},
        {"expect enabled", {path, word("TYPE"), truth("ENABLED")},
         "a component's enabled flag, e.g. `expect enabled CameraRig AudioListener false`", &Runner::expectEnabled},
        {"expect position", {path, far[0], far[1], far[2], optional(number("TOLERANCE", 0, kFar))},
         "the world position (tolerance 0.01 unless given)", &Runner::expectPosition},
        {"expect rotation", {path, far[0], far[1], far[2], optional(number("TOLERANCE", 0, 360))},
         "the world rotation in Euler degrees, compared as a turn (0.5 degrees unless given)", &Runner::expectRotation},
        {"expect asset", {word("FILE"), word("FIELD"), json("JSON")},
         "a field of a loaded data asset, e.g. `expect asset assets/player_data.json levelUnlocked 2`", &Runner::expectAsset},
        {"log mark", {}, "the log checks below look only at lines written from here on (at first: since the script started)",
         &Runner::logMark},
        {"expect log-count", {word("TEXT"), count("N")}, "exactly N log lines contain TEXT", &Runner::expectLogCount},
        {"expect log-order", {text("TEXTS", "TEXT1 || TEXT2 || ...")}, "a line containing each text, each after the one before",
         &Runner::expectLogOrder},
        {"expect log-level", {oneOf("LEVEL", {"info", "warning", "error"}, true), text("TEXT")},
         "a line containing TEXT at that level", &Runner::expectLogLevel},
        {"expect no-errors", {}, "no error-level line", &Runner::expectNoErrors},
        {"expect no-pref", {word("KEY")}, "the preference store has no entry KEY", &Runner::expectNoPref},
        {"expect no-url", {}, "no address opened in the browser in this run", &Runner::expectNoUrl},
        {"expect urls", {count("N")}, "exactly N addresses opened in the browser in this run", &Runner::expectUrls},
        {"expect count", {word("NAME"), count("N")}, "N objects named NAME in the open scenes, active or not", &Runner::expectCount},
        {"expect ad", {oneOf("KIND", {"banner", "interstitial", "video"}), word("FIELD"), json("JSON")},
         "the offline ad networks' records. KIND `banner`: `placement` (of the last banner view made), `count`, `requests`, "
         "`shows`, `shown` (on screen); `interstitial`: the same with `showing`; `video`: `placement` (of the last video "
         "shown), `shows`, `showing`. E.g. `expect ad video shows 0`",
         &Runner::expectAd},
        {"expect quit", {}, "the game asked to quit", &Runner::expectQuit},
        {"load-progress hold", {}, "hold asynchronous scene loads: a held load does not activate and reports its progress as it was",
         &Runner::holdLoads},
        {"load-progress set", {number("F", 0, 1)}, "hold them, reporting progress F (0 to 1), so a loading bar can be checked",
         &Runner::setLoadProgress},
        {"load-progress release", {}, "let held loads finish", &Runner::releaseLoads},
        {"restart", {},
         "end the run as quitting would (objects removed, preferences saved) and start a new one in the same process on the "
         "same preference folder: what survives is what was saved",
         &Runner::restart},
        {"touch", {oneOf("PHASE", {"down", "move", "up"}, true), count("ID", 999), screenX, screenY},
         "finger ID on the touch screen at X, Y (fractions of the screen from its top-left corner)", &Runner::touch},
        {"mouse move", {screenX, screenY}, "the mouse to X, Y (fractions of the screen)", &Runner::mouseMove},
        {"mouse", {oneOf("PHASE", {"down", "up"}, true), oneOf("BUTTON", {"left", "middle", "right"}, true)},
         "press or release a mouse button where the mouse is", &Runner::mouseButton},
        {"key", {oneOf("PHASE", {"down", "up"}, true), word("NAME")},
         "a key by its name: `W`, `A`, `Space`, `E`, `Escape`, `Left`, ...", &Runner::key},
        {"tap", {text("TEXT")},
         "a finger's tap at the centre of the shown, interactable button labelled TEXT; fails when none is on screen", &Runner::tap},
        {"screenshot", {word("FILE")}, "save what is on screen as a PNG (window runs only)", &Runner::screenshot},
    };
    }();
    return table;
}

const ScenarioCommand* commandNamed(std::string_view name) {
    for (const auto& c : commands())
        if (c.name == name) return &c;
    return nullptr;
}

bool startsTwoWordCommand(std::string_view first) {
    for (const auto& c : commands())
        if (c.name.size() > first.size() && c.name.starts_with(first) && c.name[first.size()] == ' ') return true;
    return false;
}

std::string syntax(const ScenarioCommand& c) {
    std::string s = c.name;
    for (const Param& p : c.params) s += " " + (p.optional ? "[" + p.shown() + "]" : p.shown());
    return s;
}

// --- 4. Reading a script --------------------------------------------------------------------

// One quoting rule for every command: blanks separate words, and a word in
// double quotes may hold blanks (the quotes are not part of it). Reads from
// `at`; false at the end of the line, or with *error on a bad quote.
bool nextWord(const std::string& line, std::size_t& at, std::string& word, std::string* error) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) {
        at = line.size();
        return false;
    }
    if (line[at] != '"') {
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

// The rest of the line from `at`, without its blanks at either end.
std::string restOf(const std::string& line, std::size_t& at) {
    const std::size_t first = line.find_first_not_of(" \t", at);
    const std::size_t last = line.find_last_not_of(" \t");
    at = line.size();
    return first == std::string::npos ? std::string() : line.substr(first, last + 1 - first);
}

// The command the line starts with: two words when they name one ("expect log"), else one.
const ScenarioCommand* readCommand(const std::string& text, std::size_t& at, std::string* error) {
    std::string first, second;
    nextWord(text, at, first, error);
    std::size_t afterFirst = at;
    std::string ignored;
    if (nextWord(text, at, second, &ignored))
        if (const ScenarioCommand* c = commandNamed(first + " " + second)) return c;
    at = afterFirst;
    if (const ScenarioCommand* c = commandNamed(first)) return c;
    *error = "unknown command '" + (startsTwoWordCommand(first) && !second.empty() ? first + " " + second : first) + "'";
    return nullptr;
}

// Reads the arguments of `line` after its command into line.args; an empty string, else what is wrong.
std::string readArgs(ScenarioLine& line, std::size_t at) {
    const ScenarioCommand& c = *line.command;
    const std::string usage = " (" + syntax(c) + ")";
    for (const Param& p : c.params) {
        std::string value, problem;
        // A JSON value is the rest of the line as written; so is a text, unless it is one quoted word.
        const std::size_t next = line.text.find_first_not_of(" \t", at);
        const bool quoted = next != std::string::npos && line.text[next] == '"';
        const bool rest = p.kind == Kind::Json || (p.kind == Kind::Text && !quoted);
        const bool got = rest ? !(value = restOf(line.text, at)).empty() : nextWord(line.text, at, value, &problem);
        if (!problem.empty()) return problem;
        if (!got) {
            if (p.optional) break;
            return "'" + c.name + "' needs " + p.shown() + usage;
        }
        if (const std::string why = misfit(p, value); !why.empty()) return "'" + c.name + "' " + p.name + " " + why;
        line.args.push_back(std::move(value));
    }
    std::string extra, problem;
    if (nextWord(line.text, at, extra, &problem)) return "too many arguments for '" + c.name + "'" + usage;
    return problem;
}

// "# scene: NAME" on the first line: the scene a run of the script starts at.
std::string sceneHeader(const std::string& raw, std::string& scene) {
    std::istringstream in(raw);
    std::string hash, key, name, more;
    in >> hash >> key;
    if (hash != "#" || key != "scene:") return {};
    if (!(in >> name) || (in >> more)) return "'# scene:' names one scene";
    scene = name;
    return {};
}

} // namespace

const std::string& commandName(const ScenarioCommand& command) { return command.name; }

std::string lineText(const ScenarioLine& line) {
    std::string s = line.command->name;
    for (std::size_t i = 0; i < line.args.size(); ++i) {
        const std::string& a = line.args[i];
        // Quoted only where reading it back needs the quotes: a word with blanks, a
        // text with blanks at an end (a quoted word holds no quote, so this is safe).
        const Kind kind = line.command->params[i].kind;
        const bool asWritten = kind == Kind::Json ||
                               (kind == Kind::Text ? a.front() != '"' && a.front() != ' ' && a.front() != '\t' &&
                                                         a.back() != ' ' && a.back() != '\t'
                                                   : a.find_first_of(" \t") == std::string::npos);
        s += " " + (asWritten ? a : "\"" + a + "\"");
    }
    return s;
}

bool parseScenario(const std::string& text, const std::string& label, Scenario& out, std::string* error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string where = label + ":" + std::to_string(number) + ": ";
        if (number == 1)
            if (const std::string problem = sceneHeader(raw, out.scene); !problem.empty()) {
                *error = where + problem;
                return false;
            }
        std::size_t start = raw.find_first_not_of(" \t");
        if (start == std::string::npos || raw[start] == '#') continue;
        ScenarioLine line{number, raw.substr(start), nullptr, {}};
        std::size_t at = 0;
        std::string problem;
        line.command = readCommand(line.text, at, &problem);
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
    return parseScenario(ss.str(), file, out, error);
}

// --- 5. Running a script; the table as Markdown -----------------------------------------

int runScenario(Runtime& runtime, Frames& frames, const std::string& label, const std::vector<ScenarioLine>& lines) {
    Runner runner(runtime, frames);
    for (const ScenarioLine& line : lines) {
        try {
            (runner.*line.command->run)(Args(line.command->params, line.args));
        } catch (const Failure& f) {
            std::cerr << label << ":" << line.number << ": " << line.text << "\n  " << f.what() << "\n";
            return f.code;
        }
    }
    std::cout << label << ": " << lines.size() << " commands, all expectations met\n";
    return 0;
}

std::string scenarioCommandTable() {
    // A bar inside a cell would end it: Markdown wants it escaped.
    const auto cell = [](const std::string& s) {
        std::string out;
        for (char ch : s) out += ch == '|' ? std::string("\\|") : std::string(1, ch);
        return out;
    };
    std::string table = "| command | what it does |\n|---|---|\n";
    for (const auto& c : commands()) table += "| `" + cell(syntax(c)) + "` | " + cell(c.help) + " |\n";
    return table;
}

} // namespace app
