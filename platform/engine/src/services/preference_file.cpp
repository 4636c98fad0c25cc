// The preference file on disk. Reads go through the entry reader in pieces;
// writes replace the file atomically, so a crash or a power cut mid-save
// leaves the old contents or the new, never a mix; a damaged file is moved
// aside unchanged (hard-linked where it can be, so no earlier copy is ever
// overwritten), never deleted.
#include "preference_file.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::prefs {

namespace {

// Temporary files of a save: "prefs.json.tmp-" and six characters from mkstemp.
const char* const kTempInfix = ".tmp-";

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

}  // namespace

std::string quotePath(const std::filesystem::path& path) {
    // Built by appending: GCC's -O3 warns (wrongly) about "\"" + string + "\"".
    std::string quoted = "\"";
    quoted += path.string();
    quoted += '"';
    return quoted;
}

std::string describeErrno(int err) { return std::error_code(err, std::system_category()).message(); }

bool readFile(const std::filesystem::path& file, PreferenceValues& into, ReadOutcome& outcome, std::string& why) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = describeErrno(errno);
        return false;
    }
    std::size_t total = 0;
    int readError = 0;
    bool capped = false;
    const Refill refill = [&](char* buffer, std::size_t capacity) -> std::size_t {
        if (total >= kMaxPreferenceFileBytes) {
            char probe;
            capped = ::read(fd, &probe, 1) == 1;
            return 0;
        }
        for (;;) {
            const ssize_t got = ::read(fd, buffer, std::min(capacity, kMaxPreferenceFileBytes - total));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                readError = errno;
                return 0;
            }
            total += static_cast<std::size_t>(got);
            return static_cast<std::size_t>(got);
        }
    };
    outcome = readEntries(refill, into);
    ::close(fd);
    if (readError != 0) {
        why = describeErrno(readError);
        return false;
    }
    if (capped)
        outcome.add("the file is larger than the " + std::to_string(kMaxPreferenceFileBytes) +
                    " bytes read of it; what lies past them was not read");
    return true;
}

std::string fileText(const PreferenceValues& values) {
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, value] : values) {
        if (const int* number = std::get_if<int>(&value)) {
            document[key] = *number;
        } else if (const float* real = std::get_if<float>(&value)) {
            // Written as the exact double of the float, which the writer
            // always marks as a float ("1.0", not "1") and which reads back
            // to the same float.
            document[key] = static_cast<double>(*real);
        } else {
            document[key] = std::get<std::string>(value);
        }
    }
    return document.dump(4) + "\n";
}

bool replaceFile(const std::filesystem::path& folder, const std::filesystem::path& file, const std::string& text,
                 std::string& why, std::vector<Report>& notes) {
    std::string pattern = (folder / (std::string(kFileName) + kTempInfix + "XXXXXX")).string();
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    int fd = ::mkstemp(tempName.data());
    if (fd < 0) {
        why = "cannot create a temporary file in " + quotePath(folder) + ": " + describeErrno(errno);
        return false;
    }
    const auto abandon = [&](const char* step) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(tempName.data());
        why = std::string(step) + " failed: " + describeErrno(err);
        return false;
    };
    if (!writeAll(fd, text)) return abandon("writing");
    if (::fsync(fd) != 0) return abandon("syncing");
    const int closing = ::close(fd);
    fd = -1;
    if (closing != 0) return abandon("closing");
    if (::rename(tempName.data(), file.c_str()) != 0) return abandon("replacing the file");

    // Makes the rename itself survive a power cut. The new contents are in
    // place either way, so a failure here is only a warning.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0)
        notes.emplace_back(LogLevel::Warning, "preferences: saved " + quotePath(file) +
                                                  " but could not sync its folder: " + describeErrno(errno));
    if (dir >= 0) ::close(dir);
    return true;
}

bool moveAside(const std::filesystem::path& folder, const std::filesystem::path& file, std::filesystem::path& movedTo,
               std::string& why) {
    // link() refuses to replace an existing name, so no earlier corrupt copy
    // can be overwritten even if one appears while we look.
    for (int index = 1; index < 100000; ++index) {
        const auto target = folder / (std::string(kFileName) + ".corrupt-" + std::to_string(index));
        if (::link(file.c_str(), target.c_str()) == 0) {
            if (::unlink(file.c_str()) != 0) {
                why = describeErrno(errno);
                ::unlink(target.c_str());
                return false;
            }
            movedTo = target;
            return true;
        }
        const int err = errno;
        if (err == EEXIST) continue;
        // Some file systems have no hard links: fall back to a checked rename.
        if (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK) {
            std::error_code ec;
            if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) continue;
            std::filesystem::rename(file, target, ec);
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

void removeStaleTemporaryFiles(const std::filesystem::path& folder) {
    // Nothing else writes here while the store opens.
    const std::string prefix = std::string(kFileName) + kTempInfix;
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

}  // namespace engine::prefs
