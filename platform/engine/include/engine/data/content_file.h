#pragma once
// Reading the game's data files (scenes, templates, assets, images, sounds,
// fonts, models and their buffers) from their folder, and nothing else.
//
// A content path is only text; what it names on disk can be a link that
// leaves the folder, a device that never ends or a pipe that never answers.
// Every reader goes through readContentFile, which opens only a regular file
// whose resolved path lies inside the folder and which is no larger than its
// kind allows.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

enum class ContentKind { Scene, Template, Asset, Settings, Image, Sound, Font, Model };

// The largest file of each kind, in bytes.
std::uintmax_t contentSizeLimit(ContentKind kind);
// "scene", "template", ... for messages.
const char* contentKindName(ContentKind kind);

// Reads `relative` (a content path: see checkContentPath) from the folder
// `root`. Throws DataError starting with `relative` when the path leaves the
// folder as text or once resolved, names no regular file, cannot be read or
// is over the kind's limit.
std::string readContentFile(const std::filesystem::path& root, std::string_view relative, ContentKind kind);

// The same checks without keeping the bytes: empty when the file would read,
// otherwise the message readContentFile would throw.
std::string checkContentFile(const std::filesystem::path& root, std::string_view relative, ContentKind kind);

}  // namespace engine
