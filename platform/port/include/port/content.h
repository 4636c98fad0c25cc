#pragma once
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

namespace port {

// False where the content folder is not a folder on a file system: inside a
// phone's application package, which only SDL's file layer reaches. Desktop
// and browser content (the browser's is preloaded into its memory file
// system) are real folders.
bool contentOnFileSystem(const std::filesystem::path& root);

// Reads a whole file through SDL's file layer, which also reaches files
// inside a phone's application package. On failure returns false and sets
// *problem: "file does not exist", "is not a regular file", "is N bytes, more
// than the M a <what> file may have", "cannot open the file: <SDL's reason>"
// or "could not read the whole file".
bool readContentFile(const std::filesystem::path& file, std::string& bytes, std::string* problem,
                     std::uintmax_t maxBytes = std::numeric_limits<std::uintmax_t>::max(),
                     const char* what = "content");

}  // namespace port
