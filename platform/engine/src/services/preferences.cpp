#include "engine/services/preferences.h"

#include "port/host.h"
#include "port/saved_data.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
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
// Temporary files of a save: "prefs.json.tmp-" and six characters from mkstemp.
const char* const tempInfix = ".tmp-";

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
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string describeErrno(int err)
{
    return std::error_code(err, std::system_category()).message();
}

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
//
// An entry the store cannot hold (a boolean, a nested value, a number out of
// range, a second entry of the same key) is skipped and noted, so one bad
// entry does not cost the good ones. Broken JSON ends the reading; what was
// read before the break is kept.
template <typename Value>
class StoreReader : public nlohmann::json_sax<Json> {
public:
    explicit StoreReader(std::map<std::string, Value, std::less<>>& into)
        : values(into)
    {
    }

    // What was wrong, one text per bad entry or break, in file order.
    const std::vector<std::string>& problems() const { return found; }
    // True when the file is not an object of entries at all.
    bool unusable() const { return notAnObject; }

    bool null() override { return scalar(nullptr, "null"); }
    bool boolean(bool) override { return scalar(nullptr, "a boolean"); }
    bool binary(binary_t&) override { return scalar(nullptr, "binary data"); }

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
        if (text.find_first_of(".eE") == std::string::npos) {
            return outOfIntRange(text);
        }
        if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(FLT_MAX)) {
            if (depth != 1) {
                return scalar(nullptr, "a number");
            }
            return bad("holds " + text + ", outside the float range");
        }
        return store(Value(static_cast<float>(value)));
    }

    bool string(string_t& value) override { return store(Value(value)); }

    bool start_object(std::size_t) override { return open("an object"); }
    bool start_array(std::size_t) override { return open("an array"); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& name) override
    {
        if (depth != 1) {
            return true;
        }
        currentKey = name;
        duplicate = values.find(name) != values.end();
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        std::string_view text = error.what();
        // Drop the library's "[json.exception.parse_error.101] " tag.
        if (const auto close = text.find("] "); !text.empty() && text.front() == '[' && close != text.npos) {
            text.remove_prefix(close + 2);
        }
        if (!sawObject) {
            notAnObject = true;
        }
        found.push_back("not valid JSON: " + std::string(text));
        return false;
    }

private:
    bool top(const char* kind)
    {
        notAnObject = true;
        found.push_back(std::string("the top level is ") + kind + ", not an object of entries");
        return false;
    }

    // Notes the current entry as bad (once) and goes on reading.
    bool bad(const std::string& why)
    {
        found.push_back("entry " + quoteText(currentKey) + " " + why);
        return true;
    }

    bool entryTaken()
    {
        if (duplicate) {
            duplicate = false;
            bad("appears more than once; the first is kept");
            return true;
        }
        return false;
    }

    bool scalar(std::nullptr_t, const char* kind)
    {
        if (depth == 0) {
            return top(kind);
        }
        if (depth > 1 || entryTaken()) {
            return true;
        }
        return bad(std::string("holds ") + kind + "; only int, float and string entries are kept");
    }

    bool open(const char* kind)
    {
        if (depth == 0) {
            if (std::string_view(kind) != "an object") {
                return top(kind);
            }
            sawObject = true;
            depth = 1;
            return true;
        }
        if (depth == 1 && !entryTaken()) {
            bad(std::string("holds ") + kind + "; only int, float and string entries are kept");
        }
        ++depth;
        return true;
    }

    bool close()
    {
        --depth;
        return true;
    }

    bool outOfIntRange(const std::string& text)
    {
        if (depth == 0) {
            return top("a number");
        }
        if (depth > 1 || entryTaken()) {
            return true;
        }
        return bad("holds the integer " + text + ", outside the int range");
    }

    bool store(Value value)
    {
        if (depth == 0) {
            return top(std::holds_alternative<std::string>(value) ? "a string" : "a number");
        }
        if (depth > 1 || entryTaken()) {
            return true;
        }
        values.emplace(currentKey, std::move(value));
        return true;
    }

    std::map<std::string, Value, std::less<>>& values;
    std::vector<std::string> found;
    std::string currentKey;
    int depth = 0;
    bool duplicate = false;
    bool sawObject = false;
    bool notAnObject = false;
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
            if (errno == EINTR) {
                continue;
            }
            why = describeErrno(errno);
            ::close(fd);
            return false;
        }
        if (got == 0) {
            break;
        }
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return true;
}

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

// Moves the unreadable-as-data file aside as prefs.json.corrupt-<N>, never
// overwriting an earlier copy.
bool moveAside(const std::filesystem::path& folder, const std::filesystem::path& filePath,
               std::filesystem::path& movedTo, std::string& why)
{
    // link() refuses to replace an existing name, so no earlier corrupt copy
    // can be overwritten even if one appears while we look.
    for (int index = 1; index < 100000; ++index) {
        const auto target = folder / (std::string(fileName) + ".corrupt-" + std::to_string(index));
        if (::link(filePath.c_str(), target.c_str()) == 0) {
            if (::unlink(filePath.c_str()) != 0) {
                why = describeErrno(errno);
                ::unlink(target.c_str());
                return false;
            }
            movedTo = target;
            return true;
        }
        const int err = errno;
        if (err == EEXIST) {
            continue;
        }
        // Some file systems have no hard links: fall back to a checked rename.
        if (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK) {
            std::error_code ec;
            if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) {
                continue;
            }
            std::filesystem::rename(filePath, target, ec);
            if (!ec) {
                movedTo = target;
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

using Report = std::pair<LogLevel, std::string>;

} // namespace

// The writer thread and what it shares with the store. The store hands over
// whole copies of its entries; the writer writes the newest one it has, and
// after a failure waits before trying again (unless a save() asks for it now).
// Where the host has no threads (the browser), the copy is written at once,
// on the main thread, when it is handed over.
struct PreferenceStore::Writer {
    using Clock = std::chrono::steady_clock;

    Writer(std::filesystem::path folderPath, std::filesystem::path file, bool corruptInPlace)
        : folder(std::move(folderPath))
        , filePath(std::move(file))
        , corruptFileInPlace(corruptInPlace)
        , thread(port::kThreads ? std::thread([this] { run(); }) : std::thread())
    {
    }

    ~Writer()
    {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }

    // Main thread: a newer copy replaces one not yet written.
    void submit(Values snapshot, bool now)
    {
        {
            std::lock_guard lock(mutex);
            pending = std::move(snapshot);
            pendingSeq = ++submitted;
            urgent = urgent || now;
        }
        if (!thread.joinable()) {
            std::unique_lock lock(mutex);
            if (!failing || urgent || Clock::now() >= retryAt) writePending(lock);
            return;
        }
        wake.notify_all();
    }

    // Main thread: waits until every copy handed over was tried; true when
    // the last one was written.
    bool waitIdle()
    {
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return attempted >= submitted; });
        return !failing;
    }

    bool unsaved()
    {
        std::lock_guard lock(mutex);
        return pending.has_value() || writing || failing;
    }

    std::vector<Report> takeReports()
    {
        std::lock_guard lock(mutex);
        hasReports.store(false, std::memory_order_relaxed);
        return std::exchange(reports, {});
    }

    void run()
    {
        std::unique_lock lock(mutex);
        while (!stop) {
            if (!pending) {
                wake.wait(lock);
                continue;
            }
            if (failing && !urgent && Clock::now() < retryAt) {
                wake.wait_until(lock, retryAt);
                continue;
            }
            writePending(lock);
        }
    }

    // Writes the pending copy, with `lock` held on entry and on return.
    void writePending(std::unique_lock<std::mutex>& lock)
    {
        Values snapshot = std::move(*pending);
        pending.reset();
        const std::uint64_t seq = pendingSeq;
        urgent = false;
        writing = true;
        lock.unlock();
        std::vector<Report> notes;
        std::string why;
        const bool ok = write(snapshot, why, notes);
        lock.lock();
        writing = false;
        reports.insert(reports.end(), std::make_move_iterator(notes.begin()), std::make_move_iterator(notes.end()));
        if (ok) {
            port::savedDataWritten();  // a browser copies the file to where it outlasts the page
            if (failing) {
                reports.emplace_back(LogLevel::Info, "preferences: saved " + quotePath(filePath) + " again after " +
                                                         std::to_string(failures) + " failed attempt" +
                                                         (failures == 1 ? "" : "s"));
            }
            failing = false;
            failures = 0;
        } else {
            if (!failing) {
                reports.emplace_back(LogLevel::Error, "preferences: could not save " + quotePath(filePath) + ": " +
                                                          why + "; the values are kept in memory and the save "
                                                                "is retried (this is reported again once it works)");
            }
            failing = true;
            ++failures;
            retryAt = Clock::now() + std::chrono::seconds(std::min(60, 1 << std::min(failures - 1, 6)));
            if (!pending) {
                pending = std::move(snapshot);
                pendingSeq = seq;
            }
        }
        attempted = std::max(attempted, seq);
        hasReports.store(!reports.empty(), std::memory_order_relaxed);
        finished.notify_all();
    }

    // Writer thread: one atomic replacement of the file.
    bool write(const Values& values, std::string& why, std::vector<Report>& notes)
    {
        if (corruptFileInPlace) {
            std::error_code gone;
            if (std::filesystem::symlink_status(filePath, gone).type() == std::filesystem::file_type::not_found) {
                corruptFileInPlace = false;
            }
        }
        if (corruptFileInPlace) {
            std::filesystem::path movedTo;
            std::string moveFailure;
            if (!moveAside(folder, filePath, movedTo, moveFailure)) {
                why = "the corrupt file there could not be moved aside (" + moveFailure + ")";
                return false;
            }
            corruptFileInPlace = false;
            notes.emplace_back(LogLevel::Info, "preferences: moved the corrupt " + quotePath(filePath) +
                                                   " aside, unchanged, as " + quotePath(movedTo));
        }

        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            why = "cannot create the folder " + quotePath(folder) + ": " + ec.message();
            return false;
        }

        std::string text;
        try {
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
            why = error.what();
            return false;
        }

        std::string pattern = (folder / (std::string(fileName) + tempInfix + "XXXXXX")).string();
        std::vector<char> tempName(pattern.begin(), pattern.end());
        tempName.push_back('\0');
        int fd = ::mkstemp(tempName.data());
        if (fd < 0) {
            why = "cannot create a temporary file in " + quotePath(folder) + ": " + describeErrno(errno);
            return false;
        }
        const auto abandon = [&](const char* step) {
            const int err = errno;
            if (fd >= 0) {
                ::close(fd);
            }
            ::unlink(tempName.data());
            why = std::string(step) + " failed: " + describeErrno(err);
            return false;
        };
        if (!writeAll(fd, text)) {
            return abandon("writing");
        }
        if (::fsync(fd) != 0) {
            return abandon("syncing");
        }
        const int closing = ::close(fd);
        fd = -1;
        if (closing != 0) {
            return abandon("closing");
        }
        if (::rename(tempName.data(), filePath.c_str()) != 0) {
            return abandon("replacing the file");
        }

        // Makes the rename itself survive a power cut. The new contents are in
        // place either way, so a failure here is only a warning.
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0 || ::fsync(dir) != 0) {
            notes.emplace_back(LogLevel::Warning, "preferences: saved " + quotePath(filePath) +
                                                      " but could not sync its folder: " + describeErrno(errno));
        }
        if (dir >= 0) {
            ::close(dir);
        }
        return true;
    }

    const std::filesystem::path folder;
    const std::filesystem::path filePath;
    bool corruptFileInPlace;  // writer thread only, once started

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::optional<Values> pending;
    std::uint64_t pendingSeq = 0;
    std::uint64_t submitted = 0;
    std::uint64_t attempted = 0;
    bool urgent = false;
    bool stop = false;
    bool writing = false;
    bool failing = false;
    int failures = 0;
    Clock::time_point retryAt{};
    std::vector<Report> reports;
    std::atomic<bool> hasReports{false};

    std::thread thread;  // last: starts once everything above is ready
};

PreferenceStore::PreferenceStore(std::filesystem::path folderPath, Log& logTo)
    : folder(std::move(folderPath))
    , filePath(folder / fileName)
    , log(logTo)
{
    bool corruptInPlace = false;
    load(corruptInPlace);
    writer = std::make_unique<Writer>(folder, filePath, corruptInPlace);
}

PreferenceStore::~PreferenceStore()
{
    if (dirty() && !readOnly && !save()) {
        log.error("preferences: quitting with changes that are not in " + quotePath(filePath));
    }
    logReports();
}

void PreferenceStore::load(bool& corruptInPlace)
{
    const std::string startEmpty = "; starting with no saved preferences";
    const std::string inMemory = "; running on defaults in memory for this run, and the file will not be replaced";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        log.error("preferences: cannot create the folder " + quotePath(folder) + " for " + quotePath(filePath) + ": " +
                  ec.message() + startEmpty);
        return;
    }
    removeStaleTemporaryFiles();
    const auto status = std::filesystem::symlink_status(filePath, ec);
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
    if (status.type() != std::filesystem::file_type::regular) {
        readOnly = true;
        log.error("preferences: cannot read " + quotePath(filePath) + ": it is not a regular file" + inMemory);
        return;
    }

    std::string contents;
    std::string why;
    if (!readFile(filePath, contents, why)) {
        readOnly = true;
        log.error("preferences: cannot read " + quotePath(filePath) + ": " + why + inMemory);
        return;
    }

    Values parsed;
    StoreReader<Value> reader(parsed);
    std::vector<std::string> problems;
    try {
        Json::sax_parse(contents, &reader);
        problems = reader.problems();
    } catch (const std::exception& error) {
        problems = reader.problems();
        if (problems.empty()) {
            problems.emplace_back(error.what());
        }
    }
    if (problems.empty()) {
        values = std::move(parsed);
        return;
    }
    if (reader.unusable()) {
        parsed.clear();
    }
    std::string report = "preferences: " + quotePath(filePath) + " is not valid preference data (";
    for (std::size_t i = 0; i < problems.size(); ++i) {
        report += (i ? "; " : "") + problems[i];
    }
    report += ")";
    const std::string kept = parsed.empty() ? startEmpty
                                            : "; kept the " + std::to_string(parsed.size()) + " entr" +
                                                  (parsed.size() == 1 ? "y" : "ies") + " that read correctly";
    // The good entries go back into a fresh file at the next save.
    values = std::move(parsed);
    isDirty = !values.empty();
    std::filesystem::path movedTo;
    std::string moveFailure;
    if (moveAside(folder, filePath, movedTo, moveFailure)) {
        log.error(report + "; moved it aside, unchanged, as " + quotePath(movedTo) + kept);
    } else {
        corruptInPlace = true;
        log.error(report + "; could not move it aside (" + moveFailure +
                  "), so it stays in place and will not be replaced until it can be" + kept);
    }
}

// A save killed between creating its temporary file and renaming it leaves
// the file behind; nothing else writes here while the store opens.
void PreferenceStore::removeStaleTemporaryFiles()
{
    const std::string prefix = std::string(fileName) + tempInfix;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix) && it->is_regular_file(typeError)) {
            std::error_code removeError;
            std::filesystem::remove(it->path(), removeError);
        }
    }
}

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

bool PreferenceStore::hasKey(const std::string& key) const
{
    return values.find(key) != values.end();
}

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
    values.insert_or_assign(key, Value(value));
    isDirty = true;
}

void PreferenceStore::setFloat(const std::string& key, float value)
{
    if (!acceptable(key, nullptr)) {
        return;
    }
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

const std::filesystem::path& PreferenceStore::file() const
{
    return filePath;
}

bool PreferenceStore::dirty() const
{
    return isDirty || writer->unsaved();
}

bool PreferenceStore::memoryOnly() const
{
    return readOnly;
}

void PreferenceStore::saveInBackground()
{
    if (isDirty && !readOnly) {
        writer->submit(values, false);
        isDirty = false;
    }
    if (writer->hasReports.load(std::memory_order_relaxed)) {
        logReports();
    }
}

bool PreferenceStore::save()
{
    if (readOnly) {
        return false;
    }
    if (!isDirty && !writer->unsaved()) {
        return true;
    }
    // A fresh copy even when one is waiting out a pause: this one is written now.
    writer->submit(values, true);
    isDirty = false;
    const bool ok = writer->waitIdle();
    logReports();
    return ok;
}

void PreferenceStore::logReports()
{
    for (auto& [level, message] : writer->takeReports()) {
        log.write(level, message);
    }
}

} // namespace engine
