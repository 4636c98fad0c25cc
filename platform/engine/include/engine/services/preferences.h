#pragma once

#include "engine/services/log.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace engine {

namespace prefs {
struct Change;
}

// One entry's value, and the entries by key.
using PreferenceValue = std::variant<int, float, std::string>;
using PreferenceValues = std::map<std::string, PreferenceValue, std::less<>>;

// What the store holds at most. A preference file is a few hundred bytes;
// these leave room for any setting a game keeps and stop a damaged or
// planted file from costing memory or time. An entry past a bound is refused
// (a set is logged and ignored; a file's entry is skipped and the file kept
// aside as damaged).
inline constexpr std::size_t kMaxPreferenceKeyBytes = 1024;
inline constexpr std::size_t kMaxPreferenceStringBytes = 64 * 1024;
// Keys and values together (an int or float counts 8 bytes).
inline constexpr std::size_t kMaxPreferenceStoreBytes = 1024 * 1024;
// The most of a file read: what lies past it is left in the copy kept aside.
inline constexpr std::size_t kMaxPreferenceFileBytes = 256u * 1024 * 1024;

// The persistent preference store: int, float and string entries kept in one
// JSON object in "prefs.json" inside the store's folder.
//
// The three types are distinct: an entry set with setInt reads back only
// through getInt; getFloat and getString return their default for it (and
// likewise for the other two types). Keys are arbitrary UTF-8 strings and are
// only ever used as JSON keys.
//
// Nothing is written until saveInBackground() or save(). The file is replaced
// atomically (a temporary file written and synced, renamed over prefs.json,
// the folder synced), so a crash mid-save leaves either the old or the new
// contents. The writing happens on the store's own writer thread, which keeps
// its own copy of the entries: the frame hands over only the changes since
// the last hand-over, so a change costs the frame the same whatever the
// store holds, and the frame never waits for the disk.
class PreferenceStore {
public:
    // Opens the store kept in `folder`, creating the folder if missing, and
    // reads prefs.json if present. Temporary files an interrupted save left
    // behind are removed.
    // - A file that is not valid store data is reported as an error naming
    //   each bad entry by key, moved aside to "prefs.json.corrupt-<N>" (never
    //   overwritten or deleted), and every entry that read correctly is kept
    //   (and written back by the next save). The file is read entry by
    //   entry: a malformed entry (broken JSON, NaN, a number out of range,
    //   invalid UTF-8, a lone surrogate, an entry past the bounds above) is
    //   skipped and the reading goes on with the next one.
    // - A file that exists but cannot be read (no permission, not a regular
    //   file) is never replaced: the store runs on its defaults in memory for
    //   the run, says so once, and never saves.
    PreferenceStore(std::filesystem::path folder, Log& log);
    // Saves what is still unsaved, then stops the writer.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Each returns the default when the key is absent or holds another type.
    int getInt(const std::string& key, int defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    bool hasKey(const std::string& key) const;

    // Each change marks the store dirty. A key or string that is not valid
    // UTF-8, a float that is not finite, or an entry past the bounds above
    // cannot be kept in the file: it is refused with a logged error and the
    // store is left as it was.
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);
    void deleteKey(const std::string& key);
    void deleteAll();
    // True while some change is not on disk yet (in memory, with the writer,
    // or after a failed write).
    bool dirty() const;

    // Hands a copy of the entries to the writer if anything changed, and logs
    // what the writer has reported since the last call; returns at once. A
    // failed write is retried with a growing pause (1 s doubling to 60 s) and
    // reported once, as an error naming the file; the first write that works
    // again is reported too. The frame calls this.
    void saveInBackground();

    // Writes every change now and waits for it: for quitting and for the
    // application going to the background. On failure the error is logged
    // naming the file (once per run of failures), the values stay in memory,
    // the store stays dirty, the old file is untouched and false is returned.
    // Returns true on success or when nothing was dirty; false, silently,
    // for a store running on defaults in memory.
    bool save();

    // True when the file could not be read and the store never saves.
    bool memoryOnly() const;
    const std::filesystem::path& file() const;

private:
    using Value = PreferenceValue;
    using Values = PreferenceValues;
    struct Writer;

    void load(bool& corruptInPlace);
    bool acceptable(const std::string& key, const Value& value);
    void change(const std::string& key, Value value);
    void record(prefs::Change change);
    void logReports();

    std::filesystem::path folder;
    std::filesystem::path filePath;
    Log& log;
    Values values;
    std::size_t storedBytes = 0;  // of keys and values, against kMaxPreferenceStoreBytes
    bool isDirty = false;
    bool readOnly = false;
    std::unique_ptr<Writer> writer;
};

}  // namespace engine
