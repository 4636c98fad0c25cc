#pragma once
// Saving a frame as a picture.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// Writes `rgba` (width x height pixels, RGBA 8-bit, rows from the top) as a
// PNG file; false with *error naming the file when it cannot be written.
bool writePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error);

}  // namespace engine
