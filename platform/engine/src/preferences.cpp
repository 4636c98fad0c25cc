/*
 * Holds int, float and string preferences by key in memory and mirrors them to a JSON file in a
 * given folder. Construction loads the file; setters and deletes change only the map and the dirty
 * flag, and save() writes the map out. Loading is all or nothing: one bad entry rejects the file,
 * which is then moved aside under a new name, and corruptFileInPlace keeps save() from replacing
 * it while that has not worked. Saving goes through a synced temporary file renamed over the old
 * one, so a failure before the rename leaves the previous contents in place.
 */
#include "engine/preferences.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

using Json = nlohmann::json;

const char* const fileName = "prefs.json";

std::string quotePath(const std::filesystem::path& path)
{
    std::string quoted = "\"";
    quoted += path.string();
    quoted += '"';
    return quoted;
}

// Keys and values in log messages: escaped, so a key holding a newline or a
// stray byte cannot garble the log line.
std::string quoteText(const std::string& text)
{
    // The replace handler substitutes invalid bytes instead of throwing, so this also works on the
    // very keys that acceptable() refuses.
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string describeErrno(int err)
{
    return std::error_code(err, std::system_category()).message();
}

// dump() with its default strict handler throws on invalid UTF-8. save() serialises the same way,
// so text that passes here cannot fail there for its encoding.
bool validUtf8(const std::string& text)
{
    try {
        (void)Json(text).dump();
        return true;
    } catch (const Json::exception&) {
        return false;
    }
}

// Reads the store straight from the parser's events rather than from a
// parsed document, because only the events carry the number's text: an
// integer too large for 64 bits reaches a document as a float, and would
// silently turn into a float entry.
template <typename Value>
class StoreReader : public nlohmann::json_sax<Json> {
public:
    // Entries go straight into the caller's map, which must outlive the reader. After a failure it
    // still holds the entries read before the bad one, so the caller has to discard it.
    explicit StoreReader(std::map<std::string, Value, std::less<>>& into)
        : values(into)
    {
    }

    const std::string& problem() const { return failure; }

    bool null() override { return reject("null"); }
    bool boolean(bool) override { return reject("a boolean"); }
    bool binary(binary_t&) override { return reject("binary data"); }
    bool start_array(std::size_t) override { return reject("an array"); }
    // Required by the interface; start_array() has already stopped the parse before an array could
    // end.
    bool end_array() override { return fail("unexpected end of array"); }

    // The parser reports negative integers here and the others through number_unsigned(), so both
    // need a range check.
    bool number_integer(number_integer_t value) override
    {
        if (value < INT_MIN || value > INT_MAX) {
            return outOfIntRange(std::to_string(value));
        }
        return store(Value(static_cast<int>(value)));
    }

    bool number_unsigned(number_unsigned_t value) override
    {
        if (value > static_cast<number_unsigned_t>(INT_MAX)) {
            return outOfIntRange(std::to_string(value));
        }
        return store(Value(static_cast<int>(value)));
    }

    bool number_float(number_float_t value, const string_t& text) override
    {
        // Text without a point or exponent is an integer that did not fit 64 bits:
        // 99999999999999999999 is refused here, while 1.0 and 1e3 go on as floats.
        if (text.find_first_of(".eE") == std::string::npos) {
            return outOfIntRange(text);
        }
        // A finite double may still be too large for a float: 1e39 is refused, as FLT_MAX is about
        // 3.4e38.
        if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(FLT_MAX)) {
            if (depth != 1) {
                return reject("a number");
            }
            return fail("entry " + quoteText(currentKey) + " holds " + text + ", outside the float range");
        }
        return store(Value(static_cast<float>(value)));
    }

    bool string(string_t& value) override { return store(Value(value)); }

    bool start_object(std::size_t) override
    {
        // Only the outermost object is accepted; an object met at depth 1 is the value of an
        // entry.
        if (depth == 0) {
            depth = 1;
            return true;
        }
        return reject("an object");
    }

    bool key(string_t& name) override
    {
        // An accepted key has its value stored before the next key arrives, so finding the name
        // means a duplicate. {"a": 1, "a": 2} is refused instead of letting one value win.
        if (values.find(name) != values.end()) {
            return fail("entry " + quoteText(name) + " appears more than once");
        }
        currentKey = name;
        return true;
    }

    bool end_object() override
    {
        depth = 0;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        std::string_view text = error.what();
        // Drop the library's "[json.exception.parse_error.101] " tag.
        if (const auto close = text.find("] "); !text.empty() && text.front() == '[' && close != text.npos) {
            text.remove_prefix(close + 2);
        }
        return fail("not valid JSON: " + std::string(text));
    }

private:
    // Keeps the first reason only. The false it returns is passed on by the handlers and makes the
    // parser stop.
    bool fail(std::string why)
    {
        if (failure.empty()) {
            failure = std::move(why);
        }
        return false;
    }

    bool reject(const char* kind)
    {
        // At depth 0 there is no current key to name, so the message speaks of the top level
        // instead.
        if (depth == 0) {
            return fail(std::string("the top level is ") + kind + ", not an object of entries");
        }
        return fail("entry " + quoteText(currentKey) + " holds " + kind +
                    "; only int, float and string entries are kept");
    }

    bool outOfIntRange(const std::string& text)
    {
        if (depth == 0) {
            return reject("a number");
        }
        return fail("entry " + quoteText(currentKey) + " holds the integer " + text + ", outside the int range");
    }

    bool store(Value value)
    {
        // A file holding just 5 or "x" is valid JSON but has no key to store the value under.
        if (depth == 0) {
            return reject(std::holds_alternative<std::string>(value) ? "a string" : "a number");
        }
        values.emplace(currentKey, std::move(value));
        return true;
    }

    std::map<std::string, Value, std::less<>>& values;
    std::string currentKey;
    std::string failure;
    // 0 outside the entry object and 1 inside it; nested objects and arrays are refused, so it
    // goes no higher.
    int depth = 0;
};

// Reads a whole file, reporting the system's reason on failure.
bool readFile(const std::filesystem::path& path, std::string& contents, std::string& why)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = describeErrno(errno);
        return false;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A signal interrupted the call before any data arrived; nothing is lost by trying
            // again.
            if (errno == EINTR) {
                continue;
            }
            // Taken before close(), which may overwrite errno.
            why = describeErrno(errno);
            ::close(fd);
            return false;
        }
        if (got == 0) {
            break;
        }
        // Appends without clearing, so the caller passes an empty string.
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return true;
}

// write() may accept only part of the data, so the loop goes on from what was taken. On false,
// errno still holds the reason for the caller.
bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

} // namespace

// filePath is built from the folder member, not the moved-from parameter, so folder must be
// declared before filePath in the class.
PreferenceStore::PreferenceStore(std::filesystem::path folderPath, Log& logTo)
    : folder(std::move(folderPath))
    , filePath(folder / fileName)
    , log(logTo)
{
    load();
}

void PreferenceStore::load()
{
    const std::string startEmpty = "; starting with no saved preferences";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        log.error("preferences: cannot create the folder " + quotePath(folder) + " for " + quotePath(filePath) + ": " +
                  ec.message() + startEmpty);
        return;
    }
    const auto status = std::filesystem::status(filePath, ec);
    // Checked before ec, because the library may set ec for a missing file too. A first start is
    // not an error and logs nothing.
    if (status.type() == std::filesystem::file_type::not_found) {
        return;
    }
    if (ec) {
        log.error("preferences: cannot read " + quotePath(filePath) + ": " + ec.message() + startEmpty);
        return;
    }
    // A directory could not be read as text, and opening a named pipe could block until a writer
    // appears.
    if (status.type() != std::filesystem::file_type::regular) {
        log.error("preferences: cannot read " + quotePath(filePath) + ": it is not a regular file" + startEmpty);
        return;
    }

    std::string contents;
    std::string why;
    if (!readFile(filePath, contents, why)) {
        log.error("preferences: cannot read " + quotePath(filePath) + ": " + why + startEmpty);
        return;
    }

    // Parsed into a local map so that a file failing halfway leaves no partial set of entries in
    // values.
    std::map<std::string, Value, std::less<>> parsed;
    StoreReader<Value> reader(parsed);
    bool valid = false;
    try {
        valid = Json::sax_parse(contents, &reader);
    } catch (const std::exception& error) {
        valid = false;
        // A reason recorded by the reader names the entry at fault, so it takes precedence over
        // the exception's text.
        if (reader.problem().empty()) {
            why = error.what();
        }
    }
    if (valid) {
        values = std::move(parsed);
        return;
    }
    if (!reader.problem().empty()) {
        why = reader.problem();
    }
    if (why.empty()) {
        why = "not valid preference data";
    }

    const std::string report = "preferences: " + quotePath(filePath) + " is not valid preference data (" + why + ")";
    // Set before the attempt; moveAsideCorruptFile() clears it only on success, so its failure
    // paths leave the file protected.
    corruptFileInPlace = true;
    std::filesystem::path movedTo;
    std::string moveFailure;
    if (moveAsideCorruptFile(movedTo, moveFailure)) {
        log.error(report + "; moved it aside, unchanged, as " + quotePath(movedTo) + startEmpty);
    } else {
        log.error(report + "; could not move it aside (" + moveFailure +
                  "), so it stays in place and will not be replaced" + startEmpty);
    }
}

// Renames the file to the first free numbered name: with .corrupt-1 and .corrupt-2 present it
// becomes .corrupt-3. On failure, why holds the reason and corruptFileInPlace is left as it was.
bool PreferenceStore::moveAsideCorruptFile(std::filesystem::path& movedTo, std::string& why)
{
    // link() refuses to replace an existing name, so no earlier corrupt copy
    // can be overwritten even if one appears while we look.
    for (int index = 1; index < 100000; ++index) {
        const auto target = folder / (std::string(fileName) + ".corrupt-" + std::to_string(index));
        if (::link(filePath.c_str(), target.c_str()) == 0) {
            // The file has two names at this point. If the old one cannot be removed, the new one
            // is taken away again, so a failed move does not leave a second name behind.
            if (::unlink(filePath.c_str()) != 0) {
                why = describeErrno(errno);
                ::unlink(target.c_str());
                return false;
            }
            movedTo = target;
            corruptFileInPlace = false;
            return true;
        }
        const int err = errno;
        if (err == EEXIST) {
            continue;
        }
        // Some file systems have no hard links: fall back to a checked rename.
        if (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK) {
            std::error_code ec;
            // rename() would replace an existing target, unlike link(). symlink_status() does not
            // follow links, so a dangling symbolic link also counts as a taken name.
            if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) {
                continue;
            }
            std::filesystem::rename(filePath, target, ec);
            if (!ec) {
                movedTo = target;
                corruptFileInPlace = false;
                return true;
            }
            why = ec.message();
            return false;
        }
        why = describeErrno(err);
        return false;
    }
    why = "every corrupt-<N> name is taken";
    return false;
}

// Types are not converted: after setFloat("x", 2.0f), getInt("x", 7) returns 7. The other getters
// are equally strict, and none of them logs a mismatch.
int PreferenceStore::getInt(const std::string& key, int defaultValue) const
{
    const auto found = values.find(key);
    if (found == values.end()) {
        return defaultValue;
    }
    const int* value = std::get_if<int>(&found->second);
    return value ? *value : defaultValue;
}

float PreferenceStore::getFloat(const std::string& key, float defaultValue) const
{
    const auto found = values.find(key);
    if (found == values.end()) {
        return defaultValue;
    }
    const float* value = std::get_if<float>(&found->second);
    return value ? *value : defaultValue;
}

std::string PreferenceStore::getString(const std::string& key, const std::string& defaultValue) const
{
    const auto found = values.find(key);
    if (found == values.end()) {
        return defaultValue;
    }
    const std::string* value = std::get_if<std::string>(&found->second);
    return value ? *value : defaultValue;
}

// True for an entry of any type, so a getter of another type can still return its default for this
// key.
bool PreferenceStore::hasKey(const std::string& key) const
{
    return values.find(key) != values.end();
}

// Refuses text the JSON writer could not encode. Without this check one bad string would make
// every later save() fail. text is null for numbers, which leaves only the key to check.
bool PreferenceStore::acceptable(const std::string& key, const std::string* text)
{
    if (!validUtf8(key)) {
        log.error("preferences: refused to store key " + quoteText(key) + " in " + quotePath(filePath) +
                  ": the key is not valid UTF-8");
        return false;
    }
    if (text && !validUtf8(*text)) {
        log.error("preferences: refused to store entry " + quoteText(key) + " in " + quotePath(filePath) +
                  ": the string value is not valid UTF-8");
        return false;
    }
    return true;
}

void PreferenceStore::setInt(const std::string& key, int value)
{
    if (!acceptable(key, nullptr)) {
        return;
    }
    // Replaces an entry of any type, and marks the store dirty even when the value is unchanged.
    values.insert_or_assign(key, Value(value));
    isDirty = true;
}

void PreferenceStore::setFloat(const std::string& key, float value)
{
    if (!acceptable(key, nullptr)) {
        return;
    }
    // JSON has no NaN or infinity; the library would write null, which the reader refuses, and the
    // whole file would be rejected at the next load.
    if (!std::isfinite(value)) {
        log.error("preferences: refused to store entry " + quoteText(key) + " in " + quotePath(filePath) +
                  ": the float value is not finite");
        return;
    }
    values.insert_or_assign(key, Value(value));
    isDirty = true;
}

void PreferenceStore::setString(const std::string& key, const std::string& value)
{
    if (!acceptable(key, &value)) {
        return;
    }
    values.insert_or_assign(key, Value(value));
    isDirty = true;
}

void PreferenceStore::deleteKey(const std::string& key)
{
    // Deleting an absent key changes nothing, so it does not cause a write.
    if (values.erase(key) > 0) {
        isDirty = true;
    }
}

void PreferenceStore::deleteAll()
{
    if (!values.empty()) {
        values.clear();
        isDirty = true;
    }
}

bool PreferenceStore::dirty() const
{
    return isDirty;
}

const std::filesystem::path& PreferenceStore::file() const
{
    return filePath;
}

// Returns true without touching the disk when nothing changed. After a failure the store stays
// dirty, so a later call tries again.
bool PreferenceStore::save()
{
    if (!isDirty) {
        return true;
    }
    const std::string failed = "preferences: could not save " + quotePath(filePath) + ": ";
    const std::string kept = "; the values are kept in memory";

    if (corruptFileInPlace) {
        std::error_code gone;
        // If the corrupt file has been removed or renamed since loading, there is nothing left to
        // protect.
        if (std::filesystem::symlink_status(filePath, gone).type() == std::filesystem::file_type::not_found) {
            corruptFileInPlace = false;
        }
    }
    if (corruptFileInPlace) {
        std::filesystem::path movedTo;
        std::string why;
        if (!moveAsideCorruptFile(movedTo, why)) {
            log.error(failed + "the corrupt file there could not be moved aside (" + why + ")" + kept);
            return false;
        }
        log.info("preferences: moved the corrupt " + quotePath(filePath) + " aside, unchanged, as " + quotePath(movedTo));
    }

    std::error_code ec;
    // Repeated here because the folder may have failed to be created at load or been deleted
    // since.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        log.error(failed + "cannot create the folder " + quotePath(folder) + ": " + ec.message() + kept);
        return false;
    }

    std::string text;
    try {
        // A default Json is null; starting from an object makes an empty store write {}, which
        // load() accepts.
        Json document = Json::object();
        for (const auto& [key, value] : values) {
            if (const int* number = std::get_if<int>(&value)) {
                document[key] = *number;
            } else if (const float* real = std::get_if<float>(&value)) {
                // Written as the exact double of the float, which the writer
                // always marks as a float ("1.0", not "1") and which reads
                // back to the same float.
                document[key] = static_cast<double>(*real);
            } else {
                document[key] = std::get<std::string>(value);
            }
        }
        text = document.dump(4) + "\n";
    } catch (const std::exception& error) {
        log.error(failed + error.what() + kept);
        return false;
    }

    // The temporary file sits in the same folder because rename() cannot cross file systems.
    // mkstemp() fills in the X characters in place, hence the writable, null-terminated copy.
    std::string pattern = (folder / (std::string(fileName) + ".tmp-XXXXXX")).string();
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    int fd = ::mkstemp(tempName.data());
    if (fd < 0) {
        log.error(failed + "cannot create a temporary file in " + quotePath(folder) + ": " + describeErrno(errno) +
                  kept);
        return false;
    }
    const auto abandon = [&](const char* step) {
        // Saved first, since close() and unlink() may overwrite the errno of the step that failed.
        const int err = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(tempName.data());
        log.error(failed + step + " failed: " + describeErrno(err) + kept);
        return false;
    };
    if (!writeAll(fd, text)) {
        return abandon("writing");
    }
    // The data must reach the disk before the rename; otherwise a power cut could leave the real
    // name pointing at an empty or partial file.
    if (::fsync(fd) != 0) {
        return abandon("syncing");
    }
    const int closing = ::close(fd);
    // The descriptor is given up even if close() reported an error, so abandon() must not close it
    // a second time.
    fd = -1;
    if (closing != 0) {
        return abandon("closing");
    }
    // Replaces the old file in one step: another reader finds either the complete old contents or
    // the complete new ones.
    if (::rename(tempName.data(), filePath.c_str()) != 0) {
        return abandon("replacing the file");
    }
    isDirty = false;

    // Makes the rename itself survive a power cut. The new contents are in
    // place either way, so a failure here is only a warning.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) {
        log.warning("preferences: saved " + quotePath(filePath) + " but could not sync its folder: " +
                    describeErrno(errno));
    }
    if (dir >= 0) {
        ::close(dir);
    }
    return true;
}

} // namespace engine
