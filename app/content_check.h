#pragma once
// The content check: loads every scene of the build order and every template,
// and verifies what the game's code relies on and does not check itself (the
// game's components test no reference and no index). Each finding names the
// file, the object and the field.
#include <filesystem>
#include <string>
#include <vector>

namespace app {

// Every finding for the content folder at `contentRoot`; empty when it is sound.
std::vector<std::string> checkContent(const std::filesystem::path& contentRoot);

// The check's scratch folder (its preference store): made by mkdtemp under
// the system's temp folder, so its name cannot be guessed and only this user
// may enter it, and removed with the object without following any link
// found inside it. A run as root must not write where another user points.
class ScratchFolder {
public:
    // Empty path() with `error` set when the folder cannot be made.
    explicit ScratchFolder(std::string* error);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace app
