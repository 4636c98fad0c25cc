#pragma once
// Textures on the GPU: one per sprite in use (made on first use, let go once
// the sprite is gone), a white pixel for untextured drawing and a soft disc
// for circles.
#include "engine/ui/image.h"
#include "render/gl_api.h"

#include <memory>
#include <unordered_map>

namespace engine::render {

class TextureCache {
public:
    explicit TextureCache(const Gl& gl);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    GLuint white() const { return white_; }
    GLuint disc() const { return disc_; }
    // The sprite's texture; white for a null sprite or one without pixels.
    GLuint sprite(const std::shared_ptr<Sprite>& sprite);
    // Lets go of the textures of sprites nobody holds any more.
    void collect();
    std::size_t size() const { return sprites_.size(); }

    // A texture of `width` x `height` RGBA pixels, rows from the top.
    GLuint make(int width, int height, const std::uint8_t* rgba, bool mipmaps);

private:
    struct Entry {
        std::weak_ptr<Sprite> sprite;
        GLuint texture = 0;
    };
    const Gl& gl_;
    GLuint white_ = 0;
    GLuint disc_ = 0;
    std::unordered_map<const Sprite*, Entry> sprites_;
};

}  // namespace engine::render
