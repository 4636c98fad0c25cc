#include "port/content.h"

#include "port/host.h"

#include <SDL.h>

namespace port {

bool contentOnFileSystem(const std::filesystem::path& root) {
    std::error_code ec;
    return kAndroid ? std::filesystem::is_directory(root, ec) : true;
}

bool readContentFile(const std::filesystem::path& file, std::string& bytes, std::string* problem,
                     std::uintmax_t maxBytes, const char* what) {
    auto fail = [&](std::string why) {
        if (problem) *problem = std::move(why);
        return false;
    };
    // Where the file is on a real file system (not in a phone's package), say
    // what is wrong with it; SDL would open a folder as if it were a file.
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return fail("is not a regular file");
    SDL_RWops* in = SDL_RWFromFile(file.string().c_str(), "rb");
    if (!in) {
        if (!std::filesystem::exists(status)) return fail("file does not exist");
        return fail(std::string("cannot open the file: ") + SDL_GetError());
    }
    const Sint64 size = SDL_RWsize(in);
    if (size >= 0 && static_cast<std::uintmax_t>(size) > maxBytes) {
        SDL_RWclose(in);
        return fail("is " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) + " a " + what +
                    " file may have");
    }
    bytes.assign(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    const std::size_t got = bytes.empty() ? 0 : SDL_RWread(in, bytes.data(), 1, bytes.size());
    SDL_RWclose(in);
    if (got != bytes.size()) return fail("could not read the whole file");
    return true;
}

}  // namespace port
