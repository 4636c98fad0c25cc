// The scenario runner's handlers, one per command, and what they share:
// checking an argument against its shape, resolving paths, components and
// fields, and the offline ad networks' records.
#include "scenario_runner.h"

#include "autoplay.h"
#include "game_view.h"

#include "adnet/networks.h"
#include "adnet/offline_banner_network.h"
#include "adnet/offline_video_network.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/ui/ui.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <typeindex>

namespace app::script {

// Default stream formatting keeps six significant digits and drops trailing zeros, so the bounds
// in misfit's messages stay short: 0.5 prints as "0.5", 10 as "10" and 1e6 as "1e+06".
std::string shortNumber(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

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
        // NaN stands for "not a number" throughout this case. Text that stod refuses ("abc") or
        // finds out of range ("1e999") throws a logic_error and leaves v as it is; "12abc" reads
        // as 12 with only two characters used, and is set back to NaN.
        double v = NAN;
        try {
            std::size_t used = 0;
            v = std::stod(value, &used);
            if (used != value.size()) v = NAN;
        } catch (const std::logic_error&) {
        }
        const std::string range = std::string(p.whole ? "a whole number" : "a number") + " from " + shortNumber(p.min) +
                                  " to " + shortNumber(p.max);
        // The finite test is needed besides the bounds: NaN compares false with both, so it would
        // otherwise pass, and stod also accepts "nan" and "inf". A whole number is judged by
        // value, not spelling, so "3.0" and "1e2" pass and "3.5" does not.
        if (!std::isfinite(v) || v < p.min || v > p.max || (p.whole && v != std::floor(v)))
            return "must be " + range + ", not '" + value + "'";
        return {};
    }
    case Kind::Json:
        try {
            // The parsed value is dropped, since only the exception matters here; Args::json
            // parses the text again when a handler asks for it.
            engine::parseJsonText(value, "argument");
            return {};
        } catch (const engine::DataError&) {
            return "is not JSON (strings need quotes): " + value;
        }
    }
    return {};
}

std::string fixed3(double v) {
    // The cut is half of the last printed digit: -0.0004 would round to "-0.000" and becomes 0,
    // while -0.0006 still prints as "-0.001".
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
    // A float field set to 0.1 reads back as about 0.1000000015, which the slack absorbs. It
    // applies to two bare numbers; arrays and objects go to the exact comparison below, with the
    // numbers inside them.
    if (want.is_number() && seen.is_number()) return std::abs(want.get<double>() - seen.get<double>()) < 1e-5;
    return want == seen;
}

// Any word other than the two tested gives Info, so a misspelt level is not reported here.
engine::LogLevel levelNamed(const std::string& word) {
    if (word == "warning") return engine::LogLevel::Warning;
    if (word == "error") return engine::LogLevel::Error;
    return engine::LogLevel::Info;
}

namespace {

// Lets the engine's decoders turn paths in a script's JSON into objects, templates and assets of
// the running world. It holds a reference to that world, which a restart replaces, so the handlers
// build one for a single decode and do not keep it.
class LiveContext : public engine::LoadContext {
public:
    explicit LiveContext(engine::World& w) : world_(w) {}
    const engine::Registry& registry() const override { return engine::ContentLoader::of(world_).registry(); }
    // A path that names nothing comes back as null, without an exception, unlike resolveTemplate
    // below.
    engine::SceneObject* resolveObject(std::string_view path) override { return world_.findPath(path); }
    const engine::Prototype* resolveTemplate(std::string_view path) override {
        engine::Template t = world_.loadTemplate(path);
        // call and decode catch DataError, so a template that does not load ends as a bad command
        // with the script's own words in the message.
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

}  // namespace

// The two failures differ in exit code: an object without a Button is a mistake in the script (2),
// a Button that refuses the click is an unmet expectation (1).
void Runner::click(const Args& a) {
    auto* button = object(a.word("PATH")).getComponent<engine::Button>();
    if (!button) bad("'" + a.word("PATH") + "' has no Button");
    if (!button->click()) unmet("'" + a.word("PATH") + "' clickable (active and interactable)", "not clickable");
}

void Runner::call(const Args& a) {
    const std::string& type = a.word("TYPE");
    const std::string& name = a.word("OP");
    // The operation belongs to the type, so a "#N" suffix is cut off for this lookup, while
    // component() below gets the whole spec to pick the instance. Looking here first reports an
    // unknown operation even when the object is missing.
    const engine::OpInfo* op = typeOf(typeSpec(type).first)->op(name);
    if (!op) bad(type + " has no operation '" + name + "'");
    engine::Component* c = &component(a.word("PATH"), type);
    std::any arg;
    // An empty argType marks an operation without an argument. A surplus or a missing argument is
    // refused before the operation runs, and arg stays an empty std::any when none is taken.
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
    // The limit counts game time, not clock time: at the default step of 1/60 s it is 600 frames.
    const long limit = std::lround(10.0 / step_);
    for (long i = 0; world().activeSceneName() != name; ++i) {
        // The loop condition looks at the scene before this test, so a scene that becomes active
        // on the very last frame still passes.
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
    // seen does double duty: "no entry" makes each comparison below fail without reading, and an
    // empty string means the key exists and its value is still to be filled in for the message.
    std::string seen = prefs.hasKey(key) ? "" : "no entry";
    bool ok = false;
    // The way the JSON is written picks the getter: 3 reads an int, 3.0 a float and "3" a string.
    if (want.is_number_integer()) {
        ok = seen.empty() && prefs.getInt(key, want.get<int>() + 1) == want.get<int>();
        if (seen.empty()) seen = std::to_string(prefs.getInt(key, 0));
    } else if (want.is_number()) {
        // NaN equals nothing, itself included, so a read that falls back to it cannot match. Both
        // sides are floats, so 0.1 in the script equals a stored 0.1f exactly.
        ok = seen.empty() && prefs.getFloat(key, NAN) == want.get<float>();
        if (seen.empty()) seen = std::to_string(prefs.getFloat(key, 0));
    } else if (want.is_string()) {
        // With an empty fallback, a script expecting "" would also pass when the read fell back.
        ok = seen.empty() && prefs.getString(key, "\x01") == want.get<std::string>();
        if (seen.empty()) {  // piece by piece: GCC 12's -O3 restrict warning misfires on a + chain here
            seen = "\"";
            seen += prefs.getString(key, "");
            seen += "\"";
        }
    } else {
        // true, false, null, arrays and objects end here.
        bad("expect pref takes an int, a float or a string");
    }
    if (!ok) unmet(key + " = " + a.word("JSON"), seen);
}

void Runner::expectAudioTime(const Args& a) {
    const double want = a.number("SECONDS");
    const double tolerance = a.number("TOLERANCE", 0.05);
    const double is = audioSource(a.word("PATH")).time();
    if (std::abs(is - want) > tolerance)
        unmet("'" + a.word("PATH") + "' at " + a.word("SECONDS") + " s (within " + fixed3(tolerance) + ")",
              fixed3(is) + " s");
}

void Runner::expectPosition(const Args& a) {
    const glm::vec3 want(a.number("X"), a.number("Y"), a.number("Z"));
    const glm::vec3 is = object(a.word("PATH")).worldPosition();
    // The tolerance is a straight-line distance, not a limit per axis: 0.008 off on two axes is
    // about 0.0113 and fails the default 0.01.
    if (glm::distance(is, want) > a.number("TOLERANCE", 0.01))
        unmet("'" + a.word("PATH") + "' at " + vec3Text(want), vec3Text(is));
}

void Runner::expectRotation(const Args& a) {
    // Compared as rotations, so 360 and 0, or other Euler spellings of one turn, agree.
    const glm::vec3 want(a.number("X"), a.number("Y"), a.number("Z"));
    const glm::quat is = object(a.word("PATH")).worldRotation();
    // A quaternion and its negative are the same rotation, hence the absolute value. Rounding can
    // push the dot product just over 1, where acos gives NaN; NaN > tolerance is false, so without
    // the clamp the check would pass for no reason.
    const float cosHalf = std::min(1.0f, std::abs(glm::dot(is, engine::fromEulerDegrees(want))));
    // The dot product of two unit quaternions is the cosine of half the angle between them, so the
    // angle is doubled: rotations 10 degrees apart give about 0.9962, whose acos is 5 degrees.
    const double off = glm::degrees(2.0 * std::acos(static_cast<double>(cosHalf)));
    if (off > a.number("TOLERANCE", 0.5))
        unmet("'" + a.word("PATH") + "' turned " + vec3Text(want) + " degrees", vec3Text(engine::toEulerDegrees(is)));
}

void Runner::expectLogCount(const Args& a) {
    const std::string& text = a.word("TEXT");
    long seen = 0;
    // Adds 0 or 1 per entry, so a line that contains the text twice still counts once.
    for (const auto& e : logSinceMark()) seen += e.message.find(text) != std::string::npos;
    if (seen != std::lround(a.number("N")))
        unmet(a.word("N") + " log lines containing \"" + text + "\"", std::to_string(seen));
}

void Runner::expectLogOrder(const Args& a) {
    const std::string& line = a.word("TEXTS");
    std::vector<std::string> texts;
    for (std::size_t from = 0;;) {
        const std::size_t bar = line.find("||", from);
        std::string part = line.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        // If the part is all blanks, find_first_not_of gives npos and this clears it. On the
        // emptied string the next line's npos + 1 wraps to 0, which erase accepts.
        part.erase(0, part.find_first_not_of(" \t"));
        part.erase(part.find_last_not_of(" \t") + 1);
        if (part.empty()) bad("expect log-order has an empty text between ||");
        texts.push_back(part);
        if (bar == std::string::npos) break;
        // After a trailing "||" this equals line.size(), which substr accepts; the resulting empty
        // part is then refused above.
        from = bar + 2;
    }
    const auto entries = logSinceMark();
    // The predicate keeps a reference to the text, so pass it an element of texts, which outlives
    // the search, and not a temporary.
    const auto holds = [](const std::string& text) {
        return [&text](const engine::LogEntry& e) { return e.message.find(text) != std::string::npos; };
    };
    auto next = entries.begin();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Each search starts just past the previous match, and other lines may lie between. With
        // A, B, A logged, "A || B" and "B || A" both hold, but "B || B" does not, because one line
        // cannot serve two texts.
        next = std::find_if(next, entries.end(), holds(texts[i]));
        if (next == entries.end()) {
            // Nothing from next onward matched, so a hit here must lie earlier; that tells a wrong
            // order from a line that was not logged.
            const bool anywhere = std::any_of(entries.begin(), entries.end(), holds(texts[i]));
            unmet("\"" + texts[i] + "\" logged" + (i ? " after \"" + texts[i - 1] + "\"" : ""),
                  anywhere ? "it only before" : "it not at all");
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
        // One matching line at the wanted level is enough, whatever the others have; their levels
        // are collected for the failure message.
        if (e.level == want) return;
        levels += std::string(levels.empty() ? "" : ", ") + engine::toString(e.level);
    }
    unmet("a " + a.word("LEVEL") + " line containing \"" + text + "\"",
          levels.empty() ? "no such line" : "it at " + levels);
}

void Runner::expectCount(const Args& a) {
    const auto seen = static_cast<long>(world().findNamed(a.word("NAME")).size());
    if (seen != std::lround(a.number("N")))
        unmet(a.word("N") + " objects named '" + a.word("NAME") + "'", std::to_string(seen));
}

void Runner::touch(const Args& a) {
    using Touch = PlayerDevices::Touch;
    const std::string& phaseWord = a.word("PHASE");
    const Touch phase = phaseWord == "down" ? Touch::Down : phaseWord == "move" ? Touch::Move : Touch::Up;
    const auto finger = static_cast<std::int64_t>(a.number("ID"));
    // The devices hold the finger's state, so a script must put a finger down before moving or
    // lifting it, and lift it before putting the same ID down again. Breaking that order is a
    // script error, not an unmet expectation.
    const bool held = frames_.devices().fingerAt(finger).has_value();
    if (phase == Touch::Down && held) bad("finger " + a.word("ID") + " is already down");
    if (phase != Touch::Down && !held) bad("finger " + a.word("ID") + " is not down");
    frames_.devices().touch(phase, finger, screenPoint(a));
}

std::pair<std::string, int> Runner::typeSpec(const std::string& spec) {
    const auto hash = spec.rfind('#');
    if (hash == std::string::npos) return {spec, 1};
    const std::string digits = spec.substr(hash + 1);
    // Six digits at most keep stoi well within an int. A bare "TYPE#" is refused too.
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
    // found rises only for components of the type, so after the loop it is their total: asking for
    // the third where there are two reports "saw 2".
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
    // Unlike in typeSpec, a '#' that is not followed by digits up to the end belongs to the path:
    // "Door#A" is looked up whole, "Door#2" means the second source on "Door".
    if (hash != std::string::npos && hash + 1 < spec.size() &&
        std::all_of(spec.begin() + static_cast<std::ptrdiff_t>(hash) + 1, spec.end(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
        path = spec.substr(0, hash);
        // typeSpec parses the number again so that its limits, and its error, apply here as well.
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
    // With nothing installed both pointers stay null, and only the network the script asks about
    // is then required.
    adnet::Networks* installed = adnet::installedNetworks();
    adnet::OfflineBannerNetwork* banners = installed ? installed->offlineBanner() : nullptr;
    adnet::OfflineVideoNetwork* videos = installed ? installed->offlineVideo() : nullptr;
    // Sums over the records: two with 2 and 1 requests and one show each give count 2, requests 3
    // and shows 2. placement is the latest record's, or null without records. An unknown field
    // gives null, which the check at the end turns into an error.
    const auto totals = [&](const std::vector<adnet::AdRecord>& records) -> engine::Json {
        int requests = 0, shows = 0;
        for (const auto& r : records) {
            requests += r.requests;
            shows += r.shows;
        }
        if (field == "placement")
            return records.empty() ? engine::Json(nullptr) : engine::Json(records.back().placement);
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
    // Null means that no branch knew the field, except for placement, where it is a real answer:
    // no ad yet, which a script can expect as null.
    if (seen.is_null() && field != "placement")
        bad("no field '" + field + "' for " + kind + " ads (placement, count, requests, shows, " +
            (kind == "video"    ? "showing)"
             : kind == "banner" ? "shown)"
                                : "showing)"));
    return seen;
}

// Shared by set and asset. target is untyped, so it must point to an object of the type that f was
// looked up on; a value that does not decode becomes a bad command.
void Runner::decode(const engine::FieldInfo& f, void* target, const engine::Json& value) {
    LiveContext ctx(world());
    try {
        f.decode(target, value, ctx);
    } catch (const engine::DataError& e) {
        bad(std::string("value: ") + e.what());
    }
}

void Runner::autoplay(const Args& a) {
    // The mission the menu chose, for the bot's record of it.
    const int mission = game::chosenMission(world());
    const Skill skill = a.word("SKILL") == "novice"  ? Skill::Novice
                        : a.word("SKILL") == "thumb" ? Skill::Thumb
                                                     : Skill::Expert;
    // Takes the bot's own output, which is dropped. It is declared before the bot so that it
    // outlives it.
    std::ostringstream quiet;
    // The mission index is passed one higher here but unchanged to startAt. Without SEED the bot
    // gets 1, so repeated runs start from the same seed.
    Autoplay bot(world(), frames_, quiet, mission + 1, skill, static_cast<std::uint32_t>(a.number("SEED", 1)));
    const std::string& device = a.word("DEVICE");
    bot.playBy(device == "mouse" ? BotDevice::Mouse : device == "pad" ? BotDevice::Pad : BotDevice::Touch);
    bot.startAt(mission);
    // 18600 frames at the default step. The ten seconds beyond the bot's own limit leave it room
    // to report a result before this loop stops.
    const long limit = std::lround(310.0 / step_);  // the bot itself gives up after 300 s of the fight
    for (long i = 0; i < limit && !bot.finished() && bot.results().empty() && !frames_.closed(); ++i) {
        bot.beforeFrame();
        frames_.step(step_);
    }
    // Also reached when the window was closed, or the bot finished, before there was a result.
    if (bot.results().empty()) unmet("the mission played to an outcome by the bot", "none within 310 s");
    const MissionResult& r = bot.results().front();
    // Any outcome counts as success for this command; which one it was goes into this log line.
    rt_.log().info("autoplay: mission " + std::to_string(mission) + " " + r.outcome + " after " +
                   std::to_string(std::lround(r.gameSeconds)) + " s, " + std::to_string(r.kills) + " kills");
}

}  // namespace app::script
