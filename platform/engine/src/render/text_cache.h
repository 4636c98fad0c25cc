#pragma once
// Text labels rendered to textures with SDL2_ttf, white on clear (tinted when
// drawn), one per text, size, wrap width and alignment, kept while in use: a
// label that is not drawn for a while is let go, so a text typed letter by
// letter leaves nothing behind.
#include "engine/ui/ui.h"
#include "render/texture_cache.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;

namespace engine::render {

struct TextTexture {
    GLuint texture = 0;
    int width = 0;
    int height = 0;
    std::uint64_t lastUsed = 0;
};

class TextCache {
public:
    TextCache(const Gl& gl, TextureCache& textures);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Reads the font `fontFile` (a content path) from the content folder
    // `root`; false with *error naming the file when it cannot be read.
    bool open(const std::filesystem::path& root, const std::string& fontFile, std::string* error);
    bool hasFont() const { return !fontFile_.empty(); }

    // The label's texture; null for empty text or with no font.
    const TextTexture* get(std::string_view text, int pixelSize, int wrapWidth, TextAlign align, std::uint64_t frame);
    // Lets go of labels not drawn since `frame` minus a few seconds' worth of frames.
    void collect(std::uint64_t frame);
    std::size_t size() const { return labels_.size(); }

private:
    TTF_Font* font(int pixelSize);
    const Gl& gl_;
    TextureCache& textures_;
    std::filesystem::path fontFile_;
    std::string fontBytes_;  // the font file; every TTF_Font reads from it
    std::map<int, TTF_Font*> fonts_;
    std::unordered_map<std::string, TextTexture> labels_;
    std::string key_;
    bool ttfStarted_ = false;
};

}  // namespace engine::render
