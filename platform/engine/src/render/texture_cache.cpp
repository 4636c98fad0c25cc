/*
 * Creates and owns the textures for sprites, plus two built-in ones made at construction. Callers
 * ask sprite for a texture name; the first request uploads the pixels through make and later ones
 * reuse the result. Entries hold sprites weakly, so the cache does not keep them alive, and
 * collect deletes the textures of those that are gone. A current GL context is needed throughout,
 * also on destruction.
 */
#include "render/texture_cache.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::render {

namespace {
constexpr int kDiscSize = 128;
}

TextureCache::TextureCache(const Gl& gl) : gl_(gl) {
    const std::uint8_t whitePixel[4] = {255, 255, 255, 255};
    white_ = make(1, 1, whitePixel, false);
    // A white disc whose edge fades over about a pixel and a half of the texture.
    std::vector<std::uint8_t> disc(kDiscSize * kDiscSize * 4, 255);
    const float r = kDiscSize * 0.5f;
    for (int y = 0; y < kDiscSize; ++y)
        for (int x = 0; x < kDiscSize; ++x) {
            // Distances are taken from pixel centres. At x = 127, y = 63, d is about 63.5, so a is
            // about 0.33 and the alpha 84.
            const float d = std::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r);
            const float a = std::clamp((r - d) / 1.5f, 0.0f, 1.0f);
            disc[static_cast<std::size_t>((y * kDiscSize + x) * 4 + 3)] = static_cast<std::uint8_t>(a * 255.0f);
        }
    disc_ = make(kDiscSize, kDiscSize, disc.data(), true);
}

TextureCache::~TextureCache() {
    gl_.DeleteTextures(1, &white_);
    gl_.DeleteTextures(1, &disc_);
    for (auto& [key, entry] : sprites_) gl_.DeleteTextures(1, &entry.texture);
}

// Leaves the new texture bound and the unpack alignment at 1. The caller owns the result and must
// delete it.
GLuint TextureCache::make(int width, int height, const std::uint8_t* rgba, bool mipmaps) {
    GLuint texture = 0;
    gl_.GenTextures(1, &texture);
    gl_.BindTexture(GL_TEXTURE_2D, texture);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        gl_.GenerateMipmap(GL_TEXTURE_2D);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        // GL's default minifying filter expects mipmaps; without this line a texture that has none
        // would be incomplete and not sample properly.
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return texture;
}

GLuint TextureCache::sprite(const std::shared_ptr<Sprite>& sprite) {
    if (!sprite || sprite->pixels.size() < static_cast<std::size_t>(sprite->width) * sprite->height * 4u) return white_;
    auto it = sprites_.find(sprite.get());
    if (it != sprites_.end()) {
        // Only the sprite's identity is compared, so pixels changed after the first upload do not
        // reach the texture.
        if (it->second.sprite.lock() == sprite) return it->second.texture;
        gl_.DeleteTextures(1, &it->second.texture);  // a new sprite at the address of a gone one
        sprites_.erase(it);
    }
    const GLuint texture = make(sprite->width, sprite->height, sprite->pixels.data(), true);
    sprites_[sprite.get()] = Entry{sprite, texture};
    return texture;
}

// Queued quads hold bare texture names, so run this when none still waits to be drawn with a
// sprite that is gone.
void TextureCache::collect() {
    for (auto it = sprites_.begin(); it != sprites_.end();) {
        if (it->second.sprite.expired()) {
            gl_.DeleteTextures(1, &it->second.texture);
            it = sprites_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::render
