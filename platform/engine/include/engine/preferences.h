#pragma once

#include "engine/log.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <variant>

namespace engine {

// The persistent preference store: int, float and string entries kept in one
// JSON object in "prefs.json" inside the store's folder.
//
// The three types are distinct: an entry set with setInt reads back only
// through getInt; getFloat and getString return their default for it (and
// likewise for the other two types). Keys are arbitrary UTF-8 strings and are
// only ever used as JSON keys.
//
// Nothing is written until save(); the file is replaced atomically, so a crash
// mid-save leaves either the old or the new contents.
class PreferenceStore {
public:
    // Opens the store kept in `folder`, creating the folder if missing, and
    // reads prefs.json if present. A file that is not valid store data is
    // reported as an error, moved aside to "prefs.json.corrupt-<N>" (never
    // overwritten or deleted) and the store starts empty. A folder or file
    // that cannot be read is reported and the store starts empty.
    PreferenceStore(std::filesystem::path folder, Log& log);

    // Each returns the default when the key is absent or holds another type.
    int getInt(const std::string& key, int defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    bool hasKey(const std::string& key) const;

    // Each change marks the store dirty. A key or string that is not valid
    // UTF-8, or a float that is not finite, cannot be kept in the file: it is
    // refused with a logged error and the store is left as it was.
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);
    void deleteKey(const std::string& key);
    void deleteAll();
    bool dirty() const;

    // Writes the store now if dirty: a temporary file in the same folder is
    // written and synced, renamed over prefs.json, and the folder is synced.
    // On failure the error is logged naming the file, the values stay in
    // memory, the store stays dirty, the old file is untouched and false is
    // returned. Returns true on success or when nothing was dirty.
    bool save();

    const std::filesystem::path& file() const;

private:
    using Value = std::variant<int, float, std::string>;

    void load();
    bool moveAsideCorruptFile(std::filesystem::path& movedTo, std::string& why);
    bool acceptable(const std::string& key, const std::string* text);

    std::filesystem::path folder;
    std::filesystem::path filePath;
    Log& log;
    std::map<std::string, Value, std::less<>> values;
    bool isDirty = false;
    // A corrupt file that could not be moved aside yet: saving must not
    // replace it until it has been.
    bool corruptFileInPlace = false;
};

} // namespace engine
