/*
 * Turns the settings JSON into a Settings value and builds single Answer values for code that
 * wants one directly. loadSettings reads the text and passes it to parseSettings, which checks the
 * top-level keys and hands each part present to its own reader. The readers go through Section, a
 * view of one JSON object that checks a value's kind and range and throws SettingsError naming the
 * place. A field left out keeps the default its struct starts with, and a failure leaves the
 * caller's Settings as it was.
 */
#include "adnet/settings.h"

#include "engine/data/content_file.h"
#include "engine/data/scene_loader.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <stdexcept>

namespace adnet {

Answer Answer::filled(double delay) {
    Answer a;
    a.delay = delay;
    return a;
}

Answer Answer::failed(std::string error, double delay) {
    Answer a;
    a.fill = false;
    a.error = std::move(error);
    a.delay = delay;
    return a;
}

// Works on a copy, so the answer it is called on stays as it was and calls can be chained, as in
// Answer::filled(2).withoutImpression().
Answer Answer::withoutImpression() const {
    Answer a = *this;
    a.impression = false;
    return a;
}

Answer Answer::endingWith(InterstitialEnding how) const {
    Answer a = *this;
    a.ending = how;
    return a;
}

namespace {

using engine::Json;

struct SettingsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One JSON object of the file, named by its place in it ("video.placements[0]").
class Section {
public:
    // Keeps a reference to the JSON, not a copy, so the parsed root must outlive every Section
    // made from it. An array or a number in place of an object is refused here, before a reader
    // asks for keys.
    Section(const Json& json, std::string where) : json_(json), where_(std::move(where)) {
        if (!json_.is_object()) fail("", "expected an object, got " + engine::jsonKind(json_));
    }

    // Makes a misspelt key an error instead of a setting silently ignored: "loadDelays" in the
    // banner part fails as an unknown field.
    void allowOnly(std::initializer_list<const char*> keys) const {
        for (const auto& [key, value] : json_.items()) {
            bool known = false;
            for (const char* k : keys) known = known || key == k;
            if (!known) fail(key, "unknown field");
        }
    }
    bool has(const char* key) const { return json_.contains(key); }
    const Json& at(const char* key) const { return json_.at(key); }
    const std::string& where() const { return where_; }

    void flag(const char* key, bool& out) const {
        // A missing key is no error and leaves out untouched, so the caller's value stands as the
        // default; a null counts as present and is refused.
        if (!has(key)) return;
        const Json& j = at(key);
        if (!j.is_boolean()) fail(key, "expected true or false, got " + shown(j));
        out = j.get<bool>();
    }
    void seconds(const char* key, double& out) const {
        if (!has(key)) return;
        const Json& j = at(key);
        if (!j.is_number() || j.get<double>() < 0.0 || j.get<double>() > 1.0e6)
            fail(key, "expected seconds (a number from 0 to 1000000), got " + shown(j));
        out = j.get<double>();
    }
    void text(const char* key, std::string& out, bool allowEmpty) const {
        if (!has(key)) return;
        const Json& j = at(key);
        if (!j.is_string() || (!allowEmpty && j.get<std::string>().empty()))
            fail(key, std::string(allowEmpty ? "expected a text" : "expected a non-empty text") + ", got " + shown(j));
        out = j.get<std::string>();
    }
    // Call only after has(key): for an absent key at() throws its own exception, without the
    // section's place in the message.
    const Json& list(const char* key) const {
        const Json& j = at(key);
        if (!j.is_array()) fail(key, "expected an array, got " + shown(j));
        return j;
    }

    [[noreturn]] void fail(const std::string& key, const std::string& message) const {
        throw SettingsError(where_ + (key.empty() ? "" : ": field \"" + key + "\"") + ": " + message);
    }

private:
    static std::string shown(const Json& j) {
        std::string text = j.dump();
        // Keeps a long value from swamping the message: a dump of 50 characters becomes its first
        // 37 plus three dots, 40 in all.
        if (text.size() > 40) text = text.substr(0, 37) + "...";
        return engine::jsonKind(j) + " " + text;
    }
    const Json& json_;
    std::string where_;
};

void readEnding(const Section& s, InterstitialEnding& out) {
    if (!s.has("ending")) return;
    const Json& j = s.at("ending");
    if (j == "closed") out = InterstitialEnding::Closed;
    else if (j == "screenDestroyed") out = InterstitialEnding::ScreenDestroyed;
    else s.fail("ending", "expected \"closed\" or \"screenDestroyed\", got " + j.dump());
}

// The section's own answer: fill, error, loadDelay, impression (and ending).
void readDefaultAnswer(const Section& s, Answer& a, bool withEnding) {
    s.flag("fill", a.fill);
    s.text("error", a.error, true);
    s.seconds("loadDelay", a.delay);
    s.flag("impression", a.impression);
    if (withEnding) readEnding(s, a.ending);
}

// Must run after the section's own fields are read, since base is copied into each item before
// that item's keys are applied. With a loadDelay of 2, the list [{"fill": false}, {"delay": 0.5}]
// gives a first answer with delay 2 and a second with delay 0.5 that keeps the section's fill.
void readAnswers(const Section& s, const Answer& base, bool withEnding, std::vector<Answer>& out) {
    if (!s.has("answers")) return;
    const Json& list = s.list("answers");
    out.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        Section item(list[i], s.where() + ".answers[" + std::to_string(i) + "]");
        if (withEnding) item.allowOnly({"fill", "error", "delay", "impression", "ending"});
        else item.allowOnly({"fill", "error", "delay", "impression"});
        Answer a = base;
        item.flag("fill", a.fill);
        item.text("error", a.error, true);
        item.seconds("delay", a.delay);
        item.flag("impression", a.impression);
        if (withEnding) readEnding(item, a.ending);
        out.push_back(std::move(a));
    }
}

void readBanner(const Section& s, BannerSettings& out) {
    s.allowOnly({"fill", "error", "loadDelay", "impression", "impressionDelay", "answers"});
    readDefaultAnswer(s, out.answer, false);
    s.seconds("impressionDelay", out.impressionDelay);
    readAnswers(s, out.answer, false, out.answers);
}

void readInterstitial(const Section& s, InterstitialSettings& out) {
    s.allowOnly({"fill", "error", "loadDelay", "impression", "ending", "showSeconds", "frequencyCap", "answers"});
    readDefaultAnswer(s, out.answer, true);
    s.seconds("showSeconds", out.showSeconds);
    s.seconds("frequencyCap", out.frequencyCap);
    readAnswers(s, out.answer, true, out.answers);
}

void readVideo(const Section& s, VideoSettings& out) {
    s.allowOnly({"supported", "readyDelay", "length", "skippableAfter", "frequencyCap", "placements", "outcomes"});
    s.flag("supported", out.supported);
    s.seconds("readyDelay", out.readyDelay);
    s.seconds("length", out.length);
    s.seconds("skippableAfter", out.skippableAfter);
    s.seconds("frequencyCap", out.frequencyCap);
    if (s.has("placements")) {
        const Json& list = s.list("placements");
        out.placements.clear();
        for (std::size_t i = 0; i < list.size(); ++i) {
            Section item(list[i], s.where() + ".placements[" + std::to_string(i) + "]");
            item.allowOnly({"name", "skippable", "fill"});
            // text() passes over a missing key quietly, so the required name needs its own test;
            // an empty name is refused by the call below.
            if (!item.has("name")) item.fail("name", "missing");
            VideoPlacement p;
            item.text("name", p.name, false);
            item.flag("skippable", p.skippable);
            item.flag("fill", p.fill);
            for (const auto& other : out.placements)
                if (other.name == p.name) item.fail("name", "placement \"" + p.name + "\" is listed twice");
            out.placements.push_back(std::move(p));
        }
    }
    if (s.has("outcomes")) {
        const Json& list = s.list("outcomes");
        out.outcomes.clear();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& j = list[i];
            // Entries are plain strings, not objects, so no Section is made for them and the index
            // goes into the message instead: a bad second entry is reported as [1].
            if (j == "failed") out.outcomes.push_back(ShowResult::Failed);
            else if (j == "skipped") out.outcomes.push_back(ShowResult::Skipped);
            else if (j == "finished") out.outcomes.push_back(ShowResult::Finished);
            else
                s.fail("outcomes",
                       "[" + std::to_string(i) + "] expected \"failed\", \"skipped\" or \"finished\", got " + j.dump());
        }
    }
}

}  // namespace

bool parseSettings(const std::string& text, const std::string& label, Settings& out, std::string* error) {
    try {
        const Json root = engine::parseJsonText(text, label);
        // Filled on the side and moved into out only once all parts have passed, so an error in
        // video does not leave a new banner behind.
        Settings settings;
        Section top(root, "settings");
        top.allowOnly({"banner", "interstitial", "video"});
        if (top.has("banner")) readBanner(Section(top.at("banner"), "banner"), settings.banner);
        if (top.has("interstitial"))
            readInterstitial(Section(top.at("interstitial"), "interstitial"), settings.interstitial);
        if (top.has("video")) readVideo(Section(top.at("video"), "video"), settings.video);
        out = std::move(settings);
        return true;
    } catch (const SettingsError& e) {
        // The label is added here because a Section knows only its place inside the file; other
        // exceptions are passed on with their text unchanged.
        if (error) *error = label + ": " + e.what();
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    return false;
}

bool loadSettings(const std::filesystem::path& contentRoot, Settings& out, std::string* error) {
    try {
        // parseSettings reports its own failures by returning false, so the handler below serves a
        // read that throws.
        return parseSettings(engine::readContentFile(contentRoot, kSettingsFile, engine::ContentKind::Settings),
                             kSettingsFile, out, error);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace adnet
