// The preference store's API: opening the file (a damaged one kept aside,
// its good entries kept), the typed reads and writes with their bounds, and
// handing changes to the writer. The pieces it uses: preference_reader.cpp
// (the file's text, entry by entry), preference_file.cpp (the file on disk),
// preference_writer.cpp (the writer thread).
#include "engine/services/preferences.h"

#include "preference_file.h"
#include "preference_reader.h"
#include "preference_writer.h"

#include <cmath>
#include <utility>

namespace engine {

using prefs::quotePath;
using prefs::quoteText;

// filePath is built from the member folder, so folder has to be initialised first. The writer is
// created even for a read-only store, because dirty() and logReports() use it without a null
// check.
PreferenceStore::PreferenceStore(std::filesystem::path folderPath, Log& logTo)
    : folder(std::move(folderPath)), filePath(folder / prefs::kFileName), log(logTo) {
    bool corruptInPlace = false;
    load(corruptInPlace);
    // From here on storedBytes equals the sum of entryBytes over values; change(), deleteKey() and
    // deleteAll() each keep it so.
    for (const auto& [key, value] : values) storedBytes += prefs::entryBytes(key, value);
    // The writer starts from what was read: entries kept from a damaged file
    // (the store is dirty then) go into a fresh file at the next save.
    writer = std::make_unique<Writer>(folder, filePath, corruptInPlace, values);
}

// The writer still exists while this body runs, so save() can wait for it. The last logReports()
// picks up what a background write reported when there was nothing left to save.
PreferenceStore::~PreferenceStore() {
    if (dirty() && !readOnly && !save()) {
        log.error("preferences: quitting with changes that are not in " + quotePath(filePath));
    }
    logReports();
}

// Runs before the writer exists, so it must not call record() or dirty(). A missing file gives an
// empty store that can be saved, an unreadable one sets readOnly, and a damaged one keeps its good
// entries.
void PreferenceStore::load(bool& corruptInPlace) {
    const std::string startEmpty = "; starting with no saved preferences";
    const std::string inMemory = "; running on defaults in memory for this run, and the file will not be replaced";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // readOnly isn't set here: the writer tries to create the folder again with each write.
    if (ec) {
        log.error("preferences: cannot create the folder " + quotePath(folder) + " for " + quotePath(filePath) + ": " +
                  ec.message() + startEmpty);
        return;
    }
    prefs::removeStaleTemporaryFiles(folder);
    const auto status = std::filesystem::symlink_status(filePath, ec);
    // Tested before ec, because a missing file may set ec as well; the other order would make a
    // first run read-only.
    if (status.type() == std::filesystem::file_type::not_found) {
        return;
    }
    // From here on the file exists: whatever keeps it from being read, it
    // may hold the player's settings, so it is never replaced.
    if (ec) {
        readOnly = true;
        log.error("preferences: cannot read " + quotePath(filePath) + ": " + ec.message() + inMemory);
        return;
    }
    // A symbolic link ends up here too, even one pointing to a regular file, since symlink_status
    // looks at the link itself.
    if (status.type() != std::filesystem::file_type::regular) {
        readOnly = true;
        log.error("preferences: cannot read " + quotePath(filePath) + ": it is not a regular file" + inMemory);
        return;
    }

    // Read into a separate map, so a read that fails halfway leaves values untouched.
    Values parsed;
    prefs::ReadOutcome outcome;
    std::string why;
    if (!prefs::readFile(filePath, parsed, outcome, why)) {
        readOnly = true;
        log.error("preferences: cannot read " + quotePath(filePath) + ": " + why + inMemory);
        return;
    }
    values = std::move(parsed);
    if (outcome.clean()) {
        return;
    }
    std::string report = "preferences: " + quotePath(filePath) + " is not valid preference data (";
    for (std::size_t i = 0; i < outcome.problems.size(); ++i) {
        report += (i ? "; " : "") + outcome.problems[i];
    }
    // With 20 problems, 16 are listed and this adds "and 4 more".
    if (outcome.unlisted > 0) {
        report += "; and " + std::to_string(outcome.unlisted) + " more";
    }
    report += ")";
    const std::string kept = values.empty() ? startEmpty
                                            : "; kept the " + std::to_string(values.size()) + " entr" +
                                                  (values.size() == 1 ? "y" : "ies") + " that read correctly";
    // The kept entries are about to lose their file, so they count as unsaved although nobody
    // changed them. With none kept, there is nothing to write back.
    isDirty = !values.empty();
    std::filesystem::path movedTo;
    std::string moveFailure;
    if (prefs::moveAside(folder, filePath, movedTo, moveFailure)) {
        log.error(report + "; moved it aside, unchanged, as " + quotePath(movedTo) + kept);
    } else {
        // Unlike readOnly, this still allows saving: the writer retries the move before its first
        // replacement.
        corruptInPlace = true;
        log.error(report + "; could not move it aside (" + moveFailure +
                  "), so it stays in place and will not be replaced until it can be" + kept);
    }
}

int PreferenceStore::getInt(const std::string& key, int defaultValue) const {
    const auto found = values.find(key);
    if (found == values.end()) {
        return defaultValue;
    }
    // Types aren't converted: a value stored with setFloat gives the default here, although
    // hasKey() is true for it. The other getters work the same way.
    const int* value = std::get_if<int>(&found->second);
    return value ? *value : defaultValue;
}

float PreferenceStore::getFloat(const std::string& key, float defaultValue) const {
    const auto found = values.find(key);
    if (found == values.end()) {
        return defaultValue;
    }
    const float* value = std::get_if<float>(&found->second);
    return value ? *value : defaultValue;
}

std::string PreferenceStore::getString(const std::string& key, const std::string& defaultValue) const {
    const auto found = values.find(key);
    if (found == values.end()) {
        return defaultValue;
    }
    const std::string* value = std::get_if<std::string>(&found->second);
    return value ? *value : defaultValue;
}

bool PreferenceStore::hasKey(const std::string& key) const { return values.find(key) != values.end(); }

// Logs the first rule broken and returns false without altering the store, so a refused change
// leaves the key's old value in place.
bool PreferenceStore::acceptable(const std::string& key, const Value& value) {
    const auto refuse = [&](const std::string& what, const std::string& why) {
        // The cut at 64 bytes can split a multi-byte character; quoteText replaces the invalid
        // bytes that leaves.
        log.error("preferences: refused to store " + what + " " + quoteText(key.substr(0, 64)) +
                  (key.size() > 64 ? "..." : "") + " in " + quotePath(filePath) + ": " + why);
        return false;
    };
    if (!prefs::validUtf8(key)) {
        return refuse("key", "the key is not valid UTF-8");
    }
    if (key.size() > kMaxPreferenceKeyBytes) {
        return refuse("entry",
                      "the key is longer than the " + std::to_string(kMaxPreferenceKeyBytes) + " bytes a key may have");
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (!prefs::validUtf8(*text)) {
            return refuse("entry", "the string value is not valid UTF-8");
        }
        if (text->size() > kMaxPreferenceStringBytes) {
            return refuse("entry", "the string is longer than the " + std::to_string(kMaxPreferenceStringBytes) +
                                       " bytes an entry may hold");
        }
    }
    if (const auto* real = std::get_if<float>(&value); real && !std::isfinite(*real)) {
        return refuse("entry", "the float value is not finite");
    }
    const auto old = values.find(key);
    // Replacing an entry costs only the difference: in a store of 1000 bytes, a 30-byte entry
    // growing to 50 gives 1000 - 30 + 50 = 1020. The old entry is already part of storedBytes, so
    // the subtraction can't wrap below zero.
    const std::size_t freed = old == values.end() ? 0 : prefs::entryBytes(key, old->second);
    if (storedBytes - freed + prefs::entryBytes(key, value) > kMaxPreferenceStoreBytes) {
        return refuse("entry",
                      "the store would hold more than its " + std::to_string(kMaxPreferenceStoreBytes) + " bytes");
    }
    return true;
}

void PreferenceStore::change(const std::string& key, Value value) {
    if (!acceptable(key, value)) {
        return;
    }
    // Measured before value is moved from at the end.
    const std::size_t added = prefs::entryBytes(key, value);
    if (const auto old = values.find(key); old != values.end()) {
        // The old size has to be taken off before the assignment overwrites the value it is
        // computed from.
        storedBytes -= prefs::entryBytes(key, old->second);
        old->second = value;
    } else {
        values.emplace(key, value);
    }
    storedBytes += added;
    record({prefs::Change::Kind::Set, key, std::move(value)});
}

void PreferenceStore::record(prefs::Change change) {
    // Set for a read-only store as well, and since neither save path clears it there, dirty()
    // stays true after the first change.
    isDirty = true;
    // A store that never saves keeps no list of what to write.
    if (!readOnly) {
        writer->record(std::move(change));
    }
}

void PreferenceStore::setInt(const std::string& key, int value) { change(key, Value(value)); }

void PreferenceStore::setFloat(const std::string& key, float value) { change(key, Value(value)); }

void PreferenceStore::setString(const std::string& key, const std::string& value) { change(key, Value(value)); }

void PreferenceStore::deleteKey(const std::string& key) {
    if (const auto old = values.find(key); old != values.end()) {
        // Must come before the erase, which invalidates old. Deleting an absent key records
        // nothing and leaves the store as clean or dirty as it was.
        storedBytes -= prefs::entryBytes(key, old->second);
        values.erase(old);
        record({prefs::Change::Kind::Erase, key, {}});
    }
}

void PreferenceStore::deleteAll() {
    if (!values.empty()) {
        values.clear();
        storedBytes = 0;
        // One Clear stands for all the entries, and it takes its place in order after changes
        // recorded earlier.
        record({prefs::Change::Kind::Clear, {}, {}});
    }
}

const std::filesystem::path& PreferenceStore::file() const { return filePath; }

// isDirty covers changes not yet handed over; unsaved() covers those waiting, being written or
// failed.
bool PreferenceStore::dirty() const { return isDirty || writer->unsaved(); }

bool PreferenceStore::memoryOnly() const { return readOnly; }

void PreferenceStore::saveInBackground() {
    if (isDirty && !readOnly) {
        writer->submit(false);
        // Cleared although the write may still fail: from here the writer holds the changes and
        // answers for them through unsaved().
        isDirty = false;
    }
    // The flag spares a call with nothing to report the writer's mutex. A report missed by this
    // relaxed read is found on a later call.
    if (writer->hasReports.load(std::memory_order_relaxed)) {
        logReports();
    }
}

bool PreferenceStore::save() {
    if (readOnly) {
        return false;
    }
    // A failed write makes unsaved() true, so save() goes on to retry it even without new changes.
    if (!isDirty && !writer->unsaved()) {
        return true;
    }
    // Asked for now even when a failed write is waiting out its pause.
    writer->submit(true);
    isDirty = false;
    const bool ok = writer->waitIdle();
    // Logged after the wait, so the outcome of this very attempt is included.
    logReports();
    return ok;
}

void PreferenceStore::logReports() {
    // takeReports() moves the list out under the mutex and the logging happens after, so a slow
    // log doesn't hold up the writer.
    for (auto& [level, message] : writer->takeReports()) {
        log.write(level, message);
    }
}

}  // namespace engine
