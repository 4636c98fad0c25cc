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

}  // namespace app
