/*
 * Turns strings into textures and remembers them by content and layout. A call to open must
 * succeed first: it loads the font's bytes, from which font opens one TTF_Font per pixel size on
 * demand. Then get returns a stored label or renders, converts and uploads a new one through
 * TextureCache, stamping it with the frame number. That stamp is what collect uses to decide which
 * labels to drop.
 */
#include "render/text_cache.h"

#include "engine/data/content_file.h"
#include "engine/data/field_codec.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <vector>

namespace engine::render {

namespace {
constexpr std::uint64_t kKeepFrames = 180;
constexpr int kLargestText = 512;  // pixels; bigger sizes are drawn at this one
constexpr int kWidestWrap = 4096;
}  // namespace

TextCache::TextCache(const Gl& gl, TextureCache& textures) : gl_(gl), textures_(textures) {}

TextCache::~TextCache() {
    // Labels are made by TextureCache but owned here, so they are deleted here. Fonts must be
    // closed before TTF_Quit shuts the library down.
    for (auto& [key, label] : labels_) gl_.DeleteTextures(1, &label.texture);
    for (auto& [size, f] : fonts_) TTF_CloseFont(f);
    if (ttfStarted_) TTF_Quit();
}

// `error` must not be null, since each failure writes to it.
bool TextCache::open(const std::filesystem::path& root, const std::string& fontFile, std::string* error) {
    if (root.empty()) {
        *error = "no content folder to read the font from";
        return false;
    }
    if (!ttfStarted_) {
        if (TTF_Init() != 0) {  // counted: every start is matched by one TTF_Quit
            *error = std::string("cannot start SDL2_ttf: ") + TTF_GetError();
            return false;
        }
        ttfStarted_ = true;
    }
    // Read once, as all content is (a regular file inside the content
    // folder, also once its links are resolved, of a sane size); every size
    // is then opened from memory.
    const std::string shown = (root / fontFile).string();
    try {
        fontBytes_ = readContentFile(root, fontFile, ContentKind::Font);
    } catch (const DataError& e) {
        *error = "cannot read the font '" + shown + "': " + e.what();
        return false;
    }
    fontFile_ = root / fontFile;
    // Opening one size proves that the bytes really are a font; the result stays in fonts_ for
    // later use.
    TTF_Font* probe = font(16);
    if (!probe) {
        *error = "cannot read the font '" + shown + "': " + TTF_GetError();
        fontFile_.clear();
        return false;
    }
    return true;
}

TTF_Font* TextCache::font(int pixelSize) {
    auto it = fonts_.find(pixelSize);
    if (it != fonts_.end()) return it->second;
    // SDL reads straight from fontBytes_ without copying it, so the bytes must outlive the fonts.
    // The 1 passed to TTF_OpenFontRW hands it the stream to close, also on failure.
    SDL_RWops* bytes = SDL_RWFromConstMem(fontBytes_.data(), static_cast<int>(fontBytes_.size()));
    TTF_Font* f = bytes ? TTF_OpenFontRW(bytes, 1, pixelSize) : nullptr;
    if (f) fonts_[pixelSize] = f;
    return f;
}

const TextTexture* TextCache::get(std::string_view text, int pixelSize, int wrapWidth, TextAlign align,
                                  std::uint64_t frame) {
    if (text.empty() || !hasFont()) return nullptr;
    // Clamping comes before the key is built, so sizes 600 and 512 share one label.
    pixelSize = std::clamp(pixelSize, 1, kLargestText);
    wrapWidth = std::clamp(wrapWidth, 0, kWidestWrap);
    key_.assign(text);
    // The zero byte keeps the text apart from the numbers, so a label ending in digits cannot run
    // into its size.
    key_ += '\0';
    key_ += std::to_string(pixelSize) + ',' + std::to_string(wrapWidth) + ',' + std::to_string(static_cast<int>(align));
    auto it = labels_.find(key_);
    if (it != labels_.end()) {
        it->second.lastUsed = frame;
        return &it->second;
    }
    TTF_Font* f = font(pixelSize);
    if (!f) return nullptr;
    // The alignment is a setting of the font, which labels of the same size share, so it is set
    // before each rendering.
    TTF_SetFontWrappedAlign(f, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_CENTER);
    // A string_view need not end in a zero byte, which SDL2_ttf requires.
    const std::string owned(text);
    SDL_Surface* rendered =
        TTF_RenderUTF8_Blended_Wrapped(f, owned.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrapWidth));
    if (!rendered) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return nullptr;
    TextTexture label;
    label.width = rgba->w;
    label.height = rgba->h;
    label.lastUsed = frame;
    // Rows may be padded: copy them tightly packed.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rgba->w) * rgba->h * 4u);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::copy_n(static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4u, pixels.data() + static_cast<std::size_t>(y) * rgba->w * 4u);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    label.texture = textures_.make(label.width, label.height, pixels.data(), false);
    // Other insertions do not move map entries, so the pointer stays good until collect drops this
    // label or the cache is destroyed.
    return &labels_.emplace(key_, label).first->second;
}

void TextCache::collect(std::uint64_t frame) {
    if (frame < kKeepFrames) return;
    for (auto it = labels_.begin(); it != labels_.end();) {
        // A label last used in frame 100 is kept through frame 280 and dropped from 281 on.
        if (it->second.lastUsed + kKeepFrames < frame) {
            gl_.DeleteTextures(1, &it->second.texture);
            it = labels_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::render
