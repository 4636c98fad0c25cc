// The fuzzer's bytes become prefs.json; the store reads it, then a get, set
// and save round runs and a second store reads what was saved. Checked: a
// file that does not load is reported and moved aside unchanged; its entries
// that read correctly are kept; saving into
// a writable folder works; the saved file reads back, cleanly, to the same
// entries.
#include "fuzz_world.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The keys the file names, when it is a JSON object at all (at most a few dozen).
std::set<std::string> keysOf(std::string_view text) {
    std::set<std::string> keys;
    const auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_object())
        for (auto it = doc.begin(); it != doc.end() && keys.size() < 64; ++it) keys.insert(it.key());
    return keys;
}

// String entries of a valid JSON object under keys that appear once, within
// the store's bounds: the store must keep each of them, whatever else in the
// file is bad.
std::map<std::string, std::string> goodStrings(std::string_view text) {
    std::map<std::string, int> count;
    const auto doc = nlohmann::json::parse(
        text.begin(), text.end(),
        [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
            if (event == nlohmann::json::parse_event_t::key && depth == 1) ++count[parsed.get<std::string>()];
            return true;
        },
        false);
    std::map<std::string, std::string> good;
    if (doc.is_object())
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.value().is_string() && count[it.key()] == 1 && it.key().size() <= engine::kMaxPreferenceKeyBytes &&
                it.value().get_ref<const std::string&>().size() <= engine::kMaxPreferenceStringBytes)
                good[it.key()] = it.value().get<std::string>();
    return good;
}

void sameEntry(const engine::PreferenceStore& a, const engine::PreferenceStore& b, const std::string& key) {
    const bool same =
        a.hasKey(key) == b.hasKey(key) && a.getInt(key, -12345) == b.getInt(key, -12345) &&
        std::bit_cast<std::uint32_t>(a.getFloat(key, -1.5f)) == std::bit_cast<std::uint32_t>(b.getFloat(key, -1.5f)) &&
        a.getString(key, "\x01missing") == b.getString(key, "\x01missing");
    if (!same) fuzz::fail("an entry did not read back as saved", key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    const fs::path folder = fuzz::scratchDir() / "prefs-fuzz";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "prefs.json";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }

    engine::Log log;
    auto sink = std::make_shared<fuzz::CountingSink>();
    log.addSink(sink);
    engine::PreferenceStore store(folder, log);
    if (sink->errors > 0) {
        const fs::path aside = folder / "prefs.json.corrupt-1";
        if (sink->lastError.find(file.string()) == std::string::npos)
            fuzz::fail("the error for a bad file does not name it", sink->lastError);
        if (fs::exists(file) || readBytes(aside) != text)
            fuzz::fail("a bad file was not moved aside unchanged", sink->lastError);
    } else if (readBytes(file) != text) {
        fuzz::fail("reading the store changed its file", "");
    }

    for (const auto& [key, value] : goodStrings(text))
        if (store.getString(key, "\x01missing") != value) fuzz::fail("an entry that read correctly was lost", key);

    std::set<std::string> keys = keysOf(text);
    for (const auto& key : keys) {
        (void)store.getInt(key);
        (void)store.getFloat(key);
        (void)store.getString(key);
    }
    // Sets of every type, with keys and strings taken from the input (which
    // may not be valid UTF-8: those must be refused, not written).
    const std::string head(text.substr(0, 24));
    store.setInt("fuzz.int", static_cast<int>(size));
    store.setFloat("fuzz.float", static_cast<float>(size) / 7.0f);
    store.setString("fuzz.string", head);
    store.setString(head, "value");
    store.setInt(head + ".int", -1);
    if (!keys.empty()) store.deleteKey(*keys.begin());
    keys.insert({"fuzz.int", "fuzz.float", "fuzz.string", head, head + ".int"});

    const std::size_t errorsBeforeSave = sink->errors;
    if (!store.save() || sink->errors != errorsBeforeSave)
        fuzz::fail("saving into a writable folder failed", sink->lastError);
    if (store.dirty()) fuzz::fail("the store is still dirty after a save", "");

    engine::Log log2;
    auto sink2 = std::make_shared<fuzz::CountingSink>();
    log2.addSink(sink2);
    engine::PreferenceStore reread(folder, log2);
    if (sink2->errors > 0) fuzz::fail("a saved file did not read back", sink2->lastError);
    for (const auto& key : keys) sameEntry(store, reread, key);
    return 0;
}
