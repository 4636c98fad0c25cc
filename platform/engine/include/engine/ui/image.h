#pragma once
// User-interface images: a sprite drawn in a colour, optionally only partly
// filled (a loading bar). Drawing is the renderer's job; this holds the state.
#include "engine/core/component.h"
#include "engine/data/field_codec.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;
template <class R>
class RecordBuilder;

// Scene data: {"r": 1, "g": 0.5, "b": 0, "a": 1}; any channel left out stays 1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    static void describe(RecordBuilder<Color>& r);
};

// A picture from a PNG file under content/, one shared instance per path.
struct Sprite {
    std::string name;  // file name without extension, e.g. "sound_on"
    int width = 0;
    int height = 0;
    // Decoded pixels, RGBA 8-bit, rows from the top; empty when the build has
    // no image decoder (then only the size is read from the file's header).
    std::vector<std::uint8_t> pixels;
};

// Reads the PNG file `file` (a content path) from the content folder `root`
// (through readContentFile). On a missing, empty, truncated or non-PNG file this returns
// null and, when `error` is given, sets it to a message naming the file.
std::shared_ptr<Sprite> loadSprite(const std::filesystem::path& root, const std::string& file, std::string* error);

// True when this build decodes pixels (not only sizes).
bool spritePixelsDecoded();

class Image : public Component {
public:
    AssetRef<Sprite> sprite;
    Color color;
    float fillAmount = 1.0f;  // 0..1: the share of the image drawn; outside values are drawn clamped

    static void describe(TypeBuilder<Image>& t);
};

}  // namespace engine
