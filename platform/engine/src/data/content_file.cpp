/*
 * Reads content files whole, after checking that the path stays inside the content folder, names a
 * regular file and keeps to the size limit of its kind. openChecked() makes the checks and returns
 * an open descriptor, so readContentFile() reads the very file that was checked, while
 * checkContentFile() makes the same checks and reads nothing. Content that is not on the file
 * system is read through the port layer instead. The reader reports a refusal as DataError, the
 * checker as text.
 */
#include "engine/data/content_file.h"

#include "engine/data/field_codec.h"
#include "engine/data/scene_loader.h"

#include "port/content.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

constexpr std::uintmax_t MiB = 1024u * 1024u;

std::string systemMessage(int err) { return std::error_code(err, std::system_category()).message(); }

// True when `inner` is `outer` or lies below it; both are canonical.
bool within(const std::filesystem::path& outer, const std::filesystem::path& inner) {
    // Compares whole path parts, not characters: /data/content2 does not lie within /data/content.
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *o != *i) return false;
    }
    return true;
}

// Closes the descriptor at the end of its scope, also when a read throws. Copying is barred
// because two owners would close the same number twice; -1 stands for a failed open.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Opens the file and checks it; returns the open descriptor, or -1 with `why` set.
int openChecked(const std::filesystem::path& root, std::string_view relative, ContentKind kind, std::string& why) {
    std::string pathError;
    if (!checkContentPath(relative, &pathError)) {
        why = pathError;
        return -1;
    }
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::canonical(root, ec);
    if (ec) {
        why = "the content folder '" + root.string() + "' cannot be resolved: " + ec.message();
        return -1;
    }
    // canonical() follows links and dots, so the folder test below compares real locations. It
    // needs the file to exist, hence the separate message for a missing one.
    const std::filesystem::path resolved = std::filesystem::canonical(folder / std::string(relative), ec);
    if (ec) {
        why =
            ec == std::errc::no_such_file_or_directory ? "file does not exist" : "cannot be resolved: " + ec.message();
        return -1;
    }
    if (!within(folder, resolved)) {
        why = "leads outside the content folder (to '" + resolved.string() + "')";
        return -1;
    }
    // Not blocking: a pipe must not hold the start up; it is refused below.
    const int fd = ::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = "cannot open the file: " + systemMessage(errno);
        return -1;
    }
    struct stat info {};
    // Asked of the open descriptor, not of the path, so the answer holds for the file that gets
    // read even if the path is changed meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "is not a regular file";
        ::close(fd);
        return -1;
    }
    const std::uintmax_t limit = contentSizeLimit(kind);
    // A file of exactly the limit passes. The size is checked before reading, so an oversized file
    // costs no memory.
    if (static_cast<std::uintmax_t>(info.st_size) > limit) {
        why = "is " + std::to_string(info.st_size) + " bytes, more than the " + std::to_string(limit) + " a " +
              contentKindName(kind) + " file may have";
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::uintmax_t contentSizeLimit(ContentKind kind) {
    switch (kind) {
    case ContentKind::Scene:
        return 32 * MiB;
    case ContentKind::Template:
        return 4 * MiB;
    case ContentKind::Asset:
        return 1 * MiB;
    case ContentKind::Settings:
        return 1 * MiB;
    case ContentKind::Image:
        return 64 * MiB;
    case ContentKind::Sound:
        return 256 * MiB;
    case ContentKind::Font:
        return 32 * MiB;
    case ContentKind::Model:
        return 16 * MiB;
    }
    // Reached only by a value outside the enumeration; a limit of 0 then refuses any file that is
    // not empty.
    return 0;
}

const char* contentKindName(ContentKind kind) {
    switch (kind) {
    case ContentKind::Scene:
        return "scene";
    case ContentKind::Template:
        return "template";
    case ContentKind::Asset:
        return "asset";
    case ContentKind::Settings:
        return "settings";
    case ContentKind::Image:
        return "image";
    case ContentKind::Sound:
        return "sound";
    case ContentKind::Font:
        return "font";
    case ContentKind::Model:
        return "model";
    }
    return "content";
}

std::string readContentFile(const std::filesystem::path& root, std::string_view relative, ContentKind kind) {
    std::string why;
    if (!port::contentOnFileSystem(root)) {
        // Inside a phone's application package: no folder to check the file
        // against, only SDL's file layer reaches it.
        if (!checkContentPath(relative, &why)) throw DataError(std::string(relative) + ": " + why);
        std::string bytes;
        // The limit and the kind's name go along because this branch does not pass through
        // openChecked().
        if (!port::readContentFile(root / std::string(relative), bytes, &why, contentSizeLimit(kind),
                                   contentKindName(kind)))
            throw DataError(std::string(relative) + ": " + why);
        return bytes;
    }
    const Fd fd(openChecked(root, relative, kind, why));
    if (fd.get() < 0) throw DataError(std::string(relative) + ": " + why);
    // Read to the limit and one byte past it: the file may have grown since fstat.
    const std::uintmax_t limit = contentSizeLimit(kind);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        // A signal interrupted the call before any data arrived, so it is simply repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw DataError(std::string(relative) + ": cannot read the file: " + systemMessage(errno));
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        // Checked after each block, so the string exceeds the limit by at most one buffer, 65536
        // bytes, before the read is given up.
        if (bytes.size() > limit)
            throw DataError(std::string(relative) + ": is more than the " + std::to_string(limit) + " bytes a " +
                            contentKindName(kind) + " file may have");
    }
    return bytes;
}

// Gives an empty string for a file that passes, otherwise the path and the reason, as in "a.json:
// file does not exist". The descriptor is closed on return.
std::string checkContentFile(const std::filesystem::path& root, std::string_view relative, ContentKind kind) {
    std::string why;
    const Fd fd(openChecked(root, relative, kind, why));
    return fd.get() < 0 ? std::string(relative) + ": " + why : std::string();
}

}  // namespace engine
