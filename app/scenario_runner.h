#pragma once
// The scenario runner's parts: failures, the arguments' shapes (Param) and a
// handler's view of them (Args), and the runner with one handler per command.
// The command table that ties a command's name and arguments to its handler
// is in scenario.cpp; the handlers' bodies are in scenario_runner.cpp.
#include "scenario.h"

#include "engine/audio/audio_source.h"
#include "engine/data/scene_loader.h"

#include <nlohmann/json.hpp>

#include <glm/glm.hpp>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace app::script {

class Failure : public std::runtime_error {
public:
    Failure(const std::string& m, int code) : std::runtime_error(m), code(code) {}
    int code;
};

[[noreturn]] inline void bad(const std::string& m) { throw Failure(m, 2); }
[[noreturn]] inline void unmet(const std::string& expected, const std::string& seen) {
    throw Failure("expected " + expected + ", saw " + seen, 1);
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

inline Param param(Kind kind, std::string name, std::string spelled = {}) {
    Param p;
    p.kind = kind;
    p.name = std::move(name);
    p.spelled = std::move(spelled);
    return p;
}
inline Param word(std::string name) { return param(Kind::Word, std::move(name)); }
inline Param number(std::string name, double min, double max, bool whole = false) {
    Param p = param(Kind::Number, std::move(name));
    p.min = min;
    p.max = max;
    p.whole = whole;
    return p;
}
inline Param count(std::string name, double max = 1e9) { return number(std::move(name), 0, max, true); }
inline Param truth(std::string name) { return param(Kind::Truth, std::move(name), "true|false"); }
inline Param text(std::string name, std::string spelled = {}) {
    return param(Kind::Text, std::move(name), std::move(spelled));
}
inline Param json(std::string name) { return param(Kind::Json, std::move(name)); }
// A choice shown by its name ("BUTTON"), or by its choices when `inlined` ("down|up").
inline Param oneOf(std::string name, std::vector<std::string> choices, bool inlined = false) {
    Param p = param(Kind::Choice, std::move(name));
    p.choices = std::move(choices);
    if (inlined)
        for (const auto& c : p.choices) p.spelled += (p.spelled.empty() ? "" : "|") + c;
    return p;
}
inline Param optional(Param p) {
    p.optional = true;
    return p;
}

// Positions and poses a script can name: well inside a float, beyond any level.
inline constexpr double kFar = 1e6;

// Whether `value` fits `p`; an empty string when it does, else why not.
std::string misfit(const Param& p, const std::string& value);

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
    double number(std::string_view name, double otherwise = 0) const {
        return has(name) ? std::stod(word(name)) : otherwise;
    }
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

// Reports, for the handlers.
inline const char* yesNo(bool b) { return b ? "true" : "false"; }
std::string fixed3(double v);       // "1.250"; never "-0.000"
std::string vec3Text(glm::vec3 v);  // "(1.000, 2.000, 3.000)"
// Numbers compare with a little slack (fields keep floats); everything else exactly.
bool sameJson(const engine::Json& want, const engine::Json& seen);
engine::LogLevel levelNamed(const std::string& word);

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
        const engine::Json seen = engine::encodeField(field(*engine::typeInfo(c), a.word("TYPE"), a.word("FIELD")), &c);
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
        if (is != a.truth("ENABLED"))
            unmet("'" + a.word("PATH") + "' " + a.word("TYPE") + " enabled " + a.word("ENABLED"), yesNo(is));
    }
    void expectPosition(const Args& a);
    void expectRotation(const Args& a);
    void expectAsset(const Args& a) {
        const void* asset = loadedAsset(a.word("FILE"), "loaded");
        const engine::Json want = a.json("JSON");
        const engine::Json seen = engine::encodeField(assetField(a.word("FILE"), a.word("FIELD")), asset);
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
    void tapOn(const Args& a) {
        const engine::ScreenRect* rect = frames_.devices().layout().rectOf(object(a.word("PATH")));
        if (!rect || rect->w < 1.0f || rect->h < 1.0f) unmet("'" + a.word("PATH") + "' on screen", "not shown");
        frames_.devices().tap(*rect);
    }
    void padConnect(const Args&) {
        std::string error;
        if (!frames_.devices().padConnect(&error)) bad("pad connect: " + error);
    }
    void padDisconnect(const Args&) {
        std::string error;
        if (!frames_.devices().padDisconnect(&error)) bad("pad disconnect: " + error);
    }
    void padButton(const Args& a) {
        if (!frames_.devices().padButton(a.word("NAME"), a.word("PHASE") == "down"))
            bad("no pad is connected (pad connect first)");
    }
    void padAxis(const Args& a) {
        if (!frames_.devices().padAxis(a.word("NAME"), static_cast<float>(a.number("VALUE"))))
            bad("no pad is connected (pad connect first)");
    }
    void screenshot(const Args& a) {
        std::string error;
        if (!frames_.screenshot(a.word("FILE"), &error)) bad(error);
    }
    // The bot's device-level play of the mission on screen, to its outcome.
    void autoplay(const Args& a);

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
    static const engine::FieldInfo& field(const engine::TypeInfo& type, const std::string& typeName,
                                          const std::string& name) {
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
    void decode(const engine::FieldInfo& f, void* target, const engine::Json& value);
    engine::AudioSource& audioSource(const std::string& spec);
    void expectSource(const Args& a, const char* what, bool (engine::AudioSource::*state)() const) {
        const bool is = (audioSource(a.word("PATH")).*state)();
        if (is != a.truth("STATE")) unmet("'" + a.word("PATH") + "' " + what + " " + a.word("STATE"), yesNo(is));
    }
    void expectUrlCount(long want) {
        const auto& urls = rt_.recordingBrowser()->opened();
        if (urls.size() != static_cast<std::size_t>(want))
            unmet(std::to_string(want) + " addresses opened",
                  std::to_string(urls.size()) + (urls.empty() ? "" : ", last " + urls.back()));
    }
    static engine::Json adRecord(const std::string& kind, const std::string& field);
    std::vector<engine::LogEntry> logSinceMark() const { return rt_.captured().since(logMark_); }

    Runtime& rt_;
    Frames& frames_;
    double step_ = 1.0 / 60.0;
    std::size_t logMark_ = 0;  // the log lines the log checks look at start here
};

}  // namespace app::script
