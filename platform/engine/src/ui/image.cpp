/*
 * Turns a PNG content file into a Sprite and registers the fields of Color and Image. loadSprite
 * checks the signature, header, size and closing chunk in that order, and only then lets the
 * decoder at the bytes. Without the decoder the same checks run, and the sprite gets its name and
 * size but no pixels are filled in. A file that cannot be read or fails a check yields null, with
 * a message if the caller passed `error`.
 */
#include "engine/ui/image.h"

#include "engine/data/content_file.h"
#include "engine/data/registry.h"

#include <cstring>
#include <span>
#include <system_error>

// The decoder comes with the stb package (its library already holds the
// implementation); a build without it still checks files and reads sizes.
#if __has_include(<stb_image.h>)
#include <stb_image.h>
// Defined as 0 or 1 in both branches, so it works in #if and also as a plain value in
// spritePixelsDecoded.
#define NIGHTJAR_SPRITE_PIXELS 1
#else
#define NIGHTJAR_SPRITE_PIXELS 0
#endif

namespace engine {

namespace {

// No sprite the game ships comes near these; bigger means a wrong file.
constexpr std::uint32_t maxSpriteSide = 8192;

constexpr unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A PNG ends with an empty IEND chunk and its fixed checksum.
constexpr unsigned char pngEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

// PNG stores its numbers high byte first: 0, 0, 1, 0 reads as 256. The casts come before the
// shifts because a byte would otherwise promote to signed int, and a high byte of 0x80 or more
// would reach its sign bit.
std::uint32_t readU32BigEndian(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

// Returns null so that a failed check can report and leave in one statement; `error` may be null.
std::shared_ptr<Sprite> fail(const std::string& file, const std::string& problem, std::string* error) {
    if (error) *error = "sprite '" + file + "': " + problem;
    return nullptr;
}

}  // namespace

bool spritePixelsDecoded() { return NIGHTJAR_SPRITE_PIXELS != 0; }

std::shared_ptr<Sprite> loadSprite(const std::filesystem::path& root, const std::string& file, std::string* error) {
    std::string read;
    try {
        read = readContentFile(root, file, ContentKind::Image);
    } catch (const DataError& e) {
        if (error) *error = std::string("sprite ") + e.what();
        return nullptr;
    }
    const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(read.data()), read.size());
    if (bytes.empty()) return fail(file, "file is empty", error);

    // Signature, then IHDR first: length 13, "IHDR", width, height, 5 bytes, CRC.
    constexpr std::size_t headerBytes = 8 + 8 + 13 + 4;
    // The size is tested first, so memcmp never reads past a shorter file.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), pngSignature, 8) != 0) return fail(file, "not a PNG file", error);
    // At least 33 + 12 = 45 bytes from here on. The fixed offsets read below, up to byte 23, and
    // the subtraction in the IEND check rely on it.
    if (bytes.size() < headerBytes + sizeof pngEnd) return fail(file, "truncated PNG header", error);
    if (readU32BigEndian(&bytes[8]) != 13 || std::memcmp(&bytes[12], "IHDR", 4) != 0)
        return fail(file, "PNG does not start with its IHDR chunk", error);
    const std::uint32_t width = readU32BigEndian(&bytes[16]);
    const std::uint32_t height = readU32BigEndian(&bytes[20]);
    if (width == 0 || height == 0) return fail(file, "PNG has a width or height of zero", error);
    // At the limit on both sides, four bytes a pixel already come to 8192 * 8192 * 4, or 256 MiB.
    if (width > maxSpriteSide || height > maxSpriteSide)
        return fail(file,
                    "PNG is " + std::to_string(width) + "x" + std::to_string(height) + " pixels, more than " +
                        std::to_string(maxSpriteSide) + " on a side",
                    error);
    // The chunk must be the very last 12 bytes, so a file with extra data after it is refused too.
    if (std::memcmp(bytes.data() + bytes.size() - sizeof pngEnd, pngEnd, sizeof pngEnd) != 0)
        return fail(file, "PNG is truncated (no IEND chunk at its end)", error);

    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::filesystem::path(file).stem().string();
    sprite->width = static_cast<int>(width);
    sprite->height = static_cast<int>(height);
#if NIGHTJAR_SPRITE_PIXELS
    int w = 0;
    int h = 0;
    int channels = 0;
    // The final 4 asks for RGBA whatever the file holds; `channels` receives the file's own count.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) return fail(file, std::string("cannot decode the PNG: ") + stbi_failure_reason(), error);
    sprite->pixels.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
    // The buffer belongs to stb. Once copied it is freed ahead of the size comparison, so that
    // early return leaves nothing behind.
    stbi_image_free(pixels);
    if (w != sprite->width || h != sprite->height) return fail(file, "PNG size does not match its header", error);
#endif
    return sprite;
}

void Color::describe(RecordBuilder<Color>& r) {
    r.field("r", &Color::r).field("g", &Color::g).field("b", &Color::b).field("a", &Color::a);
}

void Image::describe(TypeBuilder<Image>& t) {
    t.field("sprite", &Image::sprite).field("color", &Image::color).field("fillAmount", &Image::fillAmount);
}

}  // namespace engine
