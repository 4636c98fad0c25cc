/*
 * Checks that a pixel buffer matches its stated size, then writes it as an RGBA PNG.
 */
#include "engine/render/screenshot.h"

#include <stb_image_write.h>

namespace engine {

bool writePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error) {
    // The cast comes first so the product is worked out in size_t, not int; 2x2 needs exactly 16
    // bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4u) {
        *error = "screenshot '" + file.string() + "': no picture to write (" + std::to_string(width) + "x" +
                 std::to_string(height) + ")";
        return false;
    }
    // The last argument is the bytes per row: rows are packed without padding.
    if (!stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4)) {
        *error = "screenshot '" + file.string() + "': cannot write the file";
        return false;
    }
    return true;
}

}  // namespace engine
